// Reads one folder for the file list, in the background: one pass over the directory with
// the entry types readdir gives, and stat only where the list needs it (the kind of links and
// of entries whose type the file system does not report, the size and date of the folders
// and of the files that pass the name filter). No entry is ever opened, so FIFOs, devices
// and the files of /proc cannot block a read. Only what the filter lists is sorted by name as
// a person expects it (numbers by value, case ignored) before it is handed over: in a big
// folder of other files, sorting every name would cost more than reading the folder.
#pragma once

#include "export/name_filter.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

namespace tavrik {

struct FolderEntry {
    QString name;
    bool isFolder = false;
    // Size and date are read for what is shown; the others get them when first shown.
    bool hasDetails = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    // What kind of entry it is in words ("Folder", "plain text document"), made when first
    // asked for from the name alone.
    QString kind;
    // Position in name order among the entries last sorted by name, the last key of every
    // sort; -1 for an entry not among them.
    int nameRank = -1;
};
using FolderEntries = std::vector<FolderEntry>;
using FolderRows = std::vector<FolderEntry*>;

class CFolderReader : public QObject {
    Q_OBJECT

public:
    explicit CFolderReader(QObject* parent = nullptr);
    // Stops the read still running and waits for its thread, which notices at once.
    ~CFolderReader() override;

    // Starts reading `folder`; the results of a read still running are dropped.
    void Start(const QString& folder, const CNameFilter& filter);
    // Sorts `rows` (entries of `entries`) by name on the reader's thread, in place of a read
    // still running; Sorted follows unless something else is started or stopped first. The
    // rows are not ranked: that is for whoever gets them.
    void StartSort(std::shared_ptr<FolderEntries> entries, FolderRows rows);
    // Drops the read or sort still running; no Finished or Sorted follows for it.
    void Stop();
    bool IsReading() const { return m_job != nullptr; }
    // How many reads were started, for tests that check a change needs no new read.
    int ReadsStarted() const { return m_readsStarted; }

    // The read itself, on the calling thread: folders and regular files (links followed),
    // hidden entries, FIFOs, sockets, devices and dangling links left out. The folders and
    // the files that `filter` lets through come first, in name order and ranked; the others
    // follow unsorted and unranked. False when the folder cannot be read; stops early when
    // `stop` is set.
    static bool ReadFolder(const QString& folder, const CNameFilter& filter,
                           const std::atomic<bool>& stop, FolderEntries* entries);
    // Sorts `rows` by name as a person expects it and ranks them 0, 1, ... in that order.
    static void SortByName(FolderRows* rows);
    // The same order, without ranking.
    static void OrderByName(FolderRows* rows);
    // Size and date of one entry of `folder` read afterwards; false when it is gone.
    static bool ReadDetails(const QString& folder, FolderEntry* entry);

signals:
    // On the reader's thread. `entries` is handed over: nobody else holds it.
    void Finished(const QString& folder, const std::shared_ptr<FolderEntries>& entries,
                  bool readable);
    // On the reader's thread: what StartSort was given, in name order.
    void Sorted(const std::shared_ptr<FolderEntries>& entries, const FolderRows& rows);

private:
    struct Job {
        std::atomic<bool> stop = false;
    };

    std::shared_ptr<Job> m_job;
    int m_readsStarted = 0;
    // Last, so that its threads are gone before anything they could reach.
    QThreadPool m_pool;
};

}  // namespace tavrik
