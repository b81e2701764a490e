// A device read from its own file and exported as EDS or DCF: nothing the file holds is lost,
// the configured values go only into a DCF, and an export read again and exported again gives
// the same bytes.
#include "dtm/device_file_export.h"
#include "dtm/demo_dtm.h"
#include "dtm/device_file_checker.h"
#include "dtm/device_file_description.h"
#include "dtm/eds_writer.h"
#include "dtm/device_profile.h"
#include "dtm/parameter_value.h"
#include "tests/common/qstring_printer.h"
#include "tests/dtm/device_file_helpers.h"
#include "tests/support/device_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using Format = IDeviceFileWriter::Format;
using testing::Describe;
using testing::Parse;

// The configured-export test at the end of the list's use sets object 0x1017 on these devices and
// dereferences it without a null check, so a device added here needs a writable 0x1017 whose upper
// limit is 65535.
const char* const kDevices[] = {"canopen-sample.eds", "canopennode-ds301.eds",
                                "ros2-cia402-slave.eds"};

// The errors the format's rules find in a file (warnings aside: a source may have them).
QStringList Errors(const CDeviceFile& file) {
    // The findings are returned as text rather than as a yes or no, so that a failed comparison
    // with an empty list prints the line and the wording of what went wrong.
    QStringList errors;
    for (const CDeviceFileFinding& finding : CheckDeviceDescription(file))
        if (finding.severity == CDeviceFileFinding::Severity::Error)
            errors << QStringLiteral("%1: %2").arg(finding.line).arg(finding.text);
    return errors;
}

// Every object, sub-index, key and value of the description, in one text: the structured
// EDS of it, at a fixed moment.
// An EDS leaves out what a DCF configures (values, node id, bit rate).
QByteArray Canonical(const CDeviceDescription& device, Format format) {
    // Compose takes a whole profile, so the description is put into the built-in one. With the
    // rest of the profile, the name and the time equal on both sides, two of these texts can
    // differ only through the device.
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
        ASSERT_TRUE(ReadDeviceFile(testing::DevicePath(name), &source, &error))
            << error.Message().toStdString();
        CDeviceDescription device = Describe(source);
        // The node id and bit rate are changed in the description and not in the source, so the
        // DCF checks below pass only if the export takes them from the description instead of
        // copying the source's commissioning section.
        device.nodeId = 9;
        device.baudrate = 500;

        // EDS: the same description, nothing configured, and the same bytes once more.
        const QByteArray eds = ComposeDeviceExport(source, device, Format::Eds, QStringLiteral("out.eds"));
        const CDeviceFile edsFile = Parse(eds, QStringLiteral("out.eds"));
        EXPECT_FALSE(eds.contains("ParameterValue"));
        EXPECT_FALSE(edsFile.HasSection(QStringLiteral("DeviceComissioning")));
        // A device description by the format's rules, no worse than the source.
        EXPECT_EQ(Errors(edsFile), QStringList());
        // Errors() drops the warnings, so an empty list alone would let the export add some. The
        // count of all findings, warnings included, has to match the source's as well.
        EXPECT_EQ(CheckDeviceDescription(edsFile).size(), CheckDeviceDescription(source).size());
        CDeviceDescription fromEds = Describe(edsFile);
        EXPECT_EQ(fromEds.objects.size(), device.objects.size());
        // The device compared here carries node id 9 and bit rate 500 while the one read from the
        // EDS does not. The texts can still be equal because both are composed as an EDS, which
        // leaves those two out.
        EXPECT_EQ(Canonical(fromEds, Format::Eds), Canonical(device, Format::Eds));
        // The export is now its own source, with the description read from it. The file name must
        // be the same as in the first export, since the name is written into the file and would
        // change the bytes.
        EXPECT_EQ(ComposeDeviceExport(edsFile, fromEds, Format::Eds, QStringLiteral("out.eds")), eds);
        // Every line of the source that is no configured value or commissioning is kept.
        for (const CDeviceFile::Line& line : source.Lines()) {
            // FileName is skipped because the export carries its own name, out.eds. Headers and
            // comment lines are skipped too, as this loop looks at key and value lines alone.
            if (line.kind != CDeviceFile::LineKind::Entry || line.name.startsWith(QLatin1String("FileName"), Qt::CaseInsensitive))
                continue;
            // These two keys hold what was configured on one device, so an EDS drops them on
            // purpose and their absence is no loss.
            if (line.name.compare(QLatin1String("ParameterValue"), Qt::CaseInsensitive) == 0 ||
                line.name.compare(QLatin1String("Denotation"), Qt::CaseInsensitive) == 0)
                continue;
            // The loop does not track which section a line stands in. It looks the key up in the
            // commissioning section and skips the line when the value matches, so a line elsewhere
            // with the same key and value is skipped too.
            if (source.Value(QStringLiteral("DeviceComissioning"), line.name) == line.value) continue;
            // This finds the line's text anywhere in the export, with its original spelling and
            // spacing. It says nothing of the section it landed in; the comparison of the
            // canonical texts above covers that.
            EXPECT_TRUE(eds.contains(line.text)) << line.text.toStdString();
        }

        // DCF: node id, bit rate and the configured values, $NODEID worked out.
        const QByteArray dcf = ComposeDeviceExport(source, device, Format::Dcf, QStringLiteral("out.dcf"));
        const CDeviceFile dcfFile = Parse(dcf, QStringLiteral("out.dcf"));
        EXPECT_EQ(Errors(dcfFile), QStringList());
        EXPECT_EQ(dcfFile.Value(QStringLiteral("DeviceComissioning"), QStringLiteral("NodeID")), QStringLiteral("9"));
        EXPECT_EQ(dcfFile.Value(QStringLiteral("DeviceComissioning"), QStringLiteral("Baudrate")), QStringLiteral("500"));
        // A default may still name $NODEID in a DCF, so the pattern is tied to the ParameterValue
        // key. It allows blanks around the equals sign and any case, because the export keeps the
        // source's own way of writing lines.
        EXPECT_FALSE(QString::fromUtf8(dcf).contains(QRegularExpression(QStringLiteral("ParameterValue\\s*=\\s*\\$NODEID"), QRegularExpression::CaseInsensitiveOption)));
        const CDeviceDescription fromDcf = Describe(dcfFile);
        EXPECT_EQ(fromDcf.nodeId, 9);
        EXPECT_EQ(fromDcf.baudrate, 500);
        EXPECT_EQ(fromDcf.objects.size(), device.objects.size());
        // Composed as a DCF, the canonical text also holds the values, the node id and the bit
        // rate, so this comparison is stricter than the EDS one above.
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
// of 254 sub-indices left at its default. Only the first needs a line a sub-index. Beside them
// the variables a person sets on every device: the heartbeat and a text.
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
    "\n[OptionalObjects]\nSupportedObjects=1\n1=0x1017\n"
    "\n[1017]\nParameterName=Producer heartbeat time\nObjectType=0x7\nDataType=0x0006\n"
    "AccessType=rw\nDefaultValue=0\nPDOMapping=0\n"
    "\n[ManufacturerObjects]\nSupportedObjects=4\n1=0x2001\n2=0x2002\n3=0x2003\n4=0x2004\n"
    "\n[2001]\nParameterName=Gain\nObjectType=0x8\nCompactSubObj=3\nDataType=0x0006\n"
    "AccessType=rw\nDefaultValue=7\nPDOMapping=0\nParameterValue=5\n"
    "\n[2001Value]\nNrOfEntries=2\n2=9\n3=$NODEID+1\n"
    "\n[2001Denotation]\nNrOfEntries=1\n1=Left gain\n"
    "\n[2002]\nParameterName=COB-ID\nObjectType=0x8\nCompactSubObj=2\nDataType=0x0007\n"
    "AccessType=rw\nDefaultValue=$NODEID+0x180\nPDOMapping=0\n"
    "\n[2003]\nParameterName=Wide\nObjectType=0x8\nCompactSubObj=254\nDataType=0x0007\n"
    "AccessType=rw\nDefaultValue=0\nPDOMapping=0\n"
    "\n[2004]\nParameterName=Installation note\nObjectType=0x7\nDataType=0x0009\n"
    "AccessType=rw\nPDOMapping=0\n";

TEST(DeviceFileExportTest, CompactObjectsConfigureEachSubIndexOnlyInADcf) {
    const CDeviceFile source = Parse(kCompact, QStringLiteral("c.dcf"));
    ASSERT_EQ(Errors(source), QStringList());
    const CDeviceDescription device = Describe(source);

    // The source is itself a DCF with values, a [2001Value] and a [2001Denotation], so the EDS has
    // to take these out and not merely refrain from adding them.
    const QByteArray eds =
        ComposeDeviceExport(source, device, Format::Eds, QStringLiteral("c.eds"));
    const CDeviceFile edsFile = Parse(eds, QStringLiteral("c.eds"));
    EXPECT_FALSE(edsFile.HasSection(QStringLiteral("2001Value")));
    EXPECT_FALSE(edsFile.HasSection(QStringLiteral("2001Denotation")));
    for (const auto& [index, object] : Describe(edsFile).objects) {
        // The cast makes the sub-index print as a number, since a stream writes an 8-bit integer
        // as a character. The hex setting stays on for the rest of the message, so both numbers
        // are in hex.
        for (const auto& [subIndex, entry] : object.subIndices)
            EXPECT_FALSE(entry.value) << std::hex << index << "sub" << int(subIndex);
    }

    const QByteArray dcf =
        ComposeDeviceExport(source, device, Format::Dcf, QStringLiteral("c.dcf"));
    const CDeviceFile dcfFile = Parse(dcf, QStringLiteral("c.dcf"));
    EXPECT_EQ(Errors(dcfFile), QStringList());
    EXPECT_EQ(CheckDeviceDescription(dcfFile).size(), CheckDeviceDescription(source).size());
    const CDeviceDescription fromDcf = Describe(dcfFile);
    // The values follow from node id 9. In 0x2001, sub-index 1 has no line in [2001Value] and
    // reads as the default 7, not as the stray ParameterValue 5; sub-index 2 is 9 as written;
    // sub-index 3 is $NODEID+1 = 10, written 0xA. In 0x2002 the default $NODEID+0x180 gives 0x189.
    // For 0x2003 the first and the last of the 254 sub-indices stand for the range.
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
        // A missing object or sub-index makes at() throw, which fails the test here instead of
        // comparing against a made-up entry.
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
    // Written out, the 254 sub-indices of 0x2003 would take at least four bytes each, as in "1=0"
    // and a line end, which is over 1000 bytes. A margin of 100 therefore catches them and still
    // leaves room for small differences.
    EXPECT_LT(dcf.size(), kCompact.size() + 100) << "no line for a sub-index at its default";
    EXPECT_EQ(ComposeDeviceExport(dcfFile, fromDcf, Format::Dcf, QStringLiteral("c.dcf")), dcf);
    // The DCF has gained worked-out values by now, yet the EDS made from it must have the same
    // bytes as the one made straight from the source.
    EXPECT_EQ(ComposeDeviceExport(dcfFile, fromDcf, Format::Eds, QStringLiteral("c.eds")), eds);
}

// The device of a file, as the frame makes the demo DTM of it.
ComPtr<CDemoDtm> DtmOf(const QString& path) {
    // The file is shared because the profile keeps it beside the description, and the tests later
    // reach it through the DTM's profile. A failed read is an EXPECT here and in the helpers
    // below, as an ASSERT cannot be used in a function that returns a value.
    auto file = std::make_shared<CDeviceFile>();
    CDeviceFileError error;
    EXPECT_TRUE(ReadDeviceFile(path, file.get(), &error)) << error.Message().toStdString();
    CDeviceProfile profile = CDeviceProfile::BuiltIn(QString());
    // The description must be made before the next line, which moves the pointer away and leaves
    // `file` empty.
    profile.device = Describe(*file);
    profile.deviceFile = std::move(file);
    ComPtr<CDemoDtm> dtm = CDemoDtm::Create(profile, nullptr);
    dtm->SetUnattended(true);
    return dtm;
}

ComPtr<IDtmParameters> ParametersOf(CDemoDtm* dtm) {
    ComPtr<IDtmParameters> parameters;
    EXPECT_EQ(QueryInterface<IDtmParameters>(dtm, &parameters), S_OK);
    return parameters;
}

// Sets a value as a parameter component does; the reason, empty when taken.
QString Set(IDtmParameters* parameters, std::uint16_t index, std::uint8_t subIndex,
            const QString& value) {
    // A refused value is no failed call: the result is S_OK both ways, and `accepted` tells the
    // outcome. The helper also checks that a reason is given exactly when the value is refused, so
    // callers need to look at the reason alone.
    VARIANT_BOOL accepted = VARIANT_FALSE;
    QString reason;
    EXPECT_EQ(parameters->SetParameter(index, subIndex, value, &accepted, &reason), S_OK);
    EXPECT_EQ(accepted == VARIANT_TRUE, reason.isEmpty());
    return reason;
}

QString Get(IDtmParameters* parameters, std::uint16_t index, std::uint8_t subIndex) {
    QString value;
    EXPECT_EQ(parameters->GetParameter(index, subIndex, &value), S_OK);
    return value;
}

// This goes through the DTM's export interface and a real file, not through ComposeDeviceExport,
// and reads the result back from disk. A file already at `path` is written over.
CDeviceDescription Exported(CDemoDtm* dtm, const QString& path, Format format) {
    ComPtr<IDtmFileExport> fileExport;
    EXPECT_EQ(QueryInterface<IDtmFileExport>(dtm, &fileExport), S_OK);
    VARIANT_BOOL written = VARIANT_FALSE;
    EXPECT_EQ(format == Format::Dcf ? fileExport->ExportDcf(path, &written)
                                    : fileExport->ExportEds(path, &written),
              S_OK);
    EXPECT_EQ(written, VARIANT_TRUE);
    CDeviceFile file;
    CDeviceFileError error;
    EXPECT_TRUE(ReadDeviceFile(path, &file, &error)) << error.Message().toStdString();
    EXPECT_EQ(Errors(file), QStringList());
    return Describe(file);
}

// Every variable of `device` has the configured value it has in `expected`.
void ExpectValues(const CDeviceDescription& device, const CDeviceDescription& expected) {
    // Equal sizes here, together with at() throwing on a missing index below, mean that both
    // devices have the same set of objects. In this helper an ASSERT leaves only the helper; the
    // calling test goes on.
    ASSERT_EQ(device.objects.size(), expected.objects.size());
    for (const auto& [index, object] : expected.objects) {
        const DictionaryObject& read = device.objects.at(index);
        SCOPED_TRACE(QString::number(index, 16).toStdString());
        if (!object.HasSubIndices()) {
            // ConfiguredValue falls back to the default where no value is set and works out
            // $NODEID by the node id of the description it is called on. So $NODEID+0x280 on a
            // device with node id 9 equals the 0x289 read from its DCF.
            EXPECT_EQ(device.ConfiguredValue(read.entry), expected.ConfiguredValue(object.entry));
            continue;
        }
        ASSERT_EQ(read.subIndices.size(), object.subIndices.size());
        for (const auto& [subIndex, entry] : object.subIndices) {
            EXPECT_EQ(device.ConfiguredValue(read.subIndices.at(subIndex)),
                      expected.ConfiguredValue(entry))
                << "sub " << int(subIndex);
        }
    }
}

// The first variable of `dataType` that may be written, as {index, sub-index}.
std::optional<std::pair<std::uint16_t, std::uint8_t>> Writable(const CDeviceDescription& device,
                                                               std::uint16_t dataType) {
    for (const auto& [index, object] : device.objects) {
        // The access type must start with r and contain w, which takes rw, rwr and rww. It turns
        // down ro and const, which cannot be set, and wo, which the test could not read back.
        const auto writable = [dataType](const DictionaryEntry& entry) {
            return entry.dataType == dataType && entry.accessType.startsWith(QLatin1Char('r')) &&
                   entry.accessType.contains(QLatin1Char('w'));
        };
        // A plain variable is addressed as sub-index 0, which is how the parameter calls name it.
        if (!object.HasSubIndices() && writable(object.entry)) return std::pair{index, std::uint8_t(0)};
        for (const auto& [subIndex, entry] : object.subIndices)
            if (writable(entry)) return std::pair{index, subIndex};
    }
    // Not every device has such a variable; the caller then leaves out the steps that need one.
    return std::nullopt;
}

TEST(DeviceFileExportTest, ADeviceConfiguredIsExportedWithItsValuesAndItsDcfOpensToBeChangedAgain) {
    QTemporaryDir folder;
    const QString compact = folder.filePath(QStringLiteral("compact.dcf"));
    {
        // The inner block ends the life of the QFile, so its buffer is flushed and the file closed
        // before a DTM reads it.
        QFile file(compact);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kCompact) == kCompact.size());
    }
    QStringList sources;
    for (const char* name : kDevices)
        sources << testing::DevicePath(name);
    sources << compact;
    // The text steps run only on devices that have a writable text. The count makes sure that they
    // ran at least once, for which 0x2004 in the compact file provides.
    int texts = 0;
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const QString name = QFileInfo(source).fileName();
        ComPtr<CDemoDtm> dtm = DtmOf(source);
        ComPtr<IDtmParameters> parameters = ParametersOf(dtm.Get());
        VARIANT_BOOL accepted = VARIANT_FALSE;
        QString reason;
        // The node id comes first because the COB-ID set below names it, and the 0x289 expected
        // later is 0x280 + 9.
        ASSERT_EQ(parameters->SetCommissioning("NodeID", "9", &accepted, &reason), S_OK);
        ASSERT_EQ(accepted, VARIANT_TRUE) << reason.toStdString();
        ASSERT_EQ(parameters->SetCommissioning("NodeName", "Press 4", &accepted, &reason), S_OK);
        EXPECT_EQ(Set(parameters.Get(), 0x1017, 0, "70"), QString());
        // The limit is that of a 16-bit unsigned value. The read that follows shows that a refused
        // value leaves the earlier 70 in place.
        EXPECT_TRUE(Set(parameters.Get(), 0x1017, 0, "70000").contains(QLatin1String("above 65535")));
        EXPECT_EQ(Get(parameters.Get(), 0x1017, 0), QStringLiteral("70"));
        // A device need not have 0x1800, as the compact file does not; FindVariable then gives
        // null and the step is left out, here and after the export.
        if (FindVariable(dtm->Profile().device, 0x1800, 1)) {
            EXPECT_EQ(Set(parameters.Get(), 0x1800, 1, "$NODEID+0x280"), QString());
        }
        const auto text = Writable(dtm->Profile().device, 0x0009);
        if (text) {
            ++texts;
            EXPECT_EQ(Set(parameters.Get(), text->first, text->second, "Cabinet 3"), QString());
        }

        // The DCF holds every value as set, and reads back with no error.
        const QString dcfPath = folder.filePath(name + QStringLiteral(".dcf"));
        const CDeviceDescription fromDcf = Exported(dtm.Get(), dcfPath, Format::Dcf);
        EXPECT_EQ(fromDcf.nodeId, 9);
        EXPECT_EQ(fromDcf.nodeName, QStringLiteral("Press 4"));
        // The profile still holds the COB-ID as the text $NODEID+0x280, while the DCF holds the
        // number, so the comparison goes by what each works out to.
        ExpectValues(fromDcf, dtm->Profile().device);
        if (const DictionaryEntry* cobId = FindVariable(fromDcf, 0x1800, 1)) {
            EXPECT_EQ(fromDcf.ConfiguredValue(*cobId), QStringLiteral("0x289"));
        }

        // The EDS is the device's own: its defaults as written, nothing the person set.
        const QString edsPath = folder.filePath(name + QStringLiteral(".eds"));
        const CDeviceDescription fromEds = Exported(dtm.Get(), edsPath, Format::Eds);
        // The expected side is built from the file the DTM was opened from, not from the device as
        // configured since. It is passed through an EDS export of its own because the compact
        // source is a DCF, whose own values would otherwise count as expected.
        ExpectValues(fromEds, Describe(Parse(ComposeDeviceExport(*dtm->Profile().deviceFile,
                                                                 Describe(*dtm->Profile().deviceFile),
                                                                 Format::Eds, QStringLiteral("x")),
                                             QStringLiteral("x"))));
        EXPECT_FALSE(FindVariable(fromEds, 0x1017, 0)->value);

        // The DCF opened again shows those values, takes a change and exports both.
        ComPtr<CDemoDtm> again = DtmOf(dcfPath);
        ComPtr<IDtmParameters> againParameters = ParametersOf(again.Get());
        EXPECT_EQ(Get(againParameters.Get(), 0x1017, 0), QStringLiteral("70"));
        if (text) {
            EXPECT_EQ(Get(againParameters.Get(), text->first, text->second), QStringLiteral("Cabinet 3"));
        }
        // The change is given in hex, and the export below must keep it as 0x50 and not turn it
        // into 80.
        EXPECT_EQ(Set(againParameters.Get(), 0x1017, 0, "0x50"), QString());
        // This writes over the very file the second DTM was opened from, as someone saving their
        // changes would.
        const CDeviceDescription second = Exported(again.Get(), dcfPath, Format::Dcf);
        EXPECT_EQ(second.ConfiguredValue(*FindVariable(second, 0x1017, 0)), QStringLiteral("0x50"));
        ExpectValues(second, again->Profile().device);
    }
    EXPECT_GE(texts, 1);
}

// A file that is no UTF-8 text is read and written as Latin-1: a value it cannot hold is refused
// before the export would leave it out.
TEST(DeviceFileExportTest, AValueTheDevicesFileCannotHoldIsRefused) {
    QTemporaryDir folder;
    for (const bool latin1 : {false, true}) {
        SCOPED_TRACE(latin1 ? "Latin-1" : "UTF-8");
        const QString path = folder.filePath(latin1 ? QStringLiteral("l.dcf") : QStringLiteral("u.dcf"));
        QFile file(path);
        // The byte 0xE4 opens a three-byte sequence in UTF-8, but the letter n after it cannot
        // continue one, so the whole file is taken as Latin-1. It stands in a comment line, and
        // the rest is plain ASCII, so both files describe the same device.
        const QByteArray bytes = (latin1 ? QByteArray("; Schr\xe4nke\n") : QByteArray()) + kCompact;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // The file must be closed here, as buffered bytes might otherwise be missing when the DTM
        // reads it.
        file.close();
        ComPtr<CDemoDtm> dtm = DtmOf(path);
        ComPtr<IDtmParameters> parameters = ParametersOf(dtm.Get());
        VARIANT_BOOL accepted = VARIANT_FALSE;
        QString reason;
        // U+00E4 is within the 256 characters of Latin-1, so both files can hold it.
        ASSERT_EQ(parameters->SetCommissioning("NodeName", "Press \u00e4", &accepted, &reason), S_OK);
        EXPECT_EQ(accepted, VARIANT_TRUE) << reason.toStdString();
        // U+03A9 lies above U+00FF, so the UTF-8 file takes it and the Latin-1 file must refuse it
        // and name its encoding as the reason.
        ASSERT_EQ(parameters->SetCommissioning("NodeName", "Press \u03a9", &accepted, &reason), S_OK);
        EXPECT_EQ(accepted == VARIANT_TRUE, !latin1) << reason.toStdString();
        EXPECT_EQ(reason.isEmpty(), !latin1);
        if (latin1) {
            EXPECT_TRUE(reason.contains(QLatin1String("which is Latin-1 text"))) << reason.toStdString();
        }
        const CDeviceDescription fromDcf = Exported(dtm.Get(), folder.filePath("out.dcf"), Format::Dcf);
        // In the Latin-1 file the refused name leaves the one accepted before it, and that is what
        // the DCF holds.
        EXPECT_EQ(fromDcf.nodeName, latin1 ? QStringLiteral("Press \u00e4") : QStringLiteral("Press \u03a9"));
    }
}

TEST(DeviceFileExportTest, AProfilesObjectsAndValuesSetOnACompactObjectGoIntoTheDcf) {
    const CDeviceFile source = Parse(kCompact, QStringLiteral("c.dcf"));
    CDeviceProfile profile = CDeviceProfile::BuiltIn(QString());
    profile.device = Describe(source);
    QString error;
    // The profile gives a value to an object the source file lists without one, so the export has
    // to add a ParameterValue line and cannot just rewrite one.
    ASSERT_TRUE(profile.Apply(R"({"device": {"objects": {"1000": {"name": "Device type",
        "dataType": "UNSIGNED32", "accessType": "ro", "defaultValue": "0", "value": "0x191"}}}})",
                              &error))
        << error.toStdString();
    // These values are set after Apply, directly in the description, on compact objects for which
    // the source has no value section; the export has to create [2002Value] and [2003Value].
    FindVariable(&profile.device, 0x2002, 2)->value = QStringLiteral("0x700");
    FindVariable(&profile.device, 0x2003, 200)->value = QStringLiteral("$NODEID");
    const QByteArray dcf = ComposeDeviceExport(source, profile.device, Format::Dcf, QStringLiteral("c.dcf"));
    const CDeviceFile dcfFile = Parse(dcf, QStringLiteral("c.dcf"));
    EXPECT_EQ(Errors(dcfFile), QStringList());
    EXPECT_EQ(dcfFile.Value(QStringLiteral("1000"), QStringLiteral("ParameterValue")), QStringLiteral("0x191"));
    // Sub-index 1 of 0x2002 stays at its default and gets no line, so the count is 1 although the
    // object has two sub-indices.
    EXPECT_EQ(dcfFile.Value(QStringLiteral("2002Value"), QStringLiteral("NrOfEntries")), QStringLiteral("1"));
    // The key is the sub-index itself, in decimal, not its place in the list, and $NODEID is
    // written as 0x9 for node id 9.
    EXPECT_EQ(dcfFile.Value(QStringLiteral("2003Value"), QStringLiteral("200")), QStringLiteral("0x9"));
    ExpectValues(Describe(dcfFile), profile.device);
    // Exported again, the same; as an EDS, none of it.
    EXPECT_EQ(ComposeDeviceExport(dcfFile, Describe(dcfFile), Format::Dcf, QStringLiteral("c.dcf")), dcf);
    const QByteArray eds = ComposeDeviceExport(dcfFile, Describe(dcfFile), Format::Eds, QStringLiteral("c.eds"));
    // This also covers the ParameterValue=5 that the source carries in [2001], besides the 0x191
    // the profile added.
    EXPECT_FALSE(eds.contains("ParameterValue"));
    EXPECT_FALSE(eds.contains("2003Value"));
}

}  // namespace
}  // namespace tavrik
