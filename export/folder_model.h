// The rows of the file list: the folders and the matching files of one folder, read once in
// the background and kept current by a watcher on that folder. A new name filter filters
// what was read, without reading again. A new listing comes in batches of rows, one batch
// per turn of the event loop, so that a folder of a hundred thousand entries never holds up
// the user interface; a change on disk is merged into the rows shown.
// Columns: name, size (files only), type and date modified; folders come first when sorted by
// name, size or type, as in the usual file dialogs. The type is told in words, "Folder" or
// what the shared MIME database calls the file's type by its name ("plain text document"),
// so that a screen reader reading a row tells folders from files.
// A name can be edited (the folder or file is renamed on disk) where a view opens an editor.
#pragma once

#include "export/folder_reader.h"
#include "export/name_filter.h"

#include <QAbstractTableModel>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace tavrik {

class CFolderModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kNameColumn, kSizeColumn, kTypeColumn, kModifiedColumn, kColumnCount };
    // Rows added in the first turn of the event loop; each later turn adds as many as are
    // shown already, so that the view lays out its rows a few times for any folder, not once
    // for every few thousand entries.
    static constexpr int kBatchRows = 2000;
    // A new filter that lists more entries than this which were not sorted yet has them
    // sorted in the background; fewer are sorted at once.
    static constexpr size_t kSortAtOnceRows = 10000;

    explicit CFolderModel(QObject* parent = nullptr);
    ~CFolderModel() override;

    // Lists `folder` (a clean absolute path) from scratch; one that is no folder lists
    // nothing.
    void SetFolder(const QString& folder);
    QString Folder() const { return m_folder; }
    // Wildcard patterns as CNameFilter takes them; filters the entries already read.
    void SetNameFilter(const QString& patterns);
    // Reads the folder again and merges what changed.
    void Reload();

    // True once every row of the current folder is in the model and no read is running.
    bool IsListingComplete() const;
    // Reads started so far, for tests that check a change needs none.
    int ReadsStarted() const { return m_reader.ReadsStarted(); }

    // The style's folder and file icons, made when first asked for and shared by every list
    // and folder box of the process, of the sizes a row shows (a style icon decodes a
    // picture for each of its sizes).
    static QIcon FolderIcon();
    static QIcon FileIcon();

    QString NameAt(int row) const;
    bool IsFolderAt(int row) const;
    QStringList Names() const;
    // The row that shows `name`, -1 when none does.
    int RowOf(const QString& name) const;
    // What the type column says of an entry: "Folder", or the file's type by its name alone
    // (never read from the file), or "EDS file" and "File" where the database knows none.
    static QString KindOf(const QString& name, bool isFolder);

    // Renames the entry of `row` on disk to `name`; false when the name is empty, holds a
    // '/', is "." or "..", is taken, or the file system refuses. The rows follow the folder
    // as after any change on disk.
    bool Rename(int row, const QString& name);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Names are editable; the other columns are not.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The name column's edit role renames, as Rename does.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    // Every row of the current folder is in (after the last batch of a listing or of a
    // merge, after a new filter, and at once for a folder that cannot be read).
    void ListingComplete();
    // An entry was renamed on disk to `name`; its row comes anew with the next listing.
    void Renamed(const QString& name);

private:
    using Rows = FolderRows;

    void StartRead();
    void OnRead(const QString& folder, const std::shared_ptr<FolderEntries>& entries,
                bool readable);
    void StopReader();
    void OnSorted(const std::shared_ptr<FolderEntries>& entries, const Rows& rows);
    // The rows of `entries` that the filter lets through, in the current sort order.
    Rows Select(FolderEntries& entries);
    // The rows the filter lets through, in the order of `entries`.
    Rows Matching(FolderEntries& entries) const;
    static bool IsRanked(const Rows& rows);
    // `sorted` (in name order) ranked, every other entry unranked.
    static void Rank(FolderEntries& entries, const Rows& sorted);
    // Ranked rows in the current sort order.
    Rows Arrange(Rows rows) const;
    void ResetRows(std::shared_ptr<FolderEntries> entries);
    bool MergeRows(const std::shared_ptr<FolderEntries>& entries);
    void AddBatch();
    void CheckComplete();
    FolderEntry* EnsureDetails(FolderEntry* entry) const;
    static const QString& EnsureKind(FolderEntry* entry);

    QString m_folder;
    CNameFilter m_filter;
    int m_sortColumn = kNameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    // What the last read found, in name order; the rows point into it.
    std::shared_ptr<FolderEntries> m_entries;
    // Every row to show, in order; the first m_rows.size() of them are in the model.
    Rows m_target;
    Rows m_rows;
    bool m_completeSignalled = false;
    // A sort of the rows of a new filter is running on the reader's thread.
    bool m_sorting = false;

    CFolderReader m_reader;
    QFileSystemWatcher m_watcher;
    // A read starts on the next turn, so that a folder set and at once replaced (the view
    // starts at home, then moves to the suggested folder) is never read.
    QTimer m_readTimer;
    QTimer m_batchTimer;
    // Changes come in bursts (a program writing many files); one read answers a burst.
    QTimer m_watchTimer;
};

}  // namespace tavrik
