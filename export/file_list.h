// The file list of the file browse view: the folders and the matching files of one folder.
// Folders are always listed, whatever the name filter; files only when their name matches.
// Folders come first, then files, each by name as a person orders them; the columns are
// name, size and date. The rows come from CFolderModel, which reads the folder in the
// background and never opens the entries in it: icons follow from the kind of entry
// (folder or file) alone.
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
    // taken, in the current folder; false when the folder does not exist or refuses it.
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
    void CurrentFolderChanged(const QString& folder);
    // Every row of the current folder is in: after the last batch of a listing, after a
    // refresh, a change on disk or a new filter, and at once for a folder that cannot be
    // read.
    void ListingComplete();

protected:
    void changeEvent(QEvent* event) override;

private:
    void SizeColumns();
    void OnClicked(const QModelIndex& index);
    void OnActivated(const QModelIndex& index);
    CFolderModel* m_model;  // a child of ours
    QString m_currentFolder;
    QString m_nameFilter;
    bool m_entersFolders = false;
};

}  // namespace tavrik
