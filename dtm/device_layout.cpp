#include "dtm/device_layout.h"

#include "dtm/device_file.h"
#include "views/layout_description_format.h"

#include <QRegularExpression>

#include <limits>
#include <optional>
#include <vector>

namespace tavrik {

namespace {

namespace lf = layout_format;

constexpr std::uint16_t kBoolean = 0x0001;

struct Area {
    std::uint16_t first;
    std::uint16_t last;
    const char* label;
    const char* tag;
};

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

bool Below(const QString& left, const QString& right, bool isSigned) {
    return isSigned ? left.toLongLong() < right.toLongLong()
                    : left.toULongLong() < right.toULongLong();
}

QString Escaped(QString text) {
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    // Line ends and tabs in a name would be folded to blanks by any XML reader.
    for (QChar& c : text)
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    return text;
}

// "Producer heartbeat time [ms]" or "Current (mA)": a short unit ending the name.
QString UnitOf(const QString& name) {
    static const QRegularExpression kUnit(QStringLiteral("[\\[(]\\s*([^\\s\\[\\]()]{1,10})\\s*[\\])]\\s*$"));
    const QRegularExpressionMatch match = kUnit.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool IsReadOnly(const DictionaryEntry& entry) {
    const QString access = entry.accessType.trimmed().toLower();
    return access == QLatin1String("ro") || access == QLatin1String("const");
}

class CLayoutBuilder {
public:
    explicit CLayoutBuilder(const CDeviceDescription& device) : m_device(device) {}

    DeviceLayout Build() {
        QString navigation;
        QString views;
        for (const Area& area : kAreas) {
            std::vector<std::pair<std::uint16_t, const DictionaryObject*>> variables;
            std::vector<std::pair<std::uint16_t, const DictionaryObject*>> groups;
            for (auto it = m_device.objects.lower_bound(area.first);
                 it != m_device.objects.end() && it->first <= area.last; ++it) {
                (it->second.HasSubIndices() ? groups : variables).emplace_back(it->first, &it->second);
            }
            if (variables.empty() && groups.empty()) continue;
            if (!Fits(1, 1)) {
                Skip(variables, groups);
                continue;
            }
            const int areaView = ++m_layout.views;
            navigation += QStringLiteral("<Entry label=\"%1\" assignedApplicationViewId=\"%2\" tag=\"%3\">\n")
                              .arg(QLatin1String(area.label))
                              .arg(areaView)
                              .arg(QLatin1String(area.tag));
            views += View(areaView, [&] {
                QString controls;
                if (variables.empty()) {
                    ++m_parts;
                    controls += QStringLiteral("<FdtStaticTextControl label=\"%1\"/>\n")
                                    .arg(QStringLiteral("Arrays and records only: see the entries below"));
                }
                for (const auto& [index, object] : variables) {
                    if (!Takes(object->entry)) continue;
                    controls += Control(index, 0, object->entry,
                                        QStringLiteral("%1h %2").arg(Hex(index, 4), object->entry.name));
                }
                return controls;
            }());
            for (const auto& [index, object] : groups) {
                // A view of its own with its caption, and the first of its variables.
                if (!Fits(1, 2)) {
                    Skip({}, {{index, object}});
                    continue;
                }
                const int view = ++m_layout.views;
                navigation += QStringLiteral("<Entry label=\"%1\" assignedApplicationViewId=\"%2\" tag=\"%3\"/>\n")
                                  .arg(Escaped(QStringLiteral("%1h %2").arg(Hex(index, 4), object->entry.name)))
                                  .arg(view)
                                  .arg(Hex(index, 4));
                views += View(view, [&] {
                    ++m_parts;
                    QString controls = QStringLiteral("<FdtCaptionControl label=\"%1\"/>\n")
                                           .arg(Escaped(object->entry.name));
                    for (const auto& [subIndex, entry] : object->subIndices) {
                        if (!Takes(entry)) continue;
                        controls += Control(index, subIndex, entry,
                                            QStringLiteral("%1 %2").arg(Hex(subIndex, 2), entry.name));
                    }
                    return controls;
                }());
            }
            navigation += QStringLiteral("</Entry>\n");
        }
        m_layout.layoutXml = QStringLiteral("<LayoutDescription>\n<NavigationArea>\n") + navigation +
                             QStringLiteral("</NavigationArea>\n<ApplicationArea>\n") + views +
                             QStringLiteral("</ApplicationArea></LayoutDescription>\n");
        m_layout.controlDataXml =
            QStringLiteral("<ControlDataList>\n") + m_data + QStringLiteral("</ControlDataList>\n");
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

    // Whether `views` more views and `parts` more control parts stay within the bounds.
    bool Fits(int views, int parts) const {
        return m_layout.views + views <= lf::kMostViews && m_parts + parts <= lf::kMostControlParts;
    }

    // A variable's control when it fits, with its choices; counted as left out when not.
    bool Takes(const DictionaryEntry& entry) {
        const int parts = entry.dataType == kBoolean ? 3 : 1;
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
    static QString Hex(unsigned value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    }

    template <typename Controls>
    static QString View(int viewId, const Controls& controls) {
        return QStringLiteral("<GenericView viewId=\"%1\" layoutManager=\"SingleColumnLayout\">\n")
                   .arg(viewId) +
               controls + QStringLiteral("</GenericView>\n");
    }

    QString Control(std::uint16_t index, std::uint8_t subIndex, const DictionaryEntry& entry,
                    const QString& label) {
        ++m_layout.controls;
        const QString tag = DeviceVariableTag(index, subIndex);
        const QString enabled = IsReadOnly(entry) ? QStringLiteral(" enabled=\"0\"") : QString();
        const QString value = m_device.ConfiguredValue(entry);
        if (entry.dataType == kBoolean) {
            const std::optional<QString> chosen = DecimalInType(value, kBoolean);
            m_data += QStringLiteral("<ControlData tag=\"%1\"%2/>\n")
                          .arg(tag, chosen ? QStringLiteral(" value=\"%1\"").arg(*chosen) : QString());
            return QStringLiteral("<FdtComboBoxControl tag=\"%1\" label=\"%2\"%3>"
                                  "<Choice caption=\"FALSE\" tag=\"0\"/><Choice caption=\"TRUE\" tag=\"1\"/>"
                                  "</FdtComboBoxControl>\n")
                .arg(tag, Escaped(label), enabled);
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
            if (!range->isSigned) valueType = QStringLiteral(" valueType=\"EUInt%1\"").arg(range->bits);
            validator = QStringLiteral("<Validator type=\"numericRange\" min=\"%1\" max=\"%2\"/>").arg(low, high);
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
            unit.isEmpty() ? QString() : QStringLiteral(" unit=\"%1\"").arg(Escaped(unit));
        // A read-only variable the file gives no value is shown empty, not as a value its
        // validator refuses; nobody can type into it.
        if (shown.isEmpty() && IsReadOnly(entry)) {
            validator.clear();
            valueType.clear();
        }
        // The data carry the description's validator: data without one would take it away.
        m_data += QStringLiteral("<ControlData tag=\"%1\"%2%3>%4</ControlData>\n")
                      .arg(tag,
                           shown.isEmpty() ? QString() : QStringLiteral(" value=\"%1\"").arg(Escaped(shown)),
                           valueType, validator);
        return QStringLiteral("<FdtTextControl tag=\"%1\" label=\"%2\"%3%4%5>%6</FdtTextControl>\n")
            .arg(tag, Escaped(label), valueType, unitAttribute, enabled, validator);
    }

    const CDeviceDescription& m_device;
    DeviceLayout m_layout;
    QString m_data;
    int m_parts = 0;  // controls with their Choice elements, as the parser counts them
    int m_skippedVariables = 0;
    int m_skippedGroups = 0;
};

}  // namespace

QString DeviceVariableTag(std::uint16_t index, std::uint8_t subIndex) {
    return QStringLiteral("%1sub%2")
        .arg(index, 4, 16, QLatin1Char('0'))
        .arg(subIndex, 2, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("SUB"), QLatin1String("sub"));
}

DeviceLayout MakeDeviceLayout(const CDeviceDescription& device) {
    return CLayoutBuilder(device).Build();
}

}  // namespace tavrik
