// A device read from its own file and exported as EDS or DCF: nothing the file holds is lost,
// the configured values go only into a DCF, and an export read again and exported again gives
// the same bytes.
#include "dtm/device_file_export.h"
#include "dtm/eds_writer.h"
#include "dtm/device_profile.h"
#include "tests/common/qstring_printer.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using Format = IDeviceFileWriter::Format;

const char* const kDevices[] = {"canopen-sample.eds", "canopennode-ds301.eds",
                                "ros2-cia402-slave.eds"};

CDeviceFile Parse(const QByteArray& bytes, const QString& name) {
    CDeviceFile file;
    CDeviceFileError error;
    EXPECT_TRUE(ParseDeviceFile(bytes, name, &file, &error)) << error.Message().toStdString();
    return file;
}

// The errors the format's rules find in a file (warnings aside: a source may have them).
QStringList Errors(const CDeviceFile& file) {
    QStringList errors;
    for (const CDeviceFileFinding& finding : CheckDeviceDescription(file))
        if (finding.severity == CDeviceFileFinding::Severity::Error)
            errors << QStringLiteral("%1: %2").arg(finding.line).arg(finding.text);
    return errors;
}

CDeviceDescription Describe(const CDeviceFile& file) {
    CDeviceDescription device;
    QString error;
    EXPECT_TRUE(ToDescription(file, &device, &error)) << error.toStdString();
    return device;
}

// Every object, sub-index, key and value of the description, in one text: the structured
// EDS of it, at a fixed moment.
// An EDS leaves out what a DCF configures (values, node id, bit rate).
QByteArray Canonical(const CDeviceDescription& device, Format format) {
    CDeviceProfile profile = CDeviceProfile::BuiltIn(QString());
    profile.device = device;
    return CEdsWriter::Compose(profile, format, QStringLiteral("x"),
                               QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
}

TEST(DeviceFileExportTest, EveryRealDeviceRoundTripsThroughEdsAndDcfWithoutLoss) {
    for (const char* name : kDevices) {
        SCOPED_TRACE(name);
        CDeviceFile source;
        CDeviceFileError error;
        ASSERT_TRUE(ReadDeviceFile(QStringLiteral(TAVRIK_SOURCE_DIR "/tests/data/devices/") +
                                       QLatin1String(name),
                                   &source, &error))
            << error.Message().toStdString();
        CDeviceDescription device = Describe(source);
        device.nodeId = 9;
        device.baudrate = 500;

        // EDS: the same description, nothing configured, and the same bytes once more.
        const QByteArray eds = ComposeDeviceExport(source, device, Format::Eds, QStringLiteral("out.eds"));
        const CDeviceFile edsFile = Parse(eds, QStringLiteral("out.eds"));
        EXPECT_FALSE(eds.contains("ParameterValue"));
        EXPECT_FALSE(edsFile.HasSection(QStringLiteral("DeviceComissioning")));
        // A device description by the format's rules, no worse than the source.
        EXPECT_EQ(Errors(edsFile), QStringList());
        EXPECT_EQ(CheckDeviceDescription(edsFile).size(), CheckDeviceDescription(source).size());
        CDeviceDescription fromEds = Describe(edsFile);
        EXPECT_EQ(fromEds.objects.size(), device.objects.size());
        EXPECT_EQ(Canonical(fromEds, Format::Eds), Canonical(device, Format::Eds));
        EXPECT_EQ(ComposeDeviceExport(edsFile, fromEds, Format::Eds, QStringLiteral("out.eds")), eds);
        // Every line of the source that is no configured value or commissioning is kept.
        for (const CDeviceFile::Line& line : source.Lines()) {
            if (line.kind != CDeviceFile::LineKind::Entry || line.name.startsWith(QLatin1String("FileName"), Qt::CaseInsensitive))
                continue;
            if (line.name.compare(QLatin1String("ParameterValue"), Qt::CaseInsensitive) == 0 ||
                line.name.compare(QLatin1String("Denotation"), Qt::CaseInsensitive) == 0)
                continue;
            if (source.Value(QStringLiteral("DeviceComissioning"), line.name) == line.value) continue;
            EXPECT_TRUE(eds.contains(line.text)) << line.text.toStdString();
        }

        // DCF: node id, bit rate and the configured values, $NODEID worked out.
        const QByteArray dcf = ComposeDeviceExport(source, device, Format::Dcf, QStringLiteral("out.dcf"));
        const CDeviceFile dcfFile = Parse(dcf, QStringLiteral("out.dcf"));
        EXPECT_EQ(Errors(dcfFile), QStringList());
        EXPECT_EQ(dcfFile.Value(QStringLiteral("DeviceComissioning"), QStringLiteral("NodeID")), QStringLiteral("9"));
        EXPECT_EQ(dcfFile.Value(QStringLiteral("DeviceComissioning"), QStringLiteral("Baudrate")), QStringLiteral("500"));
        EXPECT_FALSE(QString::fromUtf8(dcf).contains(QRegularExpression(QStringLiteral("ParameterValue\\s*=\\s*\\$NODEID"), QRegularExpression::CaseInsensitiveOption)));
        const CDeviceDescription fromDcf = Describe(dcfFile);
        EXPECT_EQ(fromDcf.nodeId, 9);
        EXPECT_EQ(fromDcf.baudrate, 500);
        EXPECT_EQ(fromDcf.objects.size(), device.objects.size());
        EXPECT_EQ(Canonical(fromDcf, Format::Dcf), Canonical(device, Format::Dcf));
        EXPECT_EQ(ComposeDeviceExport(dcfFile, fromDcf, Format::Dcf, QStringLiteral("out.dcf")), dcf);
        // Read back from the DCF, an EDS describes what the source does.
        const QByteArray edsOfDcf =
            ComposeDeviceExport(dcfFile, fromDcf, Format::Eds, QStringLiteral("out.eds"));
        EXPECT_EQ(Canonical(Describe(Parse(edsOfDcf, QStringLiteral("out.eds"))), Format::Eds),
                  Canonical(device, Format::Eds));
    }
}

// Compact arrays: one configured by its [xxxxValue] (and, wrongly, by a ParameterValue of its
// own that a reader would give every sub-index), one whose default names the node, and one
// of 254 sub-indices left at its default. Only the first needs a line a sub-index.
const QByteArray kCompact =
    "[FileInfo]\nFileName=c.dcf\nFileVersion=1\nFileRevision=0\nEDSVersion=4.0\n"
    "Description=c\nCreationTime=12:00PM\nCreationDate=01-01-2026\nCreatedBy=c\n"
    "ModificationTime=12:00PM\nModificationDate=01-01-2026\nModifiedBy=c\n"
    "\n[DeviceInfo]\nVendorName=V\nProductName=P\nBaudRate_10=0\nBaudRate_20=0\n"
    "BaudRate_50=0\nBaudRate_125=1\nBaudRate_250=1\nBaudRate_500=0\nBaudRate_800=0\n"
    "BaudRate_1000=0\nSimpleBootUpMaster=0\nSimpleBootUpSlave=1\nGranularity=8\n"
    "DynamicChannelsSupported=0\nGroupMessaging=0\nNrOfRXPDO=0\nNrOfTXPDO=0\nLSS_Supported=0\n"
    "\n[DeviceComissioning]\nNodeID=9\nBaudrate=125\n"
    "\n[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n"
    "\n[1000]\nParameterName=Device type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n"
    "DefaultValue=0\nPDOMapping=0\n"
    "\n[ManufacturerObjects]\nSupportedObjects=3\n1=0x2001\n2=0x2002\n3=0x2003\n"
    "\n[2001]\nParameterName=Gain\nObjectType=0x8\nCompactSubObj=3\nDataType=0x0006\n"
    "AccessType=rw\nDefaultValue=7\nPDOMapping=0\nParameterValue=5\n"
    "\n[2001Value]\nNrOfEntries=2\n2=9\n3=$NODEID+1\n"
    "\n[2001Denotation]\nNrOfEntries=1\n1=Left gain\n"
    "\n[2002]\nParameterName=COB-ID\nObjectType=0x8\nCompactSubObj=2\nDataType=0x0007\n"
    "AccessType=rw\nDefaultValue=$NODEID+0x180\nPDOMapping=0\n"
    "\n[2003]\nParameterName=Wide\nObjectType=0x8\nCompactSubObj=254\nDataType=0x0007\n"
    "AccessType=rw\nDefaultValue=0\nPDOMapping=0\n";

TEST(DeviceFileExportTest, CompactObjectsConfigureEachSubIndexOnlyInADcf) {
    const CDeviceFile source = Parse(kCompact, QStringLiteral("c.dcf"));
    ASSERT_EQ(Errors(source), QStringList());
    const CDeviceDescription device = Describe(source);

    const QByteArray eds =
        ComposeDeviceExport(source, device, Format::Eds, QStringLiteral("c.eds"));
    const CDeviceFile edsFile = Parse(eds, QStringLiteral("c.eds"));
    EXPECT_FALSE(edsFile.HasSection(QStringLiteral("2001Value")));
    EXPECT_FALSE(edsFile.HasSection(QStringLiteral("2001Denotation")));
    for (const auto& [index, object] : Describe(edsFile).objects) {
        for (const auto& [subIndex, entry] : object.subIndices)
            EXPECT_FALSE(entry.value) << std::hex << index << "sub" << int(subIndex);
    }

    const QByteArray dcf =
        ComposeDeviceExport(source, device, Format::Dcf, QStringLiteral("c.dcf"));
    const CDeviceFile dcfFile = Parse(dcf, QStringLiteral("c.dcf"));
    EXPECT_EQ(Errors(dcfFile), QStringList());
    EXPECT_EQ(CheckDeviceDescription(dcfFile).size(), CheckDeviceDescription(source).size());
    const CDeviceDescription fromDcf = Describe(dcfFile);
    const struct {
        std::uint16_t index;
        std::uint8_t subIndex;
        const char* value;
    } expected[] = {
        {0x2001, 1, "7"},     {0x2001, 2, "9"}, {0x2001, 3, "0xA"}, {0x2002, 1, "0x189"},
        {0x2002, 2, "0x189"}, {0x2003, 1, "0"}, {0x2003, 254, "0"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(QStringLiteral("%1sub%2").arg(e.index, 0, 16).arg(e.subIndex).toStdString());
        const DictionaryEntry& entry = fromDcf.objects.at(e.index).subIndices.at(e.subIndex);
        EXPECT_EQ(fromDcf.ConfiguredValue(entry), QLatin1String(e.value));
    }
    // The values where the format puts them, and nothing a reader would give every sub-index.
    for (const char* section : {"2001", "2002", "2003"})
        EXPECT_FALSE(dcfFile.Value(QLatin1String(section), QStringLiteral("ParameterValue")))
            << section;
    EXPECT_EQ(dcfFile.Entries(QStringLiteral("2001Value")).size(), 3);
    EXPECT_EQ(dcfFile.Value(QStringLiteral("2001Value"), QStringLiteral("3")),
              QStringLiteral("0xA"));
    EXPECT_FALSE(dcfFile.HasSection(QStringLiteral("2002Value")))
        << "its sub-indices read as the default, worked out by the DCF's node id";
    EXPECT_FALSE(dcfFile.HasSection(QStringLiteral("2003Value")));
    EXPECT_LT(dcf.size(), kCompact.size() + 100) << "no line for a sub-index at its default";
    EXPECT_EQ(ComposeDeviceExport(dcfFile, fromDcf, Format::Dcf, QStringLiteral("c.dcf")), dcf);
    EXPECT_EQ(ComposeDeviceExport(dcfFile, fromDcf, Format::Eds, QStringLiteral("c.eds")), eds);
}

}  // namespace
}  // namespace tavrik
