/*
 * Turns a device profile into the text of an EDS or DCF and puts it on disk. A profile read from a
 * device file is handed to ComposeDeviceExport; for another one the text is built here from its
 * description. That text is appended to one IniText from top to bottom, so the order of the calls
 * is the layout of the file. A single flag, true for a DCF, adds the commissioning section and the
 * configured values. Write composes the whole text in memory before the atomic writer gets it.
 */
#include "dtm/eds_writer.h"

#include "tavrik/common/atomic_file_writer.h"
#include "dtm/device_file_export.h"
#include "dtm/device_profile.h"

#include <QFileInfo>
#include <QLocale>

namespace tavrik {

namespace {

// Configuration tools of the field read these files on Windows first of all.
constexpr const char* kLineEnd = "\r\n";

// The prefix is added after toUpper() so that its x stays lower case. `digits` is a minimum: 0x1A
// with 4 digits gives "0x001A", while a longer value is kept whole, not cut.
QString Hex(std::uint32_t value, int digits) {
    return QStringLiteral("0x") +
           QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Section names carry the bare index without "0x": 0x1018 becomes "1018".
QString SectionName(std::uint16_t index) {
    return QString::number(index, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Collects the text as UTF-8. A line belongs to the section opened last, so Section must come
// before the lines meant for it.
class IniText {
public:
    void Section(const QString& name) {
        // A blank line separates sections; the first one starts the file without it.
        if (!m_text.isEmpty()) m_text += kLineEnd;
        m_text += '[' + name.toUtf8() + ']' + kLineEnd;
    }
    void Line(const char* key, const QString& value) { Line(QString::fromLatin1(key), value); }
    void Line(const QString& key, const QString& value) {
        // A line break would start a line of its own in the file.
        QString oneLine = value;
        // Each character is replaced on its own, so a CR LF pair leaves two spaces.
        oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_text += key.toUtf8() + '=' + oneLine.toUtf8() + kLineEnd;
    }
    void Line(const char* key, long long value) { Line(key, QString::number(value)); }

    const QByteArray& Text() const { return m_text; }

private:
    QByteArray m_text;
};

// Writes one variable into the section the caller has just opened, be it a plain object or a
// sub-index. An empty limit is left out, whereas an empty default still gets its line.
void WriteEntry(IniText& ini, const CDeviceDescription& device, const DictionaryEntry& entry,
                bool configuration) {
    ini.Line("ParameterName", entry.name);
    ini.Line("ObjectType", Hex(DictionaryObject::kVar, 1));
    ini.Line("DataType", Hex(entry.dataType, 4));
    ini.Line("AccessType", entry.accessType);
    ini.Line("DefaultValue", entry.defaultValue);
    if (!entry.lowLimit.isEmpty()) ini.Line("LowLimit", entry.lowLimit);
    if (!entry.highLimit.isEmpty()) ini.Line("HighLimit", entry.highLimit);
    ini.Line("PDOMapping", entry.pdoMapping ? 1 : 0);
    if (configuration) ini.Line("ParameterValue", device.ConfiguredValue(entry));
}

// Works in two passes, since the count and the numbered list must stand before the first object's
// section. With 0x1000 and 0x1001 in the list it writes SupportedObjects=2, 1=0x1000, 2=0x1001,
// and then the sections [1000] and [1001]. A list without objects still gets its section, with a
// count of 0.
void WriteObjectList(IniText& ini, const CDeviceDescription& device, const char* section,
                     CDeviceDescription::ObjectList list, bool configuration) {
    QList<std::uint16_t> indices;
    for (const auto& [index, object] : device.objects) {
        if (CDeviceDescription::ListOf(index) == list) indices << index;
    }
    ini.Section(QString::fromLatin1(section));
    ini.Line("SupportedObjects", indices.size());
    for (qsizetype i = 0; i < indices.size(); ++i)
        ini.Line(QString::number(i + 1), Hex(indices.at(i), 4));
    for (const std::uint16_t index : indices) {
        const DictionaryObject& object = device.objects.at(index);
        const QString name = SectionName(index);
        ini.Section(name);
        // An object without sub-indices is itself the variable, so its values go straight into its
        // own section.
        if (!object.HasSubIndices()) {
            WriteEntry(ini, device, object.entry, configuration);
            continue;
        }
        ini.Line("ParameterName", object.entry.name);
        ini.Line("ObjectType", Hex(object.objectType, 1));
        // Counts the entries present, not the highest sub-index: 0, 1 and 3 give 3.
        ini.Line("SubNumber", static_cast<long long>(object.subIndices.size()));
        for (const auto& [subIndex, entry] : object.subIndices) {
            // The sub-index is hexadecimal too: sub-index 10 of 0x1A00 is [1A00subA].
            ini.Section(name + QStringLiteral("sub") + QString::number(subIndex, 16).toUpper());
            WriteEntry(ini, device, entry, configuration);
        }
    }
}

}  // namespace

QByteArray CEdsWriter::Compose(const CDeviceProfile& profile, Format format,
                               const QString& fileName, const QDateTime& now) {
    // `now` plays no part on this path. Compose does not wait for a device file still being read:
    // until CompleteDevice has run, deviceFile is empty and the text would be built below from the
    // identity alone.
    if (profile.deviceFile)
        return ComposeDeviceExport(*profile.deviceFile, profile.device, format, fileName);
    const CDeviceDescription& device = profile.device;
    const bool configuration = format == Format::Dcf;
    // The C locale keeps digits and AM/PM the same whatever the user's language; 14:05 is written
    // as "02:05PM".
    const QLocale c = QLocale::c();
    const QString time = c.toString(now.time(), QStringLiteral("hh:mmAP"));
    const QString date = c.toString(now.date(), QStringLiteral("MM-dd-yyyy"));
    IniText ini;

    ini.Section(QStringLiteral("FileInfo"));
    ini.Line("FileName", fileName);
    ini.Line("FileVersion", 1);
    ini.Line("FileRevision", 0);
    ini.Line("EDSVersion", QStringLiteral("4.0"));
    const QString description = profile.Attribute(QStringLiteral("deviceDescription"));
    ini.Line("Description", description.isEmpty() ? device.productName : description);
    ini.Line("CreationTime", time);
    ini.Line("CreationDate", date);
    ini.Line("CreatedBy", device.createdBy);
    ini.Line("ModificationTime", time);
    ini.Line("ModificationDate", date);
    ini.Line("ModifiedBy", device.createdBy);

    ini.Section(QStringLiteral("DeviceInfo"));
    ini.Line("VendorName", device.vendorName);
    ini.Line("VendorNumber", Hex(device.vendorNumber, 8));
    ini.Line("ProductName", device.productName);
    ini.Line("ProductNumber", Hex(device.productNumber, 8));
    ini.Line("RevisionNumber", Hex(device.revisionNumber, 8));
    ini.Line("OrderCode", device.orderCode);
    // Every standard rate gets a line, so an unsupported one is stated as 0 rather than left out.
    for (const int rate : CDeviceDescription::StandardBaudRates()) {
        ini.Line(QStringLiteral("BaudRate_%1").arg(rate),
                 QString::number(device.baudRates.contains(rate) ? 1 : 0));
    }
    ini.Line("SimpleBootUpMaster", 0);
    ini.Line("SimpleBootUpSlave", 1);
    ini.Line("Granularity", 8);
    ini.Line("DynamicChannelsSupported", 0);
    ini.Line("GroupMessaging", 0);
    ini.Line("NrOfRXPDO", device.ReceivePdoCount());
    ini.Line("NrOfTXPDO", device.TransmitPdoCount());
    ini.Line("LSS_Supported", 0);

    if (configuration) {
        // The single "m" is the spelling the CANopen file format uses; readers look the section up
        // by this name.
        ini.Section(QStringLiteral("DeviceComissioning"));
        ini.Line("NodeID", device.nodeId);
        ini.Line("NodeName", device.nodeName);
        ini.Line("Baudrate", device.baudrate);
        ini.Line("NetNumber", static_cast<long long>(device.netNumber));
        ini.Line("NetworkName", device.networkName);
        ini.Line("CANopenManager", 0);
    }

    ini.Section(QStringLiteral("DummyUsage"));
    // Four digits, zero-padded: Dummy0001=0, then Dummy0002=1 up to Dummy0007=1.
    for (int dummy = 1; dummy <= 7; ++dummy) {
        // Dummy entries of the integer types fill gaps in PDO mappings; BOOLEAN does not.
        ini.Line(QStringLiteral("Dummy%1").arg(dummy, 4, 10, QLatin1Char('0')),
                 QString::number(dummy == 1 ? 0 : 1));
    }

    ini.Section(QStringLiteral("Comments"));
    // Written even without comments, as Lines=0; the lines themselves count from 1.
    ini.Line("Lines", device.comments.size());
    for (qsizetype i = 0; i < device.comments.size(); ++i)
        ini.Line(QStringLiteral("Line%1").arg(i + 1), device.comments.at(i));

    using List = CDeviceDescription::ObjectList;
    WriteObjectList(ini, device, "MandatoryObjects", List::Mandatory, configuration);
    WriteObjectList(ini, device, "OptionalObjects", List::Optional, configuration);
    WriteObjectList(ini, device, "ManufacturerObjects", List::Manufacturer, configuration);
    return ini.Text();
}

bool CEdsWriter::Write(const CDeviceProfile& device, Format format, const QString& path,
                       DeviceFileWriteFailure* failure) {
    // Fills `failure` only if the caller passed one, and returns false so that each error path can
    // return its result directly.
    const auto fail = [&](DeviceFileWriteFailure::Kind kind, const QString& reason) {
        if (failure) *failure = {kind, path, reason};
        return false;
    };
    if (path.isEmpty()) return fail(DeviceFileWriteFailure::Kind::NoFileName, QString());
    // Only the last part of the path goes into the text: "/tmp/node5.dcf" is recorded as
    // "node5.dcf".
    const QByteArray text =
        Compose(device, format, QFileInfo(path).fileName(), QDateTime::currentDateTime());
    QString reason;
    if (!CAtomicFileWriter::Write(path, text, &reason))
        return fail(DeviceFileWriteFailure::Kind::System, reason);
    return true;
}

}  // namespace tavrik
