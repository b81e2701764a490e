// What examples/ offers a person stays usable: every profile loads, and the demo script of
// `make run` exports the demo device as a DCF with a picture beside it.
#include "dtm/device_profile.h"
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"
#include "tests/e2e/ini_file.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

const QString kExamples = QStringLiteral(TAVRIK_SOURCE_DIR "/examples");

TEST(ExamplesTest, EveryProfileLoads) {
    const QStringList profiles = QDir(kExamples).entryList({"*.json"}, QDir::Files);
    ASSERT_FALSE(profiles.isEmpty());
    for (const QString& name : profiles) {
        SCOPED_TRACE(name.toStdString());
        CDeviceProfile profile = CDeviceProfile::BuiltIn(kExamples);
        QString error;
        EXPECT_TRUE(profile.ApplyFile(QDir(kExamples).filePath(name), &error))
            << error.toStdString();
    }
}

TEST(ExamplesTest, TheDemoScriptExportsADcfWithAPictureBeside) {
    testing::FrameProcess frame;
    ASSERT_TRUE(frame.IsValid());
    frame.Write("demo-output/DEMO-IO16.dcf", "from an earlier run");
    const testing::FrameRun run = frame.Run({"--script", kExamples + "/demo.script"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Calls("ExportDcf").value(0).value("result"), QJsonValue(true));
    const testing::IniFile ini = testing::IniFile::Parse(frame.Read("demo-output/DEMO-IO16.dcf"));
    EXPECT_TRUE(ini.DescriptionProblems(true).isEmpty());
    EXPECT_FALSE(QImage(frame.Path("demo-output/export-dialog.png")).isNull());
}

}  // namespace
}  // namespace tavrik
