// What a device takes as the value of one of its variables or of its commissioning on the
// network, checked as the views check what a person types: the variable's data type and its
// limits, and whether it may be written at all. A value refused gets its reason in words for
// the person, naming the variable ("Producer heartbeat time: 70000 is above its limit 65535").
//
// Values are text as a device file writes them: decimal, hexadecimal after "0x" or octal after a
// leading 0 for an integer (dtm/node_id_value.h), "$NODEID+0x180" for one that follows the
// node id, 0 or 1 for a BOOLEAN, the characters from space to '~' for a VISIBLE_STRING and
// hexadecimal digits, two a byte, for an OCTET_STRING. Blanks around a value do not count, as
// a device file reads none; a control character is never taken, as no line of a file holds one.
//
// A reason is worded in the texts it is given, the DTM's texts in the person's language
// (dtm/dtm_texts.h, the keys DTM_REFUSAL_* and those they name); a key they lack, and every key
// when none are given, is worded in English.
#pragma once

#include "dtm/device_description.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tavrik {

// Why `value` cannot be the value of `entry` on node `nodeId` (1 to 127); none when it can.
std::optional<QString> ParameterValueRefusal(const DictionaryEntry& entry, const QString& value,
                                             int nodeId, const QMap<QString, QString>& texts = {});

// The variable `subIndex` of object `index`: a plain variable is its sub-index 0. Null when the
// device has no such variable.
DictionaryEntry* FindVariable(CDeviceDescription* device, std::uint16_t index,
                              std::uint8_t subIndex);
const DictionaryEntry* FindVariable(const CDeviceDescription& device, std::uint16_t index,
                                    std::uint8_t subIndex);

// The keys of the commissioning, as a DCF's [DeviceComissioning] names them: "NodeID",
// "Baudrate", "NodeName", "NetNumber", "NetworkName". A key is matched without regard to case,
// as the file reads its keys.
const QStringList& CommissioningKeys();
// The commissioning value of `key` as the DCF writes it; none for a key that is none of them.
std::optional<QString> CommissioningValue(const CDeviceDescription& device, const QString& key);
// Why `value` cannot be the commissioning value of `key` (a node id from 1 to 127, one of the
// device's own bit rates in kbit/s, a network number of 32 bits, a name of one line); none
// when it can. `key` is one of CommissioningKeys().
std::optional<QString> CommissioningValueRefusal(const CDeviceDescription& device,
                                                 const QString& key, const QString& value,
                                                 const QMap<QString, QString>& texts = {});
// Sets the commissioning value of `key` unless CommissioningValueRefusal says why not; the
// reason, or none when set.
std::optional<QString> SetCommissioningValue(CDeviceDescription* device, const QString& key,
                                             const QString& value,
                                             const QMap<QString, QString>& texts = {});

}  // namespace tavrik
