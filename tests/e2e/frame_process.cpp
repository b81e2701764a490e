/*
 * Starts the frame program as a child process inside a temporary folder and turns what it leaves
 * behind into a FrameRun that tests can query. The constructor prepares a private runtime folder,
 * Write puts input files in place, Run builds the environment, waits for the exit and then
 * collects standard error and the trace, and RunScript is a shorthand over Write and Run. That
 * folder is also the child's working directory, so a relative name means the same file to the test
 * and to the child. The functions at the end create special files and pick a widget out of a dump.
 */
#include "tests/e2e/frame_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tavrik::testing {

namespace {

const QString kFrame = QStringLiteral(TAVRIK_BIN_DIR "/tavrik-frame");

// What the platform plugins say about themselves, whatever the program does.
bool IsPlatformRemark(const QString& line) {
    return line.startsWith(QLatin1String("This plugin does not support")) ||
           line.startsWith(QLatin1String("QStandardPaths:")) ||
           line.contains(QLatin1String("propagateSizeHints"));
}

}  // namespace

QList<QJsonObject> FrameRun::Calls(const QString& call) const {
    QList<QJsonObject> calls;
    for (const QJsonObject& line : trace) {
        if (line.value("call").toString() == call) calls.append(line);
    }
    return calls;
}

QString FrameRun::CallSummary() const {
    QStringList names;
    for (const QJsonObject& line : trace) {
        // GetText entries are left out: RegisterUI, GetText, CloseUI gives "RegisterUI CloseUI".
        if (line.value("call") != QLatin1String("GetText")) names << line.value("call").toString();
    }
    return names.join(QLatin1Char(' '));
}

FrameProcess::FrameProcess() {
    QDir(m_dir.path()).mkpath(QStringLiteral("xdg"));
    // The XDG runtime directory has to be accessible to its owner alone; mkpath goes by the umask,
    // so the mode is set here.
    QFile::setPermissions(Path("xdg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString FrameProcess::Write(const QString& name, const QByteArray& content) const {
    const QString path = Path(name);
    // Opening a QFile creates the file but not its parent folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(content);
    return path;
}

QByteArray FrameProcess::Read(const QString& name) const {
    QFile file(Path(name));
    // A missing file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject FrameProcess::ReadJson(const QString& name) const {
    return QJsonDocument::fromJson(Read(name)).object();
}

FrameRun FrameProcess::Run(const QStringList& arguments, const QMap<QString, QString>& environment,
                           int timeoutMs) const {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    variables.insert(QStringLiteral("TAVRIK_REGISTRY"), Path("registry.ini"));
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("xdg"));
    variables.insert(QStringLiteral("HOME"), m_dir.path());
    // The caller's entries come last and so win over the ones above. A null QString removes the
    // variable, while an empty but non-null one sets it to nothing.
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        if (it.value().isNull()) {
            variables.remove(it.key());
        } else {
            variables.insert(it.key(), it.value());
        }
    }
    // Without this, a run that ends before opening its trace would be credited with the lines of
    // the run before.
    QFile::remove(Path("trace.jsonl"));
    QProcess process;
    process.setProcessEnvironment(variables);
    process.setWorkingDirectory(m_dir.path());
    process.start(kFrame, QStringList(arguments)
                              << QStringLiteral("--trace") << Path("trace.jsonl"));
    FrameRun run;
    // Also taken when the program could not be started. The returned run keeps its defaults,
    // finished false and exitCode -1; the second wait reaps the killed child.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = true;
    // The exit code means nothing after a crash, so -1 stands for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    for (const QString& line : QString::fromLocal8Bit(process.readAllStandardError())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!IsPlatformRemark(line)) run.errors += line + QLatin1Char('\n');
    }
    QFile trace(Path("trace.jsonl"));
    if (trace.open(QIODevice::ReadOnly)) {
        while (!trace.atEnd()) {
            const QByteArray line = trace.readLine().trimmed();
            // A line that is no JSON object still adds an empty object, so the count of lines
            // stays right.
            if (!line.isEmpty()) run.trace.append(QJsonDocument::fromJson(line).object());
        }
    }
    return run;
}

FrameRun FrameProcess::RunScript(const QByteArray& script, const QByteArray& profile) const {
    QStringList arguments{QStringLiteral("--script"), Write("run.script", script)};
    if (!profile.isEmpty()) arguments << QStringLiteral("--dtm") << Write("profile.json", profile);
    return Run(arguments);
}

bool MakeSpecialFile(SpecialFile kind, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
        case SpecialFile::Fifo:
            return ::mkfifo(native.constData(), 0600) == 0;
        case SpecialFile::Folder:
            return QDir().mkdir(path);
        case SpecialFile::Device:
            return ::geteuid() == 0 &&
                   ::mknod(native.constData(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
        case SpecialFile::LinkToFifo:
            // The FIFO is made first, at the path plus ".fifo", so the link at the path itself is
            // not left dangling when that fails.
            return ::mkfifo((native + ".fifo").constData(), 0600) == 0 &&
                   QFile::link(path + QStringLiteral(".fifo"), path);
    }
    return false;
}

const char* SpecialFileKind(SpecialFile kind) {
    switch (kind) {
        case SpecialFile::Fifo:
            return "it is a named pipe";
        case SpecialFile::Folder:
            return "it is a folder";
        case SpecialFile::Device:
            return "it is a device";
        case SpecialFile::LinkToFifo:
            return "it is a symbolic link to a named pipe";
    }
    return "";
}

QJsonObject DumpWidget(const QJsonObject& dump, const QString& name) {
    QJsonObject found;
    for (const QJsonValue& value : dump.value("widgets").toArray()) {
        const QJsonObject widget = value.toObject();
        if (widget.value("objectName").toString() != name) continue;
        if (widget.value("visible").toBool()) return widget;
        // Only the first hidden match is kept, as a fallback: hidden then visible gives the
        // visible one, two hidden ones give the first.
        if (found.isEmpty()) found = widget;
    }
    return found;
}

}  // namespace tavrik::testing
