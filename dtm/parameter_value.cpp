/*
 * Decides whether a text may become the value of a dictionary variable or of a commissioning key,
 * and words the reason when it may not. ParameterValueRefusal runs a short-lived CValueCheck,
 * which goes from the access right to control characters to the rules of the data type and stops
 * at the first objection. Integer values and their limits are worked out for the same node before
 * they are compared. The commissioning functions bring their key to one spelling through
 * CanonicalKey, and SetCommissioningValue writes only after CommissioningValueRefusal has found
 * nothing. An empty optional from a refusal function means the value is accepted.
 */
#include "dtm/parameter_value.h"

#include "dtm/device_file_description.h"
#include "dtm/dtm_texts.h"
#include "dtm/node_id_value.h"

#include <cmath>

namespace tavrik {

namespace {

namespace df = device_format;

// Data types that Run() picks out by code because they have no integer range; each has a check of
// its own.
constexpr std::uint16_t kVisibleString = 0x0009;
constexpr std::uint16_t kOctetString = 0x000A;
constexpr std::uint16_t kReal32 = 0x0008;
constexpr std::uint16_t kReal64 = 0x0011;

// The text of `key` in `texts`, else in English.
QString Word(const QMap<QString, QString>& texts, const char* key) {
    const QString name = QString::fromLatin1(key);
    if (const auto it = texts.constFind(name); it != texts.cend()) return *it;
    // Built at the first key that `texts` lacks and kept from then on. A key missing from the
    // English texts too gives an empty string.
    static const QMap<QString, QString> english = DtmTextsOf(QStringLiteral("en"));
    return english.value(name);
}

// The quotation marks come from the texts, so they follow the language of the reason.
QString Quoted(const QMap<QString, QString>& texts, const QString& text) {
    return Word(texts, "DTM_QUOTED").arg(text);
}

QString CodePoint(QChar c) {
    // Padded to four digits: a tab inside a value is named U+0009.
    return QStringLiteral("U+%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
}

// The first character no line of a device file holds.
std::optional<QChar> ControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return c;
    }
    return std::nullopt;
}

// "70000", or "0x11170 (70000)" when it was written otherwise.
QString Shown(const QString& written, const QString& decimal) {
    return written == decimal ? written : QStringLiteral("%1 (%2)").arg(written, decimal);
}

// An integer of `type` on node `nodeId` as decimal text; a value with the node id is worked
// out for it. None for anything that is no number of the type.
std::optional<QString> IntegerOnNode(const QString& written, std::uint16_t type, int nodeId) {
    const CNodeIdValue value(written);
    // A plain number is the same on every node, so `nodeId` plays no part in it.
    if (!value.NamesNodeId()) return DecimalInType(written, type);
    const std::optional<DeviceInteger> number = value.ForNode(nodeId);
    if (!number) return std::nullopt;
    return DecimalInType(*number, type);
}

// Both texts must be integers df::ParseInteger can read, as the results are dereferenced
// unchecked; the callers pass what IntegerOnNode returned.
bool Below(const QString& left, const QString& right) {
    return df::Less(*df::ParseInteger(left), *df::ParseInteger(right));
}

// Checks one value against one entry. It keeps references to the entry and the texts, so it must
// not outlive the call that supplies them; only the trimmed value is its own copy. Each check
// returns the finished reason, or none when it has no objection.
class CValueCheck {
public:
    CValueCheck(const DictionaryEntry& entry, const QString& value, int nodeId,
                const QMap<QString, QString>& texts)
        : m_entry(entry), m_value(value.trimmed()), m_nodeId(nodeId), m_texts(texts) {}

    std::optional<QString> Run() const {
        const QString access = m_entry.accessType.trimmed().toLower();
        // The access right comes first: no value could be taken here, so a remark about its form
        // would mislead. Any access text other than "ro" and "const", an empty one included, goes
        // on to the checks below.
        if (access == QLatin1String("ro")) return Refuse(Word("DTM_REFUSAL_READ_ONLY"));
        if (access == QLatin1String("const")) return Refuse(Word("DTM_REFUSAL_CONSTANT"));
        // Done ahead of the type checks because VisibleString() relies on it, and because types
        // without a check of their own have no other test.
        if (const auto c = ControlCharacter(m_value))
            return Refuse(Word("DTM_REFUSAL_CONTROL_CHARACTER").arg(CodePoint(*c)));
        if (IntegerRangeOfType(m_entry.dataType)) return Integer();
        if (m_entry.dataType == kReal32 || m_entry.dataType == kReal64) return Real();
        if (m_entry.dataType == kVisibleString) return VisibleString();
        if (m_entry.dataType == kOctetString) return OctetString();
        // A UNICODE_STRING, a DOMAIN, a time or a type the device defines: any text of a line.
        return std::nullopt;
    }

private:
    // This member hides the free function of the same name, so the call has to be qualified; the
    // same holds for Quoted.
    QString Word(const char* key) const { return tavrik::Word(m_texts, key); }
    QString Quoted(const QString& text) const { return tavrik::Quoted(m_texts, text); }

    QString TypeName() const {
        // A type the table does not know is named by its code in four hexadecimal digits, such as
        // 0040.
        const df::TypeInfo* type = df::FindType(m_entry.dataType);
        return type ? QString::fromLatin1(type->name)
                    : Word("DTM_DATA_TYPE").arg(m_entry.dataType, 4, 16, QLatin1Char('0'));
    }

    std::optional<QString> Refuse(const QString& why) const {
        const QString name = m_entry.name.trimmed();
        // Both places are filled by one call of arg, so a "%2" within the variable's name is left
        // as it stands.
        return Word("DTM_REFUSAL").arg(name.isEmpty() ? Word("DTM_REFUSAL_THE_VALUE") : name, why);
    }

    std::optional<QString> Integer() const {
        const std::uint16_t type = m_entry.dataType;
        // Dereferenced without a test because Run() comes here only for a type that has a range.
        const IntegerTypeRange range = *IntegerRangeOfType(type);
        const bool boolean = df::FindType(type) && df::FindType(type)->kind == df::TypeKind::Boolean;
        const QString takes = boolean ? Word("DTM_TAKES_BOOLEAN")
                                      : Word("DTM_TAKES_NUMBER")
                                            .arg(TypeName(), range.minimum, range.maximum);
        if (m_value.isEmpty()) return Refuse(Word("DTM_REFUSAL_EMPTY").arg(takes));
        const CNodeIdValue withNode(m_value);
        // Asked before IntegerOnNode, which returns none for a malformed text and for a sum out of
        // range alike; the exact reason would be lost there.
        if (withNode.NamesNodeId() && !withNode.Error().isEmpty())
            return Refuse(withNode.Error());
        const std::optional<QString> number = IntegerOnNode(m_value, type, m_nodeId);
        if (!number) {
            // The form is known to be right by now, so with a node id from 1 to 127 it is the sum
            // that does not fit: "$NODEID+0xFF" on node 5 is 260, too much for an UNSIGNED8.
            if (withNode.NamesNodeId()) {
                return Refuse(Word("DTM_REFUSAL_BEYOND_ON_NODE")
                                  .arg(m_value, QString::number(m_nodeId), TypeName(), takes));
            }
            // Parsed again without the type, to tell a text that is no number from a number the
            // type cannot hold.
            const std::optional<DeviceInteger> written = ParseDeviceInteger(m_value);
            if (!written) return Refuse(Word("DTM_REFUSAL_NO_NUMBER").arg(Quoted(m_value), takes));
            if (boolean) return Refuse(Word("DTM_REFUSAL_NO_BOOLEAN").arg(m_value));
            // The sign alone tells which bound was passed: a negative number that does not fit
            // lies below the smallest, any other above the largest.
            return Refuse(written->negative
                              ? Word("DTM_REFUSAL_BELOW_SMALLEST")
                                    .arg(m_value, range.minimum, TypeName())
                              : Word("DTM_REFUSAL_ABOVE_LARGEST")
                                    .arg(m_value, range.maximum, TypeName()));
        }
        // The limits as the views take them: a limit that is no number of the type, or a low
        // limit above the high one, leaves the type's own bound.
        const std::optional<QString> low = IntegerOnNode(m_entry.lowLimit.trimmed(), type, m_nodeId);
        const std::optional<QString> high = IntegerOnNode(m_entry.highLimit.trimmed(), type, m_nodeId);
        // With a low limit of 10 and a high limit of 5 no value could pass, so both are set aside.
        const bool crossed = low && high && Below(*high, *low);
        if (!crossed && low && Below(*number, *low)) {
            return Refuse(Word("DTM_REFUSAL_BELOW_LIMIT")
                              .arg(Shown(m_value, *number), Shown(m_entry.lowLimit.trimmed(), *low)));
        }
        // The limits themselves are allowed. With a high limit of 0xFFFF, 65535 passes and 70000
        // is refused, the limit being shown as "0xFFFF (65535)".
        if (!crossed && high && Below(*high, *number)) {
            return Refuse(Word("DTM_REFUSAL_ABOVE_LIMIT")
                              .arg(Shown(m_value, *number), Shown(m_entry.highLimit.trimmed(), *high)));
        }
        return std::nullopt;
    }

    std::optional<QString> Real() const {
        const bool real32 = m_entry.dataType == kReal32;
        bool ok = false;
        const double number = m_value.toDouble(&ok);
        if (!ok || !std::isfinite(number) || (real32 && std::abs(number) > 3.4028234663852886e38)) {
            return Refuse(Word("DTM_REFUSAL_NO_NUMBER_OF").arg(Quoted(m_value), TypeName()));
        }
        bool lowOk = false;
        bool highOk = false;
        const double low = m_entry.lowLimit.trimmed().toDouble(&lowOk);
        const double high = m_entry.highLimit.trimmed().toDouble(&highOk);
        // A limit that is empty or unreadable has its flag false and is not applied; limits that
        // cross are both dropped, as in Integer(). The node id is not worked out for reals, so a
        // limit naming it counts as unreadable.
        if (lowOk && highOk && high < low) lowOk = highOk = false;
        if (lowOk && number < low)
            return Refuse(Word("DTM_REFUSAL_BELOW_LIMIT").arg(m_value, m_entry.lowLimit.trimmed()));
        if (highOk && number > high)
            return Refuse(Word("DTM_REFUSAL_ABOVE_LIMIT").arg(m_value, m_entry.highLimit.trimmed()));
        return std::nullopt;
    }

    std::optional<QString> VisibleString() const {
        for (const QChar c : m_value) {
            // Only the upper end needs a test, since Run() has already refused everything below
            // the space. An empty string passes, and the limits are not consulted.
            if (c.unicode() > 0x7E) return Refuse(Word("DTM_REFUSAL_NO_VISIBLE_CHARACTER").arg(Quoted(c)));
        }
        return std::nullopt;
    }

    std::optional<QString> OctetString() const {
        const QString hex = Word("DTM_OCTET_STRING_FORM");
        for (const QChar c : m_value) {
            const char16_t u = c.unicode();
            // Neither a "0x" in front nor blanks between the bytes are taken: 'x' and the space
            // are no digits.
            if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
                return Refuse(Word("DTM_REFUSAL_NO_HEX_DIGIT").arg(Quoted(c), hex));
        }
        // Two digits make a byte, so "ABC" is refused, while an empty text has an even count and
        // passes.
        if (m_value.size() % 2 != 0) return Refuse(Word("DTM_REFUSAL_ODD_DIGITS").arg(m_value, hex));
        return std::nullopt;
    }

    const DictionaryEntry& m_entry;
    const QString m_value;
    const int m_nodeId;
    const QMap<QString, QString>& m_texts;
};

// Returns the spelling of CommissioningKeys(), so callers can compare it exactly, or an empty
// string for an unknown key. Both live in static storage, which keeps the returned reference
// valid.
const QString& CanonicalKey(const QString& key) {
    for (const QString& known : CommissioningKeys()) {
        if (known.compare(key, Qt::CaseInsensitive) == 0) return known;
    }
    static const QString none;
    return none;
}

QString RatesText(const QList<int>& rates) {
    QStringList texts;
    for (const int rate : rates) texts << QString::number(rate);
    return texts.join(QStringLiteral(", "));
}

// The bit rates the device names, else every rate of CANopen.
QList<int> RatesOf(const CDeviceDescription& device) {
    return device.baudRates.isEmpty() ? CDeviceDescription::StandardBaudRates() : device.baudRates;
}

}  // namespace

std::optional<QString> ParameterValueRefusal(const DictionaryEntry& entry, const QString& value,
                                             int nodeId, const QMap<QString, QString>& texts) {
    // The check is a temporary that ends with this statement, so borrowing `texts` works even when
    // it is the default empty map.
    return CValueCheck(entry, value, nodeId, texts).Run();
}

const DictionaryEntry* FindVariable(const CDeviceDescription& device, std::uint16_t index,
                                    std::uint8_t subIndex) {
    const auto object = device.objects.find(index);
    if (object == device.objects.end()) return nullptr;
    // A plain variable answers to sub-index 0 only. An object with sub-indices is searched among
    // them for 0 as well, and its own entry is not returned.
    if (!object->second.HasSubIndices()) return subIndex == 0 ? &object->second.entry : nullptr;
    const auto sub = object->second.subIndices.find(subIndex);
    return sub == object->second.subIndices.end() ? nullptr : &sub->second;
}

DictionaryEntry* FindVariable(CDeviceDescription* device, std::uint16_t index,
                              std::uint8_t subIndex) {
    // Shares the search with the const overload. Taking const away again is legitimate because the
    // caller passed a device it may change; `device` must not be null.
    return const_cast<DictionaryEntry*>(FindVariable(std::as_const(*device), index, subIndex));
}

// The functions below compare with these exact spellings. A new key needs a branch in
// CommissioningValue and SetCommissioningValue, and one in CommissioningValueRefusal if its values
// are restricted.
const QStringList& CommissioningKeys() {
    static const QStringList keys = {QStringLiteral("NodeID"), QStringLiteral("Baudrate"),
                                     QStringLiteral("NodeName"), QStringLiteral("NetNumber"),
                                     QStringLiteral("NetworkName")};
    return keys;
}

// Numbers come back in decimal. A name that is not set gives an empty text, which differs from the
// none of an unknown key.
std::optional<QString> CommissioningValue(const CDeviceDescription& device, const QString& key) {
    const QString& known = CanonicalKey(key);
    if (known == QLatin1String("NodeID")) return QString::number(device.nodeId);
    if (known == QLatin1String("Baudrate")) return QString::number(device.baudrate);
    if (known == QLatin1String("NodeName")) return device.nodeName;
    if (known == QLatin1String("NetNumber")) return QString::number(device.netNumber);
    if (known == QLatin1String("NetworkName")) return device.networkName;
    return std::nullopt;
}

std::optional<QString> CommissioningValueRefusal(const CDeviceDescription& device,
                                                 const QString& key, const QString& value,
                                                 const QMap<QString, QString>& texts) {
    const QString& known = CanonicalKey(key);
    const QString text = value.trimmed();
    if (const auto c = ControlCharacter(text)) {
        return Word(texts, "DTM_REFUSAL")
            .arg(known, Word(texts, "DTM_REFUSAL_CONTROL_CHARACTER").arg(CodePoint(*c)));
    }
    // Parsed once for the three numeric keys, capped at 32 bits; for the names the result is not
    // looked at.
    const std::optional<std::uint64_t> number = df::ParseUnsigned(text, 0xFFFFFFFF);
    if (known == QLatin1String("NodeID")) {
        if (!number || *number < 1 || *number > 127)
            return Word(texts, "DTM_REFUSAL_NODE_ID").arg(Quoted(texts, text));
    } else if (known == QLatin1String("Baudrate")) {
        const QList<int> rates = RatesOf(device);
        if (!number || !rates.contains(int(*number)))
            return Word(texts, "DTM_REFUSAL_BIT_RATE").arg(Quoted(texts, text), RatesText(rates));
    } else if (known == QLatin1String("NetNumber")) {
        if (!number) return Word(texts, "DTM_REFUSAL_NET_NUMBER").arg(Quoted(texts, text));
    }
    // The names end up here with any text free of control characters, an empty one included.
    return std::nullopt;
}

std::optional<QString> SetCommissioningValue(CDeviceDescription* device, const QString& key,
                                             const QString& value,
                                             const QMap<QString, QString>& texts) {
    // Must come before the assignments: it leaves the device untouched on a refusal and ensures
    // that the numbers parsed below exist and fit their fields.
    if (auto refusal = CommissioningValueRefusal(*device, key, value, texts)) return refusal;
    const QString& known = CanonicalKey(key);
    const QString text = value.trimmed();
    // A lambda, so that the text is parsed only in the numeric branches. The fallback of 0 is not
    // reached there, because the check above has refused texts that do not parse.
    const auto number = [&] { return df::ParseUnsigned(text, 0xFFFFFFFF).value_or(0); };
    if (known == QLatin1String("NodeID")) {
        device->nodeId = int(number());
    } else if (known == QLatin1String("Baudrate")) {
        device->baudrate = int(number());
    } else if (known == QLatin1String("NodeName")) {
        // Stored without the blanks around it, the same text that was checked.
        device->nodeName = text;
    } else if (known == QLatin1String("NetNumber")) {
        device->netNumber = std::uint32_t(number());
    } else if (known == QLatin1String("NetworkName")) {
        device->networkName = text;
    }
    return std::nullopt;
}

}  // namespace tavrik
