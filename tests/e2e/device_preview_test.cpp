// tavrik-preview and tavrik-frame --device on a device file whose names and values XML cannot
// carry as they are: the device still shows, with what was changed told on the file's lines,
// and what still does not load ends the run with exit 4 and the device file's line, never with
// empty views.
#include "dtm/device_layout.h"
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using testing::DumpWidget;
using testing::FrameProcess;

const QString kPreview = QStringLiteral(TAVRIK_BIN_DIR "/tavrik-preview");

struct Outcome {
    int exitCode = -1;  // -1 when it did not end by itself
    QString output;
    QString errors;  // without the platform plugin's own remarks
};

// A device of three variables; each of `names` and `values` takes the place of its own
// "@name1@", "@value1@", ... in the text. The lines of the places: name1 16, value1 20,
// name2 23, value2 27, name3 30, value3 34.
QByteArray Device(const QList<QByteArray>& names, const QList<QByteArray>& values) {
    QByteArray text =
        "[FileInfo]\nFileName=t.eds\nEDSVersion=4.0\n"                      // 1-3
        "[DeviceInfo]\nVendorName=V\nProductName=P\n"                       // 4-6
        "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n"                // 7-9
        "[ManufacturerObjects]\nSupportedObjects=2\n1=0x2000\n2=0x2001\n"   // 10-13
        "\n"                                                                // 14
        "[1000]\nParameterName=@name1@\nObjectType=0x7\nDataType=0x0009\n"  // 15-18
        "AccessType=ro\nDefaultValue=@value1@\nPDOMapping=0\n"              // 19-21
        "[2000]\nParameterName=@name2@\nObjectType=0x7\nDataType=0x0009\n"  // 22-25
        "AccessType=rw\nDefaultValue=@value2@\nPDOMapping=0\n"              // 26-28
        "[2001]\nParameterName=@name3@\nObjectType=0x7\nDataType=0x0009\n"  // 29-32
        "AccessType=rw\nDefaultValue=@value3@\nPDOMapping=0\n";             // 33-35
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        text.replace("@name" + n + "@", i < names.size() ? names.at(i) : "Name " + n);
        text.replace("@value" + n + "@", i < values.size() ? values.at(i) : "v" + n);
    }
    return text;
}

class DevicePreviewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    // `platform`: the Qt platform; "xcb" with no display to be found.
    Outcome Run(const QStringList& arguments,
                const QString& platform = QStringLiteral("offscreen")) const {
        QProcess process;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        variables.remove(QStringLiteral("DISPLAY"));
        variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
        variables.insert(QStringLiteral("TAVRIK_REGISTRY"), m_folder.Path("registry.ini"));
        variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.Path("xdg"));
        variables.insert(QStringLiteral("HOME"), m_folder.Folder());
        process.setProcessEnvironment(variables);
        process.setWorkingDirectory(m_folder.Folder());
        process.start(kPreview, arguments);
        Outcome outcome;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return outcome;
        }
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        outcome.output = QString::fromUtf8(process.readAllStandardOutput());
        for (const QString& line : QString::fromUtf8(process.readAllStandardError())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!line.contains(QLatin1String("propagateSizeHints")) &&
                !line.startsWith(QLatin1String("QStandardPaths:")))
                outcome.errors += line + QLatin1Char('\n');
        }
        return outcome;
    }

    FrameProcess m_folder;
};

TEST_F(DevicePreviewTest, WhatXmlCannotCarryIsReplacedAndALongNameCutAndTheDeviceShows) {
    const QString device = m_folder.Write(
        "odd.eds",
        Device({"Device\xEF\xBF\xBF type", QByteArray(12'000'000, 'n'), "Plain"}, {"v1",
                                                                                   "a\xEF\xBF\xBE"
                                                                                   "b",
                                                                                   "v3"}));
    const Outcome check = Run({"--check", "--device", device});
    EXPECT_EQ(check.exitCode, 0) << check.errors.toStdString();
    const QString replaced =
        QStringLiteral(", which XML cannot carry: the layout shows U+FFFD in its place\n");
    // The keys the small file leaves out first, then what the layout shows otherwise.
    EXPECT_EQ(check.output,
              device + QStringLiteral(":1: warning: [FileInfo] has no FileVersion, FileRevision, "
                                      "Description, CreationTime, CreationDate, CreatedBy, "
                                      "ModificationTime, ModificationDate or ModifiedBy\n") +
                  device +
                  QStringLiteral(":4: warning: [DeviceInfo] has no BaudRate_10, BaudRate_20, "
                                 "BaudRate_50, BaudRate_125, BaudRate_250, BaudRate_500, "
                                 "BaudRate_800, BaudRate_1000, SimpleBootUpMaster, "
                                 "SimpleBootUpSlave, Granularity, DynamicChannelsSupported, "
                                 "GroupMessaging, NrOfRXPDO, NrOfTXPDO or LSS_Supported\n") +
                  device + QStringLiteral(":16: warning: ParameterName holds U+FFFF") + replaced +
                  device +
                  QStringLiteral(":23: warning: ParameterName is 12000000 characters long: the "
                                 "layout shows its first 255 and \"\u2026\"\n") +
                  device + QStringLiteral(":27: warning: the value holds U+FFFE") + replaced);

    const Outcome shown =
        Run({"--device", device, "--script", m_folder.Write("dump.script", "dump shown.json\n")});
    ASSERT_EQ(shown.exitCode, 0) << shown.errors.toStdString();
    const QJsonObject dump = m_folder.ReadJson("shown.json");
    EXPECT_EQ(DumpWidget(dump, "1000sub00.label").value("text").toString(),
              QStringLiteral("1000h Device\uFFFD type"));
    EXPECT_EQ(DumpWidget(dump, "1000sub00").value("text").toString(), QStringLiteral("v1"));
}

TEST_F(DevicePreviewTest, WhatStillDoesNotLoadEndsTheRunWithExit4OnTheDeviceFilesLine) {
    struct Case {
        const char* what;
        QByteArray device;
        int line;
        const char* reason;
    };
    // Each quote becomes "&quot;": six bytes of control data for one of the file.
    const QByteArray quotes(1'500'000, '"');
    const Case cases[] = {
        {"a value longer than the XML parser takes",
         Device({}, {"v1", QByteArray(11'000'000, 'v')}), 27,
         "the control data made of it do not load: an attribute value is longer than 10000000 "
         "bytes"},
        {"control data beyond 16 MiB: the value that goes beyond",
         Device({}, {"v1", quotes, quotes}), 34,
         "the control data made of it do not load: the text is larger than 16777216 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString device = m_folder.Write("big.eds", c.device);
        const QString where = QStringLiteral("%1:%2: ").arg(device).arg(c.line);
        const Outcome check = Run({"--check", "--device", device});
        EXPECT_EQ(check.exitCode, 1);
        // After the warnings of the keys the small file leaves out.
        EXPECT_TRUE(
            check.output.contains(where + QStringLiteral("error: ") + QLatin1String(c.reason)))
            << check.output.toStdString();
        // Told first, also beside a script that cannot be read or where Qt finds no display;
        // no events file is begun.
        const struct {
            QStringList more;
            QString platform;
        } beside[] = {
            {{"--screenshot", m_folder.Path("shown.png")}, QStringLiteral("offscreen")},
            {{"--script", m_folder.Path("missing.script")}, QStringLiteral("offscreen")},
            {{"--events", m_folder.Path("events.jsonl")}, QStringLiteral("offscreen")},
            {{}, QStringLiteral("xcb")},
        };
        for (const auto& [more, platform] : beside) {
            SCOPED_TRACE((platform + QLatin1Char(' ') + more.join(QLatin1Char(' '))).toStdString());
            const Outcome shown = Run(QStringList{"--device", device} + more, platform);
            EXPECT_EQ(shown.exitCode, 4);
            EXPECT_TRUE(shown.errors.startsWith(QStringLiteral("tavrik-preview: ") + where +
                                                QLatin1String(c.reason)))
                << shown.errors.toStdString();
            // The one line: the rules the small file breaks are no news of a device not shown.
            EXPECT_EQ(shown.errors.count(QLatin1Char('\n')), 1) << shown.errors.toStdString();
        }
        EXPECT_TRUE(m_folder.Read("shown.png").isEmpty()) << "no picture of empty views";
        EXPECT_FALSE(QFileInfo::exists(m_folder.Path("events.jsonl")));
    }
}

// The frame's DTM takes its name and tag from the device file: cut, so that its DTM
// information still loads and the identification shows them.
TEST_F(DevicePreviewTest, TheFrameShowsTheNamesOfTheDeviceCut) {
    const QString device =
        m_folder.Write("long.eds", Device({}, {}) + "[DeviceComissioning]\nNodeID=5\nNodeName=" +
                                       QByteArray(12'000'000, 'n') + "\nBaudrate=125\n");
    const testing::FrameRun run =
        m_folder.Run({"--device", device, "--script", m_folder.Write("f.script", "dump f.json\n")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject dump = m_folder.ReadJson("f.json");
    EXPECT_EQ(DumpWidget(dump, "108").value("text").toString(), QStringLiteral("V P"));
    EXPECT_EQ(DumpWidget(dump, "110").value("text").toString(),
              QString(kMaxDeviceNameLength - 1, QLatin1Char('n')) + QChar(0x2026));
}

}  // namespace
}  // namespace tavrik
