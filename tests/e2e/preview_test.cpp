// tavrik-preview run as an author runs it: a separate process on the offscreen platform that
// shows a layout description in the component's frame, driven by scripts, looked at through
// widget dumps, and telling what its edit model received through the events file.
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"
#include "tests/support/fifo_watchdog.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tavrik {
namespace {

using testing::DumpWidget;
using testing::FrameProcess;

// The macro has to expand to a string literal, because it is joined with the rest of the path at
// compile time. The tests start the built program by this absolute path, so their own working
// directory does not matter.
const QString kPreview = QStringLiteral(TAVRIK_BIN_DIR "/tavrik-preview");
const QString kExamples = QStringLiteral(TAVRIK_SOURCE_DIR "/examples/layouts");

// Two views behind nested entries: a single column of three text controls (one without a
// tag) and a caption, and a tabbed container with two pages.
const QByteArray kLayout = R"(<LayoutDescription>
  <NavigationArea>
    <Entry label="Device" assignedApplicationViewId="1">
      <Entry label="Inputs" assignedApplicationViewId="2"/>
    </Entry>
  </NavigationArea>
  <ApplicationArea>
    <GenericView viewId="1" layoutManager="SingleColumnLayout">
      <FdtTextControl tag="name" label="Name"/>
      <FdtTextControl tag="speed" label="Speed" unit="rpm">
        <Validator type="numericRange" min="0" max="100"/>
      </FdtTextControl>
      <FdtTextControl controlId="7" label="Untagged"/>
      <FdtCaptionControl tag="title" label="Limits"/>
    </GenericView>
    <TabbedContainer viewId="2">
      <GenericView viewId="21" label="Filter" layoutManager="SingleColumnLayout">
        <FdtTextControl tag="filter" label="Filter"/>
      </GenericView>
      <GenericView viewId="22" label="Debounce" layoutManager="SingleColumnLayout">
        <FdtTextControl tag="debounce" label="Debounce"/>
      </GenericView>
    </TabbedContainer>
  </ApplicationArea>
</LayoutDescription>
)";

// Three states come from these data: "name" carries modified="1", "speed" has a plain value, and
// "filter" gets none. "speed" repeats the validator of its control because ControlData without one
// takes the control's validator away, and the tests that type 500 need the range 0 to 100.
// "debounce" belongs to the second page of the tabbed container, so its 3 appears only where that
// page got its data.
const QByteArray kData = R"(<Data>
  <ControlData tag="name" value="Pump 1" modified="1"/>
  <ControlData tag="speed" value="50">
    <Validator type="numericRange" min="0" max="100"/>
  </ControlData>
  <ControlData tag="debounce" value="3"/>
</Data>
)";

// What one run of the preview left behind, filled in by Finish. The default values describe a run
// that had to be killed, so a test asserts `finished` before it trusts the other fields.
struct PreviewRun {
    bool finished = false;
    // Stays -1 for a run that timed out or crashed; no test expects -1, so neither can pass for an
    // exit status of the program.
    int exitCode = -1;
    QString errors;  // standard error without the platform plugin's own remarks
    QString output;  // standard output
    QList<QJsonObject> events;

    // Filters by the "event" field and keeps the order of the events file, on which the tests that
    // compare lists of ids rely. With no match the list is empty; callers that then take
    // `.value(0)` get an empty object, whose fields fail the comparison instead of stopping the
    // test program.
    QList<QJsonObject> Events(const QString& name) const {
        QList<QJsonObject> found;
        for (const QJsonObject& event : events) {
            if (event.value("event").toString() == name) found.append(event);
        }
        return found;
    }
};

class PreviewTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes files or starts
    // a process without a usable folder.
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    // Starts the preview in the folder with these arguments and the events in "events.jsonl"
    // (not with --check, which writes none). `platform` replaces the offscreen one.
    void Start(QProcess& process, QStringList arguments,
               const QString& platform = QStringLiteral("offscreen")) const {
        // Starts from the tester's own environment, since the program may need variables such as
        // library paths from it, and then overrides what would tie the run to the tester's desktop
        // or home.
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        // With both display variables gone, a run on the xcb platform has no display to connect
        // to. The --check test depends on this to show that no window system is needed.
        variables.remove(QStringLiteral("DISPLAY"));
        variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The registry, the runtime directory and the home directory all point into the test's
        // folder, so a run neither reads the settings of the tester nor leaves anything behind in
        // them, and tests do not see each other's state.
        variables.insert(QStringLiteral("TAVRIK_REGISTRY"), m_folder.Path("registry.ini"));
        variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.Path("xdg"));
        variables.insert(QStringLiteral("HOME"), m_folder.Folder());
        const QString eventsFile = m_folder.Path("events.jsonl");
        // Several tests run the preview repeatedly in one folder, and Finish reads this file
        // whatever the arguments were. Without the removal, a run that writes no events, such as
        // one with --check, would report those of the run before.
        QFile::remove(eventsFile);
        // A test that passes its own --events keeps it. Finish still reads only "events.jsonl", so
        // such a run reports no events unless it names that same file.
        if (!arguments.contains(QStringLiteral("--events")) &&
            !arguments.contains(QStringLiteral("--check")))
            arguments << QStringLiteral("--events") << eventsFile;
        // Environment and working directory only count when set before start(). The working
        // directory is what makes relative names in scripts work: "dump start.json" lands in the
        // folder where the test then looks for it.
        process.setProcessEnvironment(variables);
        process.setWorkingDirectory(m_folder.Folder());
        process.start(kPreview, arguments);
    }

    // The usual way through the fixture: start, wait, collect. A test that has to change files
    // while the preview is running calls Start and Finish itself and keeps the QProcess.
    PreviewRun Run(const QStringList& arguments,
                   const QString& platform = QStringLiteral("offscreen")) const {
        QProcess process;
        Start(process, arguments, platform);
        return Finish(process);
    }

    // Waits for the preview to end and reads back what it said and wrote.
    // Up to 20 s for the running preview to write the file (a dump of its script).
    bool WaitForFile(QProcess& process, const char* name) const {
        // 400 rounds of 50 ms make the 20 s. waitForFinished serves as the pause, because it
        // returns at once when the process has already ended; a preview that died early therefore
        // uses up the rounds quickly instead of holding the test for the full time.
        for (int i = 0; i < 400 && !QFile::exists(m_folder.Path(name)); ++i)
            process.waitForFinished(50);
        // Tells only that the file exists, not that it is complete. The tests use it as a signal
        // that the script got this far and read the dump's content after Finish, when the process
        // can no longer be writing.
        return QFile::exists(m_folder.Path(name));
    }

    // Waits up to 60 s for the end of the process, then gathers exit status, output, errors and
    // events. It does not judge them; that is left to the test. The process must have been started
    // by Start for the events file to be where this looks.
    PreviewRun Finish(QProcess& process) const {
        PreviewRun run;
        if (!process.waitForFinished(60000)) {
            // A hanging preview is killed and waited for, so that it does not outlive the test,
            // and the run goes back with its defaults: `finished` false and no output at all.
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.finished = true;
        // QProcess gives a meaningful exit code only after a normal exit. A crash is mapped to -1
        // so that it cannot look like one of the statuses 0, 1, 2, 4 or 5 that the tests expect.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
        // Standard error is taken line by line because the tests count its lines: many expect
        // exactly one message, others none. Empty lines are dropped here and do not count.
        for (const QString& line : QString::fromLocal8Bit(process.readAllStandardError())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // These remarks come from Qt and its platform plugin, not from the preview, and depend
            // on the machine. Left in, they would break the checks for empty errors and for a
            // single line.
            if (line.startsWith(QLatin1String("This plugin does not support")) ||
                line.startsWith(QLatin1String("QStandardPaths:")) ||
                line.contains(QLatin1String("propagateSizeHints"))) {
                continue;
            }
            // The line break goes back on after each kept line, even where the last one had none,
            // so counting '\n' in `errors` gives the number of messages.
            run.errors += line + QLatin1Char('\n');
        }
        // One JSON object per line. The break at the end of the file leaves an empty last piece,
        // which is skipped. A line that does not parse still adds an empty object, whose missing
        // "seq" reads as 0 and so shows up in the test that checks the numbering.
        for (const QByteArray& line : m_folder.Read("events.jsonl").split('\n')) {
            if (!line.trimmed().isEmpty())
                run.events.append(QJsonDocument::fromJson(line).object());
        }
        return run;
    }

    // The fixture's layout and data with a script, and any further arguments.
    PreviewRun RunScript(const QByteArray& script, const QStringList& more = {}) const {
        // The three files are written anew for each call, so cases in a loop start from the same
        // layout and data even though they share the folder. Further arguments go last, after the
        // script.
        return Run(QStringList{m_folder.Write("layout.xml", kLayout), QStringLiteral("--data"),
                               m_folder.Write("data.xml", kData), QStringLiteral("--script"),
                               m_folder.Write("run.script", script)} +
                   more);
    }

    // A widget the dump does not have gives an empty object here, which equals no Rect. A single
    // number read from it would be 0, though, so the checks of a lone "y" compare against values
    // other than 0.
    static QJsonObject InView(const QJsonObject& dump, const QString& name) {
        return DumpWidget(dump, name).value("inView").toObject();
    }

    // Used for its folder and its file helpers; the preview process itself is run by the fixture.
    // GoogleTest makes a new fixture for each test, so files are shared between the runs of one
    // test but not between tests.
    FrameProcess m_folder;
};

// Built with the same four keys as the rectangles in a dump, so a whole place is compared in one
// check and a failure shows all four numbers together.
QJsonObject Rect(int x, int y, int width, int height) {
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

TEST_F(PreviewTest, TheDumpNamesTheWidgetsOfViewsAndControlsAndPlacesThemInTheirView) {
    const PreviewRun run = RunScript("dump start.json\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject dump = m_folder.ReadJson("start.json");

    // A control is named by its tag, or by "control" and its id when it has none, hence
    // "control7". Parts follow after a dot. The container with viewId 2 appears twice, as "view2"
    // and as its tab widget "tabs2", and its pages are listed although they have not been opened
    // yet.
    for (const char* name : {"view1", "name", "name.label", "name.indicator", "name.unit", "speed",
                             "control7", "control7.label", "title", "title.separator", "view2",
                             "tabs2", "view21", "view22", "filter", "debounce"}) {
        EXPECT_FALSE(DumpWidget(dump, name).isEmpty()) << name;
    }
    // Only the active view shows; the others wait hidden, not over the navigation tree.
    EXPECT_TRUE(DumpWidget(dump, "view1").value("visible").toBool());
    EXPECT_FALSE(DumpWidget(dump, "view2").value("visible").toBool());
    EXPECT_EQ(DumpWidget(dump, "speed").value("text").toString(), QStringLiteral("50"));
    EXPECT_EQ(DumpWidget(dump, "speed.unit").value("text").toString(), QStringLiteral("rpm"));
    // The default of true matters: a dump without the "readOnly" key would otherwise read as false
    // and pass.
    EXPECT_FALSE(DumpWidget(dump, "speed").value("readOnly").toBool(true));
    // The indicators as the data left them: modified, plain, and no data at all.
    EXPECT_EQ(DumpWidget(dump, "name.indicator").value("indicator").toInt(), 31);
    // 34 is expected both for "speed", whose data are not marked as modified, and for "control7",
    // which no data can reach for want of a tag. Only the modified="1" of "name" gives 31.
    EXPECT_EQ(DumpWidget(dump, "speed.indicator").value("indicator").toInt(), 34);
    EXPECT_EQ(DumpWidget(dump, "control7.indicator").value("indicator").toInt(), 34);

    // One column: rows 8 pixels apart from (8, 8), each as tall as its 32-pixel label; the
    // indicator after the 160-pixel label column, the field 10 pixels after the indicator.
    EXPECT_EQ(InView(dump, "name.label"), Rect(8, 8, 160, 32));
    // The numbers along the row add up: the label starts at 8 and is 160 wide, so the indicator
    // starts at 168; it is 16 wide and ends at 184, and 10 more pixels bring the field to 194.
    EXPECT_EQ(InView(dump, "name.indicator"), Rect(168, 8, 16, 16));
    EXPECT_EQ(InView(dump, "name"), Rect(194, 8, 150, 24));
    // Downwards, a row takes its 32 pixels and an 8 pixel gap, so the rows start at 8, 48, 88 and
    // 128. The field is only 24 high; the row follows the taller label.
    EXPECT_EQ(InView(dump, "speed.label"), Rect(8, 48, 160, 32));
    EXPECT_EQ(InView(dump, "control7.label").value("y").toInt(), 88);
    EXPECT_EQ(InView(dump, "title").value("y").toInt(), 128);
    // Outside any view there is no place in one.
    EXPECT_FALSE(DumpWidget(dump, "action3").contains("inView"));
    EXPECT_FALSE(DumpWidget(dump, "navigationTree").contains("inView"));
}

// The dump gives two rectangles for a widget in a view: "geometry", which follows scrolling, and
// "inView", which does not. This test scrolls a view and compares both before and after. Typing
// into "name" first puts the focus inside the view, so that PgDown reaches it.
TEST_F(PreviewTest, PlacesInTheViewStayWhenTheViewScrolls) {
    const PreviewRun run = RunScript(
        "resize 560 250\n"
        "dump top.json\n"
        "type name x\n"
        "key PgDown\n"
        "dump scrolled.json\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject top = m_folder.ReadJson("top.json");
    const QJsonObject scrolled = m_folder.ReadJson("scrolled.json");
    // The last parameter picks which of the two rectangles the y is taken from. An absent widget
    // or rectangle gives 0.
    const auto y = [](const QJsonObject& dump, const char* name, const char* key) {
        return DumpWidget(dump, name).value(key).toObject().value("y").toInt();
    };
    // The content moved up under the panel...
    ASSERT_TRUE(DumpWidget(scrolled, "viewVerticalScrollBar").value("visible").toBool());
    // A smaller y means the widget moved up. The scroll bar has to be visible first, or the window
    // would have been high enough and nothing could have moved.
    EXPECT_LT(y(scrolled, "title", "geometry"), y(top, "title", "geometry"));
    // ... and still stands where the layout put it.
    EXPECT_EQ(InView(scrolled, "title"), InView(top, "title"));
    EXPECT_EQ(InView(scrolled, "speed.label"), Rect(8, 48, 160, 32));
}

// Return commits the field. The script then leaves the view and comes back, which makes the view
// ask for its data again, so the second dump shows what the edit model kept and not merely what
// the field still displayed.
TEST_F(PreviewTest, ACommittedValueIsKeptAndSentBackModified) {
    const PreviewRun run = RunScript(
        "clear speed\n"
        "type speed 42\n"
        "key Return\n"
        "dump committed.json\n"
        "select Device/Inputs\n"
        "select Device\n"
        "dump again.json\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QList<QJsonObject> sets = run.Events("TextDataSet");
    // Exactly one: Return raises the event, and leaving the view afterwards must not commit the
    // same text a second time.
    ASSERT_EQ(sets.size(), 1);
    const QJsonObject set = sets.first();
    EXPECT_EQ(set.value("kind").toInt(), 2);
    EXPECT_EQ(set.value("viewId").toInt(), 1);
    EXPECT_EQ(set.value("tag").toString(), QStringLiteral("speed"));
    EXPECT_EQ(set.value("text").toString(), QStringLiteral("42"));
    // Compared as a QJsonValue on purpose. A missing key is an undefined value and equals neither
    // true nor false, while toBool() would turn it into false and let the check of "failed" below
    // pass unnoticed.
    EXPECT_EQ(set.value("valid"), QJsonValue(true));
    EXPECT_EQ(set.value("failed"), QJsonValue(false));
    EXPECT_EQ(set.value("message").toString(), QString());
    // Only the type is checked, because the layout gives "speed" no controlId and the number is
    // therefore not fixed by the test.
    EXPECT_TRUE(set.value("controlId").isDouble());

    // The same expectation for both moments: right after the commit and after the round trip
    // through the other view the text is 42 and the indicator 31, the value of modified data.
    for (const char* file : {"committed.json", "again.json"}) {
        SCOPED_TRACE(file);
        const QJsonObject dump = m_folder.ReadJson(file);
        EXPECT_EQ(DumpWidget(dump, "speed").value("text").toString(), QStringLiteral("42"));
        EXPECT_EQ(DumpWidget(dump, "speed.indicator").value("indicator").toInt(), 31);
    }
}

// The counterpart of the test before: the same script, but the model refuses the tag. The second
// --reject names a tag no control has, which shows that the option may be repeated and that an
// unused one is not an error.
TEST_F(PreviewTest, ARejectedTagFailsItsEventsAndShowsTheMessageAtTheControl) {
    const PreviewRun run = RunScript(
        "clear speed\n"
        "type speed 42\n"
        "key Return\n"
        "dump rejected.json\n"
        "select Device/Inputs\n"
        "select Device\n"
        "dump again.json\n",
        {"--reject", "speed=Only the DTM sets the speed", "--reject", "other=x"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    // Taken with value(0) and not first(), because first() must not be called on an empty list.
    // Without an event the checks below fail normally.
    const QJsonObject set = run.Events("TextDataSet").value(0);
    EXPECT_EQ(set.value("failed"), QJsonValue(true));
    EXPECT_EQ(set.value("message").toString(), QStringLiteral("Only the DTM sets the speed"));
    const QJsonObject indicator = DumpWidget(m_folder.ReadJson("rejected.json"), "speed.indicator");
    // Three states can now be told apart: 34 for plain data, 31 for modified data and 30 for a set
    // that failed.
    EXPECT_EQ(indicator.value("indicator").toInt(), 30);
    EXPECT_TRUE(indicator.value("toolTip").toString().contains("Only the DTM sets the speed"));
    // Nothing was kept: the view gets the value of the data again.
    EXPECT_EQ(DumpWidget(m_folder.ReadJson("again.json"), "speed").value("text").toString(),
              QStringLiteral("50"));
}

// The script addresses entries by the path of their labels and pages by container id and page
// index. An index counts from 0, so "tab 2 1" opens the second page of container 2, which is view
// 22.
TEST_F(PreviewTest, SelectAndTabReachEntriesAndPagesAndEachActivationBringsItsData) {
    const PreviewRun run = RunScript(
        "select Device/Inputs\n"
        "dump first-page.json\n"
        "tab 2 1\n"
        "dump second-page.json\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    QList<int> activated;
    for (const QJsonObject& event : run.Events("ViewActivated")) {
        EXPECT_EQ(event.value("kind").toInt(), 9);
        activated << event.value("viewId").toInt();
    }
    // The start, then the container with its first page, then the second page.
    EXPECT_EQ(activated, QList<int>({1, 21, 2, 22}));
    QList<int> seqs;
    for (const QJsonObject& event : run.events) seqs << event.value("seq").toInt();
    // Over all kinds of events the numbers run 1, 2, 3 and so on without a gap, so a lost, doubled
    // or reordered line in the events file is noticed here.
    for (qsizetype i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs.at(i), i + 1);

    const QJsonObject first = m_folder.ReadJson("first-page.json");
    EXPECT_TRUE(DumpWidget(first, "view21").value("visible").toBool());
    EXPECT_FALSE(DumpWidget(first, "view1").value("visible").toBool());
    const QJsonObject second = m_folder.ReadJson("second-page.json");
    // currentIndex 1 and the visible view 22 are two sides of the same change. The 3 in "debounce"
    // shows that a page gets its data when it is opened and not only at the start.
    EXPECT_EQ(DumpWidget(second, "tabs2").value("currentIndex").toInt(), 1);
    EXPECT_TRUE(DumpWidget(second, "view22").value("visible").toBool());
    EXPECT_EQ(DumpWidget(second, "debounce").value("text").toString(), QStringLiteral("3"));
}

TEST_F(PreviewTest, AScriptLineThatCannotBeCarriedOutEndsWithStatusFive) {
    const struct {
        const char* script;
        const char* says;
    } cases[] = {
        {"select Device/Outputs\n",
         "run.script:1: the navigation tree shows no entry \"Device/Outputs\""},
        {"select Inputs\n", "run.script:1: the navigation tree shows no entry \"Inputs\""},
        {"tab 2 2\n", "run.script:1: tabs2 has 2 tabs, so there is no tab 2"},
        {"tab 9 0\n", "run.script:1: unknown widget \"tabs9\""},
        {"tab 2\n", "run.script:1: tab: \"\" is not a tab index"},
        {"select Device//Inputs\n", "run.script:1: select: \"Device//Inputs\" has an empty label"},
        {"type nothing x\n", "run.script:1: unknown widget \"nothing\""},
        {"click nothing\n", "run.script:1: unknown widget \"nothing\""},
        {"click name more\n", "run.script:1: click: unexpected \"more\""},
        // What only the export dialog has is not a preview command.
        {"folder /tmp\n", "run.script:1: unknown command \"folder\""},
        {"answer yes\n", "run.script:1: unknown command \"answer\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const PreviewRun run = RunScript(c.script);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 5);
        // One line means that the script stopped at its first failing command and that nothing
        // else, such as a warning from the shutdown, was printed with it.
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        // Checks the front of the message, which is the program name and the full path of the
        // script. The case's own text begins with the bare file name, so it is looked for anywhere
        // in the line just below.
        EXPECT_TRUE(run.errors.startsWith("tavrik-preview: " + m_folder.Path("run.script")))
            << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.says))) << run.errors.toStdString();
    }
}

TEST_F(PreviewTest, TheFrameKeepsItsOwnCommandsAndDialogItemIds) {
    // One script reader for both programs: the preview's commands are not the frame's.
    const QString script = m_folder.Write("frame.script", "select Device\n");
    QProcess process;
    // Start cannot be used here, since it always starts the preview and adds --events. Only the
    // platform has to be set for this run; the program fails on the script's first line.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(variables);
    process.start(QStringLiteral(TAVRIK_BIN_DIR "/tavrik-frame"), {"--script", script});
    ASSERT_TRUE(process.waitForFinished(60000));
    // The same status as the preview gives for a script line it cannot carry out.
    EXPECT_EQ(process.exitCode(), 5);
    EXPECT_TRUE(
        process.readAllStandardError().contains("frame.script:1: unknown command \"select\""));
}

// The script asks for a dump after the button. Whether that file exists tells whether the script
// went on after the click, which is how the test sees that the user interface had closed.
TEST_F(PreviewTest, OkAndCancelCloseThePreviewAndHelpOnlyWritesItsEvent) {
    // A DTM without IDtmUiServices cannot be asked to close the UI; the preview closes all
    // the same.
    const QString noServices = m_folder.Write(
        "no-services.json", R"({"interfaces": ["IDtmUiRegistration", "IDtmUiData"]})");
    // The profile in the last case leaves out IDtmUiServices; it must end exactly as the first one
    // does. Help is expected as action 2, ok as 3 and cancel as 4.
    const struct {
        const char* button;
        int actionId;
        QStringList more;
    } cases[] = {
        {"ok", 3, {}},
        {"cancel", 4, {}},
        {"ok", 3, {"--dtm", noServices}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.more.isEmpty() ? "" : " without services"));
        // The cases share one folder. A file left over from somewhere else would make the check at
        // the end of the loop fail although this run had closed properly.
        QFile::remove(m_folder.Path("after.json"));
        const PreviewRun run =
            RunScript(QByteArray("press help\npress ") + c.button + "\ndump after.json\n", c.more);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        QList<int> actions;
        for (const QJsonObject& event : run.Events("Action")) {
            EXPECT_EQ(event.value("kind").toInt(), 3);
            EXPECT_EQ(event.value("checkState").toInt(), 2);
            EXPECT_EQ(event.value("failed"), QJsonValue(false));
            actions << event.value("actionId").toInt();
        }
        // Both presses raise one action each and in the order of the script, for example 2 and
        // then 3 for ok. Closing must not add a further action of its own.
        EXPECT_EQ(actions, QList<int>({2, c.actionId}));
        // The script ended with the close: Help left the UI open, OK and Cancel did not.
        EXPECT_FALSE(QFile::exists(m_folder.Path("after.json")));
    }
}

TEST_F(PreviewTest, ALayoutDescriptionThatCannotBeBuiltExitsFourWithFileAndLine) {
    // The expected text follows directly after the path, so it starts with the line number. In the
    // first three cases the offending line is the fourth: the closing tag that does not match, the
    // second view, and the control. An empty document has no line to name, so only ": " follows.
    const struct {
        const char* name;
        const char* layout;
        const char* says;  // after "tavrik-preview: PATH"
    } cases[] = {
        {"not well-formed",
         "<LayoutDescription>\n  <ApplicationArea>\n    <GenericView viewId=\"1\">\n"
         "  </ApplicationArea>\n</LayoutDescription>\n",
         ":4: Opening and ending tag mismatch"},
        {"autoSizeLables in capitals",
         "<LayoutDescription>\n  <ApplicationArea>\n    <GenericView viewId=\"1\"/>\n"
         "    <GenericView viewId=\"2\" autoSizeLables=\"TRUE\"/>\n"
         "  </ApplicationArea>\n</LayoutDescription>\n",
         ":4: error: autoSizeLables=\"TRUE\": Input format is not valid (1, true, 0, false or "
         "empty); the load stops here"},
        {"a group type that is no number",
         "<LayoutDescription>\n  <ApplicationArea>\n    <GenericView viewId=\"1\">\n"
         "      <FdtTextControl tag=\"a\" groupType=\"x\"/>\n    </GenericView>\n"
         "  </ApplicationArea>\n</LayoutDescription>\n",
         ":4: error: groupType=\"x\": Input format is not valid; the load stops here"},
        {"empty", "", ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_folder.Write("layout.xml", c.layout);
        const PreviewRun run = Run({path});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 4);
        // The load stops at the first error, so there is one message even where more of the
        // document could not be used.
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.startsWith("tavrik-preview: " + path + QString::fromUtf8(c.says)))
            << run.errors.toStdString();
    }
    // Control data are an author's document as well.
    const PreviewRun run =
        Run({m_folder.Write("layout.xml", kLayout), "--data",
             m_folder.Write("data.xml", "<Data>\n<ControlData tag='a'>\n</Data>\n")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.errors.startsWith("tavrik-preview: " + m_folder.Path("data.xml") + ":3: "))
        << run.errors.toStdString();
}

// Status 2 stands for a command line that cannot be used, which includes its script and its events
// file; status 4 for a description, data, profile or device file that cannot be read or built.
// Each case must also end by itself, with a single line that says why.
TEST_F(PreviewTest, TheCommandLineRefusesWhatItCannotUse) {
    const QString layout = m_folder.Write("layout.xml", kLayout);
    // Files are read and written only where a regular file is; a FIFO is neither waited on
    // (a reader that would wait is let go by the watchdog, and the test fails) nor replaced.
    const QString input = m_folder.Path("in.fifo");
    const QString output = m_folder.Path("out.fifo");
    ASSERT_TRUE(MakeSpecialFile(testing::SpecialFile::Fifo, input));
    ASSERT_TRUE(MakeSpecialFile(testing::SpecialFile::Fifo, output));
    // Has to come after the FIFO is made and before the first run, so that it covers all the cases
    // below. Only the input FIFO is watched; the output one is checked by its file type at the
    // end.
    const testing::FifoWatchdog watchdog(input);
    // A few cases depend on details. /dev/full can be opened, but writing to it fails, so the
    // error only appears on writing; --screenshot lets such a run end by itself. In the profile,
    // ":1:2" is the opening quote of "colour", right behind the brace. 4097 is one more than the
    // largest size, and the second line of broken.eds has no equals sign.
    const struct {
        QStringList arguments;
        int exitCode;
        QString says;
    } cases[] = {
        {{}, 2, "needs a layout description"},
        {{layout, layout}, 2, "one layout description only"},
        {{layout, "--reject", "speed"}, 2, "--reject needs TAG=TEXT, not 'speed'"},
        {{layout, "--reject", "=text"}, 2, "--reject needs TAG=TEXT"},
        {{layout, "--size", "wide"}, 2, "--size needs WIDTHxHEIGHT"},
        {{layout, "--trace", "x"}, 2, "unknown argument '--trace'"},
        {{layout, "--events", m_folder.Path("no/such/folder/events.jsonl")},
         2,
         "cannot write the events"},
        {{layout, "--events", "/dev/full", "--screenshot", m_folder.Path("shot.png")},
         2,
         "cannot write the events /dev/full"},
        {{m_folder.Path("absent.xml")}, 4, "absent.xml: cannot be read"},
        {{layout, "--dtm", m_folder.Write("profile.json", R"({"colour": 1})")},
         4,
         "profile.json:1:2: unknown key \"colour\""},
        {{m_folder.Folder()}, 4, "is a folder"},
        {{input}, 4, "in.fifo: cannot be read: it is a named pipe"},
        {{layout, "--data", input}, 4, "in.fifo: cannot be read: it is a named pipe"},
        {{layout, "--dtm", input}, 4, "cannot read the profile " + input + ": it is a named pipe"},
        {{layout, "--script", input}, 2, "cannot read the script " + input + ": it is a named pipe"},
        {{layout, "--events", output, "--screenshot", m_folder.Path("shot.png")},
         2,
         "cannot write the events " + output + ": it is a named pipe"},
        {{layout, "--size", "4097x600"}, 2, "--size needs WIDTHxHEIGHT in pixels, each from 1 to 4096"},
        {{layout, "--device", layout}, 2, "--device shows the layout made from"},
        {{layout, "--write-layout", m_folder.Path("out.xml")}, 2, "--write-layout writes the layout made from --device"},
        {{"--device", layout, "--watch"}, 2, "--device makes its own control data"},
        {{"--device", input}, 4, "in.fifo"},
        {{"--device", m_folder.Write("broken.eds", "[FileInfo]\nno value here\n")}, 4, "broken.eds:2:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        // Run still adds --events where the case has neither that nor --check, so the first case
        // is a command line with an option but no description.
        const PreviewRun run = Run(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.says)) << run.errors.toStdString();
    }
    EXPECT_FALSE(watchdog.FoundReader());
    // lstat looks at the name itself and does not open it or follow a link, so it shows whether a
    // regular file was put in place of the FIFO. The word struct is needed because a function of
    // the same name exists.
    struct stat status {};
    EXPECT_TRUE(::lstat(QFile::encodeName(output).constData(), &status) == 0 &&
                S_ISFIFO(status.st_mode));
}

// The device files written by others: each one's parameters are shown, the layout made of
// them is written and checks without a finding, and a typed value goes through the validator
// of its data type, its event naming the object and sub-index.
TEST_F(PreviewTest, EveryRealDeviceIsShownFromItsFileAndItsLayoutChecksWithoutAFinding) {
    const QDir devices(QStringLiteral(TAVRIK_SOURCE_DIR "/tests/data/devices"));
    // Sorted by name, so that the files are gone through in the same order on each machine. A
    // folder that is missing gives an empty list, which the next check turns into a failure
    // instead of a loop that tests nothing.
    const QStringList files = devices.entryList({"*.eds", "*.dcf"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 3);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString device = devices.filePath(name);
        const QString written = m_folder.Path(name + ".xml");
        // One run does both jobs: it checks the device file and writes the layout made from it.
        // Warnings do not change the status, so 0 is expected even for a file that breaks rules.
        PreviewRun run = Run({"--check", "--device", device, "--write-layout", written});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
        // Only the rules the file itself breaks (canopen-sample.eds breaks some), each on its
        // line; nothing of the layout made from it.
        for (const QString& line : run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The path at the start tells the source of a finding. A finding about the layout
            // would not begin with the device file's path, and one that is an error would not
            // contain ": warning: "; either fails here.
            EXPECT_TRUE(line.startsWith(device + QLatin1Char(':')) &&
                        line.contains(QLatin1String(": warning: ")))
                << line.toStdString();
        }
        // The written layout is now checked as a file of its own, without the device file, and
        // must give no finding at all, not even a warning.
        run = Run({"--check", written});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();

        // 1017h, the producer heartbeat time, is an UNSIGNED16 every one of these devices has.
        run = Run({"--device", device, "--script",
                   m_folder.Write("device.script",
                                  "clear 1017sub00\ntype 1017sub00 70000\nkey Return\n"
                                  "clear 1017sub00\ntype 1017sub00 500\nkey Return\n")});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QList<QJsonObject> sets = run.Events("TextDataSet");
        // Two events for two commits: a text the validator refuses is still reported, only marked
        // as not valid.
        ASSERT_EQ(sets.size(), 2);
        EXPECT_EQ(sets[0].value("tag").toString(), QStringLiteral("1017sub00"));
        // An UNSIGNED16 ends at 65535, so 70000 has to be refused and 500 accepted. Both together
        // show that the validator was chosen by the data type and does not simply refuse
        // everything.
        EXPECT_EQ(sets[0].value("valid"), QJsonValue(false)) << "70000 is beyond UNSIGNED16";
        EXPECT_EQ(sets[1].value("text").toString(), QStringLiteral("500"));
        EXPECT_EQ(sets[1].value("valid"), QJsonValue(true));
    }
}

// The level is changed by the script while the view is already shown, so the test also covers that
// open fields follow such a change.
TEST_F(PreviewTest, AnObserverGetsReadOnlyFields) {
    const PreviewRun run = RunScript(
        "dtminfo userLevel=observer\n"
        "dump observer.json\n"
        "type speed 1\n"
        "key Return\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject dump = m_folder.ReadJson("observer.json");
    EXPECT_TRUE(DumpWidget(dump, "speed").value("readOnly").toBool());
    // Typing into a read-only field and pressing Return is not a script error, as the status 0
    // above shows; the keys just have no effect and no event is raised.
    EXPECT_TRUE(run.Events("TextDataSet").isEmpty());
}

TEST_F(PreviewTest, EveryExampleLayoutOpensWithItsData) {
    QStringList layouts;
    for (const QString& name : QDir(kExamples).entryList({"*.xml"}, QDir::Files)) {
        // Layouts and their data lie side by side and both end in .xml, so the data files are
        // sorted out by their ending; opened as layouts they would fail.
        if (!name.endsWith(QLatin1String("-data.xml"))) layouts << name;
    }
    // Without this a wrong folder would give an empty list and the test would pass without opening
    // anything.
    ASSERT_FALSE(layouts.isEmpty());
    for (const QString& name : layouts) {
        SCOPED_TRACE(name.toStdString());
        QStringList arguments{QDir(kExamples).filePath(name), "--screenshot",
                              m_folder.Path("example.png")};
        // The name is copied first because replace() changes the string it is called on and the
        // loop variable is const. For example "gallery.xml" becomes "gallery-data.xml".
        const QString data = QDir(kExamples).filePath(QString(name).replace(".xml", "-data.xml"));
        // Data are optional for an example; without a data file the layout is opened alone.
        if (QFile::exists(data)) arguments << "--data" << data;
        const PreviewRun run = Run(arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        // An image that is missing or cannot be decoded loads as a null image, so this covers
        // both.
        EXPECT_FALSE(QImage(m_folder.Path("example.png")).isNull());
        // The screenshot closes as Cancel does.
        EXPECT_EQ(run.Events("Action").value(0).value("actionId").toInt(), 4);
    }
}

TEST_F(PreviewTest, TheScriptOfMakePreviewPicturesTheInputsPage) {
    // The script saves into "demo-output" below the working directory, which Start sets to the
    // test's folder. The folder is made beforehand, as the script is run here outside the source
    // tree.
    QDir().mkpath(m_folder.Path("demo-output"));
    const QString example = kExamples + "/device-settings";
    const PreviewRun run = Run({example + ".xml", "--data", example + "-data.xml", "--size",
                                "800x560", "--script", example + ".script"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The Inputs container came up with its first page.
    QList<int> activated;
    for (const QJsonObject& event : run.Events("ViewActivated"))
        activated << event.value("viewId").toInt();
    // As in the test of select and tab, the first page is reported before its container. No
    // further page is opened by this script.
    EXPECT_EQ(activated, QList<int>({1, 21, 2}));
    const QImage picture(m_folder.Path("demo-output/preview.png"));
    // The width asked for with --size has to be the width of the saved picture.
    EXPECT_EQ(picture.width(), 800);
}

// ---- --check ------------------------------------------------------------------------------------

TEST_F(PreviewTest, CheckPrintsOneLinePerFindingAndFailsOnlyOnErrors) {
    // The expected lines are prefixes without the path. ":13:" is the line of the control without
    // a tag in kLayout, counted from its first line, so adding or removing lines above that
    // control changes this number. The status is 1 as soon as one finding is an error and 0 for
    // warnings alone, however many there are.
    const struct {
        const char* name;
        const char* layout;
        int exitCode;
        QStringList output;  // after "PATH"
    } cases[] = {
        {"the fixture's layout",
         kLayout.constData(),
         0,
         {":13: warning: <FdtTextControl> \"Untagged\" has no tag: no control data reach it and "
          "its events carry none"}},
        {"warnings only",
         "<L>\n<NavigationArea><Entry label=\"A\" "
         "assignedApplicationViewId=\"9\"/></NavigationArea>\n"
         "<ApplicationArea><GenericView viewId=\"1\" "
         "autoSizeLabels=\"1\"/></ApplicationArea>\n</L>\n",
         0,
         {":2: warning: the navigation entry \"A\" opens view 9, which no view describes",
          ":3: warning: <GenericView> does not read the attribute autoSizeLabels; did you mean "
          "autoSizeLables?"}},
        {"an error among warnings",
         "<L><ApplicationArea>\n<GenericView viewId=\"1\" autoSizeLables=\"TRUE\">\n"
         "<FdtTextControl label=\"x\"/>\n</GenericView></ApplicationArea></L>\n",
         1,
         {":2: error: autoSizeLables=\"TRUE\": Input format is not valid (1, true, 0, false or "
          "empty); the load stops here",
          ":3: warning: <FdtTextControl> \"x\" has no tag: no control data reach it and its events "
          "carry none"}},
        {"a text that does not load", "<L>\n<ApplicationArea>\n</L>\n", 1, {":3: error: "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_folder.Write("layout.xml", c.layout);
        // No window, so no display either: a platform that cannot start does not matter.
        const PreviewRun run = Run({"--check", path}, QStringLiteral("xcb"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        // Findings are the result of a check and go to standard output; standard error stays empty
        // even when the status is 1.
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        const QStringList lines = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Must be a fatal check: the loop below uses the index of the printed lines for the
        // expected ones, and more lines than expected would read past the end of that list. It
        // also makes an extra finding a failure.
        ASSERT_EQ(lines.size(), c.output.size()) << run.output.toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines.at(i).startsWith(path + c.output.at(i))) << lines.at(i).toStdString();
    }
}

// Names are compared between the two files: data for a tag no control has are reported with the
// nearest existing name. The findings of the layout come first, then those of the data, each under
// the path of its own file.
TEST_F(PreviewTest, CheckTellsTheControlDataAndTheFilesItCannotRead) {
    const QString layout = m_folder.Write("layout.xml", kLayout);
    const QString data = m_folder.Write(
        "data.xml",
        "<Data>\n<ControlData tag=\"speed\" value=\"1\"/>\n<ControlData tag=\"nmae\"/>\n</Data>\n");
    PreviewRun run = Run({"--check", layout, "--data", data});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QStringList({layout + ":13: warning: <FdtTextControl> \"Untagged\" has no tag: no "
                              "control data reach it and its events carry none",
                     data + ":2: warning: ControlData of tag \"speed\" has no <Validator>: it "
                            "takes away the one of the control on line 10",
                     data + ":3: warning: ControlData of tag \"nmae\" belongs to no control; "
                            "did you mean \"name\"?"}));

    // For a check, a file that cannot be read is a finding like others: it goes to standard output
    // with status 1, where showing the same file would give a message on standard error and status
    // 4.
    run = Run({"--check", m_folder.Path("absent.xml")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.startsWith(m_folder.Path("absent.xml") + ": error: cannot be read"))
        << run.output.toStdString();
    // Only the data go with a check.
    run = Run({"--check", layout, "--script", m_folder.Write("run.script", "wait 0\n")});
    // Asking for a script together with --check is a mistake of the command line and gives status
    // 2, before any finding is printed.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains("--check shows nothing")) << run.errors.toStdString();
}

TEST_F(PreviewTest, CheckLooksForPicturesInTheDescriptionsFolder) {
    // The picture is an empty file, which is enough: the check asks whether the file is there and
    // does not decode it.
    m_folder.Write("layouts/pictures/device.png", "");
    const QString layout = m_folder.Write("layouts/layout.xml",
                                          "<L><ApplicationArea><GenericView>\n"
                                          "<FdtImageControl imagePath=\"pictures/device.png\"/>\n"
                                          "<FdtImageControl imagePath=\"pictures/devise.png\"/>\n"
                                          "</GenericView></ApplicationArea></L>\n");
    const PreviewRun run = Run({"--check", layout});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({layout + ":3: warning: imagePath=\"pictures/devise.png\": No such file "
                                    "or directory, so no control is built; did you mean "
                                    "\"pictures/device.png\"?"}));
}

// ---- --watch ------------------------------------------------------------------------------------

// The text of the status bar's free pane: the "text" label inside pane508.
QString StatusText(const QJsonObject& dump) {
    // The dump lists widgets flat and without their parents, and other widgets may also be called
    // "text". The right one is therefore found by its place: it has to start inside the pane's
    // rectangle.
    const QJsonObject pane = DumpWidget(dump, "pane508").value("geometry").toObject();
    for (const QJsonValue& value : dump.value("widgets").toArray()) {
        const QJsonObject widget = value.toObject();
        const QJsonObject place = widget.value("geometry").toObject();
        if (widget.value("objectName").toString() != QLatin1String("text")) continue;
        // Across, the range includes the pane's left edge and excludes its right one: a pane at x
        // 100 with width 200 accepts 100 to 299. Downwards, only the top edge is checked.
        if (place.value("x").toInt() >= pane.value("x").toInt() &&
            place.value("x").toInt() < pane.value("x").toInt() + pane.value("width").toInt() &&
            place.value("y").toInt() >= pane.value("y").toInt())
            return widget.value("text").toString();
    }
    // A dump with no label in that place gives the same empty text as a label that shows nothing.
    return QString();
}

// The test and the running script take turns: the script dumps and then waits, and the test sees
// the dump and changes the files during that wait. The waits must be long enough for the test to
// notice the dump, write the files and have the preview load them.
TEST_F(PreviewTest, WatchShowsTheChangedFilesAgainInTheSameViewAndTellsWhatNoLongerLoads) {
    const QString layout = m_folder.Write("layout.xml", kLayout);
    const QString data = m_folder.Write("data.xml", kData);
    const QString script = m_folder.Write("run.script",
                                          "select Device/Inputs\n"
                                          "dump before.json\n"
                                          "wait 3000\n"
                                          "dump changed.json\n"
                                          "wait 3000\n"
                                          "dump broken.json\n");
    QProcess process;
    Start(process, {layout, "--data", data, "--watch", "--script", script});
    const auto waitFor = [&](const char* name) { return WaitForFile(process, name); };
    // The files may be changed only after this dump exists; otherwise the preview might load the
    // new layout first and the "before" picture would already show it.
    ASSERT_TRUE(waitFor("before.json"));
    // As an editor saves: a new file renamed over the old one. The Inputs page gets a field.
    QByteArray changed = kLayout;
    // The new control goes into page 21, the one that is open, so that its appearance can be seen
    // without changing the view.
    changed.replace("<FdtTextControl tag=\"filter\" label=\"Filter\"/>",
                    "<FdtTextControl tag=\"filter\" label=\"Filter\"/>\n"
                    "        <FdtTextControl tag=\"added\" label=\"Added\"/>");
    m_folder.Write("layout.new", changed);
    QFile::remove(layout);
    // QFile::rename does not overwrite an existing file, so the old one is removed just before.
    // For a moment there is no layout at all, which the watching preview has to get over.
    ASSERT_TRUE(QFile::rename(m_folder.Path("layout.new"), layout));
    // kData is const, so a copy is changed. The value for the new control shows that the data file
    // is loaded again as well, not the layout alone.
    m_folder.Write("data.xml", QByteArray(kData).replace(
                                   "</Data>", "<ControlData tag=\"added\" value=\"new\"/></Data>"));
    // Breaking the file any earlier would replace the good change before it was dumped.
    ASSERT_TRUE(waitFor("changed.json"));
    // Saved in place, and no longer well-formed.
    m_folder.Write("layout.xml", "<LayoutDescription>\n<ApplicationArea>\n</LayoutDescription>\n");
    const PreviewRun run = Finish(process);
    ASSERT_TRUE(run.finished);
    // A file that stops loading while it is watched is no failure of the program; it goes on to
    // the end of its script with status 0.
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QJsonObject before = m_folder.ReadJson("before.json");
    EXPECT_TRUE(DumpWidget(before, "added").isEmpty());
    const QJsonObject after = m_folder.ReadJson("changed.json");
    // The reload builds the views anew and has to return to the place the script had chosen: entry
    // Inputs, first page. The page stands for the entry here, since it is visible only while its
    // container is.
    EXPECT_TRUE(DumpWidget(after, "view21").value("visible").toBool());
    EXPECT_TRUE(DumpWidget(after, "added").value("visible").toBool());
    EXPECT_EQ(DumpWidget(after, "added").value("text").toString(), QStringLiteral("new"));
    EXPECT_EQ(DumpWidget(after, "tabs2").value("currentIndex").toInt(), 0);
    EXPECT_EQ(StatusText(after), QString());
    // The tree was built again with the same entry selected.
    EXPECT_EQ(DumpWidget(after, "navigationTree").value("entries").toArray().size(), 1);

    const QJsonObject broken = m_folder.ReadJson("broken.json");
    EXPECT_TRUE(DumpWidget(broken, "added").value("visible").toBool());
    EXPECT_TRUE(StatusText(broken).startsWith(layout + ":3: ")) << StatusText(broken).toStdString();
}

TEST_F(PreviewTest, APictureBesideTheLayoutDescriptionIsFoundByItsRelativePath) {
    // The copy puts the picture into the folder of the description, so the bare name "beside.png"
    // is enough to find it.
    QFile::copy(QStringLiteral(TAVRIK_SOURCE_DIR "/examples/demo-device.png"),
                m_folder.Path("beside.png"));
    const QString layout = m_folder.Write(
        "layout.xml",
        "<LayoutDescription><ApplicationArea>"
        "<GenericView viewId=\"1\" layoutManager=\"SingleColumnLayout\">"
        "<FdtImageControl tag=\"beside\" imagePath=\"beside.png\"/>"
        "<FdtImageControl tag=\"missing\" imagePath=\"missing.png\"/>"
        "</GenericView></ApplicationArea></LayoutDescription>");
    const PreviewRun run = Run({layout, "--script", m_folder.Write("run.script", "dump d.json\n")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject dump = m_folder.ReadJson("d.json");
    EXPECT_TRUE(DumpWidget(dump, "beside").value("visible").toBool());
    // For a picture that cannot be found no widget is built, while the rest of the view is shown
    // and the run ends with status 0.
    EXPECT_TRUE(DumpWidget(dump, "missing").isEmpty());
}

// How far a view is scrolled: where its layout placed the widget, less where it is now.
int ScrolledBy(const QJsonObject& dump, const char* name) {
    // Works by the difference of two coordinates. With rows of 40 pixels from 8 on, field 30 is
    // placed at 8 + 30 * 40 = 1208; a new row above it raises both the place and the position by
    // the same amount, so the result changes only when the view is scrolled.
    const QJsonObject widget = DumpWidget(dump, name);
    return widget.value("inView").toObject().value("y").toInt() -
           widget.value("geometry").toObject().value("y").toInt();
}

TEST_F(PreviewTest, WatchKeepsTheAuthorsPlaceAndKeepsTheViewsWhenALoadWouldStop) {
    // Forty fields make the page far higher than the window of 300 pixels, so there is room to
    // scroll well past the first rows.
    QByteArray many;
    for (int i = 0; i < 40; ++i)
        many += QStringLiteral("        <FdtTextControl tag=\"f%1\" label=\"Field %1\"/>\n")
                    .arg(i)
                    .toUtf8();
    const QByteArray text =
        "<LayoutDescription>\n"
        "  <NavigationArea>\n"
        "    <Entry label=\"Start\" assignedApplicationViewId=\"1\"/>\n"
        "    <Entry label=\"Settings\" assignedApplicationViewId=\"2\"/>\n"
        "  </NavigationArea>\n"
        "  <ApplicationArea>\n"
        "    <GenericView viewId=\"1\" layoutManager=\"SingleColumnLayout\">\n"
        "      <FdtTextControl tag=\"first\" label=\"First\"/>\n"
        "    </GenericView>\n"
        "    <TabbedContainer viewId=\"2\">\n"
        "      <GenericView viewId=\"21\" label=\"One\" layoutManager=\"SingleColumnLayout\">\n"
        "        <FdtTextControl tag=\"one\" label=\"One\"/>\n"
        "      </GenericView>\n"
        "      <GenericView viewId=\"22\" label=\"Many\" layoutManager=\"SingleColumnLayout\">\n" +
        many +
        "      </GenericView>\n"
        "    </TabbedContainer>\n"
        "  </ApplicationArea>\n"
        "</LayoutDescription>\n";
    const QString layout = m_folder.Write("layout.xml", text);
    // The second page of the tabbed view, scrolled down two pages, the focus in field 30.
    const QString script = m_folder.Write("run.script",
                                          "select Settings\n"
                                          "tab 2 1\n"
                                          "resize 500 300\n"
                                          "type f30 7\n"
                                          "click viewVerticalScrollBar\n"
                                          "click viewVerticalScrollBar\n"
                                          "dump before.json\n"
                                          "wait 3000\n"
                                          "dump changed.json\n"
                                          "wait 3000\n"
                                          "dump stopped.json\n");
    QProcess process;
    Start(process, {layout, "--watch", "--script", script});
    const auto waitFor = [&](const char* name) { return WaitForFile(process, name); };
    // From here on the test changes the file while the script waits, so the first dump must be
    // there before the first change.
    ASSERT_TRUE(waitFor("before.json"));
    // A field more on the page, above field 30.
    QByteArray changed = text;
    // The new field goes in above field 30 on purpose: the content grows by a row there, and the
    // view must keep its scroll position and its focus all the same.
    changed.replace("<FdtTextControl tag=\"f5\" label=\"Field 5\"/>",
                    "<FdtTextControl tag=\"f5\" label=\"Field 5\"/>\n"
                    "        <FdtTextControl tag=\"added\" label=\"Added\"/>");
    m_folder.Write("layout.xml", changed);
    ASSERT_TRUE(waitFor("changed.json"));
    // Well-formed, but the load would stop at field 6 (line 22).
    QByteArray stopping = changed;
    // The document stays well-formed, so the XML parser has no objection; the error comes only
    // when the control is built. The reload has to find it before it gives up the views that are
    // shown.
    stopping.replace("<FdtTextControl tag=\"f6\" label=\"Field 6\"/>",
                     "<FdtTextControl tag=\"f6\" label=\"Field 6\" groupType=\"x\"/>");
    m_folder.Write("layout.xml", stopping);
    const PreviewRun run = Finish(process);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QJsonObject before = m_folder.ReadJson("before.json");
    // A fatal check, because with nothing scrolled the comparison of the scroll positions below
    // would hold without proving anything.
    ASSERT_GT(ScrolledBy(before, "f30"), 0);
    // The script clicked the scroll bar after typing, so this also shows that scrolling leaves the
    // focus in the field. It is the state that the reloads have to restore.
    EXPECT_EQ(before.value("focus").toString(), QStringLiteral("f30"));
    // Both dumps must look alike: the second reload is refused as a whole, so the views of the
    // first one, including "added", stay with their page, scroll position and focus.
    for (const char* name : {"changed.json", "stopped.json"}) {
        SCOPED_TRACE(name);
        const QJsonObject after = m_folder.ReadJson(name);
        EXPECT_TRUE(DumpWidget(after, "added").value("visible").toBool());
        EXPECT_EQ(DumpWidget(after, "tabs2").value("currentIndex").toInt(), 1);
        EXPECT_EQ(ScrolledBy(after, "f30"), ScrolledBy(before, "f30"));
        EXPECT_EQ(after.value("focus").toString(), QStringLiteral("f30"));
    }
    EXPECT_EQ(StatusText(m_folder.ReadJson("changed.json")), QString());
    EXPECT_EQ(StatusText(m_folder.ReadJson("stopped.json")),
              layout + QStringLiteral(":22: error: groupType=\"x\": Input format is not valid; "
                                      "the load stops here"));
}

TEST_F(PreviewTest, WatchTellsOfAFileThatIsNoLongerARegularFileWithoutWaitingOnIt) {
    const QString layout = m_folder.Write("layout.xml", kLayout);
    const QString script = m_folder.Write("run.script",
                                          "dump before.json\n"
                                          "wait 2000\n"
                                          "dump after.json\n");
    QProcess process;
    Start(process, {layout, "--watch", "--script", script});
    // The first dump shows that the layout was loaded while it was still a regular file; only then
    // may it be replaced.
    for (int i = 0; i < 400 && !QFile::exists(m_folder.Path("before.json")); ++i)
        process.waitForFinished(50);
    ASSERT_TRUE(QFile::exists(m_folder.Path("before.json")));
    // The description becomes a FIFO that nobody writes: a reload that opened it would wait
    // for ever (the watchdog lets it go, and the test fails).
    ASSERT_TRUE(QFile::remove(layout));
    // A FIFO can only be made under a name that is free, which is why the layout is removed first.
    // The watchdog in turn needs the FIFO to exist.
    ASSERT_TRUE(MakeSpecialFile(testing::SpecialFile::Fifo, layout));
    const testing::FifoWatchdog watchdog(layout);
    const PreviewRun run = Finish(process);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(watchdog.FoundReader());
    const QJsonObject after = m_folder.ReadJson("after.json");
    // The message names the kind of file, so the preview must have looked at the type instead of
    // trying to open it.
    EXPECT_EQ(StatusText(after), layout + ": cannot be read: it is a named pipe");
    // The views stay as they were.
    EXPECT_TRUE(DumpWidget(after, "name").value("visible").toBool());
}

// ---- the gallery --------------------------------------------------------------------------------

class PreviewGalleryTest : public PreviewTest {
protected:
    // Uses the example files in the source tree directly and writes only the script into the
    // test's folder. The values, tags and ids expected in the gallery tests come from those files,
    // so a change to the example has to be followed here.
    PreviewRun RunGallery(const QByteArray& script) const {
        const QString gallery = kExamples + "/gallery";
        return Run({gallery + ".xml", "--data", gallery + "-data.xml", "--size", "1040x600",
                    "--script", m_folder.Write("run.script", script)});
    }
};

TEST_F(PreviewGalleryTest, EveryControlTypeShowsItsData) {
    const PreviewRun run = RunGallery("dump start.json\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject dump = m_folder.ReadJson("start.json");
    const auto text = [&dump](const char* name) {
        return DumpWidget(dump, name).value("text").toString();
    };
    EXPECT_EQ(text("nodeId"), QStringLiteral("5"));
    EXPECT_EQ(text("heartbeat"), QStringLiteral("1000"));
    EXPECT_EQ(DumpWidget(dump, "heartbeat.indicator").value("indicator").toInt(), 31);
    EXPECT_EQ(text("nodeName"), QStringLiteral("IO_NODE_5"));
    EXPECT_EQ(text("bitRate"), QStringLiteral("250"));
    // The number of choices is checked along with the selected text "250", so a list that holds
    // only the current value would not pass.
    EXPECT_EQ(DumpWidget(dump, "bitRate").value("entries").toArray().size(), 8);
    EXPECT_EQ(text("reset"), QStringLiteral("Reset node"));
    EXPECT_FALSE(DumpWidget(dump, "picture").isEmpty());
    // One address control shows as four fields, numbered from 1, unlike the bits and options
    // below, which are numbered from 0.
    EXPECT_EQ(
        QStringList({text("gateway.1"), text("gateway.2"), text("gateway.3"), text("gateway.4")}),
        QStringList({"192", "168", "0", "1"}));
    // Value 5: the first and the third output.
    QList<bool> bits;
    // The value is read bit by bit from the lowest: 5 is 1 + 4, so bit 0 and bit 2 are checked and
    // the six others are not.
    for (int bit = 0; bit < 8; ++bit) {
        const QJsonObject box = DumpWidget(dump, QStringLiteral("outputs.bit%1").arg(bit));
        // A missing key would read as false and look like an unchecked box, so its presence is
        // asserted first.
        ASSERT_TRUE(box.contains("checked")) << bit;
        bits << box.value("checked").toBool();
    }
    EXPECT_EQ(bits, QList<bool>({true, false, true, false, false, false, false, false}));
    QList<bool> options;
    for (int index = 0; index < 3; ++index)
        options << DumpWidget(dump, QStringLiteral("startMode.%1").arg(index))
                       .value("checked")
                       .toBool();
    EXPECT_EQ(options, QList<bool>({false, true, false}));
    // Only check boxes and radio buttons say whether they are checked.
    EXPECT_FALSE(DumpWidget(dump, "reset").contains("checked"));
    EXPECT_FALSE(DumpWidget(dump, "nodeId").contains("checked"));
}

// One script works on each kind of control once, and the checks go through the events by kind. The
// dump at the end then shows that the model kept the choices and handed them back as modified.
TEST_F(PreviewGalleryTest, ClicksAndChoicesRaiseTheirEventsAndComeBackModified) {
    const PreviewRun run = RunGallery(
        "click outputs.bit1\n"
        "click startMode.0\n"
        "click startMode.0\n"  // already checked: nothing more
        "choose bitRate 5\n"
        "click reset\n"
        "click picture\n"
        "clear heartbeat\n"
        "type heartbeat 250\n"
        "key Return\n"
        "dump end.json\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QList<QJsonObject> bits = run.Events("BitEnumSet");
    ASSERT_EQ(bits.size(), 1);
    EXPECT_EQ(bits.first().value("tag").toString(), QStringLiteral("outputs"));
    // The data start with 5 and the click adds bit 1, which is worth 2: 5 + 2 = 7. The event
    // carries the whole value, not just the bit that was changed.
    EXPECT_EQ(bits.first().value("value").toInt(), 7);
    const QList<QJsonObject> options = run.Events("OptionSet");
    // The script clicks the same radio button twice. Only the first click changes the option, so
    // one event is expected.
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options.first().value("selectedEntry").toObject().value("tag").toString(),
              QStringLiteral("preoperational"));
    const QList<QJsonObject> combos = run.Events("ComboBoxSet");
    ASSERT_EQ(combos.size(), 1);
    // "choose" takes an index from 0, so 5 is the sixth entry, the one whose tag is "500". Index
    // and entry are both in the event and have to agree.
    EXPECT_EQ(combos.first().value("selectedIndex").toInt(), 5);
    EXPECT_EQ(combos.first().value("selectedEntry").toObject().value("tag").toString(),
              QStringLiteral("500"));
    // The pairs keep the order of the clicks, first the button and then the picture. Both controls
    // raise the same kind of event and differ in the action id and in the tag.
    QList<QPair<int, QString>> actions;
    for (const QJsonObject& action : run.Events("Action"))
        actions.append({action.value("actionId").toInt(), action.value("tag").toString()});
    // The button tells its tag, the picture none.
    EXPECT_EQ(actions, (QList<QPair<int, QString>>{{20, "reset"}, {21, ""}}));
    const QList<QJsonObject> texts = run.Events("TextDataSet");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first().value("tag").toString(), QStringLiteral("heartbeat"));
    EXPECT_EQ(texts.first().value("text").toString(), QStringLiteral("250"));
    EXPECT_EQ(texts.first().value("valid"), QJsonValue(true));

    const QJsonObject dump = m_folder.ReadJson("end.json");
    EXPECT_TRUE(DumpWidget(dump, "outputs.bit1").value("checked").toBool());
    EXPECT_TRUE(DumpWidget(dump, "startMode.0").value("checked").toBool());
    // The data had this option checked; choosing another one of the group has to clear it.
    EXPECT_FALSE(DumpWidget(dump, "startMode.1").value("checked").toBool());
    EXPECT_EQ(DumpWidget(dump, "bitRate").value("currentIndex").toInt(), 5);
    for (const char* indicator : {"outputs.indicator", "startMode.indicator", "bitRate.indicator"})
        EXPECT_EQ(DumpWidget(dump, indicator).value("indicator").toInt(), 31) << indicator;
}

// Only the first part is cleared by the script. The others still hold 168, 0 and 1, so the
// expected 1, 2 and 3 can only come about if the digits typed after each dot go to the next part
// and replace what was there.
TEST_F(PreviewGalleryTest, TypedKeysGoWhereTheFocusMovesAsAPersonTypesAnAddress) {
    // The address field moves the focus on to its next part on a dot.
    const PreviewRun run = RunGallery(
        "clear gateway.1\n"
        "type gateway.1 10.1.2.3\n"
        "key Tab\n"
        "dump end.json\n");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject dump = m_folder.ReadJson("end.json");
    QStringList parts;
    for (const char* part : {"gateway.1", "gateway.2", "gateway.3", "gateway.4"})
        parts << DumpWidget(dump, part).value("text").toString();
    EXPECT_EQ(parts, QStringList({"10", "1", "2", "3"}));
    const QList<QJsonObject> texts = run.Events("TextDataSet");
    // The four parts make one control, so there is one event with the joined address. Moving from
    // part to part raises none; the commit comes when Tab leaves the field.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first().value("tag").toString(), QStringLiteral("gateway"));
    EXPECT_EQ(texts.first().value("text").toString(), QStringLiteral("10.1.2.3"));
}

TEST_F(PreviewGalleryTest, TheGalleryScriptTakesThePictureOfREADME) {
    // The script saves its picture below "docs" in the working directory, which here is the test's
    // folder and not the source tree.
    QDir().mkpath(m_folder.Path("docs"));
    const QString gallery = kExamples + "/gallery";
    const PreviewRun run = Run({gallery + ".xml", "--data", gallery + "-data.xml", "--size",
                                "1200x600", "--script", gallery + ".script"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The data give 5, so 7 shows that the script's click on an output took effect before the
    // picture was taken.
    EXPECT_EQ(run.Events("BitEnumSet").value(0).value("value").toInt(), 7);
    EXPECT_EQ(QImage(m_folder.Path("docs/gallery.png")).width(), 1200);
}

// Two rules can refuse a text here, the validator with its range 0 to 100 and the --reject option.
// The 500 fails the first, the 60 passes it and fails the second, and three dumps show which
// message stands at the control at each moment.
TEST_F(PreviewTest, AValueTheValidatorRefusesShowsTheValidatorsMessageEvenOnARejectedTag) {
    const PreviewRun run = RunScript(
        "clear speed\n"
        "type speed 500\n"
        "key Return\n"
        "dump refused.json\n"
        "clear speed\n"
        "type speed 60\n"
        "dump typed.json\n"
        "key Return\n"
        "dump rejected.json\n",
        {"--reject", "speed=Only the DTM sets the speed"});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QList<QJsonObject> sets = run.Events("TextDataSet");
    ASSERT_EQ(sets.size(), 2);
    // The validator's rule comes first: the model adds no refusal of its own over it.
    EXPECT_EQ(sets.at(0).value("valid"), QJsonValue(false));
    // Not valid but also not failed: "valid" is the validator's answer and "failed" the model's,
    // and the model leaves a text alone that the validator has already refused.
    EXPECT_EQ(sets.at(0).value("failed"), QJsonValue(false));
    EXPECT_EQ(sets.at(1).value("failed"), QJsonValue(true));
    EXPECT_EQ(sets.at(1).value("message").toString(), QStringLiteral("Only the DTM sets the speed"));
    const auto tip = [this](const char* file) {
        return DumpWidget(m_folder.ReadJson(file), "speed.indicator").value("toolTip").toString();
    };
    // The tool tip has to give the range from the validator and not the text of --reject, although
    // the tag is on that list.
    EXPECT_TRUE(tip("refused.json").contains("Numeric value must be within 0 and 100"))
        << tip("refused.json").toStdString();
    // A valid text typed afterwards is judged afresh: the reject has said nothing yet.
    EXPECT_EQ(tip("typed.json"), QString());
    // The message of the option appears only now, after Return; while 60 was merely typed the tool
    // tip was empty.
    EXPECT_TRUE(tip("rejected.json").contains("Only the DTM sets the speed"));
}

TEST_F(PreviewTest, AClickablePictureWithoutATagIsClickedByItsIdNameAndABareIdIsCorrected) {
    // The raw string is interrupted to put the source folder into imagePath. The picture needs an
    // absolute path, since this layout is written into the test's folder, away from the examples.
    const QString layout = m_folder.Write("picture.xml", R"(<LayoutDescription>
  <ApplicationArea>
    <GenericView viewId="1" layoutManager="SingleColumnLayout">
      <FdtImageControl controlId="15" actionId="30" imagePath=")" TAVRIK_SOURCE_DIR R"(/examples/demo-device.png"/>
    </GenericView>
  </ApplicationArea>
</LayoutDescription>
)");
    // The first line is meant to work and the second to fail, so one run shows both the right name
    // for a control without a tag and the hint for a bare id.
    const QString script = m_folder.Write("run.script", "click control15\nclick 15\n");
    const PreviewRun run = Run({layout, "--script", script});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.errors, "tavrik-preview: " + script +
                              ":2: unknown widget \"15\"; did you mean \"control15\"?\n");
    const QList<QJsonObject> actions = run.Events("Action");
    // The click of the first line was carried out and its event written, even though the run as a
    // whole ended with status 5.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.first().value("actionId").toInt(), 30);
}

// ---- the command line without a display ---------------------------------------------------

// On the xcb platform without a display, making the application object aborts: whatever the
// programs answer here they answer before Qt starts.
TEST_F(PreviewTest, TheCommandLineAndTheFilesReadAreAnsweredBeforeQtLooksForADisplay) {
    const QString frame = QStringLiteral(TAVRIK_BIN_DIR "/tavrik-frame");
    const QString regsvr = QStringLiteral(TAVRIK_BIN_DIR "/tavrik-regsvr");
    const QString layout = m_folder.Write("layout.xml", kLayout);
    const QString absent = m_folder.Path("absent.xml");
    const QString fifo = m_folder.Path("in.fifo");
    const QString big = m_folder.Path("big.xml");
    ASSERT_TRUE(MakeSpecialFile(testing::SpecialFile::Fifo, fifo));
    {
        // resize() gives the file its length without writing the content: 16 shifted left by 20 is
        // 16777216 bytes, and one more is just over the limit. The block closes the file before a
        // program looks at it.
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize((qint64(16) << 20) + 1));
    }
    const testing::FifoWatchdog watchdog(fifo);
    const QString folder = m_folder.Folder();
    // --version tells the version the build was configured with.
    QFile project(QStringLiteral(TAVRIK_SOURCE_DIR "/CMakeLists.txt"));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    // The number is taken from the project() line of the build file, so it need not be kept up to
    // date here. If that line no longer matches, the capture is empty and the assertion below
    // stops the test.
    const QString version =
        QRegularExpression(QStringLiteral("project\\(Tavrik VERSION ([0-9.]+)"))
            .match(QString::fromUtf8(project.readAll()))
            .captured(1);
    ASSERT_FALSE(version.isEmpty());
    const QString noScript = "cannot read the script " + absent + ": No such file or directory";
    // The options of Qt itself, such as "-platform xcb", have to be passed over together with
    // their value: with two layouts behind them the complaint is about the second layout, not
    // about "xcb". A missing value is reported as such.
    const struct {
        QString program;
        QStringList arguments;
        int exitCode;
        QString says;  // how standard output starts for 0, else the line on stderr after "PROGRAM: "
    } cases[] = {
        {kPreview, {"--version"}, 0, "tavrik-preview " + version + "\n"},
        {frame, {"--version"}, 0, "tavrik-frame " + version + "\n"},
        {regsvr, {"--version"}, 0, "tavrik-regsvr " + version + "\n"},
        {kPreview, {"--help"}, 0, "Usage: tavrik-preview"},
        {regsvr, {"--help"}, 0, "Usage: tavrik-regsvr"},
        {kPreview, {}, 2, "needs a layout description to show (see --help)"},
        {kPreview, {"-platform", "xcb", layout, layout}, 2, "one layout description only"},
        {kPreview, {layout, "--bogus"}, 2, "unknown argument '--bogus' (see --help)"},
        {kPreview, {layout, "-platform"}, 2, "-platform needs a value"},
        {frame, {"--watch"}, 2, "unknown argument '--watch' (see --help)"},
        {frame, {"--check"}, 2, "unknown argument '--check' (see --help)"},
        {frame, {"stray"}, 2, "unknown argument 'stray' (see --help)"},
        {regsvr, {"--bogus"}, 2, "unknown option --bogus"},
        {kPreview, {absent}, 4, absent + ": cannot be read: No such file or directory"},
        {kPreview, {folder}, 4, folder + ": cannot be read: it is a folder"},
        {kPreview, {fifo}, 4, fifo + ": cannot be read: it is a named pipe"},
        {kPreview, {big}, 4, big + ": cannot be read: it is larger than 16 MiB"},
        {kPreview, {layout, "--data", fifo}, 4, fifo + ": cannot be read: it is a named pipe"},
        {kPreview, {layout, "--script", absent}, 2, noScript},
        {kPreview, {layout, "--dtm", folder}, 4, "cannot read the profile " + folder + ": it is a folder"},
        {frame, {"--script", absent}, 2, noScript},
        {frame, {"--script", fifo}, 2, "cannot read the script " + fifo + ": it is a named pipe"},
        {frame, {"--dtm", big}, 4, "cannot read the profile " + big + ": it is larger than 16 MiB"},
        {regsvr, {fifo}, 1, "cannot load " + fifo + ": it is a named pipe"},
    };
    // Set up by hand because three programs are run and Start would add --events to the command
    // line. HOME is left alone, but the registry still points into the test's folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("TAVRIK_REGISTRY"), m_folder.Path("registry.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE((QFileInfo(c.program).fileName() + ' ' + c.arguments.join(' ')).toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(c.program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        // The check the whole test rests on: an abort in the application object would show as a
        // crash exit and not as a normal one.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        if (c.exitCode == 0) {
            EXPECT_TRUE(output.startsWith(c.says)) << output.toStdString();
            // On success there must be nothing on standard error, not even a remark from Qt about
            // the platform.
            EXPECT_EQ(errors, QString());
        } else {
            const QString line = QFileInfo(c.program).fileName() + ": " + c.says;
            // Only as much of the message as the case gives is compared. Comparing the cut text
            // instead of calling startsWith() prints both texts when they differ.
            EXPECT_EQ(errors.left(line.size()), line);
            EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
        }
    }
    EXPECT_FALSE(watchdog.FoundReader());
}

// ---- the window's first size ----------------------------------------------------------------

TEST_F(PreviewTest, TheWindowOpensLargeEnoughForItsWidestViewWithinTheScreenUnlessASizeIsGiven) {
    // The view shown first is as wide as its caption; the second, behind the next entry, is
    // narrow. A view never opened is not built, so the window fits the views it shows.
    const auto layout = [](int captionWidth) {
        // The caption starts at x 10, so the view's content reaches to 10 plus the given width:
        // 490 for 480, and 3010 for 3000.
        return QStringLiteral(
                   "<LayoutDescription><NavigationArea>"
                   "<Entry label='Wide' assignedApplicationViewId='2'/>"
                   "<Entry label='Narrow' assignedApplicationViewId='1'/></NavigationArea>"
                   "<ApplicationArea>"
                   "<GenericView viewId='1' layoutManager='SingleColumnLayout'>"
                   "<FdtTextControl tag='name' label='Name'/></GenericView>"
                   "<GenericView viewId='2'><FdtCaptionControl tag='wide' label='Wide'>"
                   "<Location x='10' y='10'/><OverwriteSize controlWidth='%1'/>"
                   "</FdtCaptionControl></GenericView></ApplicationArea></LayoutDescription>")
            .arg(captionWidth)
            .toUtf8();
    };
    // Read in the test's own process, so that process needs a running QGuiApplication, and its
    // screen has to have the same size as the one the preview sees.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Looks through all widgets because each view can have a bar of this name; one that is visible
    // is enough. A hidden bar means that the content fits.
    const auto scrollsAcross = [](const QJsonObject& dump) {
        for (const QJsonValue& widget : dump.value("widgets").toArray()) {
            const QJsonObject object = widget.toObject();
            if (object.value("objectName").toString() == "viewHorizontalScrollBar" &&
                object.value("visible").toBool())
                return true;
        }
        return false;
    };
    // In the first case the window grows until the view fits and no bar is needed. A caption of
    // 3000 does not fit, so the window stops at about the width of the screen and the view
    // scrolls. In the third, --size wins over fitting, and at 640 the same view that fitted before
    // has to scroll.
    const struct {
        int captionWidth;
        QStringList size;
        int minWidth;  // of the control
        int maxWidth;
        bool scrolls;  // the wide view needs its horizontal bar
    } cases[] = {
        // Wider than the component's own extent of 673 pixels, narrower than the screen.
        {480, {}, 700, screen.width(), false},
        {3000, {}, screen.width() - 8, screen.width(), true},
        {480, {"--size", "640x400"}, 640, 640, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captionWidth);
        SCOPED_TRACE(c.size.join(' ').toStdString());
        const PreviewRun run = Run(QStringList{m_folder.Write("wide.xml", layout(c.captionWidth)),
                                               "--script",
                                               m_folder.Write("run.script",
                                                              "dump start.json\n")} +
                                   c.size);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QJsonObject start = m_folder.ReadJson("start.json");
        const QJsonObject control = start.value("control").toObject();
        const int width = control.value("geometry").toObject().value("width").toInt();
        EXPECT_GE(width, c.minWidth);
        EXPECT_LE(width, c.maxWidth);
        // The height is taken with the window frame, since that is what has to fit on the screen.
        // On a screen lower than 562 pixels the window may still be that high.
        EXPECT_LE(control.value("frameGeometry").toObject().value("height").toInt(),
                  std::max(screen.height(), 562));
        EXPECT_EQ(scrollsAcross(start), c.scrolls);
    }
}

// Three sources for the size are put in order here: --size comes first, then the size stated in
// the layout, and only after these the fitting to the widest view.
TEST_F(PreviewTest, TheWindowOpensAtTheSizeItsLayoutStatesWithTheTreeAtItsShareUnlessASizeIsGiven) {
    // The second view is wider than the stated size: the statement wins over fitting it.
    const QString layout = m_folder.Write(
        "stated.xml",
        "<LayoutDescription preferredWidth='600' preferredHeight='420' splitterRatio='0.25'>"
        "<NavigationArea><Entry label='Narrow' assignedApplicationViewId='1'/>"
        "<Entry label='Wide' assignedApplicationViewId='2'/></NavigationArea><ApplicationArea>"
        "<GenericView viewId='1' layoutManager='SingleColumnLayout'>"
        "<FdtTextControl tag='name' label='Name'/></GenericView>"
        "<GenericView viewId='2'><FdtCaptionControl tag='wide' label='Wide'>"
        "<OverwriteSize controlWidth='1500'/></FdtCaptionControl></GenericView>"
        "</ApplicationArea></LayoutDescription>");
    // Gives -1 for a widget that is not in the dump, which is far from the expected width of the
    // tree and so fails the check.
    const auto widthOf = [](const QJsonObject& dump, const QString& name) {
        for (const QJsonValue& widget : dump.value("widgets").toArray()) {
            const QJsonObject object = widget.toObject();
            if (object.value("objectName").toString() == name)
                return object.value("geometry").toObject().value("width").toInt();
        }
        return -1;
    };
    // The first case must give exactly the stated 600 by 420, the second exactly the size of the
    // option, although the layout is the same.
    const struct {
        QStringList size;
        QSize control;
    } cases[] = {
        {{}, QSize(600, 420)},
        {{"--size", "700x500"}, QSize(700, 500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.join(' ').toStdString());
        const PreviewRun run =
            Run(QStringList{layout, "--script", m_folder.Write("run.script", "dump start.json\n")} +
                c.size);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QJsonObject start = m_folder.ReadJson("start.json");
        const QJsonObject geometry =
            start.value("control").toObject().value("geometry").toObject();
        EXPECT_EQ(QSize(geometry.value("width").toInt(), geometry.value("height").toInt()),
                  c.control);
        // A quarter of the width, give or take the splitter bar's rounding.
        EXPECT_NEAR(widthOf(start, "navigationTree"), c.control.width() / 4, 8);
    }
}

}  // namespace
}  // namespace tavrik
