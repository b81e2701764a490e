// The export dialog in the frame's language: German from --language de or from the locale,
// English when told so whatever the locale says.
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using testing::DumpWidget;
using testing::FrameProcess;
using testing::FrameRun;

// The locale as the environment gives it, with nothing else to override LANG.
QMap<QString, QString> Locale(const char* lang) {
    // TZ=UTC keeps the 05:06 UTC file time set below from shifting in the dialog; under UTC+1 it
    // would read 06:06 and miss the expected text.
    QMap<QString, QString> environment{{"LANG", QString::fromLatin1(lang)}, {"TZ", "UTC"}};
    // The map can add or replace variables but not remove them, so these are emptied. An empty
    // locale variable counts as unset, which leaves LANG to decide even if the test's own
    // environment sets LC_ALL.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LANGUAGE"})
        environment.insert(QString::fromLatin1(name), QString());
    return environment;
}

QStringList Strings(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue& entry : value.toArray()) strings << entry.toString();
    return strings;
}

TEST(ExportDialogLanguageTest, TheDialogSpeaksTheFramesLanguageAndShowsDatesInItsLocale) {
    struct Expected {
        QString searchIn, cancel, picture, newFolder, folderType, date, message;
        QStringList headers;
    };
    const Expected german{
        "Suchen &in:",
        "Abbrechen",
        "Gerätebild",
        "Neuer Ordner",
        "Ordner",
        "04.03.26 05:06",
        "Der Dateiname darf nur die Buchstaben A bis Z, Ziffern, '-' und '_' sowie einen Punkt "
        "vor der Endung enthalten.",
        {"Name", "Größe", "Typ", "Änderungsdatum"}};
    // 4 March tells the two date orders apart: German puts the day first, 04.03.26, English the
    // month, 3/4/26. In the third case this also shows that the date follows --language and not
    // the German LANG.
    const Expected english{
        "Search &in:",
        "Cancel",
        "Device picture",
        "New Folder",
        "Folder",
        "3/4/26 5:06 AM",
        "The file name may use only the letters A to Z, digits, '-' and '_', with one dot "
        "before the extension.",
        {"Name", "Size", "Type", "Date Modified"}};
    const struct {
        const char* name;
        QStringList arguments;
        const char* lang;
        const Expected& expected;
    } cases[] = {
        {"--language de", {"--language", "de"}, "C.UTF-8", german},
        {"a German locale", {}, "de_DE.UTF-8", german},
        {"--language en in a German locale", {"--language", "en"}, "de_DE.UTF-8", english},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameProcess frame;
        ASSERT_TRUE(frame.IsValid());
        const QString device = frame.Write("out/a.eds", "[FileInfo]\n");
        QFile file(device);
        // ReadWrite opens without truncating, so the content stays, and setFileTime needs an open
        // file. Nothing is written afterwards, so closing leaves the time as set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6), Qt::UTC),
                                     QFileDevice::FileModificationTime));
        file.close();
        // The dump is taken after the toolbar command, because its file list must already hold the
        // new folder. The name with a space is typed after the dump, so its refusal cannot disturb
        // the state being compared.
        frame.Write("run.script",
                    "folder out\ntoolbar 12\ndump start.json\ntype 207 my file.eds\npress ok\n");
        const FrameRun run = frame.Run(QStringList(c.arguments) << "--script"
                                                                << "run.script",
                                       Locale(c.lang));
        ASSERT_TRUE(run.finished);
        // A refused file name is reported as a message and is no script failure, so the exit code
        // is still 0.
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QJsonObject dump = frame.ReadJson("start.json");

        // Labels and buttons are the DTM's, accessible names and the file list the library's.
        EXPECT_EQ(DumpWidget(dump, "202").value("text").toString(), c.expected.searchIn);
        EXPECT_EQ(DumpWidget(dump, "action4").value("text").toString(), c.expected.cancel);
        EXPECT_EQ(DumpWidget(dump, "leftPicture").value("accessibleName").toString(),
                  c.expected.picture);
        const QJsonObject list = DumpWidget(dump, "205");
        EXPECT_EQ(Strings(list.value("headers")), c.expected.headers);
        // Rows are found by name, so their sort order does not matter. If a row is missing its
        // list stays empty, and value(2) or value(3) gives an empty string that fails the
        // comparison instead of reading out of range.
        QStringList folderRow, fileRow;
        for (const QJsonValue& row : list.value("rows").toArray()) {
            const QStringList cells = Strings(row);
            if (cells.value(0) == c.expected.newFolder) folderRow = cells;
            if (cells.value(0) == "a.eds") fileRow = cells;
        }
        EXPECT_EQ(folderRow.value(2), c.expected.folderType) << list.value("rows").toArray().size();
        EXPECT_EQ(fileRow.value(3), c.expected.date);
        EXPECT_TRUE(QDir(frame.Path("out/" + c.expected.newFolder)).exists());

        // The count is asserted, not just expected, because messages[0] is read next.
        const QList<QJsonObject> messages = run.Calls("ShowMessage");
        ASSERT_EQ(messages.size(), 1) << run.CallSummary().toStdString();
        EXPECT_EQ(messages[0].value("args").toObject().value("message").toString(),
                  c.expected.message);
    }
}

}  // namespace
}  // namespace tavrik
