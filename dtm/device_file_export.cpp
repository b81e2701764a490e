#include "dtm/device_file_export.h"

namespace tavrik {

namespace {

const QString kCommissioning = QStringLiteral("DeviceComissioning");
const QString kParameterValue = QStringLiteral("ParameterValue");
const QString kDenotation = QStringLiteral("Denotation");
const QString kDefaultValue = QStringLiteral("DefaultValue");
const QString kDataType = QStringLiteral("DataType");

}  // namespace

QByteArray ComposeDeviceExport(const CDeviceFile& source, const CDeviceDescription& device,
                               IDeviceFileWriter::Format format, const QString& fileName) {
    CDeviceFile file = source;
    file.SetValue(QStringLiteral("FileInfo"), QStringLiteral("FileName"), fileName);
    const QStringList sections = file.SectionNames();
    if (format == IDeviceFileWriter::Format::Eds) {
        for (const QString& section : sections) {
            if (section.compare(kCommissioning, Qt::CaseInsensitive) == 0) {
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
        const std::optional<QString> defaultValue = file.Value(section, kDefaultValue);
        if (!defaultValue) continue;
        DictionaryEntry entry;
        entry.defaultValue = *defaultValue;
        entry.value = file.Value(section, kParameterValue);
        // The data type says whether a $NODEID sum fits; without a readable one it stays as
        // written.
        const std::optional<DeviceInteger> dataType =
            ParseDeviceInteger(file.Value(section, kDataType).value_or(QString()));
        entry.dataType = dataType && !dataType->negative && dataType->magnitude <= 0xFFFF
                             ? static_cast<std::uint16_t>(dataType->magnitude)
                             : 0;
        file.SetValue(section, kParameterValue, device.ConfiguredValue(entry));
    }
    return file.Bytes();
}

}  // namespace tavrik
