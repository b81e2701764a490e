// tavrik-frame run as a person or a script runs it: a separate process on the offscreen
// platform, with its own registry store, home and trace, loading libTavrik.so itself.
#include "tavrik/common/registry_store.h"
#include "dtm/device_file_export.h"
#include "export/ui_ctrl.h"
#include "tavrik/host/component_interfaces.h"
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"
#include "tests/support/fifo_watchdog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

namespace tavrik {
namespace {

const QString kBinDir = QStringLiteral(TAVRIK_BIN_DIR);

// The defaults describe a run that did not end in time. A crash gives exitCode -1 too, but with
// finished true, so the tests assert finished before they look at the code.
struct FrameRun {
    bool finished = false;
    int exitCode = -1;
    QString errors;  // standard error without Qt's own platform notes
    QList<QJsonObject> trace;
};

// One call of the trace as "RegisterUI", or "GetValue:CompanyLogoPath" for value reads.
QString CallName(const QJsonObject& line) {
    const QString call = line.value("call").toString();
    // Value reads carry the name that was read, so that InOrder can tell one GetValue from
    // another.
    if (call == QLatin1String("GetValue")) {
        return call + QLatin1Char(':') + line.value("args").toObject().value("name").toString();
    }
    return call;
}

QStringList CallNames(const QList<QJsonObject>& trace) {
    QStringList names;
    for (const QJsonObject& line : trace) names.append(CallName(line));
    return names;
}

// Matches the bare call name, not the form CallName gives, so "GetValue" would collect the reads
// of all names. The result is empty when nothing matches; callers then take value(0), an empty
// object whose fields fail the expectations.
QList<QJsonObject> CallsOf(const QList<QJsonObject>& trace, const QString& call) {
    QList<QJsonObject> calls;
    for (const QJsonObject& line : trace) {
        if (line.value("call").toString() == call) calls.append(line);
    }
    return calls;
}

// True when `expected` appears in `names` in this order (other calls may lie between).
bool InOrder(const QStringList& names, const QStringList& expected, QString* missing) {
    // Greedy search: each expected name is looked for from just behind the previous hit. With
    // names A B A C and expected A A C, the hits are at 0, 2 and 3, so the answer is true;
    // expected B B fails at the second B, which is put into `missing`.
    qsizetype at = 0;
    for (const QString& name : expected) {
        at = names.indexOf(name, at);
        if (at < 0) {
            *missing = name;
            return false;
        }
        // Stepping past the hit keeps one call from satisfying two equal entries in a row. When
        // the hit was the last name, the next search starts at the end and finds nothing.
        ++at;
    }
    return true;
}

// GoogleTest makes a new fixture for each test, so each starts with an empty folder that serves as
// home, working directory and place of the registry store. Runs within one test share that folder:
// files left by one run are there for the next.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Qt expects the runtime folder to be accessible to its owner alone and otherwise warns on
        // standard error. Such a line would upset the tests that count or compare error lines.
        QDir(m_dir.path()).mkpath(QStringLiteral("xdg"));
        QFile::setPermissions(Path("xdg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // Each call overwrites the same profile.json, so a profile has to be used before the next one
    // is written. The content reaches the disk when `file` is destroyed on return. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    QString WriteProfile(const QByteArray& json) const {
        const QString path = Path("profile.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        return path;
    }

    // `inChild` runs in the frame's process before the program starts (limits, signals).
    FrameRun Run(const QStringList& arguments, const std::function<void()>& inChild = {},
                 int timeoutMs = 60000) const {
        return RunProgram(QStringLiteral("tavrik-frame"), arguments, inChild, timeoutMs);
    }

    FrameRun RunProgram(const QString& program, const QStringList& arguments,
                        const std::function<void()>& inChild = {}, int timeoutMs = 60000) const {
        QProcess process;
        // The modifier runs in the child between fork and exec, so limits and signal settings made
        // there apply to the started program and leave the test process as it was.
        if (inChild) process.setChildProcessModifier(inChild);
        // Starts from the test's own environment, so a variable a test sets with qputenv reaches
        // the program too. The entries below replace whatever the surrounding session has for
        // them.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TAVRIK_REGISTRY"), Path("registry.ini"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("xdg"));
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.start(kBinDir + QLatin1Char('/') + program, arguments);
        FrameRun run;
        // False on a timeout and also when the program could not be started. The second wait reaps
        // the killed process, and the untouched FrameRun goes back with finished false and no
        // output collected.
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.finished = true;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // Empty lines are dropped and each kept line gets one newline back, so the number of
        // newlines in `errors` is the number of lines reported. The failure tests count on that.
        for (const QString& line : QString::fromLocal8Bit(process.readAllStandardError())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The offscreen platform's own remark about window size hints.
            if (!line.contains(QLatin1String("propagateSizeHints"))) run.errors += line + '\n';
        }
        // The trace is looked for under this fixed name, so a test that wants run.trace has to
        // pass --trace with this path. When the file is absent the list stays empty.
        QFile trace(Path("trace.jsonl"));
        if (trace.open(QIODevice::ReadOnly)) {
            while (!trace.atEnd()) {
                const QByteArray line = trace.readLine().trimmed();
                // A line that is not valid JSON becomes an empty object instead of being dropped,
                // so it still takes its place in the list and fails the checks on its fields.
                if (!line.isEmpty()) run.trace.append(QJsonDocument::fromJson(line).object());
            }
        }
        return run;
    }

    // A whole unattended run: shown, screenshot, closed with Cancel.
    FrameRun RunClosed(QStringList arguments) const {
        // Takes the arguments by value and puts its own behind the caller's. The trace goes where
        // RunProgram reads it back, so run.trace is filled for runs started here.
        arguments << QStringLiteral("--screenshot") << Path("frame.png")
                  << QStringLiteral("--trace") << Path("trace.jsonl");
        return Run(arguments);
    }

    QTemporaryDir m_dir;
};

// One run is checked from three sides: every trace line for its form, the sequence of calls for
// its order, and the arguments of single calls for the invoke id, which has to come through
// unchanged from registration to unregistration.
TEST_F(FrameTest, CancelRunsTheWholeLifecycleInTheTraceAndLeavesAPicture) {
    // Quotes, markup and a control character must not break the function-call document.
    const QString invokeId = QStringLiteral("run \"1\" <&> '\x01' end");
    const FrameRun run = RunClosed({QStringLiteral("--invoke-id"), invokeId});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();

    const QImage picture(Path("frame.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 200);
    EXPECT_GT(picture.height(), 200);

    ASSERT_FALSE(run.trace.isEmpty());
    // Calls to the DTM and to the control share one numbering that starts at 1, so the line at
    // index 0 carries seq 1. A lost or doubled line shows up as a gap here.
    for (qsizetype i = 0; i < run.trace.size(); ++i) {
        const QJsonObject& line = run.trace.at(i);
        EXPECT_EQ(line.value("seq").toInt(), i + 1);
        EXPECT_TRUE(line.value("to") == QLatin1String("dtm") ||
                    line.value("to") == QLatin1String("control"));
        EXPECT_TRUE(line.value("args").isObject()) << CallName(line).toStdString();
        EXPECT_TRUE(line.contains("result")) << CallName(line).toStdString();
        EXPECT_EQ(line.value("hr").toString(), QStringLiteral("0x00000000"))
            << CallName(line).toStdString();
    }

    const QStringList names = CallNames(run.trace);
    QString missing;
    // Other calls may lie between these. The order matters because the control has to be closed
    // and prepared for release before it unregisters, and it is deactivated last.
    EXPECT_TRUE(InOrder(names,
                        {"RegisterUI", "GetDtmInformation", "GetValue:CompanyLogoPath",
                         "GetValue:DeviceImagePath", "GetValue:IDENTIFICATION_3RD_LINE", "CloseUI",
                         "PrepareToRelease", "UnregisterUI", "InPlaceDeactivate"},
                        &missing))
        << "missing or out of order: " << missing.toStdString() << "\n"
        << names.join(' ').toStdString();
    // Registration comes before any other call on the DTM, unregistration after every one.
    QStringList dtmCalls;
    // The control's lines are left out, since calls on it may come before RegisterUI and after
    // UnregisterUI; the rule on the first and last call concerns the DTM alone.
    for (const QJsonObject& line : run.trace) {
        if (line.value("to") == QLatin1String("dtm")) dtmCalls.append(CallName(line));
    }
    ASSERT_FALSE(dtmCalls.isEmpty());
    EXPECT_EQ(dtmCalls.first(), QStringLiteral("RegisterUI"));
    EXPECT_EQ(dtmCalls.last(), QStringLiteral("UnregisterUI"));
    EXPECT_EQ(dtmCalls.count(QStringLiteral("RegisterUI")), 1);
    EXPECT_EQ(dtmCalls.count(QStringLiteral("UnregisterUI")), 1);

    const QJsonObject init = CallsOf(run.trace, "Init").value(0);
    EXPECT_EQ(init.value("result"), QJsonValue(true));
    const QString functionCall = init.value("args").toObject().value("functionCall").toString();
    EXPECT_TRUE(functionCall.contains(QLatin1String("x-schema:DTMFunctionCallSchema.xml")));
    EXPECT_TRUE(functionCall.contains(QLatin1String("x-schema:DTMFunctionsSchema.xml")));
    // atEnd is also true once the reader meets an error, so the loop ends on a broken document and
    // hasError tells the two endings apart. A raw \x01 or an unescaped < or & from the invoke id
    // would be such an error.
    QXmlStreamReader reader(functionCall);
    while (!reader.atEnd()) reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();

    const QJsonObject registerUI =
        CallsOf(run.trace, "RegisterUI").value(0).value("args").toObject();
    // Compared with the original string, control character included, so the id must survive both
    // the function-call document and the JSON of the trace.
    EXPECT_EQ(registerUI.value("invokeId").toString(), invokeId);
    EXPECT_EQ(registerUI.value("progId").toString(), QStringLiteral("Tavrik.UICtrl"));
    EXPECT_EQ(registerUI.value("control"), QJsonValue(true));
    const QJsonObject closeUI = CallsOf(run.trace, "CloseUI").value(0).value("args").toObject();
    EXPECT_EQ(closeUI.value("invokeId").toString(), invokeId);
    const QJsonObject unregister =
        CallsOf(run.trace, "UnregisterUI").value(0).value("args").toObject();
    EXPECT_EQ(unregister.value("invokeId").toString(), invokeId);
    // The value handed back on unregistration is the answer that registration gave, here true for
    // the built-in profile. The refused case is covered by the test on DTMs with fewer interfaces.
    EXPECT_EQ(unregister.value("accessGranted"), QJsonValue(true));
}

// The same button is pressed in both cases; the profile's flag alone decides whether an OpenHelp
// call appears. The run itself has to end with exit code 0 either way.
TEST_F(FrameTest, HelpReachesTheDtmWithTheFunctionIdOnlyWhenThePrivateDialogIsEnabled) {
    const struct {
        const char* privateDialog;
        bool helpExpected;
    } cases[] = {{"1", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.privateDialog);
        // The flag is written as a JSON string, so the two profiles contain "1" and "0" in quotes,
        // not numbers or booleans.
        const QString profile = WriteProfile(
            QByteArray(R"({"answers": "yes", "dtmInformation": {"isPrivateDialogEnabled": ")") +
            c.privateDialog + "\"}}");
        const FrameRun run =
            RunClosed({QStringLiteral("--dtm"), profile, QStringLiteral("--function-id"),
                       QStringLiteral("4711"), QStringLiteral("--press"), QStringLiteral("2")});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QList<QJsonObject> help = CallsOf(run.trace, "OpenHelp");
        if (!c.helpExpected) {
            EXPECT_TRUE(help.isEmpty());
            continue;
        }
        ASSERT_EQ(help.size(), 1);
        EXPECT_EQ(help[0].value("to").toString(), QStringLiteral("dtm"));
        // 4711 is the value of --function-id, so a default or a constant passed in its place would
        // be noticed.
        EXPECT_EQ(help[0].value("args").toObject().value("functionId").toInt(), 4711);
        EXPECT_EQ(help[0].value("args").toObject().value("reserved").toInt(), 0);
        QString missing;
        EXPECT_TRUE(InOrder(CallNames(run.trace), {"RegisterUI", "OpenHelp", "CloseUI"}, &missing))
            << missing.toStdString();
    }
}

// Each profile takes faces away from the DTM or has it refuse access, and the frame must still
// prepare, deactivate and end with 0. Without the registration face, registration goes through
// IDtmUiServices; with no face at all, Init answers false and nothing is registered.
TEST_F(FrameTest, ADtmWithFewerInterfacesIsStillClosedCleanly) {
    const struct {
        const char* name;
        const char* profile;
        const char* registeredOn;  // empty: no registration at all
        bool initResult;
        bool closedByCancel;  // without the services face there is no Cancel button
        bool accessGranted;
    } cases[] = {
        {"without registration face",
         R"({"interfaces": ["IDtmUiServices", "IDtmUiMessages", "IDtmFileExport", "IDtmUiHelp"]})",
         "IDtmUiServices", true, true, true},
        {"without services face", R"({"interfaces": ["IDtmUiRegistration", "IDtmUiData"]})",
         "IDtmUiRegistration", true, false, true},
        {"without any face", R"({"interfaces": []})", "", false, false, false},
        {"access refused", R"({"registerUI": false})", "IDtmUiRegistration", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameRun run = RunClosed({QStringLiteral("--dtm"), WriteProfile(c.profile)});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(CallsOf(run.trace, "Init").value(0).value("result"), QJsonValue(c.initResult));
        // Cancel is what leads to CloseUI. Where there is no such button the frame still has to
        // end the run, but no CloseUI may appear in the trace.
        EXPECT_EQ(CallsOf(run.trace, "CloseUI").size(), c.closedByCancel ? 1 : 0);
        EXPECT_EQ(CallsOf(run.trace, "PrepareToRelease").value(0).value("result"),
                  QJsonValue(true));
        EXPECT_EQ(CallsOf(run.trace, "InPlaceDeactivate").size(), 1);
        const QList<QJsonObject> registrations = CallsOf(run.trace, "RegisterUI");
        const QList<QJsonObject> unregistrations = CallsOf(run.trace, "UnregisterUI");
        // The case without faces ends here, after the checks on release and deactivation that hold
        // for it as well. The checks below index the first registration and need one to exist.
        if (QByteArray(c.registeredOn).isEmpty()) {
            EXPECT_TRUE(registrations.isEmpty());
            EXPECT_TRUE(unregistrations.isEmpty());
            continue;
        }
        ASSERT_EQ(registrations.size(), 1);
        ASSERT_EQ(unregistrations.size(), 1);
        EXPECT_EQ(registrations[0].value("interface").toString(), QString(c.registeredOn));
        EXPECT_EQ(unregistrations[0].value("interface").toString(), QString(c.registeredOn));
        // A refused registration is still undone, on the same interface and with accessGranted
        // false, so the DTM sees one UnregisterUI for its one RegisterUI in either case.
        EXPECT_EQ(unregistrations[0].value("args").toObject().value("accessGranted"),
                  QJsonValue(c.accessGranted));
    }
}

TEST_F(FrameTest, FailuresEndWithTheirExitCodeAndOneLineSayingWhere) {
    const QString profile = Path("profile.json");
    // The codes group the failures: 2 for arguments, 3 for the component, 4 for a profile or
    // device file. 4294967296 is 2^32, one more than 32 unsigned bits can hold. Where a position
    // is expected it is line and column counted from 1: "answers" behind two spaces on the second
    // line is :2:3:.
    const struct {
        const char* name;
        QStringList arguments;
        QByteArray profileText;  // written to profile.json when not empty
        int exitCode;
        QString says;
    } cases[] = {
        {"unknown option", {"--colour", "red"}, {}, 2, "'--colour'"},
        {"missing value", {"--dtm"}, {}, 2, "--dtm needs a value"},
        {"negative function id", {"--function-id", "-1"}, {}, 2, "--function-id"},
        {"function id too large", {"--function-id=4294967296"}, {}, 2, "--function-id"},
        {"empty size", {"--size", "0x300"}, {}, 2, "--size"},
        {"trace in a missing folder",
         {"--trace", Path("none/trace.jsonl")},
         {},
         2,
         Path("none/trace.jsonl")},
        {"library path missing", {"--component", Path("libNone.so")}, {}, 3, Path("libNone.so")},
        {"unregistered ProgID", {"--component", "Other.Control"}, {}, 3, Path("registry.ini")},
        {"profile missing", {"--dtm", Path("absent.json")}, {}, 4, Path("absent.json")},
        {"profile not JSON",
         {"--dtm", profile},
         "{\n  \"texts\": {\"A\": \"a\",}\n}",
         4,
         profile + ":2:"},
        {"profile value of the wrong type",
         {"--dtm", profile},
         "{\n  \"answers\": \"maybe\"\n}",
         4,
         profile + ":2:3: \"answers\""},
        {"profile with a wrong key type",
         {"--dtm", profile},
         "{\"registerUI\": \"yes\"}",
         4,
         "\"registerUI\""},
        {"profile interface unknown",
         {"--dtm", profile},
         "{\"interfaces\": [\"IDtmUiFoo\"]}",
         4,
         "IDtmUiFoo"},
        {"profile not an object", {"--dtm", profile}, "[1, 2]", 4, profile + ":1:1:"},
        {"device file missing", {"--device", Path("absent.eds")}, {}, 4, Path("absent.eds")},
        {"profile's device file missing", {"--dtm", profile}, "{\"deviceFile\": \"absent.eds\"}", 4,
         Path("absent.eds")},
        {"profile's device file not a path", {"--dtm", profile}, "{\"deviceFile\": 1}", 4, "\"deviceFile\""},
        {"device file not a device file", {"--device", profile}, "{\n\"x\": 1}", 4, profile + ":1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case that names profile.json as its input brings its own text, so none of them
        // reads what the case before left there.
        if (!c.profileText.isEmpty()) WriteProfile(c.profileText);
        const FrameRun run = Run(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // One newline means one line, as RunProgram ends each kept line with one. A second message
        // about the same failure would break this.
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.startsWith(QLatin1String("tavrik-frame: ")))
            << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.says)) << run.errors.toStdString();
    }
}

// The failure to write the trace turns a good run into exit code 2 but must not hide an earlier
// failure: with the bad script the code stays 5 and both messages appear, hence two lines.
TEST_F(FrameTest, ATraceThatCannotBeWrittenEndsTheRunWithExitTwo) {
    const struct {
        const char* name;
        const char* script;
        int exitCode;  // a failure of the run's own stays its code
        int lines;
    } cases[] = {
        {"the run goes well", "wait 0\n", 2, 1},
        {"the script fails too", "press 9\n", 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = Path("run.script");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.script);
        file.close();
        // Every line of the trace fails as on a full disk: beyond the file size limit.
        const FrameRun run = Run({"--trace", Path("trace.jsonl"), "--script", script}, [] {
            // With a limit of 0 bytes any write that would make a regular file grow fails with
            // EFBIG. Pipes are not subject to the limit, so the messages on standard error still
            // arrive. The script was written beforehand by the test process, which has no such
            // limit.
            const rlimit limit{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), c.lines) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("tavrik-frame: cannot write the trace ") +
                                        Path("trace.jsonl") + QStringLiteral(": ") +
                                        QString::fromLocal8Bit(std::strerror(EFBIG))))
            << run.errors.toStdString();
    }
}

// The programs are started directly and not through Run, which would set the offscreen platform
// and so hide an early attempt to open a display.
TEST_F(FrameTest, HelpAndBadArgumentsAreAnsweredWithoutADisplay) {
    const QString frame = kBinDir + QStringLiteral("/tavrik-frame");
    const QString preview = kBinDir + QStringLiteral("/tavrik-preview");
    const struct {
        QString program;
        QStringList arguments;
        int exitCode;
        const char* says;  // on standard output for 0, else on standard error
    } cases[] = {
        {frame, {"--help"}, 0, "Usage: tavrik-frame"},
        {preview, {"--help"}, 0, "Usage: tavrik-preview"},
        {frame, {"--size", "4097x600"}, 2, "--size needs WIDTHxHEIGHT in pixels, each from 1 to 4096, not '4097x600'"},
        {frame, {"--size=99999x99999"}, 2, "not '99999x99999'"},
        {frame, {"-platform", "xcb", "--size", "600x4097"}, 2, "not '600x4097'"},
        {preview, {"layout.xml", "--size", "600x4097"}, 2, "not '600x4097'"},
        {preview, {"--check", "layout.xml", "--size", "600x600"}, 2, "--check shows nothing"},
        {preview, {"--check", "layout.xml", "--timing"}, 2, "--check shows nothing"},
        {frame, {"--timing", "--screenshot", "frame.png"}, 2, "--timing cannot be used together"},
        {preview, {"layout.xml", "--script", "run.script", "--timing"}, 2,
         "--timing cannot be used together"},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these gone Qt has no display to connect to, and a program that set up its GUI before
    // looking at its arguments would end with Qt's error instead of the expected text. One case
    // even asks for xcb and must still be told about its size.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.start(c.program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        // Help counts as a result and goes to standard output with code 0; refusals go to standard
        // error. Looking at the one stream alone also checks that the text went to the right one.
        const QString said = QString::fromLocal8Bit(c.exitCode == 0 ? process.readAllStandardOutput()
                                                                    : process.readAllStandardError());
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
    }

    // The bound itself is taken.
    const FrameRun run = Run({"--size", "4096x4096", "--screenshot", Path("frame.png")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(QImage(Path("frame.png")).width(), 4096);
}

// Both programs must report the two times and then close as if Cancel had been pressed, which is
// read from the log each of them writes: the call trace for the frame, the event file for the
// preview.
TEST_F(FrameTest, TimingSaysWhenTheUiWasShownAndReleasedAndClosesItAsCancelDoes) {
    const QString layout = Path("layout.xml");
    QFile file(layout);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<LayoutDescription><ApplicationArea><GenericView viewId='1' "
               "layoutManager='SingleColumnLayout'><FdtTextControl tag='speed' label='Speed'/>"
               "</GenericView></ApplicationArea></LayoutDescription>");
    file.close();
    const struct {
        const char* program;
        QStringList arguments;
        const char* log;
        const char* closedAsCancel;  // in the log
    } cases[] = {
        {"tavrik-frame", {"--timing", "--trace", Path("trace.jsonl")}, "trace.jsonl",
         R"("call":"CloseUI")"},
        {"tavrik-preview", {layout, "--timing", "--events", Path("events.jsonl")}, "events.jsonl",
         R"("event":"Action","kind":3,"actionId":4)"},
    };
    // Matches the whole of standard error: two lines in this order, each with exactly one decimal,
    // as in "shown 85.2" and "released 97.0". Any further line, such as a warning from Qt, makes
    // the match fail.
    static const QRegularExpression kLines(
        QStringLiteral("^shown [0-9]+\\.[0-9]\nreleased [0-9]+\\.[0-9]\n$"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const FrameRun run = RunProgram(QString::fromLatin1(c.program), c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(kLines.match(run.errors).hasMatch()) << run.errors.toStdString();
        QFile log(Path(c.log));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains(c.closedAsCancel));
        // Timing must not leave a picture behind. The folder belongs to this test alone and no
        // earlier step saves a PNG, so any found here would come from the runs.
        EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.png")}).isEmpty());
    }
}

// The status icons are drawn from SVG: the SVG plugin is the one image format plugin the
// dialog loads before it shows, until a picture of another format is met.
TEST_F(FrameTest, TheDialogIsShownWithTheSvgPluginAloneUntilAPictureOfAnotherFormatIsMet) {
    // Qt names every library it loads under this rule, the image format plugins among them.
    qputenv("QT_LOGGING_RULES", "qt.core.library.debug=true");
    // Under AddressSanitizer the leak check at exit walks every thread's dynamic TLS, and on
    // this C library it reads a stale slot of libjpeg's (loaded with its plugin, after
    // start) and crashes; the check leaves dynamic TLS alone in this test's runs. The
    // variable means nothing to a build without the sanitizer.
    const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    // The variables are set in the test process because RunProgram passes its environment on.
    // Options already present are kept and joined with a colon: "a=1" becomes
    // "a=1:intercept_tls_get_addr=0", and an empty value gives the new option alone.
    qputenv("ASAN_OPTIONS", sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") +
                                "intercept_tls_get_addr=0");
    // The destructor puts the environment back on every way out, including the return hidden in a
    // failed ASSERT; otherwise the logging rule would reach the programs started by later tests in
    // this process.
    struct Unset {
        QByteArray sanitizerOptions;
        ~Unset() {
            qunsetenv("QT_LOGGING_RULES");
            if (sanitizerOptions.isEmpty()) qunsetenv("ASAN_OPTIONS");
            else qputenv("ASAN_OPTIONS", sanitizerOptions);
        }
    } unset{sanitizerOptions};
    const QString jpeg = Path("logo.jpg");
    // Saving fails when this Qt has no JPEG support. The JPEG case is then skipped, as the frame
    // could not load that plugin either.
    const bool withJpeg = QImage(92, 34, QImage::Format_RGB32).save(jpeg, "JPEG");
    const struct {
        const char* name;
        QByteArray profile;
        QStringList plugins;  // loaded before the dialog showed
    } cases[] = {
        {"the built-in device's PNG pictures", "{}", {QStringLiteral("libqsvg.so")}},
        {"a JPEG logo", "{\"values\": {\"CompanyLogoPath\": \"" + jpeg.toUtf8() + "\"}}",
         {QStringLiteral("libqsvg.so"), QStringLiteral("libqjpeg.so")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.plugins.size() > 1 && !withJpeg) continue;
        const FrameRun run = Run({QStringLiteral("--dtm"), WriteProfile(c.profile),
                                  QStringLiteral("--timing")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // The newline in front makes this match at the start of a line. Library lines must come
        // before it, so a result of -1 means that "shown" is missing or that nothing was logged
        // ahead of it, and the test stops.
        const qsizetype shown = run.errors.indexOf(QLatin1String("\nshown "));
        ASSERT_GT(shown, 0) << run.errors.toStdString();
        QStringList plugins;
        for (const QString& line : run.errors.left(shown).split(QLatin1Char('\n'))) {
            // The file name is cut out of the logged path: for "/q/imageformats/libqsvg.so" in
            // quotes, the part behind the last slash is libqsvg.so followed by the quote and the
            // rest, and the part before the quote is the name.
            if (line.contains(QLatin1String("/imageformats/")) &&
                line.contains(QLatin1String("loaded library")))
                plugins << line.section(QLatin1Char('/'), -1).section(QLatin1Char('"'), 0, 0);
        }
        // Compares the lists in order and in full, so an additional plugin fails the test just as
        // a missing one does.
        EXPECT_EQ(plugins, c.plugins);
    }
}

// The kind of what is at a path, as lstat sees it; 0 for nothing.
mode_t KindAt(const QString& path) {
    // lstat does not follow links, so a symbolic link is reported as a link whatever it points to.
    // The output test relies on this to see that a link was not replaced by a file.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT
                                                                       : 0;
}

// Every kind of input is tried with both options, and each must be refused with the reason named.
// The size case lies one byte above the limit, so it is refused for its size and not for its kind.
TEST_F(FrameTest, AScriptOrAProfileIsReadOnlyFromARegularFileOfAtMost16MiB) {
    using testing::SpecialFile;
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* reason;
    } inputs[] = {
        {"a FIFO", [](const QString& path) { return testing::MakeSpecialFile(testing::SpecialFile::Fifo, path); },
         "it is a named pipe"},
        {"a folder",
         [](const QString& path) { return testing::MakeSpecialFile(testing::SpecialFile::Folder, path); },
         "it is a folder"},
        {"a device",
         [](const QString& path) { return testing::MakeSpecialFile(testing::SpecialFile::Device, path); },
         "it is a device"},
        {"a file of 16 MiB and one byte",
         [](const QString& path) {
             // resize sets the length without writing data: (16 << 20) + 1 is 16777217 bytes,
             // which on most file systems take up almost no space.
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.resize((qint64(16) << 20) + 1);
         },
         "it is larger than 16 MiB"},
    };
    const struct {
        const char* option;
        int exitCode;
        const char* says;
        QStringList more;  // a profile that were taken shows nothing for long
    } uses[] = {
        {"--script", 2, "cannot read the script ", {}},
        {"--dtm", 4, "cannot read the profile ", {"--screenshot", Path("frame.png")}},
    };
    int made = 0;
    for (const auto& input : inputs) {
        for (const auto& use : uses) {
            SCOPED_TRACE(std::string(use.option) + " " + input.name);
            // Each combination gets a path of its own, input1 to input8, so nothing made for one
            // is in the way of the next. The number goes up even when the input cannot be made.
            const QString path = Path("input") + QString::number(++made);
            if (!input.make(path)) {
                // Only root may make a device node.
                ASSERT_NE(::geteuid(), 0u);
                // Reached when the test does not run as root; for root, a failure to make the
                // input is a failure of the test.
                continue;
            }
            // A reader that waits for a writer is let go, and the test fails instead of hanging.
            std::unique_ptr<testing::FifoWatchdog> watchdog;
            // The watchdog has to exist before the frame starts, since opening a FIFO for reading
            // blocks until there is a writer. For other inputs the pointer stays null, which the
            // last check of the loop allows for.
            if (S_ISFIFO(KindAt(path))) watchdog = std::make_unique<testing::FifoWatchdog>(path);
            const FrameRun run = Run(QStringList{use.option, path} + use.more);
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(run.exitCode, use.exitCode);
            // Compares all of standard error, so no second message may follow. For the FIFO and
            // --script the text is "tavrik-frame: cannot read the script ", the path, then ": it
            // is a named pipe".
            EXPECT_EQ(run.errors, QStringLiteral("tavrik-frame: %1%2: %3\n")
                                      .arg(use.says, path, input.reason));
            EXPECT_FALSE(watchdog && watchdog->FoundReader());
        }
    }
}

// Four ways of writing a file are each pointed at four kinds of target. The frame must refuse with
// the code that belongs to the way, 5 for a script line, 1 for --screenshot and 2 for --trace, and
// leave the target as it was.
TEST_F(FrameTest, OutputsAreWrittenOnlyWhereNothingOrARegularFileIs) {
    using testing::SpecialFile;
    const QString script = Path("run.script");
    // A script of the one command onto the path.
    const auto scripted = [&script](const char* command) {
        // The inner function writes the script when its case runs, not when the table is built, so
        // each case finds its own command in the shared file. `command` is captured by value
        // because the outer call has returned by then; `script` outlives the table.
        return [&script, command](const QString& path) {
            QFile file(script);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(command + (' ' + QFile::encodeName(path)) + '\n');
            return QStringList{"--script", script};
        };
    };
    const struct {
        const char* name;
        std::function<QStringList(const QString&)> arguments;
        int exitCode;
        const char* says;
    } uses[] = {
        {"dump", scripted("dump"), 5, "run.script:1: cannot write the dump "},
        {"screenshot command", scripted("screenshot"), 5,
         "run.script:1: cannot write the screenshot "},
        {"--screenshot",
         [](const QString& path) { return QStringList{"--screenshot", path}; },
         1, "cannot write the screenshot "},
        {"--trace",
         [this](const QString& path) {
             // The screenshot goes to a writable place and makes the run end by itself, so the
             // trace is the one output that can fail.
             return QStringList{"--trace", path, "--screenshot", Path("frame.png")};
         },
         2, "cannot write the trace "},
    };
    const SpecialFile targets[] = {SpecialFile::Fifo, SpecialFile::Folder, SpecialFile::Device,
                                   SpecialFile::LinkToFifo};
    int made = 0;
    for (const auto& use : uses) {
        for (const SpecialFile target : targets) {
            const QString path = Path("output") + QString::number(++made);
            SCOPED_TRACE(std::string(use.name) + " onto " + testing::SpecialFileKind(target));
            if (!MakeSpecialFile(target, path)) {
                ASSERT_NE(::geteuid(), 0u);
                continue;
            }
            // Taken before and after the run. A frame that wrote to a temporary file and renamed
            // it over the target would turn a FIFO or a link into a regular file, and the second
            // look would show it.
            const mode_t kind = KindAt(path);
            // Opening a FIFO for writing can block while nobody reads it. The shorter limit of 20
            // seconds ends such a run sooner than the usual 60, and `finished` is then false.
            const FrameRun run = Run(use.arguments(path), {}, 20000);
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(run.exitCode, use.exitCode);
            EXPECT_TRUE(run.errors.contains(QString::fromUtf8(use.says) + path + ": " +
                                            testing::SpecialFileKind(target)))
                << run.errors.toStdString();
            EXPECT_EQ(KindAt(path), kind);
        }
    }

    // A link to a regular file is written through, and stays a link.
    const QString written = Path("written.png");
    // Creates an empty regular file for the link to point at. It holds no image yet, so loading
    // one from it at the end proves that the picture went through the link.
    QFile(written).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(written, Path("link.png")));
    const FrameRun run = Run({"--screenshot", Path("link.png")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(S_ISLNK(KindAt(Path("link.png"))));
    EXPECT_FALSE(QImage(written).isNull());
}

// The demo DTM becomes the device of a real file: the dialog exports that file, changed only
// where an EDS differs from what was read.
TEST_F(FrameTest, ADeviceFileMakesTheDemoDtmThatDeviceAndTheDialogExportsIt) {
    const QString device = QStringLiteral(TAVRIK_SOURCE_DIR "/tests/data/devices/ros2-cia402-slave.eds");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("out"));
    const QString script = Path("run.script");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("folder " + QFile::encodeName(Path("out")) + "\ntype 207 drive\npress ok\n");
    file.close();
    const FrameRun run = Run({"--device", device, "--script", script});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    // The expected bytes are not stored but composed here from the same source by the same
    // functions the DTM's library offers. So this checks that the frame exports this very file
    // under this name; the content rules of the composing itself are not tested here.
    CDeviceFile source;
    CDeviceFileError error;
    ASSERT_TRUE(ReadDeviceFile(device, &source, &error)) << error.Message().toStdString();
    CDeviceDescription description;
    QString reason;
    ASSERT_TRUE(ToDescription(source, &description, &reason)) << reason.toStdString();
    QFile written(Path("out/drive.eds"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The script types just "drive". The file and the name given to the composer both carry the
    // .eds ending, so the dialog has to add it before the export.
    EXPECT_EQ(written.readAll(), ComposeDeviceExport(source, description, IDeviceFileWriter::Format::Eds,
                                                      QStringLiteral("drive.eds")));

    // Named by a profile, beside it, whose node id and bit rate go into the DCF.
    QFile::copy(device, Path("drive-source.eds"));
    // The device file is given by a bare name and is found in the profile's folder. The copy above
    // gives it a name other than the exported drive.eds and drive.dcf.
    WriteProfile(R"({"deviceFile": "drive-source.eds", "device": {"nodeId": 9, "baudrate": 500}})");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script is rewritten in full. The choice made in 210 before pressing ok is what turns the
    // export into drive.dcf, while the typed name stays the same.
    file.write("folder " + QFile::encodeName(Path("out")) + "\ntype 207 drive\nchoose 210 1\npress ok\n");
    file.close();
    const FrameRun dcfRun = Run({"--dtm", Path("profile.json"), "--script", script});
    ASSERT_TRUE(dcfRun.finished);
    ASSERT_EQ(dcfRun.exitCode, 0) << dcfRun.errors.toStdString();
    CDeviceFile dcf;
    ASSERT_TRUE(ReadDeviceFile(Path("out/drive.dcf"), &dcf, &error)) << error.Message().toStdString();
    // The node id also enters values computed from it: 9 + 0x80 = 0x89 is what the check on 1014
    // expects, written out as a number with the formula resolved.
    EXPECT_EQ(dcf.Value(QStringLiteral("DeviceComissioning"), QStringLiteral("NodeID")), QStringLiteral("9"));
    EXPECT_EQ(dcf.Value(QStringLiteral("DeviceComissioning"), QStringLiteral("Baudrate")), QStringLiteral("500"));
    // 1014h, the EMCY COB-ID, is $NODEID+0x80 in the file.
    EXPECT_EQ(dcf.Value(QStringLiteral("1014"), QStringLiteral("ParameterValue")), QStringLiteral("0x89"));
}

// The export has to fail as an ordinary write error: the process lives on, the DTM's message names
// the file and the reason, and no partial file remains.
TEST_F(FrameTest, AFileSizeLimitFailsTheExportWithAMessageInsteadOfKillingTheFrame) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("out"));
    const QString script = Path("run.script");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("folder " + QFile::encodeName(Path("out")) + "\ntype 207 device\npress ok\n");
    file.close();
    const FrameRun run = Run({"--script", script}, [] {
        // The frame's own choice counts, not one it inherited.
        std::signal(SIGXFSZ, SIG_DFL);
        // No file the frame writes may grow beyond 1024 bytes, less than the exported EDS needs,
        // so the write fails part of the way. By default the kernel would then send SIGXFSZ, which
        // ends a process that does not handle or ignore it.
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(run.finished);
    // The failed export reaches the user as a message from the DTM. The script line itself was
    // carried out, so the exit code stays 0.
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("tavrik-frame: DTM: The file %1 could not be "
                                                   "written: ")
                                        .arg(Path("out/device.eds")) +
                                    QString::fromLocal8Bit(std::strerror(EFBIG))))
        << run.errors.toStdString();
    // Hidden and system entries are counted as well, so a leftover temporary file with a leading
    // dot would be found too.
    EXPECT_TRUE(
        QDir(Path("out"))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// A ProgID is resolved in two steps, from the name to the class id and from there to the library
// path. The first case gives the real library a new name; the second sends the usual name to a
// path where nothing is.
TEST_F(FrameTest, TheRegistryStoreDecidesWhichLibraryAProgIdLoads) {
    const QString library = kBinDir + QStringLiteral("/libTavrik.so");
    const QString root = QStringLiteral("HKEY_CLASSES_ROOT");
    const QString clsid = ClsidUICtrl().ToString();
    const struct {
        const char* name;
        const char* progId;
        QString server;
        int exitCode;
    } cases[] = {
        {"another ProgID for the component", "Demo.Other", library, 0},
        {"registered library wins over the one beside", "Tavrik.UICtrl", Path("moved/libTavrik.so"),
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty store, so an entry from the case before cannot answer for
        // this one.
        QFile::remove(Path("registry.ini"));
        RegistryStore store(Path("registry.ini"));
        ASSERT_TRUE(store.WriteString(root, QString::fromLatin1(c.progId) + "\\CLSID", {}, clsid));
        ASSERT_TRUE(store.WriteString(root, "CLSID\\" + clsid + "\\InprocServer32", {}, c.server));
        const FrameRun run = RunClosed({QStringLiteral("--component"), c.progId});
        ASSERT_TRUE(run.finished);
        // In the second case a working library does lie beside the frame, yet the run must fail
        // with 3 and name the registered path: there is no falling back.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.errors.contains(c.server)) << run.errors.toStdString();
        }
    }
}

// The component can be named on the command line or through the registry store. Both ways are
// tried with things that are no regular file, and the registry way also with names that are not
// absolute; each case must end with code 3 and its reason.
TEST_F(FrameTest, OnlyARegularFileNamedByItsFullPathIsLoadedAsAComponent) {
    const QString root = QStringLiteral("HKEY_CLASSES_ROOT");
    const QString clsid = ClsidUICtrl().ToString();
    ASSERT_TRUE(testing::MakeSpecialFile(testing::SpecialFile::Fifo, Path("fifo.so")));
    ASSERT_TRUE(testing::MakeSpecialFile(testing::SpecialFile::Folder, Path("folder.so")));
    // Linking to the existing /dev/zero gives a device to refuse without the root rights that
    // making a device node takes.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.so")));
    const struct {
        const char* name;
        QString component;  // --component
        QString server;     // registered as its library when not empty
        QString says;
    } cases[] = {
        {"a FIFO named", Path("fifo.so"), {}, "it is a named pipe"},
        {"a folder named", Path("folder.so"), {}, "it is a folder"},
        {"a link to a device named", Path("zero.so"), {}, "it is a device"},
        {"a FIFO registered", QStringLiteral("Demo.Other"), Path("fifo.so"), "it is a named pipe"},
        {"a folder registered", QStringLiteral("Demo.Other"), Path("folder.so"), "it is a folder"},
        {"a bare name registered", QStringLiteral("Demo.Other"), QStringLiteral("libTavrik.so"),
         "is not an absolute path"},
        {"a relative name registered", QStringLiteral("Demo.Other"),
         QStringLiteral("./libTavrik.so"), "is not an absolute path"},
        // A bare or relative name on the command line is a file of the start folder, never
        // one the loader finds on its search path (the frame's own folder among them).
        {"a bare name not in the start folder", QStringLiteral("libTavrik.so"), {},
         Path("libTavrik.so")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path("registry.ini"));
        // Cases without a server name the file directly and run with no registry store at all.
        if (!c.server.isEmpty()) {
            RegistryStore store(Path("registry.ini"));
            ASSERT_TRUE(store.WriteString(root, QStringLiteral("Demo.Other\\CLSID"), {}, clsid));
            ASSERT_TRUE(
                store.WriteString(root, "CLSID\\" + clsid + "\\InprocServer32", {}, c.server));
        }
        // Watches the FIFO in every case, also in those that do not name it, and is set up before
        // the frame starts so that an open that waits for a writer is released.
        const testing::FifoWatchdog watchdog(Path("fifo.so"));
        const FrameRun run = Run({QStringLiteral("--component"), c.component}, {}, 20000);
        ASSERT_TRUE(run.finished);
        EXPECT_FALSE(watchdog.FoundReader());
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_TRUE(run.errors.contains(c.says)) << run.errors.toStdString();
    }

    // The same bare name is taken from the start folder when it is there.
    QFile::remove(Path("registry.ini"));
    // The link leads to a regular file, so it is accepted where the links to a device are not.
    // With the store removed and the name now present in the working directory, this differs from
    // the last case of the table by the file alone.
    ASSERT_TRUE(QFile::link(kBinDir + QStringLiteral("/libTavrik.so"), Path("libTavrik.so")));
    const FrameRun run = RunClosed({QStringLiteral("--component"), QStringLiteral("libTavrik.so")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
}

}  // namespace
}  // namespace tavrik
