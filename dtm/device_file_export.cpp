#include "dtm/device_file_export.h"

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

// A compact object states its sub-indices once, so their configured values stand in its
// [xxxxValue] section, one "sub-index=value" each and NrOfEntries counting them; its own
// section holds no ParameterValue, which another reader would give to every sub-index. The
// entries the file has are written configured ($NODEID worked out); a sub-index without one
// reads as its default (with $NODEID worked out by the DCF's node id) and gets no line, so
// that the export grows with the file rather than with the sub-indices it implies.
void ConfigureCompact(CDeviceFile* file, const CDeviceDescription& device, const QString& section,
                      int subIndices) {
    file->RemoveKeys(section, kParameterValue);
    const QString values = section + kValues;
    if (!file->HasSection(values)) return;
    DictionaryEntry entry =
        WrittenEntry(*file, section, file->Value(section, kDefaultValue).value_or(QString()));
    int count = 0;
    std::vector<bool> configured(std::size_t(subIndices) + 1, false);
    for (const CDeviceFile::Entry& line : file->Entries(values)) {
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
        entry.value = line.value;
        file->SetValue(values, line.key, device.ConfiguredValue(entry));
    }
    file->SetValue(values, kNrOfEntries, QString::number(count));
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
    file.SetValue(kCommissioning, QStringLiteral("NodeID"), QString::number(device.nodeId));
    file.SetValue(kCommissioning, QStringLiteral("Baudrate"), QString::number(device.baudrate));
    for (const QString& section : sections) {
        if (!IsObjectSectionName(section)) continue;
        if (const int subIndices = CompactSubIndices(file, section); subIndices > 0) {
            ConfigureCompact(&file, device, section, subIndices);
            continue;
        }
        const std::optional<QString> defaultValue = file.Value(section, kDefaultValue);
        if (!defaultValue) continue;
        DictionaryEntry entry = WrittenEntry(file, section, *defaultValue);
        entry.value = file.Value(section, kParameterValue);
        file.SetValue(section, kParameterValue, device.ConfiguredValue(entry));
    }
    return file.Bytes();
}

}  // namespace tavrik
