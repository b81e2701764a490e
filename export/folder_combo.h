// The folder chooser of the file browse view: lists the folders from the linked file list's
// current folder up to the root "/"; choosing one shows it in the file list.
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace tavrik {

class CFileList;

class CFolderCombo : public QComboBox {
    Q_OBJECT

public:
    explicit CFolderCombo(QWidget* parent = nullptr);
    ~CFolderCombo() override;

    // Follows that list's current folder from now on; null unlinks.
    void SetFileList(CFileList* fileList);
    CFileList* GetFileList() const { return m_fileList; }

    // Moves the linked file list to the parent of its current folder; nothing at "/".
    void UpOneFolder();

    // The folders listed, the current one first and "/" last.
    QStringList Folders() const;

    // The chain of folders above and including `folder`, starting with `folder` itself.
    static QStringList FolderChain(const QString& folder);

private:
    void Rebuild(const QString& folder);
    void OnActivated(int index);

    // Asked of the style once; every entry is a folder.
    QPointer<CFileList> m_fileList;
    QMetaObject::Connection m_folderConnection;
};

}  // namespace tavrik
