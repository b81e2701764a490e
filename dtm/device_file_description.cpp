/*
 * Turns a parsed EDS or DCF file into a CDeviceDescription. ToDescription first has the file
 * checked and gives up at the first error; ToCheckedDescription then reads identity, comments,
 * modules and object dictionary, replacing missing or malformed values by defaults instead of
 * failing. The dictionary is read in two steps: one serial pass plans the type, compact
 * sub-indices and cost of the objects, then ReadObjects fills ranges of that plan, possibly on
 * several threads, and the ranges are joined in order. The helpers in device_format give number
 * parsing, type ranges and section names one meaning for all of these steps.
 */
#include "dtm/device_file_description.h"

#include "dtm/device_file_checker.h"
#include "dtm/device_file_threads.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace tavrik {

namespace device_format {

std::optional<Integer> ParseInteger(const QString& written) { return ParseDeviceInteger(written); }

// `max` is inclusive and part of the syntax check: callers pass 1 for flags, 127 for a node ID and
// 0xFE for a compact count. A number above it is refused like text that is no number, never
// clamped.
std::optional<std::uint64_t> ParseUnsigned(const QString& text, std::uint64_t max) {
    const auto number = ParseInteger(text);
    if (!number || number->negative || number->magnitude > max) return std::nullopt;
    return number->magnitude;
}

namespace {

// The standard data types, with the range their values take.
constexpr TypeInfo kTypes[] = {
    {0x0001, "BOOLEAN", TypeKind::Boolean, 1},
    {0x0002, "INTEGER8", TypeKind::Signed, 8},
    {0x0003, "INTEGER16", TypeKind::Signed, 16},
    {0x0004, "INTEGER32", TypeKind::Signed, 32},
    {0x0005, "UNSIGNED8", TypeKind::Unsigned, 8},
    {0x0006, "UNSIGNED16", TypeKind::Unsigned, 16},
    {0x0007, "UNSIGNED32", TypeKind::Unsigned, 32},
    {0x0008, "REAL32", TypeKind::Real, 32},
    {0x0009, "VISIBLE_STRING", TypeKind::Other, 0},
    {0x000A, "OCTET_STRING", TypeKind::Other, 0},
    {0x000B, "UNICODE_STRING", TypeKind::Other, 0},
    {0x000C, "TIME_OF_DAY", TypeKind::Other, 0},
    {0x000D, "TIME_DIFFERENCE", TypeKind::Other, 0},
    {0x000F, "DOMAIN", TypeKind::Other, 0},
    {0x0010, "INTEGER24", TypeKind::Signed, 24},
    {0x0011, "REAL64", TypeKind::Real, 64},
    {0x0012, "INTEGER40", TypeKind::Signed, 40},
    {0x0013, "INTEGER48", TypeKind::Signed, 48},
    {0x0014, "INTEGER56", TypeKind::Signed, 56},
    {0x0015, "INTEGER64", TypeKind::Signed, 64},
    {0x0016, "UNSIGNED24", TypeKind::Unsigned, 24},
    {0x0018, "UNSIGNED40", TypeKind::Unsigned, 40},
    {0x0019, "UNSIGNED48", TypeKind::Unsigned, 48},
    {0x001A, "UNSIGNED56", TypeKind::Unsigned, 56},
    {0x001B, "UNSIGNED64", TypeKind::Unsigned, 64},
    {0x0020, "PDO_COMMUNICATION_PARAMETER", TypeKind::Other, 0},
    {0x0021, "PDO_MAPPING", TypeKind::Other, 0},
    {0x0022, "SDO_PARAMETER", TypeKind::Other, 0},
    {0x0023, "IDENTITY", TypeKind::Other, 0},
};

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and nobody owns
// it. Codes without a row, such as 0x000E or 0x0017, give null, and callers must test for that.
const TypeInfo* FindType(std::uint16_t code) {
    for (const TypeInfo& type : kTypes) {
        if (type.code == code) return &type;
    }
    return nullptr;
}

// Shifting a 64-bit value by 64 is undefined in C++, so the full width is answered separately. 8
// bits give 255, and the 0 bits of the types without a numeric range give 0.
std::uint64_t MaxOf(int bits) {
    return bits >= 64 ? std::numeric_limits<std::uint64_t>::max()
                      : (std::uint64_t(1) << bits) - 1;
}

// The number as the signed value it stands for in `type`; nullopt when it is outside the
// type's range. A hexadecimal number of a signed type is its bit pattern (0xFF is -1 for
// INTEGER8).
std::optional<Integer> InType(const Integer& number, const TypeInfo& type) {
    const std::uint64_t all = MaxOf(type.bits);
    switch (type.kind) {
    case TypeKind::Boolean:
    case TypeKind::Unsigned:
        if (number.negative || number.magnitude > all) return std::nullopt;
        return number;
    case TypeKind::Signed: {
        // The size of the negative half: 128 for INTEGER8, whose values run from -128 to 127. For
        // 64 bits the shift is by 63, which still fits.
        const std::uint64_t half = std::uint64_t(1) << (type.bits - 1);
        if (number.hex && !number.negative) {
            if (number.magnitude > all) return std::nullopt;
            if (number.magnitude < half) return number;
            // Two's complement within the width of the type: 0x80 as INTEGER8 gives (255 - 128) +
            // 1 = 128, so -128. Subtracting from `all` before adding 1 avoids 2^bits, which does
            // not fit for 64 bits. The result is negative, so passing it through again takes the
            // plain range check below and not this branch.
            return Integer{true, (all - number.magnitude) + 1, true};
        }
        // The negative side reaches one further than the positive: -128 fits INTEGER8, 128 does
        // not. A decimal 200 is therefore refused here, while 0xC8, the same magnitude written as
        // a bit pattern, has already become -56 above.
        if (number.negative ? number.magnitude > half : number.magnitude >= half)
            return std::nullopt;
        return number;
    }
    case TypeKind::Real:
    case TypeKind::Other:
        break;
    }
    // Reals and types without a numeric range are not checked at all; a result for them says
    // nothing about whether the number fits.
    return number;
}

// Compares sign and magnitude only, so among negative numbers the larger magnitude is the smaller
// value: -5 is less than -3. A hexadecimal bit pattern has to go through InType first, or 0xFF of
// an INTEGER8 would compare as 255 and not as -1.
bool Less(const Integer& a, const Integer& b) {
    if (a.negative != b.negative) return a.negative;
    return a.negative ? a.magnitude > b.magnitude : a.magnitude < b.magnitude;
}

// Gives "-128 to 127" for INTEGER8 and "0 to 255" for UNSIGNED8. Every kind but Signed gets the
// second form, so the text is only meaningful for integer and boolean types.
QString RangeText(const TypeInfo& type) {
    if (type.kind == TypeKind::Signed) {
        const std::uint64_t half = std::uint64_t(1) << (type.bits - 1);
        return QStringLiteral("-%1 to %2").arg(half).arg(half - 1);
    }
    return QStringLiteral("0 to %1").arg(MaxOf(type.bits));
}

namespace {

// Compares code units with the ASCII ranges, so digits of other scripts are refused, and no locale
// plays a part.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// The hexadecimal number of 1 to `most` digits that is all of `text`; -1 for anything else.
int HexNumber(QStringView text, qsizetype most) {
    // The bound on the length also keeps the sum below from overflowing: four digits reach at most
    // 0xFFFF. Signs, spaces and a 0x prefix are refused as well, since none of them is a digit.
    if (text.isEmpty() || text.size() > most) return -1;
    int number = 0;
    for (const QChar c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) return -1;
        number = number * 16 + digit;
    }
    return number;
}

}  // namespace

// Read by hand: every section name of a file is looked at, by the rules and the description
// alike. "1018", "1018sub2", "2001Name", "2001Value", "2001Denotation", without regard to case.
ObjectName ParseObjectName(const QString& name) {
    const QStringView text(name);
    // first() must not be asked for more characters than there are, hence the minimum. A short
    // name such as "101" may still parse as a number here, so the next line tests the length too.
    const int index = HexNumber(text.first(std::min<qsizetype>(4, text.size())), 4);
    if (text.size() < 4 || index < 0) return {};
    ObjectName parsed;
    parsed.index = static_cast<std::uint16_t>(index);
    const QStringView rest = text.sliced(4);
    const auto is = [](QStringView part, QStringView word) {
        return part.compare(word, Qt::CaseInsensitive) == 0;
    };
    if (rest.isEmpty()) {
        parsed.kind = ObjectName::Object;
    } else if (rest.size() > 3 && is(rest.first(3), u"sub")) {
        // A bare "1018sub" does not get here, because its rest is not longer than 3, and ends as
        // no object name. One or two digits are accepted, so the number fits the 8-bit sub-index;
        // "1018sub100" is refused.
        const int sub = HexNumber(rest.sliced(3), 2);
        if (sub < 0) return {};
        parsed.kind = ObjectName::Sub;
        parsed.subIndex = static_cast<std::uint8_t>(sub);
    } else if (is(rest, u"name")) {
        parsed.kind = ObjectName::Names;
    } else if (is(rest, u"value")) {
        parsed.kind = ObjectName::Values;
    } else if (is(rest, u"denotation")) {
        parsed.kind = ObjectName::Denotations;
    } else {
        return {};
    }
    return parsed;
}

// The inverse of ParseObjectName for an object's own section: 0x1018 gives "1018" and 5 gives
// "0005". The padding matters, as a name of fewer than four digits would not parse back.
QString SectionOf(std::uint16_t index) {
    return QString::number(index, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The one test of whether an object type carries sub-indices. Planning, reading, modules and
// CompactSubIndices all rely on it, so a type added here changes all of them together.
bool HasSubIndices(std::uint8_t objectType) {
    return objectType == DictionaryObject::kArray || objectType == DictionaryObject::kRecord ||
           objectType == kDefStruct;
}

}  // namespace device_format

using namespace device_format;

namespace {

// A key that is missing, malformed or beyond 32 bits gives 0, which callers cannot tell from a
// written 0.
std::uint32_t Unsigned32(const CDeviceFile& file, const QString& section, const char* key) {
    const auto text = file.Value(section, QString::fromLatin1(key));
    if (!text) return 0;
    return static_cast<std::uint32_t>(ParseUnsigned(*text, 0xFFFFFFFF).value_or(0));
}

QString Text(const CDeviceFile& file, const QString& section, const char* key) {
    return file.Value(section, QString::fromLatin1(key)).value_or(QString());
}

// Reads one variable, whether it is an object's own section, a sub-index or a module parameter. No
// key is required: what is absent leaves a default, and the limits stay as text without being
// checked against the type.
DictionaryEntry ReadEntry(const CDeviceFile& file, const QString& section) {
    DictionaryEntry entry;
    entry.name = Text(file, section, "ParameterName");
    // A type that does not parse or exceeds 16 bits leaves the data type a new DictionaryEntry
    // starts with.
    entry.dataType = static_cast<std::uint16_t>(
        ParseUnsigned(Text(file, section, "DataType"), 0xFFFF).value_or(entry.dataType));
    entry.accessType = Text(file, section, "AccessType").toLower();
    entry.defaultValue = Text(file, section, "DefaultValue");
    // Kept optional, unlike the default value above, so that a file without a ParameterValue can
    // be told from one that states an empty value.
    entry.value = file.Value(section, QStringLiteral("ParameterValue"));
    entry.pdoMapping = ParseUnsigned(Text(file, section, "PDOMapping"), 1).value_or(0) == 1;
    entry.lowLimit = Text(file, section, "LowLimit");
    entry.highLimit = Text(file, section, "HighLimit");
    return entry;
}

// An object section with what is known of it before it is read: its type, and for a compact
// object the sub-indices it states and those the bound lets be made.
struct PlannedObject {
    std::uint16_t index;
    // Points at a section name held by the Dictionary, so a plan must not outlive the Dictionary
    // it was made from.
    const QString* section;
    std::uint8_t type;
    // The count that CompactSubObj states; 0 means the object is not compact and takes its
    // sub-indices from sections of their own.
    std::uint64_t compact;
    // Never more than `compact`, and less once the bound on implied sub-indices is used up.
    std::uint64_t made;
    // The variables read of it (the object's own and its sub-indices), and of the objects
    // planned before it.
    qsizetype variables;
    // A running sum: objects of 1, 5 and 3 variables have 0, 1 and 6 before them. It lets the cuts
    // fall by work and not by number of objects.
    qsizetype before = 0;
};

// A description of more variables than this is read on more threads than one (at most
// kMostDeviceFileThreads); a small device's costs less than a thread.
constexpr qsizetype kVariablesPerThread = 1500;
// A file of more lines than this has its modules read on a thread beside its dictionary.
constexpr int kLinesForModulesBeside = 20000;

// The objects [from, to) of `planned`, with their sub-indices, into `objects`.
void ReadObjects(const CDeviceFile& file, const Dictionary& dictionary,
                 const std::vector<PlannedObject>& planned, std::size_t from, std::size_t to,
                 std::map<std::uint16_t, DictionaryObject>* objects) {
    // Calls for different ranges may run at once: they only read the file, the dictionary and the
    // plan, and each writes to its own map. Giving two calls the same `objects` would break that.
    for (std::size_t i = from; i < to; ++i) {
        const PlannedObject& plan = planned[i];
        const std::uint16_t index = plan.index;
        const QString& objectSection = *plan.section;
        DictionaryObject object;
        // The many object types fold into three: an array stays an array, other types with
        // sub-indices, such as kDefStruct, become a record, and everything else becomes a
        // variable.
        object.objectType = plan.type == DictionaryObject::kArray ? DictionaryObject::kArray
                            : HasSubIndices(plan.type)           ? DictionaryObject::kRecord
                                                                 : DictionaryObject::kVar;
        object.entry = ReadEntry(file, objectSection);
        if (!object.HasSubIndices()) {
            // nothing more: a variable is its entry
        } else if (plan.compact > 0) {
            // A compact object states its variables once; sub-index 0 holds their count,
            // and [xxxxName] and [xxxxValue] may name them and give their values.
            DictionaryEntry count;
            count.name = QStringLiteral("Highest sub-index supported");
            count.dataType = 0x0005;
            count.accessType = QStringLiteral("ro");
            // The stated count, not the number made: an object that states 254 still says 254 here
            // when the bound let only 100 be made.
            count.defaultValue = QString::number(plan.compact);
            object.subIndices[0] = count;
            const auto names = dictionary.names.find(index);
            const auto values = dictionary.values.find(index);
            // `made` is at most 0xFE, so the cast to an 8-bit sub-index below cannot wrap round
            // onto sub-index 0.
            for (std::uint64_t sub = 1; sub <= plan.made; ++sub) {
                // Type, access, default value and limits come from the object's own entry. Its
                // ParameterValue is dropped, because the value of a sub-index comes only from the
                // [xxxxValue] section.
                DictionaryEntry entry = object.entry;
                entry.value.reset();
                const QString key = QString::number(sub);
                // Without a name of its own, sub-index 3 of an object called "Limit" becomes
                // "Limit3".
                entry.name = object.entry.name + key;
                if (names != dictionary.names.end()) {
                    if (const auto name = file.Value(names->second, key)) entry.name = *name;
                }
                if (values != dictionary.values.end())
                    entry.value = file.Value(values->second, key);
                object.subIndices[static_cast<std::uint8_t>(sub)] = entry;
            }
        } else if (const auto subs = dictionary.subs.find(index);
                   subs != dictionary.subs.end()) {
            for (const auto& [subIndex, subSection] : subs->second)
                object.subIndices[subIndex] = ReadEntry(file, subSection);
        }
        // The end is the right hint as long as indices arrive in rising order, which makes each
        // insertion cheap. A wrong hint would cost time but not correctness.
        objects->emplace_hint(objects->end(), index, std::move(object));
    }
}

// The modules of a modular device, from their sections in one pass over the file's: every
// module that has a section, in the order of their numbers.
std::vector<DeviceModule> ReadModules(const CDeviceFile& file) {
    struct Sections {
        QString info;
        QString comments;
        // Fixed objects by index: the object's section and its sub-index sections.
        std::map<std::uint16_t, std::pair<QString, std::map<std::uint8_t, QString>>> fixed;
        std::map<std::uint16_t, QString> extended;
    };
    std::map<int, Sections> modules;
    for (const QString& section : file.SectionNames()) {
        const ModuleSectionName name = ParseModuleSectionName(section);
        if (name.kind == ModuleSectionName::None) continue;
        // Creates the module on its first section of any kind, so one that has nothing but a list
        // section is still returned, with its number and empty fields.
        Sections& sections = modules[name.module];
        // Look-ups see the first section of a name, as for the dictionary.
        const auto first = [&section](QString* kept) {
            if (kept->isEmpty()) *kept = section;
        };
        switch (name.kind) {
        case ModuleSectionName::Info:
            first(&sections.info);
            break;
        case ModuleSectionName::Comments:
            first(&sections.comments);
            break;
        case ModuleSectionName::Fixed:
            first(&sections.fixed[name.index].first);
            break;
        case ModuleSectionName::FixedSub:
            // emplace keeps the first section of a repeated sub-index. It also creates the
            // object's entry when its own section has not been met, leaving that section's name
            // empty, which the reading below tests for.
            sections.fixed[name.index].second.emplace(name.subIndex, section);
            break;
        case ModuleSectionName::SubExtend:
            sections.extended.emplace(name.index, section);
            break;
        // The lists are not needed for reading: the sections themselves tell which objects exist.
        case ModuleSectionName::FixedList:
        case ModuleSectionName::SubExtendList:
        case ModuleSectionName::None:
            break;
        }
    }
    std::vector<DeviceModule> read;
    read.reserve(modules.size());
    for (const auto& [number, sections] : modules) {
        DeviceModule module;
        module.number = number;
        module.name = Text(file, sections.info, "ProductName");
        module.version = Text(file, sections.info, "ProductVersion");
        module.revision = Text(file, sections.info, "ProductRevision");
        module.orderCode = Text(file, sections.info, "OrderCode");
        // The limit of 0xFFFF bounds the loop below whatever the file claims. Numbers without a
        // line are skipped, so there may be fewer comments than `lines`.
        const std::uint64_t lines =
            ParseUnsigned(Text(file, sections.comments, "Lines"), 0xFFFF).value_or(0);
        for (std::uint64_t i = 1; i <= lines; ++i) {
            if (const auto line = file.Value(sections.comments, QStringLiteral("Line%1").arg(i)))
                module.comments << *line;
        }
        using Parameter = DeviceModule::Parameter;
        for (const auto& [index, object] : sections.fixed) {
            const auto type = ParseUnsigned(Text(file, object.first, "ObjectType"), 0xFF);
            // A sub-index section without its object's is read as it stands.
            if (object.first.isEmpty() || (type && HasSubIndices(std::uint8_t(*type)))) {
                // For an object with sub-indices only these become parameters; its own section
                // merely gave the type.
                for (const auto& [subIndex, section] : object.second)
                    module.parameters.push_back({Parameter::Kind::Fixed, index, subIndex, ReadEntry(file, section)});
            } else {
                // Any other object, including one whose ObjectType does not parse, becomes a
                // single parameter without a sub-index.
                module.parameters.push_back({Parameter::Kind::Fixed, index, std::nullopt, ReadEntry(file, object.first)});
            }
        }
        for (const auto& [index, section] : sections.extended)
            module.parameters.push_back({Parameter::Kind::SubExtend, index, std::nullopt, ReadEntry(file, section)});
        read.push_back(std::move(module));
    }
    return read;
}

}  // namespace

// Splits a name such as "M1Fixed1A00sub2" into module 1, index 0x1A00 and sub-index 2. A name that
// is not entirely of this form gives the kind None.
ModuleSectionName ParseModuleSectionName(const QString& name) {
    // Most sections are none: those are told without the pattern.
    if (!name.startsWith(QLatin1Char('M'), Qt::CaseInsensitive)) return {};
    // Static, so the pattern is built once and not for every section. The module number has one to
    // five digits and no leading zero, so it always fits an int, and "M01ModuleInfo" is no module
    // section.
    static const QRegularExpression kPattern(
        QStringLiteral("^M([1-9][0-9]{0,4})(?:(MODULEINFO)|(COMMENTS)|(FIXEDOBJECTS)|(SUBEXTENDS)|"
                       "FIXED([0-9A-F]{4})(?:SUB([0-9A-F]{1,2}))?|SUBEXT([0-9A-F]{4}))$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kPattern.match(name);
    if (!match.hasMatch()) return {};
    ModuleSectionName parsed;
    parsed.module = match.captured(1).toInt();
    // Only one alternative of the pattern can match, and the groups of the others then have length
    // 0, so the first group with a length tells the kind. The numbers follow the order of the
    // parentheses in the pattern and must change with it.
    if (match.capturedLength(2) > 0) {
        parsed.kind = ModuleSectionName::Info;
    } else if (match.capturedLength(3) > 0) {
        parsed.kind = ModuleSectionName::Comments;
    } else if (match.capturedLength(4) > 0) {
        parsed.kind = ModuleSectionName::FixedList;
    } else if (match.capturedLength(5) > 0) {
        parsed.kind = ModuleSectionName::SubExtendList;
    } else if (match.capturedLength(6) > 0) {
        parsed.index = std::uint16_t(match.captured(6).toUInt(nullptr, 16));
        parsed.kind = ModuleSectionName::Fixed;
        if (match.capturedLength(7) > 0) {
            parsed.kind = ModuleSectionName::FixedSub;
            parsed.subIndex = std::uint8_t(match.captured(7).toUInt(nullptr, 16));
        }
    } else {
        // The groups before it are ruled out, so group 8 must hold the four digits of the index.
        parsed.kind = ModuleSectionName::SubExtend;
        parsed.index = std::uint16_t(match.captured(8).toUInt(nullptr, 16));
    }
    return parsed;
}

// Can be used alone, without reading the dictionary. Into a description that already holds values
// it writes the texts and numbers anew, but node ID, baud rate and net number keep their old
// values unless the file gives valid ones.
void ReadDeviceIdentity(const CDeviceFile& file, CDeviceDescription* description) {
    CDeviceDescription& d = *description;
    const QString fileInfo = QStringLiteral("FileInfo");
    const QString deviceInfo = QStringLiteral("DeviceInfo");
    d.createdBy = Text(file, fileInfo, "CreatedBy");
    d.vendorName = Text(file, deviceInfo, "VendorName");
    d.vendorNumber = Unsigned32(file, deviceInfo, "VendorNumber");
    d.productName = Text(file, deviceInfo, "ProductName");
    d.productNumber = Unsigned32(file, deviceInfo, "ProductNumber");
    d.revisionNumber = Unsigned32(file, deviceInfo, "RevisionNumber");
    d.orderCode = Text(file, deviceInfo, "OrderCode");
    // The rates are appended below, so a second call on the same description would otherwise list
    // them twice.
    d.baudRates.clear();
    for (const int rate : CDeviceDescription::StandardBaudRates()) {
        const auto flag = file.Value(deviceInfo, QStringLiteral("BaudRate_%1").arg(rate));
        if (flag && ParseUnsigned(*flag, 1) == std::optional<std::uint64_t>(1)) d.baudRates << rate;
    }

    // The single m is the format's own spelling; with two, every look-up below would miss.
    const QString commissioning = QStringLiteral("DeviceComissioning");
    // The second condition drops a node ID of 0, so only 1 to 127 is taken.
    if (const auto node = ParseUnsigned(Text(file, commissioning, "NodeID"), 127); node && *node)
        d.nodeId = int(*node);
    d.nodeName = Text(file, commissioning, "NodeName");
    // A number is not enough: a rate that is not among the standard ones is ignored and the
    // description keeps the one it has.
    if (const auto rate = ParseUnsigned(Text(file, commissioning, "Baudrate"), 1000);
        rate && CDeviceDescription::StandardBaudRates().contains(int(*rate))) {
        d.baudrate = int(*rate);
    }
    if (const auto net = ParseUnsigned(Text(file, commissioning, "NetNumber"), 0xFFFFFFFF))
        d.netNumber = static_cast<std::uint32_t>(*net);
    d.networkName = Text(file, commissioning, "NetworkName");
}

// Expects a file that passed the check, as it has no way to report an error. The result is built
// in a local description and moved out at the end, so nothing the caller's description held before
// survives.
void ToCheckedDescription(const CDeviceFile& file, CDeviceDescription* description,
                          int threads) {
    CDeviceDescription d;
    ReadDeviceIdentity(file, &d);
    const QString comments = QStringLiteral("Comments");
    const std::uint64_t lines =
        ParseUnsigned(Text(file, comments, "Lines"), 0xFFFF).value_or(0);
    for (std::uint64_t i = 1; i <= lines; ++i) {
        if (const auto line = file.Value(comments, QStringLiteral("Line%1").arg(i)))
            d.comments << *line;
    }

    // The modules of a big file beside the dictionary: neither needs the other.
    std::optional<Dictionary> read;
    const bool beside = file.LineCount() > kLinesForModulesBeside;
    // With one range, step 0 does both jobs; with two, step 0 reads the dictionary and step 1 the
    // modules. They write to different objects, so they need no lock.
    RunDeviceFileRanges(beside ? 2 : 1, [&](std::size_t i) {
        if (i == 0) read.emplace(file);
        if (i == 1 || !beside) d.modules = ReadModules(file);
    });
    const Dictionary& dictionary = *read;
    // Each object's type first, and the sub-indices made of each compact one: the bound
    // counts them in the order of the objects.
    std::vector<PlannedObject> planned;
    planned.reserve(dictionary.objects.size());
    // The running total over all objects is why this pass is serial: how many sub-indices an
    // object gets depends on those before it.
    int implied = 0;
    std::uint64_t impliedLeftOut = 0;
    qsizetype weight = 0;
    // Every object section, whether a list names it or not: the lists only say which list an
    // object belongs to, and what they get wrong is a warning of the check.
    for (const auto& [index, objectSection] : dictionary.objects) {
        // The final 1 counts the object's own entry, which is read for every type.
        PlannedObject object{index, &objectSection, DictionaryObject::kVar, 0, 0, 1};
        object.type = static_cast<std::uint8_t>(
            ParseUnsigned(Text(file, objectSection, "ObjectType"), 0xFF)
                .value_or(DictionaryObject::kVar));
        if (HasSubIndices(object.type)) {
            // A count above 0xFE is treated as not stated, and the object is then read from its
            // sub-index sections.
            object.compact =
                ParseUnsigned(Text(file, objectSection, "CompactSubObj"), 0xFE).value_or(0);
            // With room for 100 more, an object stating 254 gets 100 and leaves out 154, and later
            // compact objects get none. As `implied` grows only by `made`, the difference never
            // drops below 0.
            object.made = std::min<std::uint64_t>(object.compact, kMostImpliedSubIndices - implied);
            implied += int(object.made);
            impliedLeftOut += object.compact - object.made;
        }
        object.variables += qsizetype(object.made);
        // The same choice as in ReadObjects: a compact object ignores its sub-index sections, so
        // they must not count as work.
        if (HasSubIndices(object.type) && object.compact == 0) {
            if (const auto subs = dictionary.subs.find(index); subs != dictionary.subs.end())
                object.variables += qsizetype(subs->second.size());
        }
        object.before = weight;
        weight += object.variables;
        planned.push_back(object);
    }
    // In ranges of about as many variables on a few threads at once, the first here; their
    // objects are joined in their order.
    const std::vector<std::size_t> cuts = CutDeviceFileRanges(
        planned.size(), DeviceFileRangeCount(weight, kVariablesPerThread, threads),
        [&](std::size_t object) { return object < planned.size() ? planned[object].before : weight; });
    // One map for each pair of neighbouring cuts. The first stays empty, because range 0 writes
    // straight into the description.
    std::vector<std::map<std::uint16_t, DictionaryObject>> ranges(cuts.size() - 1);
    RunDeviceFileRanges(ranges.size(), [&](std::size_t r) {
        ReadObjects(file, dictionary, planned, cuts[r], cuts[r + 1], r == 0 ? &d.objects : &ranges[r]);
    });
    // Ranges must be joined in their order for the hint at the end to fit. extract hands over
    // whole map nodes, so no object is copied.
    for (std::size_t r = 1; r < ranges.size(); ++r) {
        while (!ranges[r].empty()) d.objects.insert(d.objects.end(), ranges[r].extract(ranges[r].begin()));
    }
    if (impliedLeftOut > 0) {
        d.leftOut = QStringLiteral(
                        "%1 sub-indices of compact objects (CompactSubObj) are left "
                        "out: a description makes at most %2")
                        .arg(impliedLeftOut)
                        .arg(kMostImpliedSubIndices);
    }
    *description = std::move(d);
}

// Returns false at the first error in line order, with `description` and `warnings` untouched.
// `error` and `warnings` may be null when the caller does not want them.
bool ToDescription(const CDeviceFile& file, CDeviceDescription* description, QString* error,
                   QList<CDeviceFileFinding>* warnings) {
    QList<CDeviceFileFinding> findings = CheckDeviceDescription(file);
    for (const CDeviceFileFinding& finding : findings) {
        if (finding.severity != CDeviceFileFinding::Severity::Error) continue;
        if (error) *error = CDeviceFileError{file.Name(), finding.line, finding.text}.Message();
        return false;
    }
    ToCheckedDescription(file, description);
    // Any error has returned above, so what is left in the findings is warnings only.
    if (warnings) *warnings = std::move(findings);
    return true;
}

// The limits are given as decimal text, which covers both -2^63 and 2^64 - 1; no single 64-bit
// integer type holds both. BOOLEAN counts as an integer type with the range 0 to 1.
std::optional<IntegerTypeRange> IntegerRangeOfType(std::uint16_t dataType) {
    const TypeInfo* type = FindType(dataType);
    if (!type || (type->kind != TypeKind::Signed && type->kind != TypeKind::Unsigned &&
                  type->kind != TypeKind::Boolean)) {
        return std::nullopt;
    }
    IntegerTypeRange range;
    range.isSigned = type->kind == TypeKind::Signed;
    range.bits = type->bits;
    if (range.isSigned) {
        const std::uint64_t half = std::uint64_t(1) << (type->bits - 1);
        range.minimum = QStringLiteral("-%1").arg(half);
        range.maximum = QString::number(half - 1);
    } else {
        range.minimum = QStringLiteral("0");
        range.maximum = QString::number(MaxOf(type->bits));
    }
    return range;
}

std::optional<QString> DecimalInType(const QString& written, std::uint16_t dataType) {
    const std::optional<Integer> number = ParseInteger(written);
    if (!number) return std::nullopt;
    return DecimalInType(*number, dataType);
}

// The range look-up serves only as a test here: it refuses reals and strings, which InType would
// pass unchecked. 0xFFFE as INTEGER16 becomes "-2", while a decimal 65534 is out of range and
// gives nullopt.
std::optional<QString> DecimalInType(const DeviceInteger& number, std::uint16_t dataType) {
    const TypeInfo* type = FindType(dataType);
    if (!type || !IntegerRangeOfType(dataType)) return std::nullopt;
    const std::optional<Integer> value = InType(number, *type);
    if (!value) return std::nullopt;
    return (value->negative ? QStringLiteral("-") : QString()) + QString::number(value->magnitude);
}

// [xxxxName] sections are left out: they name the sub-indices of a compact object but configure
// nothing.
bool IsCompactConfigurationSectionName(const QString& name) {
    const ObjectName parsed = ParseObjectName(name);
    return parsed.kind == ObjectName::Values || parsed.kind == ObjectName::Denotations;
}

// The count as the file states it, before the bound that ToCheckedDescription applies, so it can
// exceed the sub-indices a description holds. Sections that are no object, and objects without a
// readable type or without sub-indices, give 0.
int CompactSubIndices(const CDeviceFile& file, const QString& section) {
    if (ParseObjectName(section).kind != ObjectName::Object) return 0;
    const auto type = ParseUnsigned(Text(file, section, "ObjectType"), 0xFF);
    if (!type || !HasSubIndices(static_cast<std::uint8_t>(*type))) return 0;
    return int(ParseUnsigned(Text(file, section, "CompactSubObj"), 0xFE).value_or(0));
}

}  // namespace tavrik
