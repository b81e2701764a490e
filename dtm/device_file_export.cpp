#include "dtm/device_file_export.h"

#include "dtm/device_file_description.h"

#include <QSet>

#include <vector>

namespace tavrik {

namespace {

const QString kCommissioning = QStringLiteral("DeviceComissioning");
const QString kParameterValue = QStringLiteral("ParameterValue");
const QString kDenotation = QStringLiteral("Denotation");
const QString kDefaultValue = QStringLiteral("DefaultValue");
const QString kDataType = QStringLiteral("DataType");
const QString kValues = QStringLiteral("Value");
const QString kNrOfEntries = QStringLiteral("NrOfEntries");

// The default and data type of a variable's section, as the configured value reads them.
DictionaryEntry WrittenEntry(const CDeviceFile& file, const QString& section,
                             const QString& defaultValue) {
    DictionaryEntry entry;
    entry.defaultValue = defaultValue;
    // The data type says whether a $NODEID sum fits; without a readable one it stays as
    // written.
    const std::optional<DeviceInteger> dataType =
        ParseDeviceInteger(file.Value(section, kDataType).value_or(QString()));
    entry.dataType = dataType && !dataType->negative && dataType->magnitude <= 0xFFFF
                         ? static_cast<std::uint16_t>(dataType->magnitude)
                         : 0;
    return entry;
}

// The variable an object section describes in `device`: the plain variable of an object
// section, one sub-index of an ARRAY or RECORD of a sub-index section. Null when the device
// has none there (the section is written again, or the profile changed the object's kind).
const DictionaryEntry* DescribedVariable(const CDeviceDescription& device,
                                         const device_format::ObjectName& name) {
    const auto object = device.objects.find(name.index);
    if (object == device.objects.end()) return nullptr;
    if (name.kind == device_format::ObjectName::Object)
        return object->second.HasSubIndices() ? nullptr : &object->second.entry;
    if (!object->second.HasSubIndices()) return nullptr;
    const auto sub = object->second.subIndices.find(name.subIndex);
    return sub == object->second.subIndices.end() ? nullptr : &sub->second;
}

// A compact object states its sub-indices once, so their configured values stand in its
// [xxxxValue] section, one "sub-index=value" each and NrOfEntries counting them; its own
// section holds no ParameterValue, which another reader would give to every sub-index. Each
// sub-index the device has a value for is written configured ($NODEID worked out): on its
// entry when the file has one, else on a line added; a sub-index without one reads as its
// default (with $NODEID worked out by the DCF's node id) and gets no line, so that the
// export grows with the values set rather than with the sub-indices the object implies.
void ConfigureCompact(CDeviceFile* file, const CDeviceDescription& device, const QString& section,
                      std::uint16_t index, int subIndices) {
    file->RemoveKeys(section, kParameterValue);
    const QString values = section + kValues;
    const auto object = device.objects.find(index);
    const DictionaryObject* described =
        object != device.objects.end() && object->second.HasSubIndices() ? &object->second
                                                                          : nullptr;
    const auto describedEntry = [described](std::size_t sub) -> const DictionaryEntry* {
        if (!described) return nullptr;
        const auto found = described->subIndices.find(std::uint8_t(sub));
        return found == described->subIndices.end() ? nullptr : &found->second;
    };
    const bool hasValues = file->HasSection(values);
    DictionaryEntry written =
        WrittenEntry(*file, section, file->Value(section, kDefaultValue).value_or(QString()));
    int count = 0;
    std::vector<bool> configured(std::size_t(subIndices) + 1, false);
    for (const CDeviceFile::Entry& line : hasValues ? file->Entries(values) : QList<CDeviceFile::Entry>()) {
        if (line.key.compare(kNrOfEntries, Qt::CaseInsensitive) == 0) continue;
        ++count;
        const std::optional<DeviceInteger> subIndex = ParseDeviceInteger(line.key);
        if (!subIndex || subIndex->negative || subIndex->magnitude < 1 ||
            subIndex->magnitude > std::uint64_t(subIndices)) {
            continue;  // no sub-index of the object: the check says so
        }
        // A reader takes a sub-index's value from the first entry of its decimal number, as
        // the description does; another spelling or an entry written again is left as it is,
        // so that it cannot overwrite the value that counts.
        const std::size_t sub = std::size_t(subIndex->magnitude);
        if (line.key != QString::number(sub) || configured[sub]) continue;
        configured[sub] = true;
        if (const DictionaryEntry* entry = describedEntry(sub); entry && entry->value) {
            file->SetValue(values, line.key, device.ConfiguredValue(*entry));
        } else {
            // Beyond the sub-indices a description makes, or without a value there: as the
            // file has it.
            written.value = line.value;
            file->SetValue(values, line.key, device.ConfiguredValue(written));
        }
    }
    // The sub-indices given a value since the file was read.
    if (described) {
        for (const auto& [sub, entry] : described->subIndices) {
            if (sub == 0 || sub > subIndices || configured[sub] || !entry.value) continue;
            if (count == 0 && !hasValues) file->SetValue(values, kNrOfEntries, QStringLiteral("0"));
            file->SetValue(values, QString::number(sub), device.ConfiguredValue(entry));
            ++count;
        }
    }
    if (hasValues || count > 0) file->SetValue(values, kNrOfEntries, QString::number(count));
}

// The rest of the commissioning: each key the file has, or whose value is not the one a
// reader gives a missing key.
void ConfigureCommissioning(CDeviceFile* file, const CDeviceDescription& device) {
    file->SetValue(kCommissioning, QStringLiteral("NodeID"), QString::number(device.nodeId));
    file->SetValue(kCommissioning, QStringLiteral("Baudrate"), QString::number(device.baudrate));
    const struct {
        const char* key;
        QString value;
        bool unset;
    } others[] = {
        {"NodeName", device.nodeName, device.nodeName.isEmpty()},
        {"NetNumber", QString::number(device.netNumber), device.netNumber == CDeviceDescription().netNumber},
        {"NetworkName", device.networkName, device.networkName.isEmpty()},
    };
    for (const auto& other : others) {
        const QString key = QString::fromLatin1(other.key);
        if (!other.unset || file->Value(kCommissioning, key)) file->SetValue(kCommissioning, key, other.value);
    }
}

}  // namespace

QByteArray ComposeDeviceExport(const CDeviceFile& source, const CDeviceDescription& device,
                               IDeviceFileWriter::Format format, const QString& fileName) {
    CDeviceFile file = source;
    file.SetValue(QStringLiteral("FileInfo"), QStringLiteral("FileName"), fileName);
    const QStringList sections = file.SectionNames();
    if (format == IDeviceFileWriter::Format::Eds) {
        for (const QString& section : sections) {
            if (section.compare(kCommissioning, Qt::CaseInsensitive) == 0 ||
                IsCompactConfigurationSectionName(section)) {
                file.RemoveSection(section);
                continue;
            }
            file.RemoveKeys(section, kParameterValue);
            file.RemoveKeys(section, kDenotation);
        }
        return file.Bytes();
    }
    ConfigureCommissioning(&file, device);
    // Each variable the device has a value for gets it; any other (one at its default, or a
    // section written again) the configured value its own section gives it.
    QSet<std::uint32_t> described;
    for (const QString& section : sections) {
        const device_format::ObjectName name = device_format::ParseObjectName(section);
        if (name.kind != device_format::ObjectName::Object &&
            name.kind != device_format::ObjectName::Sub) {
            continue;
        }
        if (const int subIndices = CompactSubIndices(file, section); subIndices > 0) {
            ConfigureCompact(&file, device, section, name.index, subIndices);
            continue;
        }
        const std::optional<QString> defaultValue = file.Value(section, kDefaultValue);
        const std::uint32_t key = std::uint32_t(name.index) << 9 |
                                  std::uint32_t(name.kind == device_format::ObjectName::Sub) << 8 |
                                  name.subIndex;
        const DictionaryEntry* entry = described.contains(key) ? nullptr : DescribedVariable(device, name);
        if (entry) described.insert(key);
        if (entry && entry->value) {
            file.SetValue(section, kParameterValue, device.ConfiguredValue(*entry));
            continue;
        }
        if (!defaultValue) continue;
        DictionaryEntry written = WrittenEntry(file, section, *defaultValue);
        written.value = file.Value(section, kParameterValue);
        file.SetValue(section, kParameterValue, device.ConfiguredValue(written));
    }
    return file.Bytes();
}

}  // namespace tavrik
