// A real device set up and exported as a person does it in tavrik-frame: its parameters set in
// the parameters component, its DCF written by the export dialog on the same DTM, and that DCF
// opened again showing what was set.
#include "tavrik/common/registry_store.h"
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"
#include "tests/e2e/ini_file.h"
#include "tests/support/device_files.h"

#include <QDir>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

namespace tavrik {
namespace {

const QString kDevice = testing::DevicePath("canopen-sample.eds");

constexpr char kCommunication[] = "Communication (1000h-1FFFh)";
constexpr char kTransmitPdo[] =
    "Communication (1000h-1FFFh)/1800h Transmit PDO 0 communication parameters";
constexpr char kManufacturer[] = "Manufacturer (2000h-5FFFh)";

// A number as a device file or a field writes it: decimal, or hexadecimal after 0x.
std::optional<qulonglong> Number(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    const qulonglong value = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                 ? trimmed.mid(2).toULongLong(&ok, 16)
                                 : trimmed.toULongLong(&ok, 10);
    return ok ? std::optional<qulonglong>(value) : std::nullopt;
}

QString FieldText(const QJsonObject& dump, const char* name) {
    return testing::DumpWidget(dump, QString::fromLatin1(name)).value("text").toString();
}

class FrameParametersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_frame.IsValid()); }

    testing::FrameRun RunParameters(const QString& device, const QByteArray& script) const {
        return m_frame.Run({QStringLiteral("--device"), device, QStringLiteral("--function"),
                            QStringLiteral("parameters"), QStringLiteral("--script"),
                            m_frame.Write("run.script", script)});
    }

    testing::FrameProcess m_frame;
};

// examples/parameters.script, as README gives it: the node id, the heartbeat, a PDO's COB-ID
// and a string set in the parameters, then the DCF exported in the export dialog.
TEST_F(FrameParametersTest, ValuesSetInTheParametersAreInTheDcfTheExportWritesAndReadBack) {
    QDir(m_frame.Folder()).mkdir(QStringLiteral("demo-output"));
    const testing::FrameRun run = m_frame.Run(
        {QStringLiteral("--device"), kDevice, QStringLiteral("--function"),
         QStringLiteral("parameters"), QStringLiteral("--script"),
         QStringLiteral(TAVRIK_SOURCE_DIR "/examples/parameters.script")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Both functions shown, each initialised once.
    ASSERT_EQ(run.Calls(QStringLiteral("Init")).size(), 2);

    const QByteArray dcf = m_frame.Read("demo-output/line7-pump.dcf");
    ASSERT_FALSE(dcf.isEmpty()) << run.errors.toStdString();
    const testing::IniFile written = testing::IniFile::Parse(dcf);
    EXPECT_EQ(written.Problems(), QStringList());
    EXPECT_EQ(Number(written.Value("DeviceComissioning", "NodeID")), 9u);
    EXPECT_EQ(Number(written.Value("1017", "ParameterValue")), 1000u);
    EXPECT_EQ(Number(written.Value("1800sub1", "ParameterValue")), 425u);
    EXPECT_EQ(written.Value("2000", "ParameterValue"), QStringLiteral("Line 7 pump"));

    // The DCF opened as the device shows the values set as its current values.
    const QByteArray look =
        QByteArray("select Commissioning\n"
                   "dump commissioning.json\n"
                   "select ") + kCommunication + "\n"
        "dump communication.json\n"
        "select " + kTransmitPdo + "\n"
        "dump pdo.json\n"
        "select " + kManufacturer + "\n"
        "dump manufacturer.json\n";
    const testing::FrameRun again = RunParameters(m_frame.Path("demo-output/line7-pump.dcf"), look);
    ASSERT_TRUE(again.finished);
    ASSERT_EQ(again.exitCode, 0) << again.errors.toStdString();
    EXPECT_EQ(Number(FieldText(m_frame.ReadJson("commissioning.json"), "NodeID")), 9u);
    EXPECT_EQ(Number(FieldText(m_frame.ReadJson("communication.json"), "1017sub00")), 1000u);
    EXPECT_EQ(Number(FieldText(m_frame.ReadJson("pdo.json"), "1800sub01")), 425u);
    EXPECT_EQ(FieldText(m_frame.ReadJson("manufacturer.json"), "2000sub00"),
              QStringLiteral("Line 7 pump"));
}

TEST_F(FrameParametersTest, AValueBeyondItsLimitsKeepsTheOneBeforeAndSaysWhy) {
    const QByteArray script =
        QByteArray("select ") + kCommunication + "\n"
        "clear 1017sub00\n"
        "type 1017sub00 1000\n"
        "key Tab\n"
        // Beyond an UNSIGNED16.
        "clear 1017sub00\n"
        "type 1017sub00 70000\n"
        "key Tab\n"
        "dump refused.json\n"
        "function export\n"
        "folder .\n"
        "type 207 refused\n"
        "choose 210 1\n"
        "press ok\n";
    const testing::FrameRun run = RunParameters(kDevice, script);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject refused = m_frame.ReadJson("refused.json");
    EXPECT_EQ(Number(FieldText(refused, "1017sub00")), 1000u);
    const QString why =
        testing::DumpWidget(refused, QStringLiteral("1017sub00.indicator")).value("toolTip").toString();
    EXPECT_TRUE(why.contains(QStringLiteral("70000")) && why.contains(QStringLiteral("65535")))
        << why.toStdString();
    const testing::IniFile written = testing::IniFile::Parse(m_frame.Read("refused.dcf"));
    EXPECT_EQ(Number(written.Value("1017", "ParameterValue")), 1000u);
}

TEST(FrameParametersMissingTest, AParametersComponentNotThereIsToldWithWhereTheFrameLooked) {
    testing::FrameProcess frame;
    ASSERT_TRUE(frame.IsValid());
    // Registered, its library gone: the registry store wins over the component folder.
    const QString clsid = QStringLiteral("{0E3D5A61-7C2B-4F18-9D47-A8B6C1E2F309}");
    const QString gone = frame.Path("gone/libTavrikParameters.so");
    RegistryStore store(frame.Path("registry.ini"));
    const QString root = QStringLiteral("HKEY_CLASSES_ROOT");
    ASSERT_TRUE(store.WriteString(root, QStringLiteral("Tavrik.ParametersCtrl\\CLSID"), {}, clsid));
    ASSERT_TRUE(store.WriteString(root, "CLSID\\" + clsid + "\\InprocServer32", {}, gone));

    const testing::FrameRun first = frame.Run({QStringLiteral("--function"),
                                               QStringLiteral("parameters")});
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.exitCode, 3);
    EXPECT_TRUE(first.errors.contains(gone)) << first.errors.toStdString();
    EXPECT_TRUE(first.Calls(QStringLiteral("Init")).isEmpty());

    // Chosen from the export dialog: the line fails with the reason, and the dialog shown is
    // released in order.
    const testing::FrameRun chosen = frame.RunScript("function parameters\n");
    ASSERT_TRUE(chosen.finished);
    EXPECT_EQ(chosen.exitCode, 5);
    EXPECT_TRUE(chosen.errors.contains(QStringLiteral("run.script:1: ")) &&
                chosen.errors.contains(gone))
        << chosen.errors.toStdString();
    EXPECT_EQ(chosen.Calls(QStringLiteral("Init")).size(), 1);
    EXPECT_EQ(chosen.Calls(QStringLiteral("InPlaceDeactivate")).size(), 1);
}

}  // namespace
}  // namespace tavrik
