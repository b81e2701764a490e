/*
 * Finds and loads the library that makes key presses and clicks, and offers two helpers for those
 * who use it. FrameScriptInput runs the search on the first call and keeps its outcome, input or
 * error, in statics for later calls. ClickAt sends a press and a release through such an input,
 * and RunEventsFor keeps the event loop turning for a given time.
 */
#include "shell/frame_script_input.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <dlfcn.h>

#include <algorithm>

namespace tavrik {

namespace {

constexpr const char* kLibraryName = "libtavrik-frame-input.so";
constexpr const char* kEntryPoint = "TavrikFrameScriptInput";

using EntryPoint = IFrameScriptInput* (*)();

// Absolute paths only, none of them in the current folder: the program's folder is the
// folder of the running file.
QStringList LibraryCandidates() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList folders{programFolder};
#ifdef TAVRIK_BIN_TO_INPUT_LIBRARY
    folders << QDir::cleanPath(programFolder + QStringLiteral("/" TAVRIK_BIN_TO_INPUT_LIBRARY));
#endif
#ifdef TAVRIK_INPUT_LIBRARY_DIR
    folders << QStringLiteral(TAVRIK_INPUT_LIBRARY_DIR);
#endif
    QStringList paths;
    for (const QString& folder : folders) {
        // A folder set by the build may be relative and would then depend on the current folder,
        // so it is dropped.
        if (QDir::isAbsolutePath(folder))
            paths << folder + QLatin1Char('/') + QLatin1String(kLibraryName);
    }
    return paths;
}

IFrameScriptInput* Load(QString* error) {
    const QStringList candidates = LibraryCandidates();
    for (const QString& path : candidates) {
        const QFileInfo file(path);
        // A missing file moves the search on to the next folder, but one that is there and fails
        // to load ends it with an error.
        if (!file.exists() || !file.isFile()) continue;
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a script.
        void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // Read once into a variable, because dlerror clears its message when called.
            const char* reason = dlerror();
            *error =
                QStringLiteral("cannot load the script input %1: %2")
                    .arg(path, reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown"));
            return nullptr;
        }
        const auto entry = reinterpret_cast<EntryPoint>(dlsym(library, kEntryPoint));
        IFrameScriptInput* input = entry ? entry() : nullptr;
        if (!input) {
            *error = QStringLiteral("the script input %1 does not export %2")
                         .arg(path, QLatin1String(kEntryPoint));
            dlclose(library);
            return nullptr;
        }
        // Kept loaded until the process ends: the input is a static object of the library.
        return input;
    }
    *error = QStringLiteral("the script input %1 is in none of %2")
                 .arg(QLatin1String(kLibraryName), candidates.join(QStringLiteral(", ")));
    return nullptr;
}

}  // namespace

IFrameScriptInput* FrameScriptInput(QString* error) {
    static IFrameScriptInput* loaded = nullptr;
    static QString failure;
    // A failure is remembered as well: later calls return null with the same reason and do not
    // search again.
    if (!loaded && failure.isEmpty()) loaded = Load(&failure);
    if (!loaded && error) *error = failure;
    return loaded;
}

bool ClickAt(IFrameScriptInput& input, QWidget* widget, QPoint point) {
    // Handling the press may delete the widget; the guarded pointer then turns null.
    const QPointer<QWidget> alive(widget);
    input.MousePress(widget, point);
    if (alive) input.MouseRelease(widget, point);
    return alive;
}

void RunEventsFor(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    for (;;) {
        QCoreApplication::processEvents(
            QEventLoop::AllEvents, static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
        // processEvents can leave objects given to deleteLater waiting, so their deletion is sent
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 left = deadline.remainingTime();
        // Tested after the events have run, so even 0 milliseconds gives them one pass.
        if (left <= 0) return;
        // processEvents returns once nothing is pending; the short sleep, 10 ms or what is left,
        // keeps the loop from spinning.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(10, left)));
        if (deadline.hasExpired()) return;
    }
}

}  // namespace tavrik
