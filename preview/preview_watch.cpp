/*
 * Turns a burst of change notices for some files and their folders into one callback. Each notice
 * restarts a one-shot timer; when it runs out, the watches are renewed first and then the callback
 * runs.
 */
#include "preview/preview_watch.h"

#include <QFileInfo>

namespace tavrik {

CPreviewWatch::CPreviewWatch(const QStringList& paths, std::function<void()> changed)
    : m_changed(std::move(changed)) {
    for (const QString& path : paths) {
        if (!path.isEmpty()) m_files << QFileInfo(path).absoluteFilePath();
    }
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        // A file renamed over the old one is a new file to the system: watched again here.
        Rewatch();
        if (m_changed) m_changed();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { OnChange(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { OnChange(); });
    Rewatch();
}

void CPreviewWatch::Rewatch() {
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString& file : m_files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!watched.contains(folder)) m_watcher.addPath(folder);
        if (QFileInfo::exists(file) && !watched.contains(file)) m_watcher.addPath(file);
    }
}

void CPreviewWatch::OnChange() {
    // Starting a running timer begins its time anew: notices at 0, 100 and 200 ms lead to one
    // callback at about 350 ms.
    m_settle.start();
}

}  // namespace tavrik
