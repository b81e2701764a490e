#include "dtm/device_layout.h"

#include "dtm/device_file_description.h"
#include "dtm/device_file_threads.h"
#include "tavrik/common/xml.h"
#include "views/layout_description_format.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringBuilder>

#include <algorithm>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tavrik {

namespace {

namespace lf = layout_format;

constexpr std::uint16_t kBoolean = 0x0001;

// A layout of more control parts than this is made on more threads than one (at most
// kMostDeviceFileThreads); a small device's costs less than a thread.
constexpr int kPartsPerThread = 2000;

// Both bounds are inclusive.
struct Area {
    std::uint16_t first;
    std::uint16_t last;
    const char* label;
    const char* tag;
};

// Ascending and without gaps from 0000h to FFFFh, so an object falls into exactly one area. A gap
// would drop its objects from the layout, an overlap would show them twice.
constexpr Area kAreas[] = {
    {0x0000, 0x0FFF, "Data types (0000h-0FFFh)", "dataTypes"},
    {0x1000, 0x1FFF, "Communication (1000h-1FFFh)", "communication"},
    {0x2000, 0x5FFF, "Manufacturer (2000h-5FFFh)", "manufacturer"},
    {0x6000, 0x9FFF, "Device profile (6000h-9FFFh)", "deviceProfile"},
    {0xA000, 0xFFFF, "Reserved (A000h-FFFFh)", "reserved"},
};

bool IsReal(std::uint16_t dataType) {
    return dataType == 0x0008 || dataType == 0x0011;
}

// The limits are decimal text, which has to be compared as numbers: as text "10" would sort before
// "9". The unsigned branch is needed for 64-bit values above the signed maximum, which toLongLong
// turns into 0.
bool Below(const QString& left, const QString& right, bool isSigned) {
    return isSigned ? left.toLongLong() < right.toLongLong()
                    : left.toULongLong() < right.toULongLong();
}

// `text` as an attribute of XML 1.0 carries it: a character it cannot carry (a control
// character other than the tab and the line ends, U+FFFE, U+FFFF, a surrogate without its
// partner) becomes U+FFFD, so that the document still loads; tabs and line ends become the
// blanks any XML reader would fold them to. `refused`, when given, receives the first
// character replaced (0 when none was).
QString Carried(QString text, char32_t* refused = nullptr) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r') {
            text[i] = QLatin1Char(' ');
        } else if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c)) {
            if (refused && *refused == 0) *refused = c;
            text[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return text;
}

// Whether `text` goes into an attribute as it is: no markup character, nothing XML cannot
// carry, nothing a reader would fold. Most names and values are.
bool IsPlainAttributeText(const QString& text) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || unit == '&' || unit == '<' || unit == '>' || unit == '"' ||
            unit >= 0xD800)
            return false;
    }
    return true;
}

QString Escaped(const QString& raw) {
    if (IsPlainAttributeText(raw)) return raw;
    QString text = Carried(raw);
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

QString CodePoint(char32_t c) {
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// The 1-based line on which the UTF-8 form of `text` grows beyond `bytes`; 0 when it does not.
int LineBeyond(const QString& text, qsizetype bytes) {
    qsizetype total = 0;
    int line = 1;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate pair takes four bytes, two for each of its halves.
        total += unit < 0x80 ? 1 : unit < 0x800 || QChar::isSurrogate(unit) ? 2 : 3;
        if (total > bytes) return line;
        if (unit == '\n') ++line;
    }
    return 0;
}

// Text of one element a line, with the device file line each of its lines was made from.
struct SourcedLines {
    QString text;
    std::vector<int> sources;

    // `line` ends in its line end and holds no other.
    void Add(const QString& line, int source) {
        text += line;
        sources.push_back(source);
    }
    void Add(const SourcedLines& lines) {
        text += lines.text;
        sources.insert(sources.end(), lines.sources.begin(), lines.sources.end());
    }
};

// Where an object or sub-index stands in the device file it was read from. Without a file
// every line is 0.
class CDeviceFileLines {
public:
    explicit CDeviceFileLines(const CDeviceFile* file) : m_file(file) {
        if (!file) return;
        // Look-ups see the first section of a name, as the reader does.
        const QStringList names = file->SectionNames();
        m_sections.reserve(names.size());
        for (const QString& name : names) {
            using device_format::ObjectName;
            const ObjectName parsed = device_format::ParseObjectName(name);
            if (parsed.kind != ObjectName::Object && parsed.kind != ObjectName::Sub) continue;
            const bool sub = parsed.kind == ObjectName::Sub;
            const quint32 key = Key(parsed.index, sub, sub ? parsed.subIndex : 0);
            if (!m_sections.contains(key)) m_sections.insert(key, name);
        }
    }

    // The line of the name of an object (`subIndex` none) or of one of its variables.
    int NameLine(std::uint16_t index, std::optional<std::uint8_t> subIndex) const {
        static const QStringList kKeys{QStringLiteral("ParameterName")};
        static const QString kCompact = QStringLiteral("Name");
        return Line(index, subIndex, kKeys, kCompact);
    }
    // The line of the value a variable shows: its configured value, else its default.
    int ValueLine(std::uint16_t index, std::optional<std::uint8_t> subIndex) const {
        static const QStringList kKeys{QStringLiteral("ParameterValue"),
                                       QStringLiteral("DefaultValue")};
        static const QString kCompact = QStringLiteral("Value");
        return Line(index, subIndex, kKeys, kCompact);
    }

private:
    static quint32 Key(std::uint16_t index, bool sub, std::uint8_t subIndex) {
        return quint32(index) << 9 | quint32(sub) << 8 | subIndex;
    }

    // The first of `keys` in the section; its header when it has none of them.
    int InSection(const QString& section, const QStringList& keys) const {
        for (const QString& key : keys)
            if (const int line = m_file->EntryLine(section, key)) return line;
        return m_file->SectionLine(section);
    }

    // In the variable's own section; for a sub-index of a compact object, which has none, its
    // entry in the object's [xxxxName] or [xxxxValue]; else in the object's section (a
    // variable object is its own sub-index 0).
    int Line(std::uint16_t index, std::optional<std::uint8_t> subIndex, const QStringList& keys,
             const QString& compactList) const {
        if (!m_file) return 0;
        const QString object = m_sections.value(Key(index, false, 0));
        if (subIndex) {
            const QString own = m_sections.value(Key(index, true, *subIndex));
            if (!own.isEmpty()) return InSection(own, keys);
            if (!object.isEmpty()) {
                if (const int line =
                        m_file->EntryLine(object + compactList, QString::number(*subIndex)))
                    return line;
            }
        }
        return object.isEmpty() ? 0 : InSection(object, keys);
    }

    const CDeviceFile* m_file;
    QHash<quint32, QString> m_sections;
};

// "Producer heartbeat time [ms]" or "Current (mA)": a short unit ending the name.
QString UnitOf(const QString& name) {
    // The unit's brackets close the name: without a closing one there is nothing to match.
    if (!name.contains(QLatin1Char(']')) && !name.contains(QLatin1Char(')'))) return {};
    // One for each thread that makes a layout.
    static thread_local const QRegularExpression kUnit(QStringLiteral("[\\[(]\\s*([^\\s\\[\\]()]{1,10})\\s*[\\])]\\s*$"));
    const QRegularExpressionMatch match = kUnit.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool IsReadOnly(const DictionaryEntry& entry) {
    const QString access = entry.accessType.trimmed().toLower();
    return access == QLatin1String("ro") || access == QLatin1String("const");
}

class CLayoutBuilder {
public:
    CLayoutBuilder(const CDeviceDescription& device, const CDeviceFile* file,
                   const DeviceLayoutOptions& options)
        : m_device(device), m_file(file), m_lines(std::make_shared<const CDeviceFileLines>(file)),
          m_options(options) {
        if (!file || device.modules.empty()) return;
        // The sections of the modules' parameters by their tags, the first of a name as the
        // reader takes it.
        for (const QString& name : file->SectionNames()) {
            const ModuleSectionName parsed = ParseModuleSectionName(name);
            DeviceModule::Parameter parameter;
            parameter.index = parsed.index;
            if (parsed.kind == ModuleSectionName::SubExtend) {
                parameter.kind = DeviceModule::Parameter::Kind::SubExtend;
            } else if (parsed.kind == ModuleSectionName::FixedSub) {
                parameter.subIndex = parsed.subIndex;
            } else if (parsed.kind != ModuleSectionName::Fixed) {
                continue;
            }
            const QString tag = DeviceModuleParameterTag(parsed.module, parameter);
            if (!m_moduleSections.contains(tag)) m_moduleSections.insert(tag, name);
        }
    }

    DeviceLayout Build() {
        SourcedLines navigation;
        SourcedLines views;
        if (m_options.commissioning) Commissioning(&navigation, &views);
        std::vector<Unit> units;
        for (const Area& area : kAreas) {
            Unit opened{Unit::Opening, &area, 0, nullptr, {}, {}};
            for (auto it = m_device.objects.lower_bound(area.first);
                 it != m_device.objects.end() && it->first <= area.last; ++it) {
                (it->second.HasSubIndices() ? opened.groups : opened.variables)
                    .emplace_back(it->first, &it->second);
            }
            if (opened.variables.empty() && opened.groups.empty()) continue;
            std::vector<Unit> groups;
            for (const auto& [index, object] : opened.groups)
                groups.push_back(Unit{Unit::Group, &area, index, object, {}, {}});
            units.push_back(std::move(opened));
            for (Unit& group : groups) units.push_back(std::move(group));
            units.push_back(Unit{Unit::Closing, &area, 0, nullptr, {}, {}});
        }
        // The ranges made beside this one, then what comes after them.
        const std::vector<Range> ranges = BuildUnits(units, &navigation, &views);
        SourcedLines data = std::move(m_data);
        m_data = {};
        SourcedLines navigationAfter;
        SourcedLines viewsAfter;
        RunUnits(units, m_wholeUnits, units.size(), &navigationAfter, &viewsAfter);
        for (const DeviceModule& module : m_device.modules)
            Module(module, &navigationAfter, &viewsAfter);
        std::vector<const SourcedLines*> navigations{&navigation};
        std::vector<const SourcedLines*> viewTexts{&views};
        std::vector<const SourcedLines*> datas{&data};
        for (const Range& range : ranges) {
            navigations.push_back(&range.navigation);
            viewTexts.push_back(&range.views);
            datas.push_back(&range.builder->m_data);
        }
        navigations.push_back(&navigationAfter);
        viewTexts.push_back(&viewsAfter);
        datas.push_back(&m_data);
        // A tree of long object names beside views of a label, a field and a unit each: the
        // window opens wide enough for both, the tree at a third of it.
        const SourcedLines layout = Joined(
            {QStringLiteral("<LayoutDescription preferredWidth=\"960\" preferredHeight=\"640\" "
                            "splitterRatio=\"0.34\">\n<NavigationArea>\n"),
             QStringLiteral("</NavigationArea>\n<ApplicationArea>\n"),
             QStringLiteral("</ApplicationArea></LayoutDescription>\n")},
            {navigations, viewTexts});
        SourcedLines joinedData = Joined(
            {QStringLiteral("<ControlDataList>\n"), QStringLiteral("</ControlDataList>\n")}, {datas});
        m_layout.layoutXml = std::move(layout.text);
        m_layout.layoutSourceLines = std::move(layout.sources);
        m_layout.controlDataXml = std::move(joinedData.text);
        m_layout.dataSourceLines = std::move(joinedData.sources);
        std::stable_sort(m_layout.findings.begin(), m_layout.findings.end(),
                         [](const CDeviceFileFinding& a, const CDeviceFileFinding& b) {
                             return a.line < b.line;
                         });
        QStringList leftOut;
        if (m_skippedVariables > 0) {
            leftOut << QStringLiteral(
                           "%1 variables (%2 arrays and records) are left out of the "
                           "layout: a layout description builds at most %3 views and "
                           "%4 controls")
                           .arg(m_skippedVariables)
                           .arg(m_skippedGroups)
                           .arg(lf::kMostViews)
                           .arg(lf::kMostControlParts);
        }
        if (!m_device.leftOut.isEmpty()) leftOut << m_device.leftOut;
        m_layout.leftOut = leftOut.join(QLatin1String("; "));
        return m_layout;
    }

private:
    using Objects = std::vector<std::pair<std::uint16_t, const DictionaryObject*>>;

    // One part of the layout in its order: an area's navigation entry with the view of its
    // plain variables, the view of one of its arrays or records, or the end of its entry.
    struct Unit {
        enum Kind { Opening, Group, Closing };
        Kind kind;
        const Area* area;
        std::uint16_t index;
        const DictionaryObject* object;
        Objects variables;
        Objects groups;
    };

    // The control parts of a variable's control.
    static int PartsOf(const DictionaryEntry& entry) { return entry.dataType == kBoolean ? 3 : 1; }

    // The views and control parts a unit takes when all of it is shown, and the parts that
    // must be free for it to begin.
    static std::pair<int, int> WholeUnit(const Unit& unit, int* atLeast) {
        int parts = 0;
        switch (unit.kind) {
        case Unit::Opening:
            *atLeast = 1;
            parts = unit.variables.empty() ? 1 : 0;
            for (const auto& variable : unit.variables) parts += PartsOf(variable.second->entry);
            return {1, parts};
        case Unit::Group:
            *atLeast = 2;
            parts = 1;
            for (const auto& sub : unit.object->subIndices) parts += PartsOf(sub.second);
            return {1, parts};
        case Unit::Closing:
            break;
        }
        *atLeast = 0;
        return {0, 0};
    }

    // A builder of a range of units on a thread of its own, sharing what this one has read,
    // from the views and parts counted before that range.
    CLayoutBuilder(const CLayoutBuilder& whole, int views, int parts)
        : m_device(whole.m_device), m_file(whole.m_file), m_lines(whole.m_lines),
          m_options(whole.m_options) {
        m_layout.views = views;
        m_parts = parts;
    }

    // Units [from, to) in their order. The area they begin in is shown: the units before them
    // are shown whole.
    void RunUnits(const std::vector<Unit>& units, std::size_t from, std::size_t to,
                  SourcedLines* navigation, SourcedLines* views) {
        bool shown = true;
        for (std::size_t i = from; i < to; ++i) {
            const Unit& unit = units[i];
            switch (unit.kind) {
            case Unit::Opening:
                shown = AreaUnit(unit, navigation, views);
                break;
            case Unit::Group:
                if (shown) GroupUnit(unit.index, unit.object, navigation, views);
                break;
            case Unit::Closing:
                if (shown) navigation->Add(QStringLiteral("</Entry>\n"), 0);
                break;
            }
        }
    }

    // What a range after the first made, on a thread of its own.
    struct Range {
        std::unique_ptr<CLayoutBuilder> builder;
        SourcedLines navigation;
        SourcedLines views;
    };

    // The units that are shown whole are made in ranges on a few threads at once, each from
    // the views and parts counted before it: the first range into `navigation` and `views`,
    // the others into the ranges answered, in their order. The units from m_wholeUnits on,
    // the first that meets a bound, are left to be made after them, as one builder would go on.
    std::vector<Range> BuildUnits(const std::vector<Unit>& units, SourcedLines* navigation,
                                  SourcedLines* views) {
        std::vector<std::pair<int, int>> before;  // views and parts before each unit
        before.reserve(units.size() + 1);
        before.emplace_back(m_layout.views, m_parts);
        std::size_t whole = 0;
        for (; whole < units.size(); ++whole) {
            int atLeast = 0;
            const auto [views, parts] = WholeUnit(units[whole], &atLeast);
            const auto [viewsBefore, partsBefore] = before.back();
            if (viewsBefore + views > lf::kMostViews ||
                partsBefore + std::max(atLeast, parts) > lf::kMostControlParts)
                break;
            before.emplace_back(viewsBefore + views, partsBefore + parts);
        }
        const int wholeParts = before.back().second - before.front().second;
        // Ranges of about as many parts each; the first is made here.
        const std::vector<std::size_t> cuts = CutDeviceFileRanges(
            whole, DeviceFileRangeCount(wholeParts, kPartsPerThread, m_options.threads),
            [&before](std::size_t unit) { return before[unit].second; });
        std::vector<Range> ranges(cuts.size() - 1);
        for (std::size_t r = 1; r < ranges.size(); ++r) {
            const auto [viewsBefore, partsBefore] = before[cuts[r]];
            ranges[r].builder.reset(new CLayoutBuilder(*this, viewsBefore, partsBefore));
        }
        RunDeviceFileRanges(ranges.size(), [&](std::size_t r) {
            if (r == 0) {
                RunUnits(units, cuts[0], cuts[1], navigation, views);
                return;
            }
            Range& range = ranges[r];
            range.builder->RunUnits(units, cuts[r], cuts[r + 1], &range.navigation, &range.views);
        });
        ranges.erase(ranges.begin());
        for (const Range& range : ranges) {
            const CLayoutBuilder& made = *range.builder;
            for (const CDeviceFileFinding& finding : made.m_layout.findings) Warn(finding.line, finding.text);
            m_layout.controls += made.m_layout.controls;
        }
        m_layout.views = before.back().first;
        m_parts = before.back().second;
        m_wholeUnits = whole;
        return ranges;
    }

    // An area's navigation entry and the view of its plain variables; false, with the
    // area left out, when it does not fit.
    bool AreaUnit(const Unit& unit, SourcedLines* navigation, SourcedLines* views) {
        const Objects& variables = unit.variables;
        if (!Fits(1, 1)) {
            Skip(variables, unit.groups);
            return false;
        }
        const int areaView = ++m_layout.views;
        navigation->Add(QStringLiteral("<Entry label=\"%1\" assignedApplicationViewId=\"%2\" tag=\"%3\">\n")
                            .arg(QLatin1String(unit.area->label))
                            .arg(areaView)
                            .arg(QLatin1String(unit.area->tag)),
                        0);
        views->Add(View(areaView, [&] {
            SourcedLines controls;
            if (variables.empty()) {
                ++m_parts;
                controls.Add(QStringLiteral("<FdtStaticTextControl label=\"%1\"/>\n")
                                 .arg(QStringLiteral("Arrays and records only: see the entries below")),
                             0);
            }
            for (const auto& [index, object] : variables) {
                if (!Takes(object->entry)) continue;
                const int nameLine = m_lines->NameLine(index, std::nullopt);
                controls.Add(Control(DeviceVariableTag(index, 0), m_lines->ValueLine(index, 0),
                                     object->entry,
                                     QString(Hex(index, 4) % QLatin1String("h ") %
                                             ShownName(object->entry.name, nameLine))),
                             nameLine);
            }
            return controls;
        }()));
        return true;
    }

    // An array's or record's navigation entry and view: its caption, then its variables.
    void GroupUnit(std::uint16_t index, const DictionaryObject* object, SourcedLines* navigation,
                   SourcedLines* views) {
        // A view of its own with its caption, and the first of its variables.
        if (!Fits(1, 2)) {
            Skip({}, {{index, object}});
            return;
        }
        const int view = ++m_layout.views;
        const int nameLine = m_lines->NameLine(index, std::nullopt);
        const QString name = ShownName(object->entry.name, nameLine);
        // One arg() for all, so that a name holding "%2" stays as written.
        navigation->Add(QStringLiteral("<Entry label=\"%1\" assignedApplicationViewId=\"%2\" tag=\"%3\"/>\n")
                            .arg(Escaped(QStringLiteral("%1h %2").arg(Hex(index, 4), name)),
                                 QString::number(view), Hex(index, 4)),
                        nameLine);
        views->Add(View(view, [&] {
            ++m_parts;
            SourcedLines controls;
            controls.Add(QStringLiteral("<FdtCaptionControl label=\"%1\"/>\n").arg(Escaped(name)),
                         nameLine);
            for (const auto& [subIndex, entry] : object->subIndices) {
                if (!Takes(entry)) continue;
                const int subNameLine = m_lines->NameLine(index, subIndex);
                controls.Add(Control(DeviceVariableTag(index, subIndex),
                                     m_lines->ValueLine(index, subIndex), entry,
                                     QString(Hex(subIndex, 2) % QLatin1Char(' ') %
                                             ShownName(entry.name, subNameLine))),
                             subNameLine);
            }
            return controls;
        }()));
    }

    // Whether `views` more views and `parts` more control parts stay within the bounds.
    bool Fits(int views, int parts) const {
        return m_layout.views + views <= lf::kMostViews && m_parts + parts <= lf::kMostControlParts;
    }

    // A variable's control when it fits, with its choices; counted as left out when not.
    bool Takes(const DictionaryEntry& entry) {
        const int parts = PartsOf(entry);
        if (!Fits(0, parts)) {
            ++m_skippedVariables;
            return false;
        }
        m_parts += parts;
        return true;
    }

    void Skip(const Objects& variables, const Objects& groups) {
        m_skippedVariables += int(variables.size());
        for (const auto& [index, object] : groups) {
            ++m_skippedGroups;
            m_skippedVariables += int(object->subIndices.size());
        }
    }
    // Upper-case hexadecimal digits, at least `digits` of them.
    static QString Hex(unsigned value, int digits) {
        QString text = QString::number(value, 16).toUpper();
        if (text.size() < digits) text.prepend(QString(digits - text.size(), QLatin1Char('0')));
        return text;
    }

    // `frames` with the pieces of each group between them, in one text made once: frame 0,
    // the pieces of group 0, frame 1, and so on. A frame's lines come from no device line.
    static SourcedLines Joined(const std::vector<QString>& frames,
                               const std::vector<std::vector<const SourcedLines*>>& groups) {
        SourcedLines joined;
        qsizetype size = 0;
        std::size_t lines = 0;
        for (const QString& frame : frames) {
            size += frame.size();
            lines += std::size_t(frame.count(QLatin1Char('\n')));
        }
        for (const auto& group : groups) {
            for (const SourcedLines* piece : group) {
                size += piece->text.size();
                lines += piece->sources.size();
            }
        }
        joined.text.reserve(size);
        joined.sources.reserve(lines);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            joined.text += frames[i];
            joined.sources.insert(joined.sources.end(), std::size_t(frames[i].count(QLatin1Char('\n'))), 0);
            if (i < groups.size()) {
                for (const SourcedLines* piece : groups[i]) joined.Add(*piece);
            }
        }
        return joined;
    }

    static SourcedLines View(int viewId, const SourcedLines& controls) {
        SourcedLines view;
        view.text.reserve(controls.text.size() + 80);
        view.sources.reserve(controls.sources.size() + 2);
        view.Add(QLatin1String("<GenericView viewId=\"") % QString::number(viewId) %
                     QLatin1String("\" layoutManager=\"SingleColumnLayout\">\n"),
                 0);
        view.Add(controls);
        view.Add(QStringLiteral("</GenericView>\n"), 0);
        return view;
    }

    // A name as the views show it: cut to kMaxDeviceNameLength, with what XML cannot carry
    // replaced; each change is told on the device file's line of the name.
    QString ShownName(const QString& name, int line) {
        QString shown = CutDeviceName(name);
        if (shown.size() != name.size()) {
            Warn(line, QStringLiteral("ParameterName is %1 characters long: the layout shows its "
                                      "first %2 and \"%3\"")
                           .arg(name.size())
                           .arg(shown.size() - 1)
                           .arg(QChar(0x2026)));
        }
        char32_t refused = 0;
        shown = Carried(shown, &refused);
        if (refused)
            Warn(line, QStringLiteral("ParameterName holds %1, which XML cannot carry: the layout "
                                      "shows U+FFFD in its place")
                           .arg(CodePoint(refused)));
        return shown;
    }

    // A value as the views show it, escaped; a character XML cannot carry is told as for a name.
    QString ShownValue(const QString& value, int line) {
        char32_t refused = 0;
        Carried(value, &refused);
        if (refused)
            Warn(line, QStringLiteral("the value holds %1, which XML cannot carry: the layout "
                                      "shows U+FFFD in its place")
                           .arg(CodePoint(refused)));
        return Escaped(value);
    }

    // Once for each line and text: a group's name is shown twice.
    void Warn(int line, const QString& text) {
        if (!m_warned.contains({line, text})) {
            m_warned.insert({line, text});
            m_layout.findings.append({CDeviceFileFinding::Severity::Warning, line, text});
        }
    }

    // `label` is shown as it is: the name in it is already cut and carried. `valueLine` is
    // the device file's line of the value.
    QString Control(const QString& tag, int valueLine, const DictionaryEntry& entry,
                    const QString& label) {
        ++m_layout.controls;
        const bool readOnly = IsReadOnly(entry);
        const QLatin1String enabled(readOnly ? " enabled=\"0\"" : "");
        const QString value = m_device.ConfiguredValue(entry);
        if (entry.dataType == kBoolean) {
            const std::optional<QString> chosen = DecimalInType(value, kBoolean);
            m_data.Add(QLatin1String("<ControlData tag=\"") % tag %
                           (chosen ? QString(QLatin1String("\" value=\"") % *chosen % QLatin1String("\"/>\n"))
                                   : QString(QLatin1String("\"/>\n"))),
                       valueLine);
            return QLatin1String("<FdtComboBoxControl tag=\"") % tag % QLatin1String("\" label=\"") %
                   Escaped(label) % QLatin1String("\"") % enabled %
                   QLatin1String("><Choice caption=\"FALSE\" tag=\"0\"/><Choice caption=\"TRUE\" "
                                 "tag=\"1\"/></FdtComboBoxControl>\n");
        }
        QString valueType;
        QString validator;
        QString shown = value;
        if (const std::optional<IntegerTypeRange> range = IntegerRangeOfType(entry.dataType);
            range && entry.dataType != kBoolean) {
            QString low = DecimalInType(entry.lowLimit, entry.dataType).value_or(range->minimum);
            QString high = DecimalInType(entry.highLimit, entry.dataType).value_or(range->maximum);
            if (Below(high, low, range->isSigned)) {
                low = range->minimum;
                high = range->maximum;
            }
            // The validator reads unsigned numbers when the element it stands in says so.
            if (!range->isSigned)
                valueType = QLatin1String(" valueType=\"EUInt") % QString::number(range->bits) %
                            QLatin1String("\"");
            validator = QLatin1String("<Validator type=\"numericRange\" min=\"") % low %
                        QLatin1String("\" max=\"") % high % QLatin1String("\"/>");
            // A value that is no number of its type is shown as written, which its validator
            // then marks invalid, rather than as an empty field.
            shown = DecimalInType(value, entry.dataType).value_or(value);
        } else if (IsReal(entry.dataType)) {
            const bool real32 = entry.dataType == 0x0008;
            validator = QStringLiteral("<Validator type=\"numericRange_double\" min=\"%1\" max=\"%2\"/>")
                            .arg(real32 ? QStringLiteral("-3.4e38") : QStringLiteral("-1.7e308"),
                                 real32 ? QStringLiteral("3.4e38") : QStringLiteral("1.7e308"));
            bool ok = false;
            value.trimmed().toDouble(&ok);
            if (!ok) shown.clear();
        }
        const QString unit = UnitOf(entry.name);
        const QString unitAttribute =
            unit.isEmpty() ? QString() : QLatin1String(" unit=\"") % Escaped(unit) % QLatin1String("\"");
        // A read-only variable the file gives no value is shown empty, not as a value its
        // validator refuses; nobody can type into it.
        if (shown.isEmpty() && readOnly) {
            validator.clear();
            valueType.clear();
        }
        // The data carry the description's validator: data without one would take it away.
        const QString valueAttribute =
            shown.isEmpty() ? QString()
                            : QLatin1String(" value=\"") % ShownValue(shown, valueLine) % QLatin1String("\"");
        m_data.Add(QLatin1String("<ControlData tag=\"") % tag % QLatin1String("\"") % valueAttribute %
                       valueType % QLatin1String(">") % validator % QLatin1String("</ControlData>\n"),
                   valueLine);
        return QLatin1String("<FdtTextControl tag=\"") % tag % QLatin1String("\" label=\"") %
               Escaped(label) % QLatin1String("\"") % valueType % unitAttribute % enabled %
               QLatin1String(">") % validator % QLatin1String("</FdtTextControl>\n");
    }

    // The line of `key` in a module's section, else of the section; 0 without the file.
    int ModuleLine(const QString& section, const char* key) const {
        if (!m_file) return 0;
        const int line = m_file->EntryLine(section, QLatin1String(key));
        return line ? line : m_file->SectionLine(section);
    }

    // A module's view, with its navigation entry: its name and identity, then a control for
    // each of its parameters.
    void Module(const DeviceModule& module, SourcedLines* navigation, SourcedLines* views) {
        if (!Fits(1, 2)) {
            m_skippedVariables += int(module.parameters.size());
            ++m_skippedGroups;
            return;
        }
        const int view = ++m_layout.views;
        const QString info = QStringLiteral("M%1ModuleInfo").arg(module.number);
        const int nameLine = ModuleLine(info, "ProductName");
        const QString name = ShownName(module.name, nameLine);
        const QString title = name.isEmpty() ? QStringLiteral("Module %1").arg(module.number)
                                             : QStringLiteral("Module %1: %2").arg(module.number).arg(name);
        navigation->Add(QStringLiteral("<Entry label=\"%1\" assignedApplicationViewId=\"%2\" tag=\"%3\"/>\n")
                            .arg(Escaped(title), QString::number(view), DeviceModuleTag(module.number)),
                        nameLine);
        SourcedLines controls;
        m_parts += 2;
        controls.Add(QStringLiteral("<FdtCaptionControl label=\"%1\"/>\n").arg(Escaped(title)), nameLine);
        QStringList identity;
        if (!module.orderCode.isEmpty()) identity << QStringLiteral("order code %1").arg(module.orderCode);
        if (!module.version.isEmpty()) identity << QStringLiteral("version %1").arg(module.version);
        if (!module.revision.isEmpty()) identity << QStringLiteral("revision %1").arg(module.revision);
        const QString about = identity.isEmpty() ? QStringLiteral("%1 parameters").arg(module.parameters.size())
                                                 : identity.join(QStringLiteral(", "));
        controls.Add(QStringLiteral("<FdtStaticTextControl label=\"%1\"/>\n")
                         .arg(Escaped(CutDeviceName(about))),
                     ModuleLine(info, "OrderCode"));
        using Kind = DeviceModule::Parameter::Kind;
        for (const DeviceModule::Parameter& parameter : module.parameters) {
            if (!Takes(parameter.entry)) continue;
            const QString tag = DeviceModuleParameterTag(module.number, parameter);
            // As the file names it ("sub1" or "sub01"); the tag's spelling without the file.
            const QString section = m_moduleSections.value(tag, tag);
            const int line = ModuleLine(section, "ParameterName");
            const QString shown = ShownName(parameter.entry.name, line);
            const QString label =
                parameter.kind == Kind::SubExtend
                    ? QStringLiteral("%1h + %2").arg(Hex(parameter.index, 4), shown)
                : parameter.subIndex
                    ? QStringLiteral("%1h %2 %3").arg(Hex(parameter.index, 4), Hex(*parameter.subIndex, 2), shown)
                    : QStringLiteral("%1h %2").arg(Hex(parameter.index, 4), shown);
            controls.Add(Control(tag, ModuleLine(section, "DefaultValue"), parameter.entry, label),
                         line);
        }
        views->Add(View(view, controls));
    }

    // The line of a key of the file's [DeviceComissioning]; 0 without it.
    int CommissioningLine(const char* key) const {
        return m_file ? m_file->EntryLine(QStringLiteral("DeviceComissioning"), QLatin1String(key))
                      : 0;
    }

    // The view of the device's node id, bit rate and node name, with its navigation entry.
    void Commissioning(SourcedLines* navigation, SourcedLines* views) {
        QList<int> rates = m_device.baudRates;
        if (rates.isEmpty()) rates = CDeviceDescription::StandardBaudRates();
        ++m_layout.views;
        m_layout.controls += 3;
        m_parts += 3 + int(rates.size());
        const int view = m_layout.views;
        const auto label = [this](const char* key, const char* english) {
            return Escaped(m_options.texts.value(QString::fromLatin1(key), QString::fromLatin1(english)));
        };
        navigation->Add(QStringLiteral("<Entry label=\"%1\" assignedApplicationViewId=\"%2\" "
                                       "tag=\"commissioning\"/>\n")
                            .arg(label("DTM_LABEL_COMMISSIONING", "Commissioning"),
                                 QString::number(view)),
                        0);
        const QString nodeValidator =
            QStringLiteral("<Validator type=\"numericRange\" min=\"1\" max=\"127\"/>");
        QString choices;
        for (const int rate : rates)
            choices += QStringLiteral("<Choice caption=\"%1 kbit/s\" tag=\"%1\"/>").arg(rate);
        SourcedLines controls;
        controls.Add(QStringLiteral("<FdtTextControl tag=\"NodeID\" label=\"%1\">%2</FdtTextControl>\n")
                         .arg(label("DTM_LABEL_NODE_ID", "Node ID"), nodeValidator),
                     CommissioningLine("NodeID"));
        controls.Add(QStringLiteral("<FdtComboBoxControl tag=\"Baudrate\" label=\"%1\">%2"
                                    "</FdtComboBoxControl>\n")
                         .arg(label("DTM_LABEL_BIT_RATE", "Bit rate"), choices),
                     CommissioningLine("Baudrate"));
        const int nameLine = CommissioningLine("NodeName");
        controls.Add(QStringLiteral("<FdtTextControl tag=\"NodeName\" label=\"%1\"/>\n")
                         .arg(label("DTM_LABEL_NODE_NAME", "Node name")),
                     nameLine);
        views->Add(View(view, controls));
        m_data.Add(QStringLiteral("<ControlData tag=\"NodeID\" value=\"%1\">%2</ControlData>\n")
                       .arg(m_device.nodeId)
                       .arg(nodeValidator),
                   CommissioningLine("NodeID"));
        m_data.Add(QStringLiteral("<ControlData tag=\"Baudrate\" value=\"%1\"/>\n").arg(m_device.baudrate),
                   CommissioningLine("Baudrate"));
        m_data.Add(QStringLiteral("<ControlData tag=\"NodeName\" value=\"%1\"/>\n")
                       .arg(ShownValue(m_device.nodeName, nameLine)),
                   nameLine);
    }

    const CDeviceDescription& m_device;
    const CDeviceFile* m_file;
    // Shared with the builders of ranges.
    std::shared_ptr<const CDeviceFileLines> m_lines;
    const DeviceLayoutOptions m_options;
    QHash<QString, QString> m_moduleSections;
    DeviceLayout m_layout;
    SourcedLines m_data;
    QSet<std::pair<int, QString>> m_warned;
    int m_parts = 0;  // controls with their Choice elements, as the parser counts them
    std::size_t m_wholeUnits = 0;  // the units made in ranges, before any meets a bound
    int m_skippedVariables = 0;
    int m_skippedGroups = 0;
};

}  // namespace

QString CutDeviceName(const QString& name) {
    if (name.size() <= kMaxDeviceNameLength) return name;
    qsizetype kept = kMaxDeviceNameLength - 1;
    if (name.at(kept - 1).isHighSurrogate()) --kept;
    return name.left(kept) + QChar(0x2026);
}

QString DeviceVariableTag(std::uint16_t index, std::uint8_t subIndex) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const QChar tag[] = {
        QLatin1Char(kDigits[index >> 12 & 0xF]), QLatin1Char(kDigits[index >> 8 & 0xF]),
        QLatin1Char(kDigits[index >> 4 & 0xF]),  QLatin1Char(kDigits[index & 0xF]),
        QLatin1Char('s'), QLatin1Char('u'), QLatin1Char('b'),
        QLatin1Char(kDigits[subIndex >> 4 & 0xF]), QLatin1Char(kDigits[subIndex & 0xF]),
    };
    return QString(tag, 9);
}

QString DeviceModuleTag(int module) {
    return QStringLiteral("M%1").arg(module);
}

QString DeviceModuleParameterTag(int module, const DeviceModule::Parameter& parameter) {
    const QString index = QStringLiteral("%1").arg(parameter.index, 4, 16, QLatin1Char('0')).toUpper();
    if (parameter.kind == DeviceModule::Parameter::Kind::SubExtend)
        return QStringLiteral("M%1SubExt%2").arg(module).arg(index);
    if (!parameter.subIndex) return QStringLiteral("M%1Fixed%2").arg(module).arg(index);
    return QStringLiteral("M%1Fixed%2sub%3")
        .arg(module)
        .arg(index)
        .arg(QStringLiteral("%1").arg(*parameter.subIndex, 2, 16, QLatin1Char('0')).toUpper());
}

DeviceLayout MakeDeviceLayout(const CDeviceDescription& device, const CDeviceFile* file,
                              const DeviceLayoutOptions& options) {
    return CLayoutBuilder(device, file, options).Build();
}

std::optional<CDeviceFileError> DeviceLayoutPartLoadProblem(DeviceLayoutPart part,
                                                            const QString& text,
                                                            const std::vector<int>& sourceLines,
                                                            const QString& deviceFile,
                                                            XmlDocumentPtr* document) {
    // Loaded once; the parser's words are asked for only when it does not load.
    XmlDocumentPtr loaded = LoadXmlDocument(text);
    if (loaded) {
        if (document) *document = std::move(loaded);
        return std::nullopt;
    }
    const XmlLoadProblem problem = DiagnoseXmlText(text);
    if (problem.reason.isEmpty()) return std::nullopt;
    // A text beyond the bound of its size has no line of its own: the one that goes beyond.
    const int line = problem.line > 0 ? problem.line : LineBeyond(text, kMaxXmlTextBytes);
    const int source =
        line > 0 && std::size_t(line) <= sourceLines.size() ? sourceLines[line - 1] : 0;
    const QLatin1String what(part == DeviceLayoutPart::Layout
                                 ? "the layout made of it does not load"
                                 : "the control data made of it do not load");
    return CDeviceFileError{deviceFile, source,
                            QStringLiteral("%1: %2").arg(what, problem.reason.trimmed())};
}

std::optional<CDeviceFileError> DeviceLayoutLoadProblem(const DeviceLayout& layout,
                                                        const QString& deviceFile,
                                                        XmlDocumentPtr* layoutDocument,
                                                        XmlDocumentPtr* dataDocument) {
    // The two at the same time; the layout's problem is told first.
    std::future<std::optional<CDeviceFileError>> data = std::async(std::launch::async, [&] {
        return DeviceLayoutPartLoadProblem(DeviceLayoutPart::ControlData, layout.controlDataXml,
                                           layout.dataSourceLines, deviceFile, dataDocument);
    });
    std::optional<CDeviceFileError> problem = DeviceLayoutPartLoadProblem(
        DeviceLayoutPart::Layout, layout.layoutXml, layout.layoutSourceLines, deviceFile,
        layoutDocument);
    std::optional<CDeviceFileError> dataProblem = data.get();
    if (!problem && !dataProblem) return std::nullopt;
    if (layoutDocument) layoutDocument->reset();
    if (dataDocument) dataDocument->reset();
    return problem ? problem : dataProblem;
}

}  // namespace tavrik
