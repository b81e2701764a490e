/*
 * Turns the "device" object of a JSON profile into a CANopen device description, and supplies a
 * built-in one for a demo I/O module. Apply works on a copy of the description: it first takes out
 * the objects given by their values alone, lets DescriptionReader check and store the rest, then
 * sets those values and moves the copy into place. A failure on the way leaves the description as
 * it was and tells the caller the path and the reason. Numbers and values stay texts in the
 * dictionary, so "$NODEID+0x180" survives as written until ConfiguredValue works it out for the
 * current node id.
 */
#include "dtm/device_description.h"

#include "dtm/device_file_description.h"
#include "dtm/parameter_value.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tavrik {

namespace {

// Both tables below share this pair, so that DescriptionReader::Code can look up a data type and
// an object type in the same way.
struct NamedCode {
    const char* name;
    std::uint16_t code;
};

// The standard data types of the object dictionary, by the names the EDS format uses.
constexpr NamedCode kDataTypes[] = {
    {"BOOLEAN", 0x0001},         {"INTEGER8", 0x0002},       {"INTEGER16", 0x0003},
    {"INTEGER32", 0x0004},       {"UNSIGNED8", 0x0005},      {"UNSIGNED16", 0x0006},
    {"UNSIGNED32", 0x0007},      {"REAL32", 0x0008},         {"VISIBLE_STRING", 0x0009},
    {"OCTET_STRING", 0x000A},    {"UNICODE_STRING", 0x000B}, {"TIME_OF_DAY", 0x000C},
    {"TIME_DIFFERENCE", 0x000D}, {"DOMAIN", 0x000F},         {"INTEGER24", 0x0010},
    {"REAL64", 0x0011},          {"INTEGER40", 0x0012},      {"INTEGER48", 0x0013},
    {"INTEGER56", 0x0014},       {"INTEGER64", 0x0015},      {"UNSIGNED24", 0x0016},
    {"UNSIGNED40", 0x0018},      {"UNSIGNED48", 0x0019},     {"UNSIGNED56", 0x001A},
    {"UNSIGNED64", 0x001B},
};

// Object accepts these three kinds and no others, whether they come by name or by number. A
// further kind needs an entry here and a place in that check and its message.
constexpr NamedCode kObjectTypes[] = {
    {"VAR", DictionaryObject::kVar},
    {"ARRAY", DictionaryObject::kArray},
    {"RECORD", DictionaryObject::kRecord},
};

// Entry compares against this list exactly, so "RO" is refused where "ro" is accepted.
const char* const kAccessTypes[] = {"ro", "wo", "rw", "rwr", "rww", "const"};

// Read refuses a key that is not listed here before it stores anything. A new key therefore needs
// both an entry here and a step in the chain in Read; with the entry alone it would be accepted
// and ignored.
const char* const kDeviceKeys[] = {
    "vendorName", "vendorNumber", "productName", "productNumber", "revisionNumber",
    "orderCode",  "baudRates",    "createdBy",   "comments",      "nodeId",
    "nodeName",   "baudrate",     "netNumber",   "networkName",   "objects",
};
// The keys of an object at its index. Inside "subIndices" the narrower set applies, kVariableKeys
// and "name", so a sub-index can hold neither an objectType nor sub-indices of its own.
const char* const kEntryKeys[] = {"name",  "objectType", "dataType", "accessType", "defaultValue",
                                  "value", "pdoMapping", "lowLimit", "highLimit",  "subIndices"};
// The keys that only a variable has; an ARRAY or RECORD keeps them in its sub-indices.
const char* const kVariableKeys[] = {"dataType",   "accessType", "defaultValue", "value",
                                     "pdoMapping", "lowLimit",   "highLimit"};

// Shorthand for BuiltIn. The codes must stay equal to those of the same names in kDataTypes, as
// nothing ties the two together.
constexpr std::uint16_t kUnsigned8 = 0x0005;
constexpr std::uint16_t kUnsigned16 = 0x0006;
constexpr std::uint16_t kUnsigned32 = 0x0007;
constexpr std::uint16_t kVisibleString = 0x0009;

// The array is taken by reference so that its length comes from its type; adding a key to a list
// needs no count to be kept in step. The comparison is case-sensitive.
template <std::size_t N>
bool Contains(const char* const (&names)[N], const QString& name) {
    for (const char* known : names) {
        if (name == QLatin1String(known)) return true;
    }
    return false;
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "0x2000", "2000" or "0X1a00": an index or another hexadecimal number of at most `digits`.
std::optional<std::uint32_t> ParseHex(const QString& text, int digits) {
    // The prefix is optional here, so "10" means 0x10. ParseNumberText reads the same text as ten,
    // which is why object indices and sub-indices go through different functions.
    static const QRegularExpression kHex(QStringLiteral("^(?:0[xX])?([0-9A-Fa-f]+)$"));
    const QRegularExpressionMatch match = kHex.match(text);
    // The digits are counted without the prefix but with leading zeros: for a limit of 4, "0x2000"
    // passes and "0x02000" is refused. Four digits give at most 0xFFFF, so callers can narrow the
    // result to 16 bits without loss.
    if (!match.hasMatch() || match.capturedLength(1) > digits) return std::nullopt;
    bool ok = false;
    const std::uint32_t value = match.captured(1).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return value;
}

// A decimal number, or a hexadecimal one with "0x".
std::optional<std::uint64_t> ParseNumberText(const QString& text) {
    // Nineteen digits reach at most 9999999999999999999, which is below 2^64 (about 1.8e19), so
    // the conversion cannot overflow. Twenty digits could. Signs, blanks and fractions do not
    // match.
    static const QRegularExpression kDecimal(QStringLiteral("^[0-9]{1,19}$"));
    // Sixteen hexadecimal digits fill exactly 64 bits.
    static const QRegularExpression kHex(QStringLiteral("^0[xX][0-9A-Fa-f]{1,16}$"));
    bool ok = false;
    std::uint64_t value = 0;
    if (kDecimal.match(text).hasMatch()) {
        value = text.toULongLong(&ok, 10);
    } else if (kHex.match(text).hasMatch()) {
        // The two characters of the prefix are cut off, as the pattern has already made sure of
        // them.
        value = text.mid(2).toULongLong(&ok, 16);
    }
    // `ok` is still false when neither pattern matched, so this also answers for an empty text or
    // one that is no number.
    if (!ok) return std::nullopt;
    return value;
}

// Reads the "device" object: each Read* answers false with the path and the reason.
class DescriptionReader {
public:
    // The reader owns none of the three and tests none for null, so they must be valid and outlive
    // it. It writes into the description as it goes; after a failure some members are already
    // changed, which is why Apply hands it a copy.
    DescriptionReader(CDeviceDescription* description, QStringList* errorPath, QString* error)
        : m_description(description), m_errorPath(errorPath), m_error(error) {}

    bool Read(const QJsonValue& json) {
        const QStringList path{QStringLiteral("device")};
        if (!json.isObject()) return Fail(path, QStringLiteral("must be an object"));
        const QJsonObject device = json.toObject();
        // Unknown keys are looked for before anything is stored, so a misspelt optional key is
        // reported instead of being passed over as absent.
        for (auto it = device.begin(); it != device.end(); ++it) {
            if (!Contains(kDeviceKeys, it.key()))
                return Fail(path + QStringList{it.key()}, QStringLiteral("is not a device key"));
        }
        CDeviceDescription& d = *m_description;
        // The chain stops at the first step that fails, so the error tells of one problem, the
        // first in this order and not in the order of the JSON text. A key that is absent counts
        // as success and leaves the member as it was, which lets a profile change a few members of
        // an existing description.
        return Text(device, path, "vendorName", &d.vendorName) &&
               Unsigned32(device, path, "vendorNumber", &d.vendorNumber) &&
               Text(device, path, "productName", &d.productName) &&
               Unsigned32(device, path, "productNumber", &d.productNumber) &&
               Unsigned32(device, path, "revisionNumber", &d.revisionNumber) &&
               Text(device, path, "orderCode", &d.orderCode) && BaudRates(device, path) &&
               Text(device, path, "createdBy", &d.createdBy) && Comments(device, path) &&
               NodeId(device, path) && Text(device, path, "nodeName", &d.nodeName) &&
               Baudrate(device, path) && Unsigned32(device, path, "netNumber", &d.netNumber) &&
               Text(device, path, "networkName", &d.networkName) && Objects(device, path);
    }

private:
    // Answers false so that a caller can report and leave in one statement. For the path device,
    // baudrate the message starts with "device.baudrate" in quotes, followed by `what`, which
    // therefore has to read on as the rest of a sentence.
    bool Fail(const QStringList& path, const QString& what) const {
        *m_errorPath = path;
        *m_error = Quoted(path.join(QLatin1Char('.'))) + QLatin1Char(' ') + what;
        return false;
    }

    // Every text goes into one line of an INI file.
    bool OneLine(const QString& text, const QStringList& path) const {
        // Either character alone would break the line in two, so both are looked for.
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            return Fail(path, QStringLiteral("must be one line"));
        return true;
    }

    bool Text(const QJsonObject& object, const QStringList& parent, const char* key,
              QString* out) const {
        const QJsonValue value = object.value(QLatin1String(key));
        // Undefined means that the key is absent. A JSON null is not undefined: it goes on to the
        // type check and is refused.
        if (value.isUndefined()) return true;
        const QStringList path = parent + QStringList{QString::fromLatin1(key)};
        if (!value.isString()) return Fail(path, QStringLiteral("must be a string"));
        if (!OneLine(value.toString(), path)) return false;
        *out = value.toString();
        return true;
    }

    // A JSON number or a text "0x..." / decimal, up to `max`.
    std::optional<std::uint64_t> Number(const QJsonValue& value, std::uint64_t max) const {
        std::optional<std::uint64_t> number;
        // JSON numbers arrive as doubles. Negative numbers and fractions are turned down, and the
        // bound is tested before the cast because converting a double that does not fit the
        // integer type is undefined. The limits passed in this class are at most 0xFFFFFFFF, which
        // a double holds exactly.
        if (value.isDouble()) {
            const double d = value.toDouble();
            if (d >= 0 && std::floor(d) == d && d <= static_cast<double>(max))
                number = static_cast<std::uint64_t>(d);
        } else if (value.isString()) {
            number = ParseNumberText(value.toString());
        }
        // The numeric branch has checked the bound already; this is for texts. With a limit of
        // 127, "0x7F" stays and "0x80", which is 128, is dropped.
        if (number && *number > max) number.reset();
        return number;
    }

    bool Unsigned32(const QJsonObject& object, const QStringList& parent, const char* key,
                    std::uint32_t* out) const {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) return true;
        // Works for a number and for a text alike: 4112, "4112" and "0x1010" store the same value.
        const auto number = Number(value, std::numeric_limits<std::uint32_t>::max());
        if (!number) {
            return Fail(parent + QStringList{QString::fromLatin1(key)},
                        QStringLiteral("must be a number from 0 to 0xFFFFFFFF"));
        }
        *out = static_cast<std::uint32_t>(*number);
        return true;
    }

    bool NodeId(const QJsonObject& object, const QStringList& parent) const {
        const QJsonValue value = object.value(QLatin1String("nodeId"));
        if (value.isUndefined()) return true;
        // The limit of 127 lets the result fit an int; the lower end is tested separately because
        // Number accepts 0, which is no node id.
        const auto number = Number(value, 127);
        if (!number || *number < 1)
            return Fail(parent + QStringList{"nodeId"}, QStringLiteral("must be from 1 to 127"));
        m_description->nodeId = static_cast<int>(*number);
        return true;
    }

    std::optional<int> StandardRate(const QJsonValue& value) const {
        // The limit is the highest standard rate and keeps the cast to int in range. 125 and
        // "0x7D" both give 125, while 100 is a number in range but not in the list and is refused.
        const auto number = Number(value, 1000);
        if (!number || !CDeviceDescription::StandardBaudRates().contains(int(*number)))
            return std::nullopt;
        return static_cast<int>(*number);
    }

    // Built from the same list that StandardRate checks against, so the message keeps up when the
    // list changes.
    QString RatesText() const {
        QStringList rates;
        for (const int rate : CDeviceDescription::StandardBaudRates())
            rates << QString::number(rate);
        return rates.join(QStringLiteral(", "));
    }

    bool Baudrate(const QJsonObject& object, const QStringList& parent) const {
        const QJsonValue value = object.value(QLatin1String("baudrate"));
        if (value.isUndefined()) return true;
        const auto rate = StandardRate(value);
        if (!rate) {
            return Fail(parent + QStringList{"baudrate"},
                        QStringLiteral("must be one of %1 (kbit/s)").arg(RatesText()));
        }
        m_description->baudrate = *rate;
        return true;
    }

    bool BaudRates(const QJsonObject& object, const QStringList& parent) const {
        const QJsonValue value = object.value(QLatin1String("baudRates"));
        if (value.isUndefined()) return true;
        const QStringList path = parent + QStringList{"baudRates"};
        const QString what = QStringLiteral("must be a list of bit rates from %1 (kbit/s)");
        if (!value.isArray()) return Fail(path, what.arg(RatesText()));
        // Collected apart and stored at the end, so a bad entry leaves the member untouched. The
        // new list replaces the old one and is not added to it; an empty list is accepted and
        // clears it.
        QList<int> rates;
        for (const QJsonValue& entry : value.toArray()) {
            const auto rate = StandardRate(entry);
            if (!rate) return Fail(path, what.arg(RatesText()));
            // A rate given twice is kept once, at its first position: 250, 125, 250 becomes 250,
            // 125.
            if (!rates.contains(*rate)) rates << *rate;
        }
        m_description->baudRates = rates;
        return true;
    }

    bool Comments(const QJsonObject& object, const QStringList& parent) const {
        const QJsonValue value = object.value(QLatin1String("comments"));
        if (value.isUndefined()) return true;
        const QStringList path = parent + QStringList{"comments"};
        if (!value.isArray()) return Fail(path, QStringLiteral("must be a list of lines"));
        // As with the bit rates, the lines replace the earlier comments as a whole, and each one
        // must be a single line.
        QStringList lines;
        for (const QJsonValue& line : value.toArray()) {
            if (!line.isString()) return Fail(path, QStringLiteral("must be a list of lines"));
            if (!OneLine(line.toString(), path)) return false;
            lines << line.toString();
        }
        m_description->comments = lines;
        return true;
    }

    bool Objects(const QJsonObject& device, const QStringList& parent) const {
        const QJsonValue value = device.value(QLatin1String("objects"));
        if (value.isUndefined()) return true;
        const QStringList path = parent + QStringList{"objects"};
        if (!value.isObject()) {
            return Fail(path, QStringLiteral("must be an object of index to object or null"));
        }
        const QJsonObject objects = value.toObject();
        // The objects are merged into those the description has: an index that is not named stays,
        // null removes one, and an object replaces one or adds it. Two spellings of an index,
        // "0x2000" and "2000", mean the same entry, and the one met later wins.
        for (auto it = objects.begin(); it != objects.end(); ++it) {
            const QStringList objectPath = path + QStringList{it.key()};
            const auto index = ParseHex(it.key(), 4);
            if (!index || *index == 0) {
                return Fail(objectPath,
                            QStringLiteral("is not an object index (hexadecimal, such as "
                                           "\"0x2000\")"));
            }
            const auto key = static_cast<std::uint16_t>(*index);
            if (it.value().isNull()) {
                // Removing an index that the device does not have changes nothing and is no error.
                m_description->objects.erase(key);
                continue;
            }
            // Starts from a fresh object, so nothing of a replaced object, such as an old limit or
            // sub-index, is carried over.
            DictionaryObject object;
            if (!Object(it.value(), objectPath, &object)) return false;
            m_description->objects[key] = object;
        }
        return true;
    }

    bool Object(const QJsonValue& value, const QStringList& path, DictionaryObject* out) const {
        if (!value.isObject()) return Fail(path, QStringLiteral("must be an object or null"));
        const QJsonObject json = value.toObject();
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!Contains(kEntryKeys, it.key()))
                return Fail(path + QStringList{it.key()}, QStringLiteral("is not an object key"));
        }
        const QJsonValue subIndices = json.value(QLatin1String("subIndices"));
        // Without an objectType the shape decides: with "subIndices" the object is a RECORD,
        // otherwise a VAR. An ARRAY has to be named, as it cannot be told from a RECORD this way.
        out->objectType =
            subIndices.isUndefined() ? DictionaryObject::kVar : DictionaryObject::kRecord;
        const QJsonValue type = json.value(QLatin1String("objectType"));
        if (!type.isUndefined()) {
            // Code also accepts any number up to 0xFF here, so the three kinds have to be tested
            // again afterwards.
            const auto code = Code(kObjectTypes, type, 0xFF);
            if (!code || (*code != DictionaryObject::kVar && *code != DictionaryObject::kArray &&
                          *code != DictionaryObject::kRecord)) {
                return Fail(path + QStringList{"objectType"},
                            QStringLiteral("must be \"VAR\", \"ARRAY\" or \"RECORD\""));
            }
            out->objectType = static_cast<std::uint8_t>(*code);
        }
        // From here on the two shapes part. A VAR keeps everything in `entry`, while an ARRAY or
        // RECORD uses `entry` for its name and `subIndices` for the rest.
        if (!out->HasSubIndices()) {
            if (!subIndices.isUndefined()) {
                return Fail(path + QStringList{"subIndices"},
                            QStringLiteral("belong to an ARRAY or RECORD, not to a VAR"));
            }
            return Entry(json, path, &out->entry);
        }
        // These keys would have no place in an ARRAY or RECORD, so they are refused by name
        // instead of being dropped without a word.
        for (const char* key : kVariableKeys) {
            if (json.contains(QLatin1String(key))) {
                return Fail(path + QStringList{QString::fromLatin1(key)},
                            QStringLiteral("belongs to the sub-indices of an ARRAY or RECORD"));
            }
        }
        if (!Name(json, path, &out->entry.name)) return false;
        // When an ARRAY or RECORD was named without "subIndices", the value is undefined here and
        // SubIndices refuses it as no object.
        return SubIndices(subIndices, path + QStringList{"subIndices"}, &out->subIndices);
    }

    bool SubIndices(const QJsonValue& value, const QStringList& path,
                    std::map<std::uint8_t, DictionaryEntry>* out) const {
        if (!value.isObject()) {
            return Fail(path, QStringLiteral("must be an object of sub-index to entry"));
        }
        const QJsonObject json = value.toObject();
        for (auto it = json.begin(); it != json.end(); ++it) {
            const QStringList entryPath = path + QStringList{it.key()};
            // A sub-index is decimal unless it has a prefix: "10" and "0x0A" are both sub-index
            // 10. The object index above it is hexadecimal either way.
            const auto subIndex = ParseNumberText(it.key());
            // The bound of 254 also makes the later narrowing to 8 bits lossless.
            if (!subIndex || *subIndex > 0xFE) {
                return Fail(entryPath, QStringLiteral("is not a sub-index (0 to 254)"));
            }
            if (!it.value().isObject()) return Fail(entryPath, QStringLiteral("must be an object"));
            const QJsonObject entry = it.value().toObject();
            for (auto key = entry.begin(); key != entry.end(); ++key) {
                if (!Contains(kVariableKeys, key.key()) && key.key() != QLatin1String("name")) {
                    return Fail(entryPath + QStringList{key.key()},
                                QStringLiteral("is not a sub-index key"));
                }
            }
            DictionaryEntry parsed;
            if (!Entry(entry, entryPath, &parsed)) return false;
            (*out)[static_cast<std::uint8_t>(*subIndex)] = parsed;
        }
        // Looked for after the loop because the keys may come in any order. Its presence is what
        // counts here; its value is not compared with the sub-indices that were read.
        if (out->find(0) == out->end()) {
            return Fail(path, QStringLiteral("must have sub-index 0 (the highest sub-index)"));
        }
        return true;
    }

    bool Name(const QJsonObject& json, const QStringList& path, QString* out) const {
        const QJsonValue name = json.value(QLatin1String("name"));
        // Unlike the other texts, a name must be there, so absence is caught before Text, which
        // would accept it. Text then adds the check for a single line.
        if (!name.isString() || name.toString().isEmpty())
            return Fail(path + QStringList{"name"}, QStringLiteral("must be a non-empty string"));
        return Text(json, path, "name", out);
    }

    bool Entry(const QJsonObject& json, const QStringList& path, DictionaryEntry* out) const {
        if (!Name(json, path, &out->name)) return false;
        // The key is required: an absent one is neither text nor number, so Code answers none. A
        // number need not be in kDataTypes; anything from 1 to 0xFFFF is taken as it is.
        const auto dataType = Code(kDataTypes, json.value(QLatin1String("dataType")), 0xFFFF);
        if (!dataType || *dataType == 0) {
            return Fail(
                path + QStringList{"dataType"},
                QStringLiteral("must be a data type such as \"UNSIGNED16\", or its number"));
        }
        out->dataType = static_cast<std::uint16_t>(*dataType);
        const QJsonValue access = json.value(QLatin1String("accessType"));
        if (!access.isString() || !Contains(kAccessTypes, access.toString())) {
            return Fail(path + QStringList{"accessType"},
                        QStringLiteral("must be \"ro\", \"wo\", \"rw\", \"rwr\", \"rww\" or "
                                       "\"const\""));
        }
        out->accessType = access.toString();
        // `out->value` is optional, and an entry without a configured value falls back to its
        // default. The text is read into a local with a flag so that "value": "" is kept as a
        // configured empty value and an absent key leaves the option unset.
        QString configured;
        bool hasValue = false;
        // These four are stored as texts; at this point they are not compared with the data type
        // or with each other.
        if (!Value(json, path, "defaultValue", &out->defaultValue, nullptr) ||
            !Value(json, path, "value", &configured, &hasValue) ||
            !Value(json, path, "lowLimit", &out->lowLimit, nullptr) ||
            !Value(json, path, "highLimit", &out->highLimit, nullptr)) {
            return false;
        }
        if (hasValue) out->value = configured;
        const QJsonValue mapping = json.value(QLatin1String("pdoMapping"));
        if (!mapping.isUndefined()) {
            if (!mapping.isBool()) {
                return Fail(path + QStringList{"pdoMapping"},
                            QStringLiteral("must be true or false"));
            }
            out->pdoMapping = mapping.toBool();
        }
        return true;
    }

    // A value as the file shows it: a text as written, a number in decimal.
    bool Value(const QJsonObject& json, const QStringList& parent, const char* key, QString* out,
               bool* present) const {
        const QJsonValue value = json.value(QLatin1String(key));
        // `present` is not touched for an absent key, so the caller has to start it at false.
        if (value.isUndefined()) return true;
        const QStringList path = parent + QStringList{QString::fromLatin1(key)};
        if (value.isString()) {
            if (!OneLine(value.toString(), path)) return false;
            *out = value.toString();
        } else if (value.isDouble()) {
            // Below 9.0e15, which is under 2^53, a double holds whole numbers exactly, so 70
            // becomes "70" with no point or exponent. Anything else gets 17 significant digits,
            // enough to read the same double back.
            const double number = value.toDouble();
            *out = std::floor(number) == number && std::abs(number) < 9.0e15
                       ? QString::number(static_cast<qint64>(number))
                       : QString::number(number, 'g', 17);
        } else {
            return Fail(path, QStringLiteral("must be a string or a number"));
        }
        if (present) *present = true;
        return true;
    }

    // The name is tried first, then the number: "UNSIGNED16", "0x0006" and 6 all give 0x0006. An
    // unknown name falls through to Number, which refuses it because it is no number.
    template <std::size_t N>
    std::optional<std::uint32_t> Code(const NamedCode (&names)[N], const QJsonValue& value,
                                      std::uint32_t max) const {
        if (value.isString()) {
            for (const NamedCode& named : names) {
                if (value.toString() == QLatin1String(named.name)) return named.code;
            }
        }
        const auto number = Number(value, max);
        if (!number) return std::nullopt;
        return static_cast<std::uint32_t>(*number);
    }

    CDeviceDescription* m_description;
    QStringList* m_errorPath;
    QString* m_error;
};

// Leaves `value` unset, so an entry made here shows its default until BuiltIn gives it a
// configured value.
DictionaryEntry Variable(const char* name, std::uint16_t dataType, const char* access,
                         const char* defaultValue, bool pdoMapping = false) {
    DictionaryEntry entry;
    entry.name = QString::fromUtf8(name);
    entry.dataType = dataType;
    entry.accessType = QString::fromLatin1(access);
    entry.defaultValue = QString::fromUtf8(defaultValue);
    entry.pdoMapping = pdoMapping;
    return entry;
}

// Leaves objectType at the default of DictionaryObject. The name of the variable serves as the
// name of the object.
DictionaryObject VarObject(const DictionaryEntry& entry) {
    DictionaryObject object;
    object.entry = entry;
    return object;
}

// The object's own entry gets its name and nothing more, the same shape that
// DescriptionReader::Object gives an ARRAY or RECORD. Were a sub-index listed twice, the map would
// keep the first.
DictionaryObject Compound(std::uint8_t type, const char* name,
                          std::initializer_list<std::pair<std::uint8_t, DictionaryEntry>> subs) {
    DictionaryObject object;
    object.objectType = type;
    object.entry.name = QString::fromUtf8(name);
    for (const auto& sub : subs) object.subIndices.insert(sub);
    return object;
}

// Takes the highest sub-index and not the number of entries, which differ when there is a gap. The
// mapping parameters pass "rw" because their sub-index 0 is written when the mapping is changed.
DictionaryEntry HighestSubIndex(int highest, const char* access = "ro") {
    DictionaryEntry entry = Variable("Highest sub-index supported", kUnsigned8, access, "");
    entry.defaultValue = QString::number(highest);
    return entry;
}

int CountIn(const std::map<std::uint16_t, DictionaryObject>& objects, std::uint16_t first,
            std::uint16_t last) {
    int count = 0;
    // lower_bound finds the first index present at or after `first`, so gaps cost nothing and
    // `last` is included.
    for (auto it = objects.lower_bound(first); it != objects.end() && it->first <= last; ++it)
        ++count;
    return count;
}

}  // namespace

const QList<int>& CDeviceDescription::StandardBaudRates() {
    // Built at the first call and kept, so the reference stays valid for callers.
    static const QList<int> rates = {10, 20, 50, 125, 250, 500, 800, 1000};
    return rates;
}

CDeviceDescription::ObjectList CDeviceDescription::ListOf(std::uint16_t index) {
    // These three are tested first; the rest is decided by range. So 0x1017 is Optional, 0x2000 is
    // Manufacturer, and 0x6000, just past the manufacturer range, is Optional again.
    if (index == 0x1000 || index == 0x1001 || index == 0x1018) return ObjectList::Mandatory;
    if (index >= 0x2000 && index <= 0x5FFF) return ObjectList::Manufacturer;
    return ObjectList::Optional;
}

CDeviceDescription CDeviceDescription::BuiltIn() {
    CDeviceDescription d;
    d.vendorName = QStringLiteral("Tavrik Demo Devices");
    // The vendor, product and revision numbers appear again as the defaults of 0x1018, sub-indices
    // 1 to 3. Nothing derives one from the other, so a change has to be made in both places.
    d.vendorNumber = 0x00000A5E;
    d.productName = QStringLiteral("DEMO-IO 16");
    d.productNumber = 0x00001016;
    d.revisionNumber = 0x00010002;
    d.orderCode = QStringLiteral("DIO-16-CO");
    d.baudRates = {125, 250, 500, 1000};
    d.createdBy = QStringLiteral("Tavrik demo DTM");
    d.comments = {QStringLiteral("DEMO-IO 16: digital I/O module, 16 inputs and 16 outputs."),
                  QStringLiteral("Device profile CiA 401.")};
    // The COB-IDs below are written relative to this node id, so they follow when a profile
    // changes it.
    d.nodeId = 5;
    d.nodeName = QStringLiteral("IO-NODE-5");
    d.baudrate = 250;
    d.netNumber = 1;
    d.networkName = QStringLiteral("Line 1");

    const std::uint8_t kArray = DictionaryObject::kArray;
    const std::uint8_t kRecord = DictionaryObject::kRecord;
    auto& o = d.objects;
    // 16 digital inputs and outputs: the first inputs and outputs with a CiA 401 device type.
    o[0x1000] = VarObject(Variable("Device type", kUnsigned32, "ro", "0x00030191"));
    o[0x1001] = VarObject(Variable("Error register", kUnsigned8, "ro", "0", true));
    o[0x1008] =
        VarObject(Variable("Manufacturer device name", kVisibleString, "const", "DEMO-IO 16"));
    o[0x1009] =
        VarObject(Variable("Manufacturer hardware version", kVisibleString, "const", "1.0"));
    o[0x100A] =
        VarObject(Variable("Manufacturer software version", kVisibleString, "const", "1.2"));
    o[0x1017] = VarObject(Variable("Producer heartbeat time", kUnsigned16, "rw", "0"));
    // The default remains 0, as in a device fresh from the factory, and the configured value is
    // kept beside it. ConfiguredValue answers "1000".
    o[0x1017].entry.value = QStringLiteral("1000");
    o[0x1018] = Compound(kRecord, "Identity object",
                         {{0, HighestSubIndex(4)},
                          {1, Variable("Vendor-ID", kUnsigned32, "ro", "0x00000A5E")},
                          {2, Variable("Product code", kUnsigned32, "ro", "0x00001016")},
                          {3, Variable("Revision number", kUnsigned32, "ro", "0x00010002")},
                          {4, Variable("Serial number", kUnsigned32, "ro", "0x00000000")}});
    o[0x1018].subIndices[4].value = QStringLiteral("0x0004D2A1");
    // For node 5, ConfiguredValue turns "$NODEID+0x200" into "0x205".
    o[0x1400] = Compound(kRecord, "RPDO communication parameter",
                         {{0, HighestSubIndex(2)},
                          {1, Variable("COB-ID used by RPDO", kUnsigned32, "rw", "$NODEID+0x200")},
                          {2, Variable("Transmission type", kUnsigned8, "rw", "255")}});
    // A mapping entry packs index, sub-index and length in bits: 0x62000108 is object 0x6200,
    // sub-index 0x01, 8 bits. The objects named this way must exist below with that size and with
    // pdoMapping set.
    o[0x1600] = Compound(kRecord, "RPDO mapping parameter",
                         {{0, HighestSubIndex(2, "rw")},
                          {1, Variable("Application object 1", kUnsigned32, "rw", "0x62000108")},
                          {2, Variable("Application object 2", kUnsigned32, "rw", "0x62000208")}});
    // Sub-index 4 is left out, so there are five entries counting sub-index 0, and the highest
    // sub-index is 5.
    o[0x1800] = Compound(kRecord, "TPDO communication parameter",
                         {{0, HighestSubIndex(5)},
                          {1, Variable("COB-ID used by TPDO", kUnsigned32, "rw", "$NODEID+0x180")},
                          {2, Variable("Transmission type", kUnsigned8, "rw", "255")},
                          {3, Variable("Inhibit time", kUnsigned16, "rw", "0")},
                          {5, Variable("Event timer", kUnsigned16, "rw", "0")}});
    o[0x1800].subIndices[5].value = QStringLiteral("100");
    // Maps the two input bytes of 0x6000 in the same way as 0x1600 maps the outputs.
    o[0x1A00] = Compound(kRecord, "TPDO mapping parameter",
                         {{0, HighestSubIndex(2, "rw")},
                          {1, Variable("Application object 1", kUnsigned32, "rw", "0x60000108")},
                          {2, Variable("Application object 2", kUnsigned32, "rw", "0x60000208")}});
    // The limits are added after the object is made, because Variable has no parameters for them.
    o[0x2000] = VarObject(Variable("Input filter time (ms)", kUnsigned16, "rw", "3"));
    o[0x2000].entry.lowLimit = QStringLiteral("0");
    o[0x2000].entry.highLimit = QStringLiteral("100");
    o[0x2001] = VarObject(Variable("Output fallback pattern", kUnsigned16, "rw", "0x0000"));
    o[0x2100] = VarObject(Variable("Installation note", kVisibleString, "rw", ""));
    o[0x2100].entry.value = QStringLiteral("Cabinet 3, rail 2");
    // Two sub-indices of 8 bits make up the 16 inputs; 0x6200 does the same for the outputs. The
    // last argument marks them as mappable, which 0x1A00 and 0x1600 rely on.
    o[0x6000] = Compound(kArray, "Read input 8-bit",
                         {{0, HighestSubIndex(2)},
                          {1, Variable("Read inputs 1 to 8", kUnsigned8, "ro", "0", true)},
                          {2, Variable("Read inputs 9 to 16", kUnsigned8, "ro", "0", true)}});
    o[0x6200] = Compound(kArray, "Write output 8-bit",
                         {{0, HighestSubIndex(2)},
                          {1, Variable("Write outputs 1 to 8", kUnsigned8, "rw", "0", true)},
                          {2, Variable("Write outputs 9 to 16", kUnsigned8, "rw", "0", true)}});
    return d;
}

// Answers true when all of `json` was applied and false when none of it was. Both output pointers
// may be null, and they are written on failure alone.
bool CDeviceDescription::Apply(const QJsonValue& json, QStringList* errorPath, QString* error) {
    QStringList ignoredPath;
    QString ignored;
    if (!errorPath) errorPath = &ignoredPath;
    if (!error) error = &ignored;
    // An object the device has may be given by its values alone, {"value": 70} or
    // {"subIndices": {"1": {"value": "$NODEID+0x280"}}}: they are set as a person sets them,
    // checked alike, once the rest of "device" (its node id among it) is applied.
    struct Setting {
        // Kept from the first pass, so an error found while setting the value still names the key
        // as it was spelt in the JSON.
        QStringList path;
        std::uint16_t index;
        std::uint8_t subIndex;
        QJsonValue value;
    };
    std::vector<Setting> settings;
    // When there is no "objects" object to sort through, the JSON goes to the reader as it came,
    // and the reader reports a wrong shape.
    QJsonValue rest = json;
    const QStringList objectsPath{QStringLiteral("device"), QStringLiteral("objects")};
    // Exactly one key is required: with a name or a dataType beside "value" the entry is a
    // definition and belongs to the reader.
    const auto onlyValue = [](const QJsonValue& entry) {
        return entry.isObject() && entry.toObject().size() == 1 &&
               entry.toObject().contains(QLatin1String("value"));
    };
    if (json.isObject() && json.toObject().value(QLatin1String("objects")).isObject()) {
        QJsonObject device = json.toObject();
        QJsonObject given = device.value(QLatin1String("objects")).toObject();
        // There is no step in the loop head because erase already answers the next position; each
        // path that keeps the entry advances by itself.
        for (auto it = given.begin(); it != given.end();) {
            const auto index = ParseHex(it.key(), 4);
            const QStringList path = objectsPath + QStringList{it.key()};
            // Caught here for the sake of the message. The reader would complain of a missing
            // name, which says little to someone who meant to set a value and mistyped the index.
            if (index && *index != 0 && onlyValue(it.value()) &&
                objects.find(std::uint16_t(*index)) == objects.end()) {
                *errorPath = path;
                *error = Quoted(path.join(QLatin1Char('.'))) +
                         QStringLiteral(" is not an object of the device: a new object is given "
                                        "whole, with its name, dataType and accessType");
                return false;
            }
            // Left in place for the reader, which refuses the bad index and adds the new object.
            if (!index || objects.find(std::uint16_t(*index)) == objects.end()) {
                ++it;
                continue;
            }
            // Gathered per object first, so that an object which turns out to be a full definition
            // halfway through adds nothing to `settings`.
            std::vector<Setting> values;
            if (onlyValue(it.value())) {
                // A value directly on the object is recorded under sub-index 0, the address
                // FindVariable is asked for later.
                values.push_back({path + QStringList{QStringLiteral("value")}, std::uint16_t(*index), 0,
                                  it.value().toObject().value(QLatin1String("value"))});
            } else if (it.value().isObject() && it.value().toObject().size() == 1 &&
                       it.value().toObject().value(QLatin1String("subIndices")).isObject()) {
                const QJsonObject subs =
                    it.value().toObject().value(QLatin1String("subIndices")).toObject();
                for (auto sub = subs.begin(); sub != subs.end(); ++sub) {
                    const auto subIndex = ParseNumberText(sub.key());
                    // One sub-index that holds more than a value makes the whole object a
                    // definition, so what was gathered is dropped. A bad sub-index ends the same
                    // way, and the reader then refuses the object.
                    if (!subIndex || *subIndex > 0xFE || !onlyValue(sub.value())) {
                        values.clear();
                        break;
                    }
                    values.push_back({path + QStringList{QStringLiteral("subIndices"), sub.key(),
                                                         QStringLiteral("value")},
                                      std::uint16_t(*index), std::uint8_t(*subIndex),
                                      sub.value().toObject().value(QLatin1String("value"))});
                }
            }
            if (values.empty()) {
                ++it;  // a whole object, which replaces the device's
                continue;
            }
            settings.insert(settings.end(), values.begin(), values.end());
            // Taken out because the reader would demand a name and type, and would replace the
            // device's object instead of setting its value.
            it = given.erase(it);
        }
        // toObject gave copies, so the shortened list has to be put back before the reader sees
        // it.
        device.insert(QStringLiteral("objects"), given);
        rest = device;
    }
    // All changes go into this copy, since both the reader and the loop after it can fail when
    // part of the work is done.
    CDeviceDescription changed = *this;
    if (!DescriptionReader(&changed, errorPath, error).Read(rest)) return false;
    for (const Setting& setting : settings) {
        const auto fail = [&](const QString& what) {
            *errorPath = setting.path;
            *error = Quoted(setting.path.join(QLatin1Char('.'))) + QLatin1Char(' ') + what;
            return false;
        };
        // Searched in the copy, so that it finds the objects as the reader left them.
        DictionaryEntry* entry = FindVariable(&changed, setting.index, setting.subIndex);
        if (!entry) return fail(QStringLiteral("is not a variable of the device"));
        QString text;
        if (setting.value.isString()) {
            text = setting.value.toString();
        } else if (setting.value.isDouble()) {
            // The same conversion as in DescriptionReader::Value, so 70 gives "70" whether the
            // object is given whole or by its value. The two must be changed together.
            const double number = setting.value.toDouble();
            text = std::floor(number) == number && std::abs(number) < 9.0e15
                       ? QString::number(static_cast<qint64>(number))
                       : QString::number(number, 'g', 17);
        } else {
            return fail(QStringLiteral("must be a string or a number"));
        }
        // Checked with the node id of the copy: if the same JSON sets nodeId to 7, "$NODEID+0x280"
        // is judged for node 7, as 0x287.
        if (const auto refusal = ParameterValueRefusal(*entry, text, changed.nodeId))
            return fail(QStringLiteral("is refused: ") + *refusal);
        // Blanks at the ends are not stored. The default stays as it is beside the new value.
        entry->value = text.trimmed();
    }
    *this = std::move(changed);
    return true;
}

QString CDeviceDescription::ConfiguredValue(const DictionaryEntry& entry) const {
    // A configured value wins even when it is empty; the default is used when none was set.
    const QString value = entry.value.value_or(entry.defaultValue);
    const CNodeIdValue written(value);
    // Without a reference to the node id the text is returned as written, so a decimal or a plain
    // text keeps its form.
    if (!written.NamesNodeId()) return value;
    // A value the format does not allow, or one beyond the entry's type on this node, stays
    // as written: the device file's check says what is wrong with it, and the views show it
    // as invalid, rather than a number nobody wrote.
    const std::optional<DeviceInteger> number = written.ForNode(nodeId);
    if (!number || !DecimalInType(*number, entry.dataType)) return value;
    // "$NODEID+0x180" on node 5 becomes "0x185". The prefix is added after toUpper, so its x stays
    // small while the digits are capitals.
    return QStringLiteral("0x") + QString::number(number->magnitude, 16).toUpper();
}

int CDeviceDescription::ReceivePdoCount() const {
    // One communication parameter object stands for one PDO, so the range of the mapping
    // parameters from 0x1600 is left out. The built-in device has 0x1400 alone and counts 1.
    return CountIn(objects, 0x1400, 0x15FF);
}

int CDeviceDescription::TransmitPdoCount() const {
    // The same for the sending side: the built-in device has 0x1800 and counts 1.
    return CountIn(objects, 0x1800, 0x19FF);
}

}  // namespace tavrik
