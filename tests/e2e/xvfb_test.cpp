// The export dialog on a real X display: tavrik-frame on its own Xvfb, a name typed and OK
// clicked with real X input (xdotool), and the file on disk afterwards.
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"
#include "tests/e2e/ini_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace tavrik {
namespace {

using testing::DumpWidget;
using testing::FrameProcess;
using testing::IniFile;

// An X server of its own on the first free display from :90 to :99, stopped at the end.
class XServer {
public:
    // Numbers are tried in order until m_display is set. If all ten are taken or fail, it stays
    // empty, which the caller has to check.
    explicit XServer(const QString& program) {
        for (int display = 90; display <= 99 && m_display.isEmpty(); ++display) {
            // Either the lock file or the socket marks a number as taken: with /tmp/.X90-lock
            // present the first start is on :91. A server that takes the number after this check
            // makes Xvfb exit, and the loop moves on.
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) {
                continue;
            }
            m_process.start(
                program,
                {QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("1024x768x24"), QStringLiteral("-displayfd"), QStringLiteral("1")});
            // The display number on standard output says the server takes connections.
            const QDeadlineTimer deadline(10000);
            // The wait ends on the number, on the process ending or failing to start, or after ten
            // seconds. Reading in slices of 100 ms lets the deadline and the process state be
            // looked at again while the server stays silent.
            while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired() &&
                   !m_process.readAllStandardOutput().contains(QByteArray::number(display))) {
                m_process.waitForReadyRead(100);
            }
            if (m_process.state() == QProcess::Running) {
                m_display = QStringLiteral(":%1").arg(display);
            } else {
                // The same QProcess serves the next number, and start() does nothing but warn
                // while the old process still runs.
                m_process.waitForFinished();
            }
        }
    }
    // SIGTERM comes first because it lets the server remove its lock file and socket. After a
    // SIGKILL they can stay behind, and a later run would then skip that number.
    ~XServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    const QString& Display() const { return m_display; }

private:
    QProcess m_process;
    // Such as ":90", the form DISPLAY takes; empty as long as no server runs.
    QString m_display;
};

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        // A skip in SetUp also keeps the test body from running, so a machine without the tools
        // reports a skip, not a failure.
        if (m_xvfb.isEmpty() || m_xdotool.isEmpty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(m_frame.IsValid());
    }

    // Runs xdotool on the display; its standard output, or nothing when it failed.
    std::optional<QString> XDoTool(const QStringList& arguments) const {
        // DISPLAY is changed for the child alone; the test process keeps its own environment.
        // m_display has to be set before the first call.
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(m_xdotool, arguments);
        // Fifteen seconds also bound commands that block by themselves, such as "search --sync". A
        // program that could not be started ends up here too.
        if (!tool.waitForFinished(15000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            tool.kill();
            tool.waitForFinished();
            return std::nullopt;
        }
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    }

    // Centre of a dumped widget relative to the frame's window.
    static QPoint Centre(const QJsonObject& dump, const char* name) {
        // The widget's position is relative to the control, and the control's to the window, so
        // both are added to half the size. A control at (10, 20) with a widget at (100, 40) of 200
        // by 24 gives (210, 72). A missing value counts as 0.
        const QJsonObject control = dump.value("control").toObject().value("geometry").toObject();
        const QJsonObject widget = DumpWidget(dump, name).value("geometry").toObject();
        return QPoint(control.value("x").toInt() + widget.value("x").toInt() +
                          widget.value("width").toInt() / 2,
                      control.value("y").toInt() + widget.value("y").toInt() +
                          widget.value("height").toInt() / 2);
    }

    // Move and click go in a single xdotool run, with the point counted from the window's top left
    // corner.
    bool ClickAt(const QString& window, const QPoint& point) const {
        return XDoTool({"mousemove", "--window", window, QString::number(point.x()),
                        QString::number(point.y()), "click", "1"})
            .has_value();
    }

    QString m_xvfb;
    QString m_xdotool;
    QString m_display;
    FrameProcess m_frame;
};

TEST_F(XvfbTest, ANameTypedWithRealKeysAndOkClickedWritesTheFile) {
    // Declared before the frame's process and its guard, so it is destroyed after them and the
    // frame never loses its display while running.
    const XServer server(m_xvfb);
    ASSERT_FALSE(server.Display().isEmpty()) << "no X server could be started on :90 to :99";
    m_display = server.Display();

    QDir().mkpath(m_frame.Path("out"));
    // The expected file takes its folder from this suggested path and its name from the typing:
    // out/x.eds is suggested, out/xdevice.eds is looked for.
    const QString profile =
        m_frame.Write("profile.json", "{\"answers\": \"yes\", \"defaultPath\": \"" +
                                          m_frame.Path("out/x.eds").toUtf8() + "\"}");
    // The script only tells where the widgets are and then waits for the person, here xdotool;
    // the release after OK ends the wait.
    const QString script =
        m_frame.Write("run.script", "dump start.json\nscreenshot shown.png\nwait 60000\n");
    QProcess frame;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    // Overrides a platform inherited from the caller, such as offscreen, with which no X window
    // would appear for xdotool to find.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Home, registry file and runtime folder point into the test's own folder instead of the
    // user's.
    environment.insert(QStringLiteral("HOME"), m_frame.Folder());
    environment.insert(QStringLiteral("TAVRIK_REGISTRY"), m_frame.Path("registry.ini"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_frame.Path("xdg"));
    // libxkbcommon-x11, which the xcb platform uses, hands strndup a buffer that is not
    // NUL-terminated (strndup allows that); a strict string check would stop the frame there.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS"))) {
        // Appended at the end because the sanitizer lets a later option win over an earlier one of
        // the same name, so a strict_string_checks=1 from the caller is undone and its other
        // options stay.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":strict_string_checks=0"));
    }
    frame.setProcessEnvironment(environment);
    frame.setWorkingDirectory(m_frame.Folder());
    frame.start(QStringLiteral(TAVRIK_BIN_DIR "/tavrik-frame"),
                {"--dtm", profile, "--script", script, "--trace", m_frame.Path("trace.jsonl")});
    ASSERT_TRUE(frame.waitForStarted(10000));
    // A failed ASSERT returns from the test at once; the guard then still ends the frame. After a
    // normal exit it does nothing.
    const auto stop = qScopeGuard([&frame] {
        if (frame.state() == QProcess::NotRunning) return;
        frame.kill();
        frame.waitForFinished();
    });

    // With --sync the search blocks until a visible window of that title exists, at most for the
    // time XDoTool allows.
    const std::optional<QString> found = XDoTool(
        {"search", "--sync", "--onlyvisible", "--name", "DEMO-IO 16 CANopen - tavrik-frame"});
    // Gives a frame that is just going down a second to end, so that its error text is complete in
    // the message below.
    if (!found) frame.waitForFinished(1000);
    ASSERT_TRUE(found.has_value()) << "the frame's window did not appear; the frame says: "
                                   << frame.readAllStandardError().toStdString();
    // The search prints one window id per line, and the first is used. value(0) yields an empty
    // string for an empty list, where indexing would be out of range.
    const QString window = found->split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
    ASSERT_FALSE(window.isEmpty());
    const QDeadlineTimer dumped(20000);
    while (!QFile::exists(m_frame.Path("start.json")) && !dumped.hasExpired()) QThread::msleep(20);
    const QJsonObject dump = m_frame.ReadJson("start.json");
    // Checked before any click: for a widget missing from the dump Centre would add zeros and the
    // click would land somewhere else.
    ASSERT_FALSE(DumpWidget(dump, "207").isEmpty());
    ASSERT_FALSE(DumpWidget(dump, "action3").isEmpty());

    // The click has to come before the typing, since the keys go to whatever has the focus.
    ASSERT_TRUE(ClickAt(window, Centre(dump, "207")));
    ASSERT_TRUE(XDoTool({"type", "--delay", "15", "xdevice"}).has_value());
    ASSERT_TRUE(ClickAt(window, Centre(dump, "action3")));

    ASSERT_TRUE(frame.waitForFinished(30000)) << "the frame did not close after OK";
    // The exit code means something only after a normal exit, hence the ASSERT before it is
    // compared.
    ASSERT_EQ(frame.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(frame.exitCode(), 0) << frame.readAllStandardError().toStdString();

    // The name was typed without an extension; ".eds" is expected to be added.
    const QString written = m_frame.Path("out/xdevice.eds");
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no " << written.toStdString();
    const IniFile ini = IniFile::Parse(file.readAll());
    EXPECT_TRUE(ini.DescriptionProblems(false).isEmpty());
    // The name inside the file has to be the typed one too, not the suggested x.eds.
    EXPECT_EQ(ini.Value("FileInfo", "FileName"), QStringLiteral("xdevice.eds"));
    EXPECT_TRUE(m_frame.Read("trace.jsonl").contains("\"call\":\"ExportEds\""));
    // A missing or unreadable screenshot loads as a null image.
    const QImage shown(m_frame.Path("shown.png"));
    EXPECT_FALSE(shown.isNull());
}

}  // namespace
}  // namespace tavrik
