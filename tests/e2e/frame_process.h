// Runs tavrik-frame as a separate process the way a person's shell would, in a folder of
// its own that is also its home, registry store and working directory, and reads back what
// it left: exit status, standard error, the trace and the files its scripts wrote.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tavrik::testing {

struct FrameRun {
    bool finished = false;
    int exitCode = -1;
    QString errors;  // standard error without the platform plugin's own remarks
    QList<QJsonObject> trace;

    // The trace lines of one operation ("ExportEds"), in order.
    QList<QJsonObject> Calls(const QString& call) const;
    // "RegisterUI GetText ..." for failure messages.
    QString CallSummary() const;
};

class FrameProcess {
public:
    FrameProcess();

    bool IsValid() const { return m_dir.isValid(); }
    QString Folder() const { return m_dir.path(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Writes a file below the folder (creating the folders on the way) and answers its path.
    QString Write(const QString& name, const QByteArray& content) const;
    QByteArray Read(const QString& name) const;
    // A JSON file the frame wrote (a dump); an empty object when it is missing or broken.
    QJsonObject ReadJson(const QString& name) const;

    // Runs the frame with these arguments and the trace in "trace.jsonl". `environment`
    // adds to or replaces the variables of the test's own environment.
    FrameRun Run(const QStringList& arguments, const QMap<QString, QString>& environment = {},
                 int timeoutMs = 60000) const;
    // Writes the script (and the profile, when given) and runs it.
    FrameRun RunScript(const QByteArray& script, const QByteArray& profile = {}) const;

private:
    QTemporaryDir m_dir;
};

// Something at `path` that is no regular file, for the programs to refuse to read or write.
enum class SpecialFile {
    Fifo,
    Folder,
    Device,      // a character device with the null device's numbers; only root may make one
    LinkToFifo,  // a symbolic link to a FIFO beside it
};
// False when it cannot be made (a device when not run as root).
bool MakeSpecialFile(SpecialFile kind, const QString& path);
// "it is a named pipe", ...: how the programs name what they found there.
const char* SpecialFileKind(SpecialFile kind);

// The widget of a dump with that object name (the visible one when the name repeats); an
// empty object when there is none.
QJsonObject DumpWidget(const QJsonObject& dump, const QString& name);

}  // namespace tavrik::testing
