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

}  // namespace
}  // namespace tavrik
