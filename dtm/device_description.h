// What the device's electronic data sheet holds: its identity, the bit rates it supports,
// its commissioning on the network and its object dictionary. The demo DTM writes it as an
// EDS or DCF file; a profile may change any part of the built-in device under "device".
#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tavrik {

// One variable of the dictionary: an object of type VAR, or one sub-index of an ARRAY or
// RECORD. Values are kept as the file writes them ("0x00030191", "$NODEID+0x180", "10").
struct DictionaryEntry {
    QString name;
    std::uint16_t dataType = 0x0007;  // UNSIGNED32
    QString accessType = QStringLiteral("ro");
    QString defaultValue;
    std::optional<QString> value;  // the configured value; the default when none was set
    bool pdoMapping = false;
    QString lowLimit;   // empty: no limit
    QString highLimit;  // empty: no limit
};

struct DictionaryObject {
    static constexpr std::uint8_t kVar = 0x7;
    static constexpr std::uint8_t kArray = 0x8;
    static constexpr std::uint8_t kRecord = 0x9;

    std::uint8_t objectType = kVar;
    // A VAR is described by `entry` alone; an ARRAY or RECORD only takes its name from it
    // and has its variables in `subIndices`.
    DictionaryEntry entry;
    std::map<std::uint8_t, DictionaryEntry> subIndices;

    bool HasSubIndices() const { return objectType != kVar; }
};

// A module that a modular device takes ([SupportedModules]): its identity ([MnModuleInfo]),
// its comments ([MnComments]) and the variables it brings, as its sections describe them.
struct DeviceModule {
    struct Parameter {
        // An object the module adds at a fixed index ([MnFixedxxxx], or one of its
        // sub-indices [MnFixedxxxxsubyy]), or an object of the device whose sub-indices it
        // extends, one for each module plugged in ([MnSubExtxxxx]).
        enum class Kind { Fixed, SubExtend };
        Kind kind = Kind::Fixed;
        std::uint16_t index = 0;
        std::optional<std::uint8_t> subIndex;  // a sub-index section of a fixed object
        DictionaryEntry entry;
    };

    int number = 0;  // the n of its sections, [MnModuleInfo]
    QString name;    // ProductName
    QString version;
    QString revision;
    QString orderCode;
    QStringList comments;
    // The fixed objects by index (the sub-indices of an ARRAY or RECORD, not the object
    // itself), then the extended objects by index.
    std::vector<Parameter> parameters;
};

class CDeviceDescription {
public:
    // The three lists of an EDS that name the objects.
    enum class ObjectList { Mandatory, Optional, Manufacturer };

    // The bit rates of CANopen in kbit/s, in the order an EDS lists them.
    static const QList<int>& StandardBaudRates();
    // Which list names the object: 1000h, 1001h and 1018h are mandatory, 2000h to 5FFFh
    // belong to the manufacturer, every other object is optional.
    static ObjectList ListOf(std::uint16_t index);

    // The DEMO-IO 16: a CiA 401 digital I/O module with 16 inputs and 16 outputs.
    static CDeviceDescription BuiltIn();

    // Applies the profile's "device" object over this description. Scalars replace the
    // built-in values; "objects" maps an index to a whole object that replaces the one with
    // that index, or to null to remove it. An object the description has may instead be given
    // by its values alone ({"value": 70}, {"subIndices": {"1": {"value": "0x20"}}}), which
    // are checked as a person's (dtm/parameter_value.h) after the rest is applied. On failure
    // nothing changes, `errorPath` names the keys down to the wrong one and `error` says what
    // is wrong.
    bool Apply(const QJsonValue& json, QStringList* errorPath, QString* error);

    // The configured value of an entry: its own value when it has one, else its default,
    // with "$NODEID" worked out for this device's node id, in hexadecimal ("0x185"). A value
    // with "$NODEID" that dtm/node_id_value.h does not allow, or whose sum lies outside the
    // entry's integer data type, stays as written, as every value of another type does.
    QString ConfiguredValue(const DictionaryEntry& entry) const;

    // Number of receive and transmit PDOs: the communication parameters 1400h to 15FFh and
    // 1800h to 19FFh in the dictionary.
    int ReceivePdoCount() const;
    int TransmitPdoCount() const;

    QString vendorName;
    std::uint32_t vendorNumber = 0;
    QString productName;
    std::uint32_t productNumber = 0;
    std::uint32_t revisionNumber = 0;
    QString orderCode;
    QList<int> baudRates;  // kbit/s, a subset of StandardBaudRates()
    QString createdBy;
    QStringList comments;

    int nodeId = 1;  // 1 to 127
    QString nodeName;
    int baudrate = 250;  // kbit/s
    std::uint32_t netNumber = 1;
    QString networkName;

    std::map<std::uint16_t, DictionaryObject> objects;

    // The modules of a modular device, by their number; none for any other device.
    std::vector<DeviceModule> modules;

    // What the description leaves out of the file it was read from, in words for the person;
    // empty when nothing is left out.
    QString leftOut;
};

}  // namespace tavrik
