// The numbers of an EDS or DCF and the values that hold the node id, read one way for the
// checker, the DCF export and the views alike.
//
// A number is decimal ("10"), hexadecimal after "0x" ("0x1F") or octal after a leading 0
// ("017" is 15), with an optional sign, and fits in 64 bits. A value with the node id is
// "$NODEID" (in any case, as the file's keys) alone or with one unsigned number added on either
// side: "$NODEID", "$NODEID+0x180", "0x180+$NODEID"; blanks around the terms do not count.
// Nothing else is such a value: no other operator, no second "$NODEID", no sign, no empty term.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tavrik {

struct DeviceInteger {
    bool negative = false;
    std::uint64_t magnitude = 0;
    // Written in hexadecimal: for a signed data type such a number is its bit pattern.
    bool hex = false;
};

// A number as the format writes it; none for anything else (an empty text, a digit its base
// does not have, more than 64 bits).
std::optional<DeviceInteger> ParseDeviceInteger(const QString& written);

class CNodeIdValue {
public:
    explicit CNodeIdValue(const QString& written);

    // Whether the text names the node id at all, "$NODEID" anywhere in it in any case, so
    // that it is read by the rules of a value with the node id and not as a plain number.
    bool NamesNodeId() const { return m_namesNodeId; }
    // Why a text that names the node id is no value the format allows ("$NODEID-1",
    // "+$NODEID"); empty when it is one, and for a text that does not name it.
    const QString& Error() const { return m_error; }

    // What the value is on node `nodeId` (1 to 127): the number added to it, or the plain
    // number itself. None when the text is no such value or the sum is beyond 64 bits. A sum
    // is never a bit pattern: it is the number it adds up to.
    std::optional<DeviceInteger> ForNode(int nodeId) const;

private:
    QString m_written;
    bool m_namesNodeId = false;
    QString m_error;
    std::uint64_t m_added = 0;  // the number beside $NODEID, 0 when there is none
};

}  // namespace tavrik
