// tavrik-frame --device reads a device file that breaks a rule but whose dictionary reads, and
// tells each broken rule as a warning on its line; only an unreadable dictionary ends the run.
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"
#include "tests/support/device_files.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(DeviceFrameTest, ARuleBrokenIsAWarningOnItsLineAndAnUnreadableDictionaryEndsTheRun) {
    testing::FrameProcess frame;
    ASSERT_TRUE(frame.IsValid());
    const QString noObject = frame.Write("no-object.eds", "[FileInfo]\nFileName=x.eds\n");
    const struct {
        QString device;
        int exitCode;
        QString told;
    } cases[] = {
        {testing::DevicePath("count-disagrees.eds"), 0,
         testing::DevicePath("count-disagrees.eds") +
             QStringLiteral(":118: warning: [ManufacturerObjects] has SupportedObjects=105 but no "
                            "entry 105")},
        {testing::DevicePath("no-file-info.eds"), 0,
         testing::DevicePath("no-file-info.eds") +
             QStringLiteral(": warning: there is no section [FileInfo]")},
        {noObject, 4,
         noObject + QStringLiteral(": it describes no object: there is no object section such as [1000]")},
    };
    const QString script = frame.Write("cancel.script", "press cancel\n");
    // The dialog shows before the file is read whole: a script waits for it, a run that only
    // shows the dialog is told once it is read or, at the latest, as it ends.
    const QStringList ways[] = {{"--script", script}, {"--timing"}};
    for (const auto& c : cases) {
        for (const QStringList& way : ways) {
            SCOPED_TRACE(c.device.toStdString() + " " + way.first().toStdString());
            const testing::FrameRun run = frame.Run(QStringList({"--device", c.device}) + way);
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
            EXPECT_EQ(run.errors.count(QStringLiteral("tavrik-frame: ") + c.told + QLatin1Char('\n')), 1)
                << run.errors.toStdString();
        }
    }
}

}  // namespace
}  // namespace tavrik
