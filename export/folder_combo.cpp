/*
 * Offers the linked list's folder and its ancestors, and moves that list when one is picked. The
 * list holds the current folder: picking an entry or going up only calls its SetCurrentFolder, and
 * the change signal that follows refills the box through Rebuild.
 */
#include "export/folder_combo.h"

#include "export/file_list.h"
#include "export/folder_model.h"

#include <QApplication>
#include <QDir>
#include <QSignalBlocker>
#include <QStyle>

namespace tavrik {

namespace {

const QString kRoot = QStringLiteral("/");

}  // namespace

CFolderCombo::CFolderCombo(QWidget* parent)
    : QComboBox(parent) {
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::activated, this, &CFolderCombo::OnActivated);
}

CFolderCombo::~CFolderCombo() = default;

void CFolderCombo::SetFileList(CFileList* fileList) {
    disconnect(m_folderConnection);
    m_fileList = fileList;
    if (!fileList) {
        Rebuild(QString());
        return;
    }
    m_folderConnection =
        connect(fileList, &CFileList::CurrentFolderChanged, this, &CFolderCombo::Rebuild);
    // The signal reports later changes only, so the present folder is filled in here.
    Rebuild(fileList->GetCurrentFolder());
}

void CFolderCombo::UpOneFolder() {
    if (!m_fileList) return;
    const QStringList chain = FolderChain(m_fileList->GetCurrentFolder());
    // One entry means the root, none an empty path; otherwise entry 1 is the parent.
    if (chain.size() < 2) return;
    m_fileList->SetCurrentFolder(chain.at(1));
}

QStringList CFolderCombo::Folders() const {
    QStringList folders;
    for (int i = 0; i < count(); ++i) folders << itemData(i).toString();
    return folders;
}

// "/data/eds/" gives "/data/eds", "/data", "/". A slash at position 0 means the parent is the
// root; without that case the path would become empty and the loop would not end. A relative path
// is returned as a single entry.
QStringList CFolderCombo::FolderChain(const QString& folder) {
    QStringList chain;
    if (folder.isEmpty()) return chain;
    QString path = QDir::cleanPath(folder);
    if (!path.startsWith(kRoot)) return QStringList{path};
    while (path != kRoot) {
        chain << path;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        path = slash <= 0 ? kRoot : path.left(slash);
    }
    chain << kRoot;
    return chain;
}

void CFolderCombo::Rebuild(const QString& folder) {
    // Filling the box is no choice of the user's.
    const QSignalBlocker blocker(this);
    clear();
    const QIcon icon = CFolderModel::FolderIcon();
    for (const QString& path : FolderChain(folder)) addItem(icon, path, path);
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void CFolderCombo::OnActivated(int index) {
    if (!m_fileList || index < 0 || index >= count()) return;
    // Taken before the call below, which clears the items through Rebuild.
    const QString folder = itemData(index).toString();
    // The file list reports the change back, and the rebuilt chain starts at the choice.
    m_fileList->SetCurrentFolder(folder);
}

}  // namespace tavrik
