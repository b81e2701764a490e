// tavrik-frame run as a person or a script runs it: a separate process on the offscreen
// platform, with its own registry store, home and trace, loading libTavrik.so itself.
#include "common/registry_store.h"
#include "host/component_interfaces.h"
#include "tests/common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>

namespace tavrik {
namespace {

const QString kBinDir = QStringLiteral(TAVRIK_BIN_DIR);

struct FrameRun {
    bool finished = false;
    int exitCode = -1;
    QString errors;  // standard error without Qt's own platform notes
    QList<QJsonObject> trace;
};

// One call of the trace as "RegisterUI", or "GetValue:CompanyLogoPath" for value reads.
QString CallName(const QJsonObject& line) {
    const QString call = line.value("call").toString();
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

QList<QJsonObject> CallsOf(const QList<QJsonObject>& trace, const QString& call) {
    QList<QJsonObject> calls;
    for (const QJsonObject& line : trace) {
        if (line.value("call").toString() == call) calls.append(line);
    }
    return calls;
}

// True when `expected` appears in `names` in this order (other calls may lie between).
bool InOrder(const QStringList& names, const QStringList& expected, QString* missing) {
    qsizetype at = 0;
    for (const QString& name : expected) {
        at = names.indexOf(name, at);
        if (at < 0) {
            *missing = name;
            return false;
        }
        ++at;
    }
    return true;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("xdg"));
        QFile::setPermissions(Path("xdg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QString WriteProfile(const QByteArray& json) const {
        const QString path = Path("profile.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        return path;
    }

    // `inChild` runs in the frame's process before the program starts (limits, signals).
    FrameRun Run(const QStringList& arguments, const std::function<void()>& inChild = {}) const {
        QProcess process;
        if (inChild) process.setChildProcessModifier(inChild);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TAVRIK_REGISTRY"), Path("registry.ini"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("xdg"));
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        process.setProcessEnvironment(environment);
        process.start(kBinDir + QStringLiteral("/tavrik-frame"), arguments);
        FrameRun run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.finished = true;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        for (const QString& line : QString::fromLocal8Bit(process.readAllStandardError())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The offscreen platform's own remark about window size hints.
            if (!line.contains(QLatin1String("propagateSizeHints"))) run.errors += line + '\n';
        }
        QFile trace(Path("trace.jsonl"));
        if (trace.open(QIODevice::ReadOnly)) {
            while (!trace.atEnd()) {
                const QByteArray line = trace.readLine().trimmed();
                if (!line.isEmpty()) run.trace.append(QJsonDocument::fromJson(line).object());
            }
        }
        return run;
    }

    // A whole unattended run: shown, screenshot, closed with Cancel.
    FrameRun RunClosed(QStringList arguments) const {
        arguments << QStringLiteral("--screenshot") << Path("frame.png")
                  << QStringLiteral("--trace") << Path("trace.jsonl");
        return Run(arguments);
    }

    QTemporaryDir m_dir;
};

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
    EXPECT_TRUE(InOrder(names,
                        {"RegisterUI", "GetDtmInformation", "GetValue:CompanyLogoPath",
                         "GetValue:DeviceImagePath", "GetValue:IDENTIFICATION_3RD_LINE", "CloseUI",
                         "PrepareToRelease", "UnregisterUI", "InPlaceDeactivate"},
                        &missing))
        << "missing or out of order: " << missing.toStdString() << "\n"
        << names.join(' ').toStdString();
    // Registration comes before any other call on the DTM, unregistration after every one.
    QStringList dtmCalls;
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
    QXmlStreamReader reader(functionCall);
    while (!reader.atEnd()) reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();

    const QJsonObject registerUI =
        CallsOf(run.trace, "RegisterUI").value(0).value("args").toObject();
    EXPECT_EQ(registerUI.value("invokeId").toString(), invokeId);
    EXPECT_EQ(registerUI.value("progId").toString(), QStringLiteral("Tavrik.UICtrl"));
    EXPECT_EQ(registerUI.value("control"), QJsonValue(true));
    const QJsonObject closeUI = CallsOf(run.trace, "CloseUI").value(0).value("args").toObject();
    EXPECT_EQ(closeUI.value("invokeId").toString(), invokeId);
    const QJsonObject unregister =
        CallsOf(run.trace, "UnregisterUI").value(0).value("args").toObject();
    EXPECT_EQ(unregister.value("invokeId").toString(), invokeId);
    EXPECT_EQ(unregister.value("accessGranted"), QJsonValue(true));
}

TEST_F(FrameTest, HelpReachesTheDtmWithTheFunctionIdOnlyWhenThePrivateDialogIsEnabled) {
    const struct {
        const char* privateDialog;
        bool helpExpected;
    } cases[] = {{"1", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.privateDialog);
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
        EXPECT_EQ(help[0].value("args").toObject().value("functionId").toInt(), 4711);
        EXPECT_EQ(help[0].value("args").toObject().value("reserved").toInt(), 0);
        QString missing;
        EXPECT_TRUE(InOrder(CallNames(run.trace), {"RegisterUI", "OpenHelp", "CloseUI"}, &missing))
            << missing.toStdString();
    }
}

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
        EXPECT_EQ(CallsOf(run.trace, "CloseUI").size(), c.closedByCancel ? 1 : 0);
        EXPECT_EQ(CallsOf(run.trace, "PrepareToRelease").value(0).value("result"),
                  QJsonValue(true));
        EXPECT_EQ(CallsOf(run.trace, "InPlaceDeactivate").size(), 1);
        const QList<QJsonObject> registrations = CallsOf(run.trace, "RegisterUI");
        const QList<QJsonObject> unregistrations = CallsOf(run.trace, "UnregisterUI");
        if (QByteArray(c.registeredOn).isEmpty()) {
            EXPECT_TRUE(registrations.isEmpty());
            EXPECT_TRUE(unregistrations.isEmpty());
            continue;
        }
        ASSERT_EQ(registrations.size(), 1);
        ASSERT_EQ(unregistrations.size(), 1);
        EXPECT_EQ(registrations[0].value("interface").toString(), QString(c.registeredOn));
        EXPECT_EQ(unregistrations[0].value("interface").toString(), QString(c.registeredOn));
        EXPECT_EQ(unregistrations[0].value("args").toObject().value("accessGranted"),
                  QJsonValue(c.accessGranted));
    }
}

TEST_F(FrameTest, FailuresEndWithTheirExitCodeAndOneLineSayingWhere) {
    const QString profile = Path("profile.json");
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.profileText.isEmpty()) WriteProfile(c.profileText);
        const FrameRun run = Run(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.startsWith(QLatin1String("tavrik-frame: ")))
            << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.says)) << run.errors.toStdString();
    }
}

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
        const FrameRun run = Run({"--trace", "/dev/full", "--script", script});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errors.count(QLatin1Char('\n')), c.lines) << run.errors.toStdString();
        EXPECT_TRUE(
            run.errors.contains(QStringLiteral("tavrik-frame: cannot write the trace /dev/full: ") +
                                QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << run.errors.toStdString();
    }
}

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
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("tavrik-frame: DTM: The file %1 could not be "
                                                   "written: ")
                                        .arg(Path("out/device.eds")) +
                                    QString::fromLocal8Bit(std::strerror(EFBIG))))
        << run.errors.toStdString();
    EXPECT_TRUE(
        QDir(Path("out"))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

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
        QFile::remove(Path("registry.ini"));
        RegistryStore store(Path("registry.ini"));
        ASSERT_TRUE(store.WriteString(root, QString::fromLatin1(c.progId) + "\\CLSID", {}, clsid));
        ASSERT_TRUE(store.WriteString(root, "CLSID\\" + clsid + "\\InprocServer32", {}, c.server));
        const FrameRun run = RunClosed({QStringLiteral("--component"), c.progId});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.errors.contains(c.server)) << run.errors.toStdString();
        }
    }
}

}  // namespace
}  // namespace tavrik
