// The file list of the file browse view: the folders and the matching files of one folder.
// Folders are always listed, whatever the name filter; files only when their name matches.
// Folders come first, then files, each by name as a person orders them; the columns are
// name, size, type and date. The rows come from CFolderModel, which reads the folder in the
// background and never opens the entries in it: icons and types follow from the kind of
// entry (folder or file) and its name alone.
//
// After a new folder or a new listing the list has a current row as soon as it has rows and
// the focus (at once when it has the focus, else when it gets it): the entry that was current
// when it is still listed, else the first. A screen reader is told of it, and of the list
// itself when the folder is empty, so that it never stays on a row that went away; while the
// focus is elsewhere nothing in the list calls the reader away.
#pragma once

#include <QString>
#include <QTreeView>

class QModelIndex;

namespace tavrik {

class CFolderModel;

class CFileList : public QTreeView {
    Q_OBJECT
    // For hosts that reach the list by its class name only (the frame's scripts).
    Q_PROPERTY(bool listingComplete READ IsListingComplete NOTIFY ListingComplete)

public:
    explicit CFileList(QWidget* parent = nullptr);
    ~CFileList() override;

    // The folder shown, as a clean absolute path. Setting the empty text shows the user's
    // home folder, which the getter then answers. A folder that does not exist is kept (the
    // list is then empty) so that the caller still sees what it asked for.
    QString GetCurrentFolder() const { return m_currentFolder; }
    void SetCurrentFolder(const QString& folder);

    // Wildcard patterns separated by ';' or blanks, such as "*.eds"; empty shows every file.
    QString GetNameFilter() const { return m_nameFilter; }
    void SetNameFilter(const QString& filter);

    // Reads the current folder again from disk; the rows shown change where the folder did.
    void Refresh();

    // True once every row of the current folder is in the list (the folder is read in the
    // background and its rows come in batches).
    bool IsListingComplete() const;

    // Creates "New Folder", or "New Folder (2)", "New Folder (3)", ... when the name is
    // taken, in the current folder; false when the folder does not exist or refuses it. Once
    // the new folder is listed it is selected and its name opened for editing; the name typed
    // there renames it.
    bool CreateFolder();

    // When set, activating a folder (double click, Enter) enters it. Off by default, so a
    // list embedded elsewhere only reports what was chosen.
    void SetEntersFoldersOnActivation(bool enters) { m_entersFolders = enters; }
    bool EntersFoldersOnActivation() const { return m_entersFolders; }

    // The entries shown, in display order (for the view's owner and for diagnostics).
    QStringList VisibleNames() const;

signals:
    // The user clicked or activated an entry.
    void ItemChosen(const QString& name, bool isFolder);
    // The user moved the selection onto an entry (arrow keys, typing its first letters, a
    // click); not sent for the row the list makes current by itself.
    void ItemHighlighted(const QString& name, bool isFolder);
    void CurrentFolderChanged(const QString& folder);
    // Every row of the current folder is in: after the last batch of a listing, after a
    // refresh, a change on disk or a new filter, and at once for a folder that cannot be
    // read.
    void ListingComplete();

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void SizeColumns();
    void OnClicked(const QModelIndex& index);
    void OnActivated(const QModelIndex& index);
    void OnSelectionChanged();
    void OnAboutToReset();
    void OnListingComplete();
    // Gives the list its current row where it has none (or finds the one asked for).
    void EnsureCurrent();
    void WantCurrent(const QString& name, bool wait, bool edit);
    void MakeCurrent(int row);
    CFolderModel* m_model;  // a child of ours
    QString m_currentFolder;
    QString m_nameFilter;
    bool m_entersFolders = false;
    // The entry to make current once it is listed; empty for the first row.
    QString m_wantedCurrent;
    // ... looked for until the listing is complete (else only among the rows at hand) ...
    bool m_waitForWanted = false;
    // ... and opened for editing then.
    bool m_editWanted = false;
    // A new folder is being set: what was current belongs to the folder before.
    bool m_changingFolder = false;
    // The reader is told where it is once the new folder is listed.
    bool m_announcePending = false;
    // The list itself is moving the selection: no ItemHighlighted.
    bool m_movingSelection = false;
};

}  // namespace tavrik
