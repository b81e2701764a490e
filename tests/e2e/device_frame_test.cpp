// tavrik-frame --device reads a device file that breaks a rule but whose dictionary reads, and
// tells each broken rule as a warning on its line; only an unreadable dictionary ends the run.
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(DeviceFrameTest, ARuleBrokenIsAWarningOnItsLineAndAnUnreadableDictionaryEndsTheRun) {
    testing::FrameProcess frame;
    ASSERT_TRUE(frame.IsValid());
    const QString devices = QStringLiteral(TAVRIK_SOURCE_DIR "/tests/data/devices/");
    const QString noObject = frame.Write("no-object.eds", "[FileInfo]\nFileName=x.eds\n");
    const struct {
        QString device;
        int exitCode;
        QString told;
    } cases[] = {
        {devices + QStringLiteral("count-disagrees.eds"), 0,
         devices + QStringLiteral("count-disagrees.eds:118: warning: [ManufacturerObjects] has "
                                  "SupportedObjects=105 but no entry 105")},
        {devices + QStringLiteral("no-file-info.eds"), 0,
         devices + QStringLiteral("no-file-info.eds: warning: there is no section [FileInfo]")},
        {noObject, 4,
         noObject + QStringLiteral(": it describes no object: there is no object section such as [1000]")},
    };
    const QString script = frame.Write("cancel.script", "press cancel\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        const testing::FrameRun run = frame.Run({"--device", c.device, "--script", script});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("tavrik-frame: ") + c.told + QLatin1Char('\n')))
            << run.errors.toStdString();
    }
}

}  // namespace
}  // namespace tavrik
