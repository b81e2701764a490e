// The demo DTM's device description files: what an EDS and a DCF hold for the built-in
// device and for one a profile describes, that a configuration tool can read them, and that
// a file is written whole or not at all.
#include "dtm/eds_writer.h"
#include "dtm/demo_dtm.h"
#include "dtm/device_profile.h"
#include "tests/common/qstring_printer.h"
#include "tests/e2e/ini_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrik {
namespace {

using testing::IniFile;
using Format = IDeviceFileWriter::Format;

// A fixed moment keeps composed texts equal from run to run, so two of them can be compared byte
// by byte.
const QDateTime kNoon(QDate(2024, 3, 7), QTime(12, 5));

// Every call gives a profile of its own, so a test can change one and compare it with a fresh one.
CDeviceProfile BuiltIn() {
    return CDeviceProfile::BuiltIn(QStringLiteral("/pictures"));
}

// Goes from profile to parsed file in memory, with no file on disk. The name ends up as FileName
// in [FileInfo], so two texts to be compared need the same one.
IniFile Composed(const CDeviceProfile& profile, Format format, const char* fileName) {
    return IniFile::Parse(
        CEdsWriter::Compose(profile, format, QString::fromLatin1(fileName), kNoon));
}

// Follows the count rather than the keys: SupportedObjects=3 reads the entries 1, 2 and 3 in that
// order, and an entry beyond the count is not seen. A count that is no number reads as 0 and gives
// an empty list.
QStringList ListedObjects(const IniFile& ini, const char* list) {
    QStringList indices;
    const int count = ini.Value(list, "SupportedObjects").toInt();
    for (int i = 1; i <= count; ++i) indices << ini.Value(list, QString::number(i));
    return indices;
}

// Composes the same device once in each format. What both formats share is checked for both cases;
// the checks after the `continue` are reached by the DCF alone.
TEST(EdsWriterTest, BothFormatsAreWellFormedAndOnlyTheDcfCarriesTheConfiguration) {
    const struct {
        Format format;
        const char* fileName;
        // Whether the commissioning section and the configured values are expected;
        // DescriptionProblems is told the same.
        bool configuration;
    } cases[] = {{Format::Eds, "DEMO-IO16.eds", false}, {Format::Dcf, "node5.dcf", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const IniFile ini = Composed(BuiltIn(), c.format, c.fileName);
        EXPECT_TRUE(ini.Problems().isEmpty()) << ini.Problems().join('\n').toStdString();
        EXPECT_TRUE(ini.DescriptionProblems(c.configuration).isEmpty())
            << ini.DescriptionProblems(c.configuration).join('\n').toStdString();

        EXPECT_EQ(ini.Value("FileInfo", "FileName"), QString(c.fileName));
        // The month stands before the day, so 7 March is 03-07, and the clock has twelve hours:
        // five past noon stays 12:05 and becomes PM.
        EXPECT_EQ(ini.Value("FileInfo", "CreationDate"), QStringLiteral("03-07-2024"));
        EXPECT_EQ(ini.Value("FileInfo", "CreationTime"), QStringLiteral("12:05PM"));
        EXPECT_EQ(ini.Value("FileInfo", "EDSVersion"), QStringLiteral("4.0"));
        // The identity object tells the same vendor and product as the device information.
        EXPECT_EQ(ini.Value("DeviceInfo", "VendorNumber"), ini.Value("1018sub1", "DefaultValue"));
        EXPECT_EQ(ini.Value("DeviceInfo", "ProductNumber"), ini.Value("1018sub2", "DefaultValue"));
        EXPECT_EQ(ini.Value("DeviceInfo", "BaudRate_250"), QStringLiteral("1"));
        EXPECT_EQ(ini.Value("DeviceInfo", "BaudRate_10"), QStringLiteral("0"));
        EXPECT_EQ(ini.Value("DeviceInfo", "NrOfRXPDO"), QStringLiteral("1"));
        EXPECT_EQ(ini.Value("DeviceInfo", "NrOfTXPDO"), QStringLiteral("1"));
        EXPECT_EQ(ini.Value("1000", "DefaultValue"), QStringLiteral("0x00030191"));
        EXPECT_EQ(ini.Value("1018", "SubNumber"), QStringLiteral("5"));
        // A gap in the sub-indices stays a gap.
        EXPECT_TRUE(ini.HasSection("1800sub5"));
        EXPECT_FALSE(ini.HasSection("1800sub4"));
        EXPECT_EQ(ini.Value("6000sub1", "PDOMapping"), QStringLiteral("1"));
        EXPECT_EQ(ini.Value("2000", "HighLimit"), QStringLiteral("100"));

        EXPECT_EQ(ListedObjects(ini, "MandatoryObjects"),
                  QStringList({"0x1000", "0x1001", "0x1018"}));
        EXPECT_EQ(ListedObjects(ini, "ManufacturerObjects"),
                  QStringList({"0x2000", "0x2001", "0x2100"}));
        // Only looked through for certain entries, while the two lists above must match exactly
        // and in order. Another optional object in the built-in device therefore does not break
        // this test.
        const QStringList optional = ListedObjects(ini, "OptionalObjects");
        for (const char* index : {"0x1017", "0x1400", "0x1600", "0x1800", "0x1A00", "0x6000"})
            EXPECT_TRUE(optional.contains(QString::fromLatin1(index))) << index;

        // The single m belongs to the section's name; with the usual spelling the lookups here and
        // below would find nothing.
        EXPECT_EQ(ini.HasSection("DeviceComissioning"), c.configuration);
        if (!c.configuration) continue;
        EXPECT_EQ(ini.Value("DeviceComissioning", "NodeID"), QStringLiteral("5"));
        EXPECT_EQ(ini.Value("DeviceComissioning", "NodeName"), QStringLiteral("IO-NODE-5"));
        EXPECT_EQ(ini.Value("DeviceComissioning", "Baudrate"), QStringLiteral("250"));
        EXPECT_EQ(ini.Value("DeviceComissioning", "NetNumber"), QStringLiteral("1"));
        EXPECT_EQ(ini.Value("DeviceComissioning", "NetworkName"), QStringLiteral("Line 1"));
        // Configured values where the device has them, the default elsewhere, and the COB-IDs
        // worked out for node 5.
        EXPECT_EQ(ini.Value("1017", "ParameterValue"), QStringLiteral("1000"));
        EXPECT_EQ(ini.Value("1000", "ParameterValue"), QStringLiteral("0x00030191"));
        // The default keeps its formula and only the configured value is worked out: 0x180 + 5 =
        // 0x185. A DCF thus shows both the rule and its result for this node.
        EXPECT_EQ(ini.Value("1800sub1", "DefaultValue"), QStringLiteral("$NODEID+0x180"));
        EXPECT_EQ(ini.Value("1800sub1", "ParameterValue"), QStringLiteral("0x185"));
        EXPECT_EQ(ini.Value("1400sub1", "ParameterValue"), QStringLiteral("0x205"));
        EXPECT_EQ(ini.Value("2100", "ParameterValue"), QStringLiteral("Cabinet 3, rail 2"));
    }
}

// Lays one profile over the built-in device and reads the result back, to show what a profile
// replaces, adds, removes and leaves alone.
TEST(EdsWriterTest, TheProfileDescribesTheDeviceItWrites) {
    CDeviceProfile profile = BuiltIn();
    QString error;
    // The text mixes the accepted spellings: indices with and without 0x, data types by name, as a
    // number and as a hexadecimal string, values as numbers and as strings. A null takes object
    // 0x2100 away, and 500 stands twice among the baud rates.
    ASSERT_TRUE(profile.Apply(R"({"device": {
        "vendorName": "ACME", "vendorNumber": "0x1234", "productName": "Valve 8",
        "baudRates": [500, 1000, 500], "nodeId": 9, "baudrate": 500, "netNumber": 2,
        "nodeName": "VALVE-9", "comments": ["one line"],
        "objects": {
            "0x2100": null,
            "2000": {"name": "Valve count", "dataType": "UNSIGNED8", "accessType": "ro",
                     "defaultValue": 8, "value": 8},
            "0x3000": {"name": "Valve timing", "subIndices": {
                "0": {"name": "Highest sub-index supported", "dataType": 5,
                      "accessType": "ro", "defaultValue": "10"},
                "1": {"name": "Open time", "dataType": "UNSIGNED16", "accessType": "rw",
                      "defaultValue": 20, "value": "25", "pdoMapping": true},
                "10": {"name": "COB-ID", "dataType": "0x0007", "accessType": "rw",
                       "defaultValue": "$NODEID+0x300"}}},
            "0x6200": {"name": "Write output 8-bit", "objectType": "ARRAY", "subIndices": {
                "0": {"name": "Highest sub-index supported", "dataType": "UNSIGNED8",
                      "accessType": "ro", "defaultValue": 1},
                "1": {"name": "Outputs 1 to 8", "dataType": "UNSIGNED8", "accessType": "rw"}}}
        }}})",
                              &error))
        << error.toStdString();
    // A DCF, because it holds defaults and configured values side by side.
    const IniFile ini = Composed(profile, Format::Dcf, "valve.dcf");
    EXPECT_TRUE(ini.Problems().isEmpty()) << ini.Problems().join('\n').toStdString();
    EXPECT_TRUE(ini.DescriptionProblems(true).isEmpty())
        << ini.DescriptionProblems(true).join('\n').toStdString();

    EXPECT_EQ(ini.Value("DeviceInfo", "VendorName"), QStringLiteral("ACME"));
    EXPECT_EQ(ini.Value("DeviceInfo", "VendorNumber"), QStringLiteral("0x00001234"));
    EXPECT_EQ(ini.Value("DeviceInfo", "ProductName"), QStringLiteral("Valve 8"));
    // The profile's list takes the place of the built-in one instead of adding to it: 250, which
    // the built-in device supports, is now 0. The repeated 500 still gives one plain 1.
    EXPECT_EQ(ini.Value("DeviceInfo", "BaudRate_500"), QStringLiteral("1"));
    EXPECT_EQ(ini.Value("DeviceInfo", "BaudRate_250"), QStringLiteral("0"));
    EXPECT_EQ(ini.Value("Comments", "Lines"), QStringLiteral("1"));
    EXPECT_EQ(ini.Value("DeviceComissioning", "NodeID"), QStringLiteral("9"));
    EXPECT_EQ(ini.Value("DeviceComissioning", "NetNumber"), QStringLiteral("2"));
    // What the profile leaves out stays as built in.
    EXPECT_EQ(ini.Value("DeviceComissioning", "NetworkName"), QStringLiteral("Line 1"));
    EXPECT_EQ(ini.Value("1000", "ParameterName"), QStringLiteral("Device type"));

    // The null removed 0x2100 and the new 0x3000 takes its place in the order. 0x6200 is new as
    // well but does not belong in this list.
    EXPECT_EQ(ListedObjects(ini, "ManufacturerObjects"),
              QStringList({"0x2000", "0x2001", "0x3000"}));
    // The entry in the list and the section must go together, or the list would name an object the
    // file does not describe.
    EXPECT_FALSE(ini.HasSection("2100"));
    EXPECT_EQ(ini.Value("2000", "ParameterName"), QStringLiteral("Valve count"));
    EXPECT_EQ(ini.Value("2000", "DataType"), QStringLiteral("0x0005"));
    EXPECT_FALSE(ini.HasKey("2000", "HighLimit"));  // the whole object was replaced
    // The profile names no object type here; having sub-indices is enough to make the object a
    // RECORD, 0x9. The ARRAY of 0x6200 has to be asked for and gives 0x8.
    EXPECT_EQ(ini.Value("3000", "ObjectType"), QStringLiteral("0x9"));
    // Counts the sub-indices that exist, sub-index 0 included: 0, 1 and 10 make 3, whatever the
    // highest number is.
    EXPECT_EQ(ini.Value("3000", "SubNumber"), QStringLiteral("3"));
    EXPECT_EQ(ini.Value("3000sub1", "ParameterValue"), QStringLiteral("25"));
    EXPECT_EQ(ini.Value("3000sub1", "PDOMapping"), QStringLiteral("1"));
    // The profile's key "10" is decimal while section names are hexadecimal, hence subA. No value
    // is given for it, so the configured one is worked out from the default: 0x300 + 9 = 0x309.
    EXPECT_EQ(ini.Value("3000subA", "ParameterValue"), QStringLiteral("0x309"));
    EXPECT_EQ(ini.Value("6200", "ObjectType"), QStringLiteral("0x8"));
    EXPECT_EQ(ini.Value("6200", "SubNumber"), QStringLiteral("2"));
    // The profile does not mention this object, yet its COB-ID follows the new node ID: 0x180 + 9
    // = 0x189.
    EXPECT_EQ(ini.Value("1800sub1", "ParameterValue"), QStringLiteral("0x189"));
}

// An object given with nothing but values is not replaced: its name, type and default stay, and
// the value shows in the DCF only. The test above gives whole objects instead.
TEST(EdsWriterTest, AProfileSetsTheValuesOfTheDevicesObjectsForTheDcfAlone) {
    const QByteArray json = R"({"deviceFile": "valve.eds", "device": {"nodeId": 9, "objects": {
        "1017": {"value": 70},
        "0x1800": {"subIndices": {"1": {"value": "$NODEID+0x280"}, "5": {"value": "0x20"}}}}}})";
    // Named with its device file, the profile changes that device once it is read.
    CDeviceProfile profile = BuiltIn();
    QString error;
    ASSERT_TRUE(profile.Apply(json, &error)) << error.toStdString();
    // The profile names a device file that has not been read yet, so Apply succeeds but leaves the
    // device alone: the node ID is still the built-in one, not 9.
    EXPECT_EQ(profile.device.nodeId, BuiltIn().device.nodeId);
    // With a device file present, even an empty one, the same text is applied to the device in the
    // profile.
    profile.deviceFile = std::make_shared<CDeviceFile>();
    ASSERT_TRUE(profile.Apply(json, &error)) << error.toStdString();
    // Only the second Apply needs the device file; both texts below are composed from a profile
    // that holds none.
    profile.deviceFile.reset();

    const IniFile dcf = Composed(profile, Format::Dcf, "valve.dcf");
    EXPECT_EQ(dcf.Value("1017", "DefaultValue"), QStringLiteral("0"));
    EXPECT_EQ(dcf.Value("1017", "ParameterValue"), QStringLiteral("70"));
    // A configured value may be a formula too and is worked out with the profile's own node ID:
    // 0x280 + 9 = 0x289. The plain 0x20 below passes unchanged.
    EXPECT_EQ(dcf.Value("1800sub1", "ParameterValue"), QStringLiteral("0x289"));
    EXPECT_EQ(dcf.Value("1800sub5", "ParameterValue"), QStringLiteral("0x20"));
    // Had the object been replaced whole, as one with a name is, this name would be lost.
    EXPECT_EQ(dcf.Value("1800sub1", "ParameterName"), QStringLiteral("COB-ID used by TPDO"));
    // The same profile as an EDS: the default is still the device's own formula, not the
    // profile's, and there is no configured value at all.
    const IniFile eds = Composed(profile, Format::Eds, "valve.eds");
    EXPECT_EQ(eds.Value("1800sub1", "DefaultValue"), QStringLiteral("$NODEID+0x180"));
    EXPECT_FALSE(eds.HasKey("1017", "ParameterValue"));
}

// Each case breaks one rule and must be refused with the path of the key at fault. Several sit
// right at a limit: node IDs 0 and 128 around 1 to 127, and a vendor number of 0x100000000, one
// more than 32 bits hold.
TEST(DeviceProfileTest, AWrongDeviceSaysWhereAndChangesNothing) {
    const struct {
        const char* json;
        // A part of the message that must occur in it. Where it stops early, as after "must be",
        // the rest of the wording is left open.
        const char* error;
    } cases[] = {
        {R"({"device": []})", "\"device\" must be an object"},
        {R"({"device": {"colour": 1}})", "\"device.colour\" is not a device key"},
        {R"({"device": {"vendorName": 5}})", "\"device.vendorName\" must be a string"},
        {"{\"device\": {\"productName\": \"a\\nb\"}}", "\"device.productName\" must be one line"},
        {R"({"device": {"vendorNumber": -1}})", "\"device.vendorNumber\" must be a number"},
        {R"({"device": {"vendorNumber": "0x100000000"}})", "\"device.vendorNumber\" must be"},
        {R"({"device": {"nodeId": 128}})", "\"device.nodeId\" must be from 1 to 127"},
        {R"({"device": {"nodeId": 0}})", "\"device.nodeId\" must be from 1 to 127"},
        {R"({"device": {"baudrate": 300}})", "\"device.baudrate\" must be one of 10, 20"},
        {R"({"device": {"baudRates": [250, "fast"]}})", "\"device.baudRates\" must be a list"},
        {R"({"device": {"comments": "one"}})", "\"device.comments\" must be a list of lines"},
        {R"({"device": {"objects": []}})", "\"device.objects\" must be an object"},
        {R"({"device": {"objects": {"0x12345": null}}})", "\"device.objects.0x12345\" is not"},
        {R"({"device": {"objects": {"0x0": null}}})", "\"device.objects.0x0\" is not"},
        {R"({"device": {"objects": {"2000": 7}}})", "\"device.objects.2000\" must be an object"},
        {R"({"device": {"objects": {"2000": {"dataType": 5, "accessType": "ro"}}}})",
         "\"device.objects.2000.name\" must be a non-empty string"},
        {R"({"device": {"objects": {"2000": {"name": "x", "accessType": "ro"}}}})",
         "\"device.objects.2000.dataType\" must be a data type"},
        {R"({"device": {"objects": {"2000": {"name": "x", "dataType": "WORD", "accessType": "ro"}}}})",
         "\"device.objects.2000.dataType\""},
        {R"({"device": {"objects": {"2000": {"name": "x", "dataType": 5, "accessType": "r"}}}})",
         "\"device.objects.2000.accessType\" must be"},
        {R"({"device": {"objects": {"2000": {"name": "x", "dataType": 5, "accessType": "ro",
            "pdoMapping": 1}}}})",
         "\"device.objects.2000.pdoMapping\" must be true or false"},
        {R"({"device": {"objects": {"2000": {"name": "x", "dataType": 5, "accessType": "ro",
            "defaultValue": [1]}}}})",
         "\"device.objects.2000.defaultValue\" must be a string or a number"},
        {R"({"device": {"objects": {"2000": {"name": "x", "objectType": "DOMAIN"}}}})",
         "\"device.objects.2000.objectType\" must be"},
        {R"({"device": {"objects": {"2000": {"name": "x", "objectType": "VAR", "subIndices": {}}}}})",
         "\"device.objects.2000.subIndices\" belong to an ARRAY or RECORD"},
        {R"({"device": {"objects": {"2000": {"name": "x", "subIndices": {}}}}})",
         "\"device.objects.2000.subIndices\" must have sub-index 0"},
        {R"({"device": {"objects": {"2000": {"name": "x", "dataType": 5, "subIndices": {}}}}})",
         "\"device.objects.2000.dataType\" belongs to the sub-indices"},
        {R"({"device": {"objects": {"2000": {"name": "x", "subIndices": {"300": {}}}}}})",
         "\"device.objects.2000.subIndices.300\" is not a sub-index"},
        {R"({"device": {"objects": {"2000": {"name": "x", "subIndices": {"0": {"name": "n",
            "dataType": 5, "accessType": "ro", "subIndices": {}}}}}}})",
         "\"device.objects.2000.subIndices.0.subIndices\" is not a sub-index key"},
        {R"({"device": {"objects": {"2000": {"name": "x", "colour": 1}}}})",
         "\"device.objects.2000.colour\" is not an object key"},
        // Values alone, checked as a person's.
        {R"({"device": {"objects": {"1017": {"value": 70000}}}})",
         "\"device.objects.1017.value\" is refused: Producer heartbeat time: 70000 is above 65535"},
        {R"({"device": {"objects": {"1000": {"value": 1}}}})", "is refused: Device type: it is read-only"},
        {R"({"device": {"objects": {"1017": {"value": true}}}})",
         "\"device.objects.1017.value\" must be a string or a number"},
        {R"({"device": {"objects": {"1018": {"subIndices": {"9": {"value": 1}}}}}})",
         "\"device.objects.1018.subIndices.9.value\" is not a variable of the device"},
        {R"({"device": {"objects": {"7000": {"value": 1}}}})",
         "\"device.objects.7000\" is not an object of the device: a new object is given whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new profile for each case, so that a change left behind by one cannot show up in the
        // next.
        CDeviceProfile profile = BuiltIn();
        QString error;
        EXPECT_FALSE(profile.Apply(c.json, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        // The profile points at the line of the key: the first line here, or a later one.
        EXPECT_TRUE(QRegularExpression("^[0-9]+:[0-9]+: ").match(error).hasMatch())
            << error.toStdString();
        // Compares the whole DCF, which holds defaults and configured values, with that of an
        // untouched profile. The name and the time are the same on both sides, so any difference
        // comes from the refused text. A change that shows in no DCF would go unnoticed here.
        EXPECT_EQ(CEdsWriter::Compose(profile, Format::Dcf, "x.dcf", kNoon),
                  CEdsWriter::Compose(BuiltIn(), Format::Dcf, "x.dcf", kNoon));
    }
}

// Gives each test an empty folder of its own, which is removed with the fixture.
class EdsWriterFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Lists hidden and system entries too, so that a temporary file with a leading dot or a
    // dangling link cannot escape the comparison. It does not look into folders.
    QStringList Entries() const {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QTemporaryDir m_dir;
};

TEST_F(EdsWriterFileTest, AFileIsReplacedWholeAndNothingElseIsLeftBeside) {
    QFile old(Path("node.dcf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));  // longer than the new text: nothing of it may stay
    old.close();

    CEdsWriter writer;
    DeviceFileWriteFailure failure;
    ASSERT_TRUE(writer.Write(BuiltIn(), Format::Dcf, Path("node.dcf"), &failure))
        << failure.reason.toStdString();
    // The old file's name is the only one left: neither a temporary file nor a backup remains.
    EXPECT_EQ(Entries(), QStringList({"node.dcf"}));
    QFile written(Path("node.dcf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_FALSE(text.contains("xxx"));
    const IniFile ini = IniFile::Parse(text);
    EXPECT_TRUE(ini.Problems().isEmpty());
    // Only the last part of the path goes into the file, not the folder.
    EXPECT_EQ(ini.Value("FileInfo", "FileName"), QStringLiteral("node.dcf"));
    EXPECT_TRUE(ini.HasSection("DeviceComissioning"));
}

// Puts an obstacle in the way of each path, then compares the folder before and after. The
// obstacles are made before the first listing, so they belong to the expected state.
TEST_F(EdsWriterFileTest, AFileThatCannotBeWrittenLeavesEverythingAsItWasAndSaysWhy) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.eds"));
    QFile plain(Path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("keep");
    plain.close();
    const QStringList before = Entries();
    using Kind = DeviceFileWriteFailure::Kind;
    const struct {
        const char* name;
        QString path;
        Kind kind;
    } cases[] = {
        {"missing folder", Path("missing/x.eds"), Kind::System},
        {"a folder at the path", Path("folder.eds"), Kind::System},
        {"below a file", Path("plain/x.eds"), Kind::System},
        {"no path", QString(), Kind::NoFileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEdsWriter writer;
        DeviceFileWriteFailure failure;
        // Filled beforehand because the last case expects an empty path: left empty, it would pass
        // even if the writer never set it.
        failure.path = QStringLiteral("unset");
        EXPECT_FALSE(writer.Write(BuiltIn(), Format::Eds, c.path, &failure));
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.path, c.path);
        // The system's reason, and none where the writer did not ask the system.
        EXPECT_EQ(failure.reason.isEmpty(), c.kind != Kind::System) << failure.reason.toStdString();
        // The failure may be left out by passing null; the outcome is the same and still nothing
        // may be left behind.
        EXPECT_FALSE(writer.Write(BuiltIn(), Format::Eds, c.path, nullptr));
        EXPECT_EQ(Entries(), before);
        // Entries does not show what is inside this folder, so a temporary file put there needs a
        // check of its own.
        EXPECT_TRUE(QDir(Path("folder.eds")).isEmpty());
    }
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("keep"));
}

// Exports through the DTM's interfaces instead of the writer, once with success and once into a
// missing folder, and collects what the DTM says in between.
TEST_F(EdsWriterFileTest, TheDtmAnswersTheOutcomeAndNamesTheReasonOfAFailure) {
    ComPtr<CDemoDtm> dtm = CDemoDtm::Create(BuiltIn(), nullptr);
    dtm->SetUnattended(true);
    QStringList said;
    // Title and text are joined by a bar, so that the checks below can tell which is which.
    dtm->SetOwnMessageHandler([&said](const QString& title, const QString& message) {
        said << title + QStringLiteral(" | ") + message;
    });
    ComPtr<IDtmFileExport> fileExport;
    ASSERT_EQ(QueryInterface<IDtmFileExport>(dtm.Get(), &fileExport), S_OK);

    // Starts as false so that the true below must come from the export. At the second export it
    // still holds that true, so the false must be set as well.
    VARIANT_BOOL written = VARIANT_FALSE;
    ASSERT_EQ(fileExport->ExportEds(Path("device.eds"), &written), S_OK);
    EXPECT_EQ(written, VARIANT_TRUE);
    EXPECT_TRUE(said.isEmpty());
    QFile file(Path("device.eds"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(IniFile::Parse(file.readAll()).DescriptionProblems(false).isEmpty());

    const QString missing = Path("missing/device.dcf");
    // A file that could not be written is not an error of the call: it still returns S_OK and
    // tells the outcome through the second argument alone. A caller that looks only at the result
    // code would miss the failure.
    ASSERT_EQ(fileExport->ExportDcf(missing, &written), S_OK);
    EXPECT_EQ(written, VARIANT_FALSE);
    ASSERT_EQ(said.size(), 1);
    // The title is taken from the profile's texts rather than written out, so the check holds when
    // that text changes.
    EXPECT_TRUE(said[0].startsWith(BuiltIn().texts.value("TITLE_EXCLAMATION") + " | "));
    EXPECT_TRUE(said[0].contains(missing)) << said[0].toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    // A message of the user interface that no box shows reaches the same handler.
    ComPtr<IDtmUiMessages> messages;
    ASSERT_EQ(QueryInterface<IDtmUiMessages>(dtm.Get(), &messages), S_OK);
    ASSERT_EQ(messages->ShowMessage(0, QStringLiteral("Export"),
                                    QStringLiteral("The folder does not exist.")),
              S_OK);
    ASSERT_EQ(said.size(), 2);
    EXPECT_EQ(said[1], QStringLiteral("Export | The folder does not exist."));
}

// What a write in a child process answered; `trouble` is set when the child itself failed.
struct ChildWrite {
    // Means something only while `trouble` is empty, as does `failure`.
    bool written = false;
    // Only the path and the reason come back from the child; the kind keeps its initial value and
    // must not be checked.
    DeviceFileWriteFailure failure;
    QString trouble;
};

// Runs the writer in a child process after `prepare`, so that what the child changes of
// itself (a file size limit, its user) stays there. The child leaves with _exit, without
// GoogleTest or any cleanup of the parent's state.
ChildWrite WriteInChild(const QString& path, bool (*prepare)()) {
    ChildWrite outcome;
    // Made before the fork, so the child finds it ready in its copy of the memory.
    const CDeviceProfile profile = BuiltIn();
    int channel[2];
    if (::pipe(channel) != 0) return {false, {}, QStringLiteral("no pipe")};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The child can report only through its exit code here: 3 says that `prepare` failed, 4
        // below that the answer did not go into the pipe whole. The parent turns either into
        // `trouble`.
        if (!prepare()) ::_exit(3);
        DeviceFileWriteFailure failure;
        const bool written = CEdsWriter().Write(profile, Format::Eds, path, &failure);
        // The answer is one character for the outcome, the path, a zero byte and the reason. A
        // path cannot contain a zero byte, so the first one ends it. A file size limit set by
        // `prepare` does not apply to a pipe, so the answer still gets through.
        const QByteArray said = (written ? "1" : "0") + failure.path.toUtf8() + '\0' +
                                failure.reason.toUtf8();
        const auto size = static_cast<ssize_t>(said.size());
        ::_exit(::write(channel[1], said.constData(), said.size()) == size ? 0 : 4);
    }
    ::close(channel[1]);
    QByteArray said;
    char chunk[512];
    // Ends when read returns 0, which needs all writing ends closed: the parent has just closed
    // its own and the child's goes with its exit. Reading comes before waitpid, because a child
    // blocked on a full pipe would never exit. Without a child the loop is skipped, and a read
    // interrupted by a signal is tried again.
    for (ssize_t got = 0; child > 0 && (got = ::read(channel[0], chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        said.append(chunk, got);
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return {false, {}, QStringLiteral("no child")};
    // Asked first, because an exit code exists only for a child that ended by itself.
    if (!WIFEXITED(status))
        return {false, {}, QStringLiteral("the child ended by signal %1").arg(WTERMSIG(status))};
    if (WEXITSTATUS(status) != 0)
        return {
            false, {}, QStringLiteral("the child's set-up failed (%1)").arg(WEXITSTATUS(status))};
    outcome.written = said.startsWith('1');
    // For "0/a/b", a zero byte and "why", the zero byte is at 5: the path is the 4 characters from
    // 1 on, and the reason starts at 6.
    const qsizetype end = said.indexOf('\0');
    outcome.failure.path = QString::fromUtf8(said.mid(1, end - 1));
    outcome.failure.reason = QString::fromUtf8(said.mid(end + 1));
    return outcome;
}

// Makes the system stop the write halfway, which a missing folder cannot show: by then a part of
// the new text may already be on the disk.
TEST_F(EdsWriterFileTest, AWriteCutShortByAFileSizeLimitLeavesTheOldFileAndSaysWhy) {
    // Static, so that the lambda below can use it without a capture; only a lambda without
    // captures converts to the function pointer that WriteInChild takes.
    static constexpr rlim_t kLimit = 1024;
    const QByteArray old(3000, 'o');  // beyond the limit too: only new writes are limited
    const QString path = Path("device.eds");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
    file.close();
    // Guards the test itself: a text that fits within the limit would be written without trouble
    // and prove nothing.
    ASSERT_GT(CEdsWriter::Compose(BuiltIn(), Format::Eds, "device.eds", kNoon).size(), 2 * kLimit);
    const QStringList before = Entries();

    const ChildWrite child = WriteInChild(path, [] {
        // As any program that wants EFBIG rather than being killed by the limit.
        std::signal(SIGXFSZ, SIG_IGN);
        // The hard limit goes down too, and an ordinary process cannot raise that again, which is
        // why this happens in a child.
        const rlimit limit{kLimit, kLimit};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
    ASSERT_TRUE(child.trouble.isEmpty()) << child.trouble.toStdString();
    EXPECT_FALSE(child.written);
    EXPECT_EQ(child.failure.path, path);
    // The child inherits the locale, so the parent's strerror gives the same words.
    EXPECT_EQ(child.failure.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(Entries(), before);
}

// What lstat sees at `path`, with a regular file's permissions and content, so that "left
// as it was" means byte for byte. Links are not followed.
QString Describe(const QString& path) {
    // System calls take the name in the encoding of the file system, not as a QString.
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0) return QStringLiteral("gone");
    if (S_ISLNK(status.st_mode)) {
        char target[4096];
        // readlink adds no terminating zero, so the length has to be passed on. A failure gives
        // -1, which becomes an empty target.
        const ssize_t size = ::readlink(name.constData(), target, sizeof target);
        return QStringLiteral("link to ") + QString::fromLocal8Bit(target, qMax<ssize_t>(size, 0));
    }
    // Only a regular file is opened. Opening a FIFO to read would wait for a writer, so the other
    // kinds are merely named.
    if (S_ISREG(status.st_mode)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable file");
        // The mask drops the file type and keeps the permission bits, written as four octal
        // digits: "file 0640 " and then the content. The target test cuts off exactly this head to
        // get at the text.
        return QStringLiteral("file %1 ").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0')) +
               QString::fromUtf8(file.readAll());
    }
    if (S_ISDIR(status.st_mode)) return QStringLiteral("folder");
    if (S_ISFIFO(status.st_mode)) return QStringLiteral("fifo");
    if (S_ISSOCK(status.st_mode)) return QStringLiteral("socket");
    return QStringLiteral("other");
}

// Every name below `root` with what is there.
QMap<QString, QString> Snapshot(const QString& root) {
    QMap<QString, QString> seen;
    // Links are listed but not entered, so a link to the folder "there" does not show that
    // folder's files a second time.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Names are kept relative to the root, so that a case can name its file as
        // "here/device.eds" whatever the temporary folder is called.
        seen.insert(QDir(root).relativeFilePath(path), Describe(path));
    }
    return seen;
}

void MakeFile(const QString& path, mode_t mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old content\n");
    file.close();
    // Set after creation because the umask would take bits away from a new file: 0660 under 027
    // would become 0640.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The target is stored as given and need not exist. A relative one counts from the folder of the
// link, so "../there/real.eds" in "here" leads to the neighbouring folder.
void MakeLink(const char* target, const QString& at) {
    ASSERT_EQ(::symlink(target, QFile::encodeName(at).constData()), 0) << std::strerror(errno);
}

void MakeFifo(const QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0) << std::strerror(errno);
}

void MakeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address has room for a short path only. The name must be shorter than the array, so that
    // a zero from the cleared structure remains behind it.
    ASSERT_LT(static_cast<size_t>(name.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    // A failed bind below is only noted, not fatal, so that the descriptor is closed in either
    // case.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The socket's name stays in the folder after the socket is closed.
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ::close(fd);
}

// Only for a case whose target belongs to the system: a root whose writer followed the link
// would replace /dev/null itself, so the write runs as nobody, who may not.
bool BecomeNobody() {
    constexpr uid_t kNobody = 65534;
    // The order matters: groups and group ID must change while the process is still root, since
    // setuid gives up the right to do so. The first failure stops the chain and the child reports
    // it. There is no way back, so this must run only in a child.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Sets up one kind of target per case, writes to it, and compares everything below the root before
// and after. On success exactly one file may differ; on refusal nothing may.
TEST(EdsWriterTargetTest, ARegularFileIsReplacedThroughLinksAndAnythingElseIsRefusedUnopened) {
    using Make = void (*)(const QString& here, const QString& there);
    // Every case writes "here/device.eds"; "there" is another folder a link may point into.
    const struct {
        const char* name;
        Make make;
        // Relative to the root, in the form Snapshot uses for its keys. For a link this is the
        // file it leads to, not the link.
        const char* replaced;  // the file that gets the text, null when the write is refused
        // Permissions are compared exactly, a reason only by its beginning, since the system's own
        // words may follow.
        const char* expect;    // the replaced file's permissions, or the reason of a refusal
        bool system = false;   // the target is the system's, not the test's
    } cases[] = {
        {"nothing yet", [](const QString&, const QString&) {}, "here/device.eds", "0640"},
        {"a regular file",
         [](const QString& here, const QString&) { MakeFile(here + "/device.eds", 0604); },
         "here/device.eds", "0604"},
        {"a link to a regular file",
         [](const QString& here, const QString& there) {
             MakeFile(there + "/real.eds", 0660);
             MakeLink("../there/real.eds", here + "/device.eds");
         },
         "there/real.eds", "0660"},
        {"a dangling link",
         [](const QString& here, const QString&) {
             MakeLink("../there/missing.eds", here + "/device.eds");
         },
         nullptr, "it is a symbolic link to nothing"},
        {"a link to itself",
         [](const QString& here, const QString&) { MakeLink("device.eds", here + "/device.eds"); },
         nullptr, "it is a symbolic link that cannot be followed: "},
        {"a folder",
         [](const QString& here, const QString&) { ASSERT_TRUE(QDir(here).mkdir("device.eds")); },
         nullptr, "it is a folder"},
        {"a link to a folder",
         [](const QString& here, const QString&) { MakeLink("../there", here + "/device.eds"); },
         nullptr, "it is a symbolic link to a folder"},
        {"a FIFO", [](const QString& here, const QString&) { MakeFifo(here + "/device.eds"); },
         nullptr, "it is a named pipe"},
        {"a link to a FIFO",
         [](const QString& here, const QString& there) {
             MakeFifo(there + "/pipe");
             MakeLink("../there/pipe", here + "/device.eds");
         },
         nullptr, "it is a symbolic link to a named pipe"},
        {"a socket", [](const QString& here, const QString&) { MakeSocket(here + "/device.eds"); },
         nullptr, "it is a socket"},
        {"a link to /dev/null",
         [](const QString& here, const QString&) { MakeLink("/dev/null", here + "/device.eds"); },
         nullptr, "it is a symbolic link to a device", true},
    };
    // A new file must get 0666 less the umask, a replaced one its own permissions.
    struct UmaskScope {
        // 0666 without the bits of 027 is 0640, the value the first case expects. The umask
        // belongs to the whole process, so the destructor puts it back even when an ASSERT leaves
        // the test early.
        mode_t old = ::umask(027);
        ~UmaskScope() { ::umask(old); }
    } umaskScope;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir("here"));
        ASSERT_TRUE(QDir(root.path()).mkdir("there"));
        c.make(root.filePath("here"), root.filePath("there"));
        // An ASSERT inside a helper or lambda leaves only that function, so the loop has to ask
        // whether the set-up failed.
        if (HasFatalFailure()) break;
        const QMap<QString, QString> before = Snapshot(root.path());
        // Held open both ways, a FIFO never blocks the writer: what it would send shows.
        QList<int> fifos;
        // The FIFOs are found through the snapshot, so a case does not have to say where it made
        // one.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.value() != QLatin1String("fifo")) continue;
            fifos << ::open(QFile::encodeName(root.filePath(it.key())).constData(),
                            O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fifos.last(), 0);
        }

        const QString path = root.filePath("here/device.eds");
        DeviceFileWriteFailure failure;
        bool written = false;
        // Only root has to step down; for any other user the writer can run in this process, as in
        // the other cases.
        if (c.system && ::geteuid() == 0) {
            // The temporary folder is open to its owner alone and the umask shuts others out of
            // "here". Without these rights nobody could not even reach the link, and the refusal
            // would have a different reason.
            for (const QString& folder : {root.path(), root.filePath("here")})
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
            const ChildWrite child = WriteInChild(path, BecomeNobody);
            ASSERT_TRUE(child.trouble.isEmpty()) << child.trouble.toStdString();
            written = child.written;
            failure = child.failure;
        } else {
            written = CEdsWriter().Write(BuiltIn(), Format::Eds, path, &failure);
        }
        const QMap<QString, QString> after = Snapshot(root.path());
        for (const int fd : fifos) {
            char byte = 0;
            // The test holds a writing end itself, so an empty FIFO answers -1 at once instead of
            // 0 for its end. A single byte from the writer would give 1.
            EXPECT_EQ(::read(fd, &byte, 1), -1) << "the writer sent text into a FIFO";
            ::close(fd);
        }

        if (!c.replaced) {
            EXPECT_FALSE(written);
            EXPECT_EQ(failure.path, path);
            EXPECT_TRUE(failure.reason.startsWith(QString::fromLatin1(c.expect)))
                << failure.reason.toStdString();
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_TRUE(written) << failure.reason.toStdString();
        const QString replaced = QString::fromLatin1(c.replaced);
        // In the first case the file did not exist before, and removing it from the map changes
        // nothing; what is left must still be equal on both sides.
        QMap<QString, QString> others = before;
        others.remove(replaced);
        QMap<QString, QString> rest = after;
        // Takes the replaced file out of the new snapshot. If it is not there the text is empty
        // and the check of its head fails.
        const QString text = rest.take(replaced);
        // Links stay links to the same place, and no temporary file is left anywhere.
        EXPECT_EQ(rest, others);
        const QString head = QStringLiteral("file %1 ").arg(QString::fromLatin1(c.expect));
        ASSERT_TRUE(text.startsWith(head)) << text.left(40).toStdString();
        const IniFile ini = IniFile::Parse(text.mid(head.size()).toUtf8());
        EXPECT_TRUE(ini.DescriptionProblems(false).isEmpty());
        // The name asked for, even where the text went through a link into real.eds.
        EXPECT_EQ(ini.Value("FileInfo", "FileName"), QStringLiteral("device.eds"));
    }
    // After all cases the system's null device must still be a character device and not a file put
    // in its place.
    struct stat null = {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

}  // namespace
}  // namespace tavrik
