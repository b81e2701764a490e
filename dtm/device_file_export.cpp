#include "dtm/device_file_export.h"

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

// A compact object states its sub-indices once, so their configured values go to its
// [xxxxValue] section, one "sub-index=value" each and NrOfEntries counting them; its own
// section holds no ParameterValue, which another reader would give to every sub-index. An
// entry is written for each sub-index that has one already and for each whose configured
// value is not its default as written (a $NODEID sum worked out); the others read as their
// default, so that the export grows with the file rather than with what it implies.
void ConfigureCompact(CDeviceFile* file, const CDeviceDescription& device, const QString& section,
                      int subIndices) {
    file->RemoveKeys(section, kParameterValue);
    DictionaryEntry entry =
        WrittenEntry(*file, section, file->Value(section, kDefaultValue).value_or(QString()));
    const QString values = section + kValues;
    const bool present = file->HasSection(values);
    if (!present && device.ConfiguredValue(entry) == entry.defaultValue) return;
    QList<std::pair<QString, QString>> written;
    for (int sub = 1; sub <= subIndices; ++sub) {
        const QString key = QString::number(sub);
        entry.value = file->Value(values, key);
        const QString configured = device.ConfiguredValue(entry);
        if (entry.value || configured != entry.defaultValue) written.append({key, configured});
    }
    if (written.isEmpty() && !present) return;
    // NrOfEntries first in a section of its own; its count is set once the entries are in.
    file->SetValue(values, kNrOfEntries, file->Value(values, kNrOfEntries).value_or(QString()));
    for (const auto& [key, value] : written) file->SetValue(values, key, value);
    int count = 0;
    for (const CDeviceFile::Entry& line : file->Entries(values))
        count += line.key.compare(kNrOfEntries, Qt::CaseInsensitive) != 0;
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
