// tavrik-frame's scripts themselves: which lines it refuses and how it says so, where it
// stops, and that its commands act through the widgets as a person would.
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using testing::DumpWidget;
using testing::FrameProcess;
using testing::FrameRun;

// Runs tavrik-frame on short scripts and checks the exit status, the error text, the recorded
// calls and the JSON dumps and picture that the scripts write. Each test has its own FrameProcess;
// RunScript yields a FrameRun, and ReadJson with DumpWidget then picks widgets out of a dump. The
// tests assert that a run finished and succeeded before they read its dumps, since a run that
// stops early leaves later ones unwritten. One test starts the program through QProcess instead,
// because it needs a copy of it in another folder.
class ScriptTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests use m_frame without
    // checking it again.
    void SetUp() override { ASSERT_TRUE(m_frame.IsValid()); }
    FrameProcess m_frame;
};

TEST_F(ScriptTest, ABadLineEndsTheRunWithStatusFiveNamingTheLineAndTheReason) {
    const struct {
        const char* script;
        const char* says;
        // The rows marked true are well-formed and fail only against the running dialog or the
        // disk, such as an id without a widget or a missing folder.
        bool started;  // found while running, not while reading the script
    } cases[] = {
        {"# fine\n\ntpye 207 x\n", "run.script:3: unknown command \"tpye\"", false},
        {"type 207\n", "run.script:1: type: needs a text to type", false},
        {"type name x\n", "run.script:1: type: \"name\" is not a dialog item id", false},
        {"clear\n", "run.script:1: clear: needs a dialog item id", false},
        {"choose 210 first\n", "run.script:1: choose: \"first\" is not an entry index", false},
        {"choose 210 -1\n", "run.script:1: choose: \"-1\" is not an entry index", false},
        {"press okay\n", "run.script:1: press: \"okay\" is not ok, cancel, help or an action id",
         false},
        {"press ok now\n", "run.script:1: press: unexpected \"now\"", false},
        {"toolbar up\n", "run.script:1: toolbar: \"up\" is not a command id", false},
        {"key Tab Hyper+Q\n", "run.script:1: key: \"Hyper+Q\" is not a key", false},
        {"key\n", "run.script:1: key: needs keys", false},
        {"answer maybe\n", "run.script:1: answer: \"maybe\" is not yes or no", false},
        {"update one text\n", "run.script:1: update: \"one\" is not an update kind", false},
        {"update 4294967296 x\n", "run.script:1: update: \"4294967296\" is not", false},
        {"dtminfo state\n", "run.script:1: dtminfo: \"state\" is not NAME=VALUE", false},
        {"dtminfo =x\n", "run.script:1: dtminfo: \"=x\" is not NAME=VALUE", false},
        {"resize 0 100\n", "run.script:1: resize: needs a width and a height", false},
        {"resize 100\n", "run.script:1: resize: needs a width and a height", false},
        {"resize 640 4097\n",
         "run.script:1: resize: needs a width and a height from 1 to 4096 pixels, not \"640 4097\"",
         false},
        {"wait 1.5\n", "run.script:1: wait: \"1.5\" is not a time", false},
        {"wait 600001\n", "run.script:1: wait: \"600001\" is not a time", false},
        {"dump\n", "run.script:1: dump: needs a path", false},
        {"pick\n", "run.script:1: pick: needs the name of an entry", false},
        {"wait 0\ntype 208 x\n", "run.script:2: unknown widget \"208\"", true},
        {"press 9\n", "run.script:1: unknown widget \"action9\"", true},
        {"toolbar 13\n", "run.script:1: unknown widget \"tool13\"", true},
        {"clear 210\n", "run.script:1: item 210 holds no text to clear", true},
        {"choose 207 0\n", "run.script:1: item 207 is no drop-down list", true},
        {"choose 210 2\n", "run.script:1: item 210 has 2 entries, so there is no entry 2", true},
        {"pick nothing-like-this.eds\n",
         "run.script:1: the file list shows no entry \"nothing-like-this.eds\"", true},
        {"dump missing/dump.json\n", "run.script:1: cannot write the dump missing/dump.json", true},
        {"screenshot missing/shot.png\n",
         "run.script:1: cannot write the screenshot missing/shot.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const FrameRun run = m_frame.RunScript(c.script);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 5);
        // One newline means one message on one line, with nothing else on the error stream.
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.startsWith("tavrik-frame: " + m_frame.Path("run.script")))
            << run.errors.toStdString();
        // A search and not a comparison, so a row may leave off the end of a message, as the one
        // for 4294967296 does.
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.says))) << run.errors.toStdString();
        // A script that was read whole runs; a wrong one never reaches the component. A
        // line that fails while running still lets the UI go in order.
        EXPECT_EQ(run.Calls("Init").size(), c.started ? 1 : 0);
        EXPECT_EQ(run.Calls("UnregisterUI").size(), c.started ? 1 : 0);
    }
}

TEST_F(ScriptTest, TheCommandLineRefusesAScriptItCannotUse) {
    // The first row names a script that is not written. The second names a readable one, so only
    // the pair of options can be at fault.
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"--script", m_frame.Path("absent.script")}, "cannot read the script"},
        {{"--script", m_frame.Path("run.script"), "--screenshot", m_frame.Path("x.png")},
         "--script and --screenshot cannot be used together"},
    };
    m_frame.Write("run.script", "wait 0\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const FrameRun run = m_frame.Run(c.arguments);
        ASSERT_TRUE(run.finished);
        // Status 2 stands for a refused command line, against 5 for a refused script line.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.says))) << run.errors.toStdString();
    }
}

TEST_F(ScriptTest, TheRunStopsWhenTheUiIsReleasedAndOtherwiseClosesItAtTheEnd) {
    // Cancel closes the UI: the lines after it are not run, not even a wrong one.
    FrameRun run = m_frame.RunScript("press cancel\ntype 999 never\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    EXPECT_EQ(run.Calls("CloseUI").size(), 1);

    // A wait is cut short by the release.
    m_frame.Write("out/x", "");
    // 600000 is the longest wait a script may ask for, as 600001 is refused above; the run has to
    // end without sitting it out.
    run = m_frame.RunScript("folder out\ntype 207 device\nanswer yes\npress ok\nwait 600000\n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // A single export shows that OK did its work before the release ended the script.
    EXPECT_EQ(run.Calls("ExportEds").size(), 1);

    // At the end the frame closes as when a person closes its window: no CloseUI, straight
    // to PrepareToRelease.
    run = m_frame.RunScript("# only a comment\n\n   \n");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.Calls("CloseUI").isEmpty());
    // value(0) gives an empty entry when the call was not recorded, so a missing call fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(run.Calls("PrepareToRelease").value(0).value("result"), QJsonValue(true));
    EXPECT_EQ(run.Calls("InPlaceDeactivate").size(), 1);
}

TEST_F(ScriptTest, KeysComeFromTheInputLibraryBesideTheProgramAndNeverFromTheWorkingFolder) {
    // A copy of the programs' folder without the input library, run in a folder that has
    // one: the script's keys cannot be typed, and the frame says where it looked.
    const QString bin = m_frame.Path("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // The input library is left out of this list on purpose. Each copy is asserted, or a failure
    // further down could have another cause.
    for (const char* name : {"tavrik-frame", "libtavrik_ui.so.1", "libTavrik.so", "Quenlor.rcc"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRIK_BIN_DIR "/") + QLatin1String(name),
                                bin + QLatin1Char('/') + QLatin1String(name)))
            << name;
    }
    const QString input = QStringLiteral(TAVRIK_BIN_DIR "/libtavrik-frame-input.so");
    // A decoy: this folder becomes the working directory of the run, where the library must not be
    // picked up.
    ASSERT_TRUE(QFile::copy(input, m_frame.Path("libtavrik-frame-input.so")));
    const QString script = m_frame.Write("keys.script", "type 207 device\n");
    // Runs the copy in bin and returns its exit status with its error text. Script and environment
    // are the same at each call, so the calls below differ only in where the library lies.
    const auto run = [&] {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The store and HOME point into the test's folder, which keeps the user's own
        // registrations and settings out of the result.
        variables.insert(QStringLiteral("TAVRIK_REGISTRY"), m_frame.Path("registry.ini"));
        variables.insert(QStringLiteral("HOME"), m_frame.Folder());
        QProcess process;
        process.setProcessEnvironment(variables);
        process.setWorkingDirectory(m_frame.Folder());
        process.start(bin + QStringLiteral("/tavrik-frame"),
                      {QStringLiteral("--component"), bin + QStringLiteral("/libTavrik.so"),
                       QStringLiteral("--script"), script});
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda with a
        // result cannot do.
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::make_pair(process.exitCode(),
                              QString::fromLocal8Bit(process.readAllStandardError()));
    };
    const auto [missing, told] = run();
    // Status 0 means that some input library was loaded. The run without the decoy tells which: if
    // it fails, the decoy had been used and the test fails; if it succeeds again, the absence of
    // the library cannot be tested on this system and the test is skipped.
    if (missing == 0) {
        // The working folder's copy or an installed one answered: without the first, only
        // the second can.
        ASSERT_TRUE(QFile::remove(m_frame.Path("libtavrik-frame-input.so")));
        ASSERT_EQ(run().first, 0) << "the frame loaded the input library of its working folder";
        GTEST_SKIP() << "an installed input library answered";
    }
    EXPECT_EQ(missing, 5) << told.toStdString();
    // The program's own folder must come first in the list of places, right after "none of".
    EXPECT_TRUE(told.contains(QStringLiteral("keys.script:1: the script input "
                                             "libtavrik-frame-input.so is in none of ") +
                              bin + QStringLiteral("/libtavrik-frame-input.so")))
        << told.toStdString();

    // Beside the program it is found.
    ASSERT_TRUE(QFile::copy(input, bin + QStringLiteral("/libtavrik-frame-input.so")));
    // Only the library beside the program is new, so it must account for the change from status 5
    // to 0. The decoy is still in the working folder.
    const auto [found, said] = run();
    EXPECT_EQ(found, 0) << said.toStdString();
}

TEST_F(ScriptTest, CommandsActThroughTheWidgetsAsAPersonWould) {
    QDir().mkpath(m_frame.Path("out/deeper"));
    // The name field goes through a#b, a# and a#a#. The # in a#b follows no blank and is text; End
    // and Backspace drop the b; Ctrl+A and Ctrl+C copy a#, and End clears the selection so that
    // Ctrl+V appends instead of replacing. The commands run in order, so each dump catches one
    // stage.
    const FrameRun run = m_frame.RunScript(
        "folder out/deeper\n"
        "toolbar 11\n"  // up one folder: out
        "toolbar 12\n"  // a new folder in out
        "dump folders.json\n"
        "type 207 a#b  # the comment starts after a blank\n"
        "key Tab\n"
        "dump tabbed.json\n"
        "key Shift+Tab\n"
        "key End Backspace\n"
        "dump edited.json\n"
        "key Ctrl+A Ctrl+C End Ctrl+V\n"
        "dump pasted.json\n"
        "resize 500 420\n"
        "dump narrow.json\n"
        "screenshot narrow.png\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QJsonObject folders = m_frame.ReadJson("folders.json");
    EXPECT_EQ(DumpWidget(folders, "203").value("text").toString(), m_frame.Path("out"));
    EXPECT_TRUE(QDir(m_frame.Path("out/New Folder")).exists());
    QStringList listed;
    for (const QJsonValue& entry : DumpWidget(folders, "205").value("entries").toArray())
        listed << entry.toString();
    // The lists are compared with their order, so the new folder must also stand in its sorted
    // place.
    EXPECT_EQ(listed, QStringList({"deeper", "New Folder"}));
    EXPECT_EQ(DumpWidget(folders, "tool11").value("toolTip").toString(),
              QStringLiteral("Up one folder"));

    const QJsonObject tabbed = m_frame.ReadJson("tabbed.json");
    EXPECT_EQ(DumpWidget(tabbed, "207").value("text").toString(), QStringLiteral("a#b"));
    // The dump tells the focus twice, by name at its top and by a flag on the widget, and both
    // must agree.
    EXPECT_EQ(tabbed.value("focus").toString(), QStringLiteral("210"));
    EXPECT_EQ(DumpWidget(tabbed, "210").value("focus"), QJsonValue(true));
    const QJsonObject edited = m_frame.ReadJson("edited.json");
    EXPECT_EQ(edited.value("focus").toString(), QStringLiteral("207"));
    EXPECT_EQ(DumpWidget(edited, "207").value("text").toString(), QStringLiteral("a#"));
    EXPECT_EQ(DumpWidget(m_frame.ReadJson("pasted.json"), "207").value("text").toString(),
              QStringLiteral("a#a#"));

    // Narrower: the name field shrinks with the control, the label beside it stays.
    const QJsonObject narrow = m_frame.ReadJson("narrow.json");
    const QJsonObject control = narrow.value("control").toObject().value("geometry").toObject();
    EXPECT_EQ(control.value("width").toInt(), 500);
    EXPECT_EQ(control.value("height").toInt(), 420);
    // tabbed.json was written before the resize and so serves as the wide state.
    const QJsonObject wide = DumpWidget(tabbed, "207").value("geometry").toObject();
    const QJsonObject shrunk = DumpWidget(narrow, "207").value("geometry").toObject();
    EXPECT_LT(shrunk.value("width").toInt(), wide.value("width").toInt());
    EXPECT_EQ(shrunk.value("x"), wide.value("x"));
    // The label of the name field moves down with the bottom; the label above stays put.
    const QJsonObject label = DumpWidget(narrow, "206").value("geometry").toObject();
    // Only x and width are compared with the state before, because y follows the bottom edge.
    const QJsonObject labelBefore = DumpWidget(tabbed, "206").value("geometry").toObject();
    EXPECT_EQ(label.value("x"), labelBefore.value("x"));
    EXPECT_EQ(label.value("width"), labelBefore.value("width"));
    EXPECT_EQ(DumpWidget(narrow, "202").value("geometry"),
              DumpWidget(tabbed, "202").value("geometry"));
    // An image that cannot be loaded is null and has width 0, so the width check also catches a
    // missing or broken picture.
    const QImage picture(m_frame.Path("narrow.png"));
    EXPECT_EQ(picture.width(), 500);
}

// Each key has a dump of its own, so a mnemonic that does nothing shows the focus left by the one
// before: if Alt+F failed, format.json would still say 207.
TEST_F(ScriptTest, TheCaptionsMnemonicsTakeThePersonToTheirFields) {
    // Alt and the caption's marked letter, as a person presses them; the dialog opens with
    // the focus in the folder box (203).
    const FrameRun run = m_frame.RunScript(
        "key Alt+N\ndump name.json\nkey Alt+F\ndump format.json\nkey Alt+I\ndump folder.json\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(m_frame.ReadJson("name.json").value("focus").toString(), QStringLiteral("207"));
    EXPECT_EQ(m_frame.ReadJson("format.json").value("focus").toString(), QStringLiteral("210"));
    EXPECT_EQ(m_frame.ReadJson("folder.json").value("focus").toString(), QStringLiteral("203"));
}

TEST_F(ScriptTest, TheToolButtonsAreReachedWithTabAndAltUpGoesUpAFolder) {
    ASSERT_TRUE(QDir().mkpath(m_frame.Path("up/down")));
    // Four steps back from 207 pass 205, tool12 and tool11 and end on 203; three steps forward
    // lead over the same buttons to 205. Alt+Up is therefore pressed with the focus in the file
    // list.
    const FrameRun run = m_frame.RunScript(
        QStringLiteral("folder %1\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\n"
                       "dump 0.json\nkey Tab\ndump 1.json\nkey Tab\ndump 2.json\nkey Tab\n"
                       "dump 3.json\nkey Alt+Up\ndump 4.json\n")
            .arg(m_frame.Path("up/down"))
            .toUtf8());
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Back from the file name field to the folder box, then from the folder box over the two
    // buttons to the file list, as in a file dialog.
    EXPECT_EQ(m_frame.ReadJson("0.json").value("focus").toString(), QStringLiteral("203"));
    EXPECT_EQ(m_frame.ReadJson("1.json").value("focus").toString(), QStringLiteral("tool11"));
    EXPECT_EQ(m_frame.ReadJson("2.json").value("focus").toString(), QStringLiteral("tool12"));
    EXPECT_EQ(m_frame.ReadJson("3.json").value("focus").toString(), QStringLiteral("205"));
    EXPECT_EQ(DumpWidget(m_frame.ReadJson("4.json"), "203").value("text").toString(),
              m_frame.Path("up"));
}

TEST_F(ScriptTest, TheDumpDescribesEveryWidgetOfTheControl) {
    const FrameRun run = m_frame.RunScript("dump start.json\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject dump = m_frame.ReadJson("start.json");
    // The dialog opens with the focus in the file name field, where the user types first.
    EXPECT_EQ(dump.value("focus").toString(), QStringLiteral("207"));
    const QJsonArray widgets = dump.value("widgets").toArray();
    ASSERT_FALSE(widgets.isEmpty());
    // contains() asks for the key and not for a value, so an empty text or tooltip must be written
    // out too.
    for (const QJsonValue& value : widgets) {
        const QJsonObject widget = value.toObject();
        for (const char* key : {"objectName", "class", "text", "enabled", "visible", "geometry",
                                "focus", "toolTip"}) {
            EXPECT_TRUE(widget.contains(key)) << key;
        }
    }
    // A null text is not compared, as the folder box shows a path that depends on where the test
    // runs. An empty text or toolTip demands that the widget has none.
    const struct {
        const char* name;
        const char* className;
        const char* text;
        const char* toolTip;
    } expected[] = {
        {"202", "QLabel", "Search &in:", ""},
        {"203", "tavrik::CFolderCombo", nullptr, ""},
        {"205", "tavrik::CFileList", "", ""},
        {"207", "QLineEdit", "", "Name of the file to write, or its full path"},
        {"210", "QComboBox", "Electronic Data Sheet (*.eds)",
         "Format of the device description file"},
        {"213", "QToolBar", "", ""},
        {"tool12", "QToolButton", "", "Create a new folder"},
        {"action2", "QPushButton", "Help", ""},
        {"action3", "QPushButton", "OK", ""},
        {"action4", "QPushButton", "Cancel", ""},
        {"108", "QLabel", "DEMO-IO 16 CANopen", ""},
        {"110", "QLabel", "IO-NODE-5", ""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const QJsonObject widget = DumpWidget(dump, e.name);
        // Without this check, a widget missing from the dump would show up as a row of misleading
        // mismatches.
        ASSERT_FALSE(widget.isEmpty());
        EXPECT_EQ(widget.value("class").toString(), QString(e.className));
        // fromUtf8() turns a null pointer into an empty string, so without this guard the folder
        // box would have to be empty.
        if (e.text) {
            EXPECT_EQ(widget.value("text").toString(), QString::fromUtf8(e.text));
        }
        // Tooltips may come wrapped in markup that keeps them on one line.
        const QString toolTip = widget.value("toolTip").toString();
        // contains() is true for an empty string, so the next check is needed to catch a tooltip
        // where none is expected.
        EXPECT_TRUE(toolTip.contains(QString::fromUtf8(e.toolTip))) << toolTip.toStdString();
        EXPECT_EQ(toolTip.isEmpty(), QByteArray(e.toolTip).isEmpty()) << toolTip.toStdString();
        EXPECT_EQ(widget.value("visible"), QJsonValue(true));
    }
    for (int pane = 500; pane <= 508; ++pane)
        EXPECT_FALSE(DumpWidget(dump, QStringLiteral("pane%1").arg(pane)).isEmpty()) << pane;
    // Lists carry their entries and the current one.
    const QJsonObject formats = DumpWidget(dump, "210");
    EXPECT_EQ(formats.value("entries").toArray().size(), 2);
    // Entry 0 is the EDS format, whose text the table above expects as the text of 210.
    EXPECT_EQ(formats.value("currentIndex").toInt(), 0);
    EXPECT_EQ(DumpWidget(dump, "203").value("entries").toArray().last().toString(),
              QStringLiteral("/"));
    // Places are inside the control, which sits below the frame's menu bar.
    const QJsonObject ok = DumpWidget(dump, "action3").value("geometry").toObject();
    const QJsonObject control = dump.value("control").toObject().value("geometry").toObject();
    EXPECT_GT(ok.value("x").toInt(), 0);
    EXPECT_LT(ok.value("x").toInt() + ok.value("width").toInt(), control.value("width").toInt());
    // Adding 1 lets the button touch the bottom edge: in a control 420 high, a bottom of 420
    // passes and 421 fails. The right edge must stay strictly inside.
    EXPECT_LT(ok.value("y").toInt() + ok.value("height").toInt(),
              control.value("height").toInt() + 1);
    EXPECT_GT(control.value("y").toInt(), 0);
}

}  // namespace
}  // namespace tavrik
