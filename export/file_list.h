// The file list of the file browse view: the folders and the matching files of one folder.
// Folders are always listed, whatever the name filter; files only when their name matches.
// Folders come first, then files, each by name; the columns are name, size and date.
// Listing a folder never opens the entries in it: icons and types follow from the kind of
// entry (folder or file) alone.
#pragma once

#include <QPointer>
#include <QString>
#include <QTreeView>

#include <memory>

class QAbstractFileIconProvider;
class QFileSystemModel;
class QModelIndex;

namespace tavrik {

class CFileList : public QTreeView {
    Q_OBJECT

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

    // Reads the current folder again from disk.
    void Refresh();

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

private:
    void OnClicked(const QModelIndex& index);
    void OnActivated(const QModelIndex& index);
    // A fresh model: QFileSystemModel caches what it read and offers no way to drop it.
    void RebuildModel();
    void ApplyNameFilter();

    // Shared by every model; it never opens the entries it is asked about.
    std::unique_ptr<QAbstractFileIconProvider> m_iconProvider;
    QPointer<QFileSystemModel> m_model;
    QString m_currentFolder;
    QString m_nameFilter;
    bool m_entersFolders = false;
};

}  // namespace tavrik
