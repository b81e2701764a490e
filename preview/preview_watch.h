// Tells when the files an author edits change, so that tavrik-preview can show them again.
// Editors save in two ways: in place (the file changes) or by writing a new file and
// renaming it over the old one (the watched file goes away and the watch with it). The
// folders are watched too, so that a file that comes back is watched again; changes that
// come in a burst are told once, after a short quiet time. Nothing polls.
#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace tavrik {

class CPreviewWatch final : public QObject {
public:
    // Quiet time after the last change before `changed` runs.
    static constexpr int kSettleMs = 150;

    CPreviewWatch(const QStringList& paths, std::function<void()> changed);

private:
    void Rewatch();
    void OnChange();

    QFileSystemWatcher m_watcher;
    QStringList m_files;
    QTimer m_settle;
    std::function<void()> m_changed;
};

}  // namespace tavrik
