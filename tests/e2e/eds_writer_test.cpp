// The demo DTM's device description files: what an EDS and a DCF hold for the built-in
// device and for one a profile describes, that a configuration tool can read them, and that
// a file is written whole or not at all.
#include "dtm/eds_writer.h"
#include "dtm/demo_dtm.h"
#include "dtm/device_profile.h"
#include "tests/common/qstring_printer.h"
#include "tests/e2e/ini_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using testing::IniFile;
using Format = IDeviceFileWriter::Format;

const QDateTime kNoon(QDate(2024, 3, 7), QTime(12, 5));

CDeviceProfile BuiltIn() {
    return CDeviceProfile::BuiltIn(QStringLiteral("/pictures"));
}

IniFile Composed(const CDeviceProfile& profile, Format format, const char* fileName) {
    return IniFile::Parse(
        CEdsWriter::Compose(profile, format, QString::fromLatin1(fileName), kNoon));
}

QStringList ListedObjects(const IniFile& ini, const char* list) {
    QStringList indices;
    const int count = ini.Value(list, "SupportedObjects").toInt();
    for (int i = 1; i <= count; ++i) indices << ini.Value(list, QString::number(i));
    return indices;
}

TEST(EdsWriterTest, BothFormatsAreWellFormedAndOnlyTheDcfCarriesTheConfiguration) {
    const struct {
        Format format;
        const char* fileName;
        bool configuration;
    } cases[] = {{Format::Eds, "DEMO-IO16.eds", false}, {Format::Dcf, "node5.dcf", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const IniFile ini = Composed(BuiltIn(), c.format, c.fileName);
        EXPECT_TRUE(ini.Problems().isEmpty()) << ini.Problems().join('\n').toStdString();
        EXPECT_TRUE(ini.DescriptionProblems(c.configuration).isEmpty())
            << ini.DescriptionProblems(c.configuration).join('\n').toStdString();

        EXPECT_EQ(ini.Value("FileInfo", "FileName"), QString(c.fileName));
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
        const QStringList optional = ListedObjects(ini, "OptionalObjects");
        for (const char* index : {"0x1017", "0x1400", "0x1600", "0x1800", "0x1A00", "0x6000"})
            EXPECT_TRUE(optional.contains(QString::fromLatin1(index))) << index;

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
        EXPECT_EQ(ini.Value("1800sub1", "DefaultValue"), QStringLiteral("$NODEID+0x180"));
        EXPECT_EQ(ini.Value("1800sub1", "ParameterValue"), QStringLiteral("0x185"));
        EXPECT_EQ(ini.Value("1400sub1", "ParameterValue"), QStringLiteral("0x205"));
        EXPECT_EQ(ini.Value("2100", "ParameterValue"), QStringLiteral("Cabinet 3, rail 2"));
    }
}

TEST(EdsWriterTest, TheProfileDescribesTheDeviceItWrites) {
    CDeviceProfile profile = BuiltIn();
    QString error;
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
    const IniFile ini = Composed(profile, Format::Dcf, "valve.dcf");
    EXPECT_TRUE(ini.Problems().isEmpty()) << ini.Problems().join('\n').toStdString();
    EXPECT_TRUE(ini.DescriptionProblems(true).isEmpty())
        << ini.DescriptionProblems(true).join('\n').toStdString();

    EXPECT_EQ(ini.Value("DeviceInfo", "VendorName"), QStringLiteral("ACME"));
    EXPECT_EQ(ini.Value("DeviceInfo", "VendorNumber"), QStringLiteral("0x00001234"));
    EXPECT_EQ(ini.Value("DeviceInfo", "ProductName"), QStringLiteral("Valve 8"));
    EXPECT_EQ(ini.Value("DeviceInfo", "BaudRate_500"), QStringLiteral("1"));
    EXPECT_EQ(ini.Value("DeviceInfo", "BaudRate_250"), QStringLiteral("0"));
    EXPECT_EQ(ini.Value("Comments", "Lines"), QStringLiteral("1"));
    EXPECT_EQ(ini.Value("DeviceComissioning", "NodeID"), QStringLiteral("9"));
    EXPECT_EQ(ini.Value("DeviceComissioning", "NetNumber"), QStringLiteral("2"));
    // What the profile leaves out stays as built in.
    EXPECT_EQ(ini.Value("DeviceComissioning", "NetworkName"), QStringLiteral("Line 1"));
    EXPECT_EQ(ini.Value("1000", "ParameterName"), QStringLiteral("Device type"));

    EXPECT_EQ(ListedObjects(ini, "ManufacturerObjects"),
              QStringList({"0x2000", "0x2001", "0x3000"}));
    EXPECT_FALSE(ini.HasSection("2100"));
    EXPECT_EQ(ini.Value("2000", "ParameterName"), QStringLiteral("Valve count"));
    EXPECT_EQ(ini.Value("2000", "DataType"), QStringLiteral("0x0005"));
    EXPECT_FALSE(ini.HasKey("2000", "HighLimit"));  // the whole object was replaced
    EXPECT_EQ(ini.Value("3000", "ObjectType"), QStringLiteral("0x9"));
    EXPECT_EQ(ini.Value("3000", "SubNumber"), QStringLiteral("3"));
    EXPECT_EQ(ini.Value("3000sub1", "ParameterValue"), QStringLiteral("25"));
    EXPECT_EQ(ini.Value("3000sub1", "PDOMapping"), QStringLiteral("1"));
    EXPECT_EQ(ini.Value("3000subA", "ParameterValue"), QStringLiteral("0x309"));
    EXPECT_EQ(ini.Value("6200", "ObjectType"), QStringLiteral("0x8"));
    EXPECT_EQ(ini.Value("6200", "SubNumber"), QStringLiteral("2"));
    EXPECT_EQ(ini.Value("1800sub1", "ParameterValue"), QStringLiteral("0x189"));
}

TEST(DeviceProfileTest, AWrongDeviceSaysWhereAndChangesNothing) {
    const struct {
        const char* json;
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        CDeviceProfile profile = BuiltIn();
        QString error;
        EXPECT_FALSE(profile.Apply(c.json, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        // The profile points at the line of the key: the first line here, or a later one.
        EXPECT_TRUE(QRegularExpression("^[0-9]+:[0-9]+: ").match(error).hasMatch())
            << error.toStdString();
        EXPECT_EQ(CEdsWriter::Compose(profile, Format::Dcf, "x.dcf", kNoon),
                  CEdsWriter::Compose(BuiltIn(), Format::Dcf, "x.dcf", kNoon));
    }
}

class EdsWriterFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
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
    QString error;
    ASSERT_TRUE(writer.Write(BuiltIn(), Format::Dcf, Path("node.dcf"), &error))
        << error.toStdString();
    EXPECT_EQ(Entries(), QStringList({"node.dcf"}));
    QFile written(Path("node.dcf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_FALSE(text.contains("xxx"));
    const IniFile ini = IniFile::Parse(text);
    EXPECT_TRUE(ini.Problems().isEmpty());
    EXPECT_EQ(ini.Value("FileInfo", "FileName"), QStringLiteral("node.dcf"));
    EXPECT_TRUE(ini.HasSection("DeviceComissioning"));
}

TEST_F(EdsWriterFileTest, AFileThatCannotBeWrittenLeavesEverythingAsItWasAndSaysWhy) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.eds"));
    QFile plain(Path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("keep");
    plain.close();
    const QStringList before = Entries();
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing folder", Path("missing/x.eds")},
        {"a folder at the path", Path("folder.eds")},
        {"below a file", Path("plain/x.eds")},
        {"no path", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEdsWriter writer;
        QString error;
        EXPECT_FALSE(writer.Write(BuiltIn(), Format::Eds, c.path, &error));
        EXPECT_TRUE(
            error.startsWith(QStringLiteral("The file %1 could not be written: ").arg(c.path)))
            << error.toStdString();
        EXPECT_GT(error.size(),
                  QStringLiteral("The file %1 could not be written: ").arg(c.path).size());
        EXPECT_EQ(Entries(), before);
        EXPECT_TRUE(QDir(Path("folder.eds")).isEmpty());
    }
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("keep"));
}

TEST_F(EdsWriterFileTest, TheDtmAnswersTheOutcomeAndNamesTheReasonOfAFailure) {
    ComPtr<CDemoDtm> dtm = CDemoDtm::Create(BuiltIn(), nullptr);
    dtm->SetUnattended(true);
    QStringList said;
    dtm->SetOwnMessageHandler([&said](const QString& title, const QString& message) {
        said << title + QStringLiteral(" | ") + message;
    });
    ComPtr<IDtmFileExport> fileExport;
    ASSERT_EQ(QueryInterface<IDtmFileExport>(dtm.Get(), &fileExport), S_OK);

    VARIANT_BOOL written = VARIANT_FALSE;
    ASSERT_EQ(fileExport->ExportEds(Path("device.eds"), &written), S_OK);
    EXPECT_EQ(written, VARIANT_TRUE);
    EXPECT_TRUE(said.isEmpty());
    QFile file(Path("device.eds"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(IniFile::Parse(file.readAll()).DescriptionProblems(false).isEmpty());

    const QString missing = Path("missing/device.dcf");
    ASSERT_EQ(fileExport->ExportDcf(missing, &written), S_OK);
    EXPECT_EQ(written, VARIANT_FALSE);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(BuiltIn().texts.value("TITLE_EXCLAMATION") + " | "));
    EXPECT_TRUE(said[0].contains(missing)) << said[0].toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace
}  // namespace tavrik
