// The export dialog as a person uses it, through tavrik-frame scripts: what the DTM is
// asked and told (the trace), what the dialog shows (dumps) and what lands on disk.
#include "dtm/device_profile.h"
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"
#include "tests/e2e/ini_file.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace tavrik {
namespace {

using testing::DumpWidget;
using testing::FrameProcess;
using testing::FrameRun;
using testing::IniFile;

// Looks the text up by key in the built-in profile, so the expectations use the profile's wording
// and not a copy of it. The profile is a function-local static, built on the first call and shared
// by the later ones.
QString Text(const char* key) {
    static const CDeviceProfile device = CDeviceProfile::BuiltIn(QString());
    return device.texts.value(QString::fromLatin1(key));
}

// Known content for files that exist before a run. A refused export is recognised by finding these
// exact bytes again afterwards.
const QByteArray kOld = "old content";

// What a case puts into the export folder "out" before the run; the answer keeps whatever
// must stay alive (an open, locked file) until the run is over.
using Prepare = std::function<std::shared_ptr<void>(const FrameProcess&)>;

// Only the pointer is captured, so the name must outlive the returned function; the callers pass
// string literals. The empty shared_ptr means that nothing has to stay alive during the run.
Prepare ExistingFile(const char* name) {
    return [name](const FrameProcess& frame) {
        frame.Write(QStringLiteral("out/") + name, kOld);
        return std::shared_ptr<void>();
    };
}

Prepare ReadOnlyFile(const char* name) {
    return [name](const FrameProcess& frame) {
        const QString path = frame.Write(QStringLiteral("out/") + name, kOld);
        // The permissions change only after the content is written, since the write itself needs
        // access. All three remaining bits are read bits, so owner, group and others lose write
        // permission.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        return std::shared_ptr<void>();
    };
}

// Puts a folder where a test expects a file, or beside "out" when the name climbs up, as
// "../other" does.
Prepare ExistingFolder(const char* name) {
    return [name](const FrameProcess& frame) {
        QDir().mkpath(frame.Path(QStringLiteral("out/") + name));
        return std::shared_ptr<void>();
    };
}

// Another program holds the file open with an exclusive lock for as long as the run lasts.
Prepare LockedFile(const char* name) {
    // The return type is spelled out because the two returns differ, nullptr and a shared_ptr, and
    // a lambda cannot deduce one type from both.
    return [name](const FrameProcess& frame) -> std::shared_ptr<void> {
        const QString path = frame.Write(QStringLiteral("out/") + name, kOld);
        // O_CLOEXEC keeps the descriptor out of a program started later, so the lock stays tied to
        // this process and ends when the descriptor is closed here.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return nullptr;
        // The pointer is null but the deleter still runs when the last owner goes, because a
        // shared_ptr built with a deleter owns even a null pointer. Closing the descriptor then
        // releases the lock, so the result must be held until the run is over.
        return std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); });
    };
}

// Leaves "out" present and adds no file to it, so no overwrite question is due.
Prepare Nothing() {
    return [](const FrameProcess& frame) {
        QDir().mkpath(frame.Path("out"));
        return std::shared_ptr<void>();
    };
}

// Each test gets its own fixture object and with it its own FrameProcess. Several runs inside one
// test share that object, so files written by an earlier run or by the test itself are still there
// for the next one.
class ExportDialogTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on an invalid
    // frame.
    void SetUp() override { ASSERT_TRUE(m_frame.IsValid()); }

    // Messages the DTM was asked to show, as their texts.
    static QStringList Messages(const FrameRun& run) {
        // Checks type and title on the way and returns the texts in call order, so a caller can
        // compare both the number and the sequence of messages with one list.
        QStringList messages;
        for (const QJsonObject& call : run.Calls("ShowMessage")) {
            const QJsonObject args = call.value("args").toObject();
            // The fallback -1 makes a missing type fail; the usual fallback 0 would look like the
            // expected value.
            EXPECT_EQ(args.value("type").toInt(-1), 0);
            EXPECT_EQ(args.value("title").toString(), Text("TITLE_EXCLAMATION"));
            messages << args.value("message").toString();
        }
        return messages;
    }

    // The common ending of a run: it finished, exit code 0, release agreed to, UI unregistered
    // exactly once. The ASSERT leaves only this helper, so the calling test goes on and reports
    // its own failures too.
    static void ExpectReleased(const FrameRun& run) {
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // value(0) yields an empty object when the call was not made, so the comparison fails
        // cleanly where an index into an empty list would be invalid.
        EXPECT_EQ(run.Calls("PrepareToRelease").value(0).value("result"), QJsonValue(true));
        EXPECT_EQ(run.Calls("UnregisterUI").size(), 1) << run.CallSummary().toStdString();
    }

    FrameProcess m_frame;
};

// The rows pin the order of the checks by breaking two rules at once: "::" is reported before a
// bad name, a bad name before a missing folder or an existing file, and the overwrite question
// comes before the read-only message. Moving a check in the dialog shows up as a different message
// or an unexpected question.
TEST_F(ExportDialogTest, OkChecksThePathStepByStepAndExportsOnlyWhenEveryCheckPasses) {
    const QString out = m_frame.Path("out");
    const struct {
        const char* name;
        // Runs after the folders are emptied and before the script starts, so each row sets up its
        // own files.
        Prepare prepare;
        QString typed;       // into the file name; the folder of the file list is "out"
        const char* before;  // script lines before OK
        bool asked;          // the overwrite question
        QStringList messages;
        const char* exportCall;  // null: nothing exported
        QString exportedPath;
    } cases[] = {
        {"name without extension, EDS",
         Nothing(),
         "device",
         "",
         false,
         {},
         "ExportEds",
         out + "/device.eds"},
        {"name without extension, DCF",
         Nothing(),
         "device",
         "choose 210 1",
         false,
         {},
         "ExportDcf",
         out + "/device.dcf"},
        {"own extension kept whatever the format",
         Nothing(),
         "x.txt",
         "",
         false,
         {},
         "ExportEds",
         out + "/x.txt"},
        {"accepted characters", Nothing(), "-_.eds", "", false, {}, "ExportEds", out + "/-_.eds"},
        {"full path typed into another folder",
         ExistingFolder("../other"),
         m_frame.Path("other/A1.x"),
         "choose 210 1",
         false,
         {},
         "ExportDcf",
         m_frame.Path("other/A1.x")},
        {"'::' refused before the name is looked at",
         Nothing(),
         "a::b c.eds",
         "",
         false,
         {Text("MESSAGE_INVALID_PATH")},
         nullptr,
         {}},
        {"space in the name",
         Nothing(),
         "my file.eds",
         "",
         false,
         {Text("MESSAGE_INVALID_FILE_NAME_CHARS")},
         nullptr,
         {}},
        {"two dots",
         Nothing(),
         "a.b.eds",
         "",
         false,
         {Text("MESSAGE_INVALID_FILE_NAME_CHARS")},
         nullptr,
         {}},
        {"nothing before the dot",
         Nothing(),
         ".eds",
         "",
         false,
         {Text("MESSAGE_INVALID_FILE_NAME_CHARS")},
         nullptr,
         {}},
        {"letter outside ASCII",
         Nothing(),
         QStringLiteral("gr\u00fcn.eds"),
         "",
         false,
         {Text("MESSAGE_INVALID_FILE_NAME_CHARS")},
         nullptr,
         {}},
        {"existing file with a wrong name: the name first, no question",
         ExistingFile("my file.eds"),
         "my file.eds",
         "answer yes",
         false,
         {Text("MESSAGE_INVALID_FILE_NAME_CHARS")},
         nullptr,
         {}},
        {"existing file, yes",
         ExistingFile("device.eds"),
         "device",
         "answer yes",
         true,
         {},
         "ExportEds",
         out + "/device.eds"},
        {"existing file, no",
         ExistingFile("device.eds"),
         "device",
         "answer no",
         true,
         {},
         nullptr,
         {}},
        {"read-only file, yes",
         ReadOnlyFile("device.eds"),
         "device",
         "answer yes",
         true,
         {Text("MESSAGE_FILE_READONLY")},
         nullptr,
         {}},
        {"read-only file, no: the question comes first",
         ReadOnlyFile("device.eds"),
         "device",
         "answer no",
         true,
         {},
         nullptr,
         {}},
        {"a folder as the target",
         ExistingFolder("device.eds"),
         "device",
         "answer yes",
         true,
         {Text("MESSAGE_FILE_UNWRITABLE")},
         nullptr,
         {}},
        {"a file another program holds locked",
         LockedFile("device.eds"),
         "device",
         "answer yes",
         true,
         {Text("MESSAGE_FILE_UNWRITABLE")},
         nullptr,
         {}},
        {"missing folder",
         Nothing(),
         out + "/missing/device.eds",
         "",
         false,
         {Text("MESSAGE_INVALID_FOLDER")},
         nullptr,
         {}},
        {"missing folder, wrong name: the name first",
         Nothing(),
         out + "/missing/a b.eds",
         "",
         false,
         {Text("MESSAGE_INVALID_FILE_NAME_CHARS")},
         nullptr,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are removed first, so a file exported by one row cannot trigger the
        // overwrite question in the next.
        QDir(out).removeRecursively();
        QDir(m_frame.Path("other")).removeRecursively();
        // Must stay in scope past RunScript: for the locked file, dropping it earlier would
        // release the lock and the export would no longer be refused.
        const std::shared_ptr<void> keep = c.prepare(m_frame);
        // Needed for rows whose preparation does not write into "out", such as the one that makes
        // "../other"; where the folder exists already this changes nothing.
        QDir().mkpath(out);
        // The row's lines come before typing, so the format and the prepared answer are in place
        // when OK is pressed. For the DCF row the script reads: folder out, choose 210 1, type 207
        // device, press ok. An empty entry just leaves a blank line.
        const QByteArray script = "folder out\n" + QByteArray(c.before) + "\ntype 207 " +
                                  c.typed.toUtf8() + "\npress ok\n";
        const FrameRun run = m_frame.RunScript(script);
        ExpectReleased(run);

        const QList<QJsonObject> questions = run.Calls("AskQuestion");
        // Fatal on a wrong count, because the block below indexes the first question.
        ASSERT_EQ(questions.size(), c.asked ? 1 : 0) << run.CallSummary().toStdString();
        if (c.asked) {
            const QJsonObject args = questions[0].value("args").toObject();
            EXPECT_EQ(args.value("title").toString(), Text("TITLE_QUESTION"));
            EXPECT_EQ(args.value("message").toString(), Text("QUESTION_MESSAGE_FILE_EXIST"));
        }
        // Comparing whole lists also catches a second message, so a path with two faults must
        // report just the first one.
        EXPECT_EQ(Messages(run), c.messages);

        // A row that expects an export counts the calls of that one function. A refusal adds up
        // the EDS and DCF calls, and the sum must be 0, so an export in the wrong format is
        // noticed as well.
        const QList<QJsonObject> exports =
            run.Calls(c.exportCall ? c.exportCall : "ExportEds") +
            (c.exportCall ? QList<QJsonObject>() : run.Calls("ExportDcf"));
        ASSERT_EQ(exports.size(), c.exportCall ? 1 : 0) << run.CallSummary().toStdString();
        // Closed after an export only; a refusal leaves the dialog open until the script ends.
        EXPECT_EQ(run.Calls("CloseUI").size(), c.exportCall ? 1 : 0);
        if (!c.exportCall) {
            // A refusal must leave the disk as it was: a file still in "out" has to hold the old
            // content. This catches an existing file truncated by a write check and a new file
            // left behind by one.
            for (const QString& name : QDir(out).entryList(QDir::Files)) {
                EXPECT_EQ(m_frame.Read("out/" + name), kOld) << name.toStdString();
            }
            continue;
        }
        // The DTM must receive the completed path: "device" typed with "out" as the folder arrives
        // as out/device.eds, or out/device.dcf for format 1, while "x.txt" stays as typed.
        EXPECT_EQ(exports[0].value("args").toObject().value("path").toString(), c.exportedPath);
        EXPECT_EQ(exports[0].value("result"), QJsonValue(true));
        QFile written(c.exportedPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const IniFile ini = IniFile::Parse(written.readAll());
        // Wrapped in QByteArray to compare the characters; two plain char pointers would compare
        // addresses. The pointer is not null here, since rows without an export have already moved
        // on.
        const bool dcf = QByteArray(c.exportCall) == "ExportDcf";
        // The file is parsed as EDS or DCF according to the function called, not its extension, so
        // "x.txt" is still checked as an EDS.
        EXPECT_TRUE(ini.DescriptionProblems(dcf).isEmpty())
            << ini.DescriptionProblems(dcf).join('\n').toStdString();
    }
}

TEST_F(ExportDialogTest, AnEmptyNameDoesNothingAndAFailedWriteIsTheDtmsToReport) {
    // OK with no name: no message, no export, the dialog stays.
    FrameRun run = m_frame.RunScript("press ok\n");
    ExpectReleased(run);
    EXPECT_TRUE(run.Calls("ShowMessage").isEmpty());
    EXPECT_TRUE(run.Calls("ExportEds").isEmpty());
    EXPECT_TRUE(run.Calls("CloseUI").isEmpty());

    // A folder that passes the dialog's checks but takes no new file, even from root: the
    // DTM answers false and says why itself; the dialog closes all the same.
    run = m_frame.RunScript("type 207 /proc/device.eds\npress ok\n");
    // The failed export still counts as an orderly run with exit code 0; the failure is visible in
    // the call's result and in the error output.
    ExpectReleased(run);
    ASSERT_EQ(run.Calls("ExportEds").size(), 1);
    EXPECT_EQ(run.Calls("ExportEds")[0].value("result"), QJsonValue(false));
    EXPECT_TRUE(run.Calls("ShowMessage").isEmpty());
    EXPECT_EQ(run.Calls("CloseUI").size(), 1);
    // Only the beginning is compared, which leaves the reason after the colon open.
    EXPECT_TRUE(run.errors.startsWith(
        "tavrik-frame: DTM: The file /proc/device.eds could not be written: "))
        << run.errors.toStdString();
}

TEST_F(ExportDialogTest, EditingFollowsTheDeviceStateAndTheAccessGranted) {
    // The widgets that must switch together. "action4", the cancel button, is left out and checked
    // separately, because it has to work in every case.
    const char* const editable[] = {"203", "205", "207", "210", "tool11", "tool12", "action3"};
    // Each profile is JSON that changes one thing: the state the DTM reports, or its answer to the
    // registration. The empty object leaves both at their defaults.
    const struct {
        const char* name;
        const char* profile;
        bool allowed;
    } cases[] = {
        {"offline", R"({})", true},
        {"online", R"({"dtmInformation": {"state": "Online"}})", false},
        {"access refused", R"({"registerUI": false})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(m_frame.Path("out"));
        // A person's attempts on disabled widgets do nothing.
        const FrameRun run = m_frame.RunScript(
            "folder out\ntype 207 device\nchoose 210 1\ndump start.json\npress ok\n", c.profile);
        ExpectReleased(run);
        const QJsonObject dump = m_frame.ReadJson("start.json");
        for (const char* name : editable) {
            EXPECT_EQ(DumpWidget(dump, name).value("enabled"), QJsonValue(c.allowed)) << name;
        }
        EXPECT_EQ(DumpWidget(dump, "action4").value("enabled"), QJsonValue(true));
        // One script serves all cases. With editing allowed, "device" becomes "device.dcf" when
        // format 1 is chosen and OK exports it; otherwise the name stays empty, the format stays 0
        // and nothing is exported.
        EXPECT_EQ(DumpWidget(dump, "207").value("text").toString(),
                  c.allowed ? QStringLiteral("device.dcf") : QString());
        EXPECT_EQ(DumpWidget(dump, "210").value("currentIndex").toInt(), c.allowed ? 1 : 0);
        EXPECT_EQ(run.Calls("ExportDcf").size(), c.allowed ? 1 : 0);
    }
}

// The expected values alternate from row to row, so every push has to change something. The empty
// state, for example, follows "GoingOffline" and must switch editing back on, not keep what was
// there. Lower-case "online" counts as editable, so the comparison is case-sensitive.
TEST_F(ExportDialogTest, TheStatePushedByTheDtmSwitchesEditingOnAndOff) {
    const struct {
        const char* state;
        bool allowed;
    } states[] = {{"Online", false},           {"Offline", true},       {"GoingOnline", false},
                  {"Aborted", true},           {"GoingOffline", false}, {"", true},
                  {"CommunicationSet", false}, {"online", true}};
    QByteArray script;
    for (const auto& s : states) {
        // One dump per state, taken straight after the push and named after it, such as
        // state-Online.json; the empty state gives state-.json.
        script += QByteArray("dtminfo state=") + s.state + "\ndump state-" + s.state + ".json\n";
    }
    // Ends with an explicit Offline so that the final typing and export do not depend on which row
    // comes last.
    script += "dtminfo state=Offline\ntype 207 device\npress ok\n";
    QDir().mkpath(m_frame.Path("out"));
    // The script has no "folder" line: the folder comes from the default path. The export to
    // out/device.eds checked below shows that its folder is used and its file name x.eds is not.
    const FrameRun run = m_frame.RunScript(
        script, "{\"defaultPath\": \"" + m_frame.Path("out/x.eds").toUtf8() + "\"}");
    ExpectReleased(run);
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        const QJsonObject dump = m_frame.ReadJson(QStringLiteral("state-%1.json").arg(s.state));
        EXPECT_EQ(DumpWidget(dump, "207").value("enabled"), QJsonValue(s.allowed));
        EXPECT_EQ(DumpWidget(dump, "action3").value("enabled"), QJsonValue(s.allowed));
    }
    const QList<QJsonObject> updates = run.Calls("UpdateUI");
    // One call for each of the eight rows and one for the closing Offline, nine in total. Fatal
    // because the first entry is indexed next.
    ASSERT_EQ(updates.size(), std::size(states) + 1);
    // A "dtminfo" line reaches the dialog as an update of kind 1.
    EXPECT_EQ(updates[0].value("args").toObject().value("kind").toInt(), 1);
    EXPECT_EQ(run.Calls("ExportEds").value(0).value("args").toObject().value("path").toString(),
              m_frame.Path("out/device.eds"));
}

// Help is pressed three times: before the flag is set, while it is enabled and after "true" has
// disabled it. Only the second press may reach the DTM, hence exactly one OpenHelp below.
TEST_F(ExportDialogTest, HelpFollowsThePrivateDialogFlagAndAsksForTheFunctionsHelp) {
    // Uses Run with a script file written here, because the function id has to be given on the
    // command line.
    const FrameRun run =
        m_frame.Run({"--function-id", "77", "--script",
                     m_frame.Write("run.script",
                                   "press help\n"
                                   "dtminfo isPrivateDialogEnabled=1\n"
                                   "dump enabled.json\n"
                                   "press help\n"
                                   "dtminfo isPrivateDialogEnabled=\n"  // empty: kept
                                   "dump kept.json\n"
                                   "dtminfo isPrivateDialogEnabled=true\n"  // only "1" enables
                                   "dump disabled.json\n"
                                   "press help\n")});
    ExpectReleased(run);
    EXPECT_EQ(DumpWidget(m_frame.ReadJson("enabled.json"), "action2").value("enabled"),
              QJsonValue(true));
    EXPECT_EQ(DumpWidget(m_frame.ReadJson("kept.json"), "action2").value("enabled"),
              QJsonValue(true));
    EXPECT_EQ(DumpWidget(m_frame.ReadJson("disabled.json"), "action2").value("enabled"),
              QJsonValue(false));
    const QList<QJsonObject> help = run.Calls("OpenHelp");
    ASSERT_EQ(help.size(), 1) << run.CallSummary().toStdString();
    // The id from the command line must come through unchanged.
    EXPECT_EQ(help[0].value("args").toObject().value("functionId").toInt(), 77);
    EXPECT_EQ(help[0].value("args").toObject().value("reserved").toInt(), 0);
    EXPECT_TRUE(run.Calls("CloseUI").isEmpty());  // help leaves the dialog open
}

TEST_F(ExportDialogTest, KindTwentyOneReplacesTheSecondLineAndOtherKindsChangeNothing) {
    const FrameRun run = m_frame.RunScript(
        "update 21 Pushed second line\ndump pushed.json\n"
        "update 99 <DTMInfo state='Online'/>\ndump other.json\n");
    ExpectReleased(run);
    const QJsonObject pushed = m_frame.ReadJson("pushed.json");
    EXPECT_EQ(DumpWidget(pushed, "110").value("text").toString(),
              QStringLiteral("Pushed second line"));
    // The second dump is taken after kind 99, whose data looks like a state change to Online. The
    // pushed text and the enabled OK button show that the data is ignored for this kind.
    const QJsonObject other = m_frame.ReadJson("other.json");
    EXPECT_EQ(DumpWidget(other, "110").value("text").toString(),
              QStringLiteral("Pushed second line"));
    EXPECT_EQ(DumpWidget(other, "action3").value("enabled"), QJsonValue(true));
    const QList<QJsonObject> updates = run.Calls("UpdateUI");
    ASSERT_EQ(updates.size(), 2);
    EXPECT_EQ(updates[0].value("args").toObject().value("data").toString(),
              QStringLiteral("Pushed second line"));
    // The ignored update is still traced, which proves that it was delivered and not dropped by
    // the script.
    EXPECT_EQ(updates[1].value("args").toObject().value("kind").toInt(), 99);
}

TEST_F(ExportDialogTest, TheFormatChangesTheExtensionOfTheNameAndTheFilesListed) {
    // One file for each format and one that belongs to neither; z.txt must stay out of every
    // listing, while the folder "sub" must appear in all of them.
    m_frame.Write("out/x.eds", "");
    m_frame.Write("out/y.dcf", "");
    m_frame.Write("out/z.txt", "");
    QDir().mkpath(m_frame.Path("out/sub"));
    // All steps run in one dialog, so each builds on the state before it. The name is cleared
    // before new text is typed, and each "choose" really switches the format, since the steps
    // alternate between 1 and 0.
    const FrameRun run = m_frame.RunScript(
        "folder out\n"
        "dump eds.json\n"
        "type 207 report.eds\nchoose 210 1\ndump dcf.json\n"
        "clear 207\ntype 207 report\nchoose 210 0\ndump added.json\n"
        "clear 207\ntype 207 a.b.eds\nchoose 210 1\ndump last-dot.json\n"
        "clear 207\nchoose 210 0\ndump empty.json\n"
        "pick x.eds\ndump picked.json\n"
        "pick sub\ndump folder-picked.json\n");
    ExpectReleased(run);
    // Expected state after each dump: report.eds turns into report.dcf, a bare "report" gains
    // .eds, a.b.eds changes only after its last dot, and an empty name stays empty instead of
    // becoming ".eds". Picking a file fills in the name; picking a folder keeps the name already
    // there.
    const struct {
        const char* dump;
        const char* name;
        int format;
        QStringList listed;
    } steps[] = {
        {"eds.json", "", 0, {"sub", "x.eds"}},
        {"dcf.json", "report.dcf", 1, {"sub", "y.dcf"}},
        {"added.json", "report.eds", 0, {"sub", "x.eds"}},
        {"last-dot.json", "a.b.dcf", 1, {"sub", "y.dcf"}},
        {"empty.json", "", 0, {"sub", "x.eds"}},
        {"picked.json", "x.eds", 0, {"sub", "x.eds"}},
        {"folder-picked.json", "x.eds", 0, {"sub", "x.eds"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.dump);
        const QJsonObject dump = m_frame.ReadJson(step.dump);
        EXPECT_EQ(DumpWidget(dump, "207").value("text").toString(), QString(step.name));
        EXPECT_EQ(DumpWidget(dump, "210").value("currentIndex").toInt(), step.format);
        QStringList listed;
        for (const QJsonValue& entry : DumpWidget(dump, "205").value("entries").toArray())
            listed << entry.toString();
        // The order counts too: the folder is listed ahead of the files.
        EXPECT_EQ(listed, step.listed);
    }
}

// The profile's "interfaces" list names what the DTM offers, so each run leaves out the interface
// under test and keeps what the script needs to get that far.
TEST_F(ExportDialogTest, ADtmWithoutAnInterfaceGetsTheDialogsStatedDefault) {
    QDir().mkpath(m_frame.Path("out"));
    m_frame.Write("out/device.eds", kOld);
    const QByteArray defaultPath = m_frame.Path("out/suggested.eds").toUtf8();

    // Without IDtmUiMessages a failing check shows nothing and an existing file counts as "no".
    FrameRun run = m_frame.RunScript(
        "folder out\ntype 207 a b\npress ok\nclear 207\ntype 207 device\nanswer yes\npress ok\n",
        R"({"interfaces": ["IDtmUiRegistration", "IDtmUiData", "IDtmUiServices",
                           "IDtmFileExport", "IDtmUiHelp"]})");
    ExpectReleased(run);
    EXPECT_TRUE(run.Calls("ShowMessage").isEmpty());
    EXPECT_TRUE(run.Calls("AskQuestion").isEmpty());
    EXPECT_TRUE(run.Calls("ExportEds").isEmpty());
    EXPECT_TRUE(run.Calls("CloseUI").isEmpty());
    EXPECT_EQ(m_frame.Read("out/device.eds"), kOld);

    // Without IDtmFileExport nothing is written, the dialog still closes, and the file list
    // starts in its own default folder (the home folder), not the suggested one.
    run = m_frame.RunScript("dump start.json\nfolder out\ntype 207 fresh\npress ok\n",
                            R"({"interfaces": ["IDtmUiRegistration", "IDtmUiData", "IDtmUiServices",
                           "IDtmUiMessages", "IDtmUiHelp"], "defaultPath": ")" +
                                defaultPath + "\"}");
    ExpectReleased(run);
    EXPECT_TRUE(run.Calls("GetDefaultPath").isEmpty());
    // The run's home folder is the frame's own folder, so the expected value does not depend on
    // who runs the test.
    EXPECT_EQ(DumpWidget(m_frame.ReadJson("start.json"), "203").value("text").toString(),
              m_frame.Folder());
    EXPECT_EQ(run.Calls("CloseUI").size(), 1);
    // "fresh" is a valid name with no file in the way, so the missing export is the only reason
    // for the file not to appear.
    EXPECT_FALSE(QFile::exists(m_frame.Path("out/fresh.eds")));

    // Without IDtmUiServices no view and no buttons are made: nothing to type into or press.
    run = m_frame.RunScript("dump start.json\n",
                            R"({"interfaces": ["IDtmUiRegistration", "IDtmUiData"]})");
    ExpectReleased(run);
    const QJsonObject dump = m_frame.ReadJson("start.json");
    // Guards the loop below: in an empty dump every widget would seem to be absent.
    ASSERT_FALSE(dump.value("widgets").toArray().isEmpty());
    for (const char* name : {"207", "205", "action2", "action3", "action4"})
        EXPECT_TRUE(DumpWidget(dump, name).isEmpty()) << name;
    run = m_frame.RunScript("press cancel\n",
                            R"({"interfaces": ["IDtmUiRegistration", "IDtmUiData"]})");
    // ExpectReleased does not fit here, since it wants exit code 0. A script that names a widget
    // the dialog lacks ends with 5 and reports the script line.
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.errors.contains("run.script:1: unknown widget \"action4\""))
        << run.errors.toStdString();
}

}  // namespace
}  // namespace tavrik
