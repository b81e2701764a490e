#include "export/file_list.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QStyle>

namespace tavrik {

namespace {

// QFileSystemModel columns: name, size, type, date modified.
constexpr int kTypeColumn = 2;
// Enough for any folder a person fills by hand; a bound so a full disk cannot loop forever.
constexpr int kMaxFolderNameAttempts = 10000;

// Icons and type texts from the entry's kind alone. Qt's own providers ask the MIME
// database, which reads the head of every file listed: a FIFO without writer or a file of
// /proc such as kmsg would block the list for good.
class PlainIconProvider : public QAbstractFileIconProvider {
public:
    PlainIconProvider()
        : m_folderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
          m_fileIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon)) {}

    QIcon icon(IconType type) const override { return type == Folder ? m_folderIcon : m_fileIcon; }
    QIcon icon(const QFileInfo& info) const override {
        return info.isDir() ? m_folderIcon : m_fileIcon;
    }
    // Only the type column shows these (hidden in our list), so they need no translation.
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Folder");
        const QString suffix = info.suffix();
        if (suffix.isEmpty()) return QStringLiteral("File");
        return suffix.toUpper() + QStringLiteral(" File");
    }

private:
    const QIcon m_folderIcon;
    const QIcon m_fileIcon;
};

QString CleanFolder(const QString& folder) {
    if (folder.isEmpty()) return QDir::cleanPath(QDir::homePath());
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString NewFolderName(int attempt) {
    if (attempt == 1) return QStringLiteral("New Folder");
    return QStringLiteral("New Folder (%1)").arg(attempt);
}

}  // namespace

CFileList::CFileList(QWidget* parent)
    : QTreeView(parent), m_iconProvider(std::make_unique<PlainIconProvider>()) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    connect(this, &QTreeView::clicked, this, &CFileList::OnClicked);
    connect(this, &QTreeView::activated, this, &CFileList::OnActivated);
    m_currentFolder = CleanFolder(QString());
    RebuildModel();
}

CFileList::~CFileList() {
    // The model, a child of ours, would otherwise outlive the icon provider it asks.
    delete m_model.data();
}

void CFileList::SetCurrentFolder(const QString& folder) {
    const QString cleaned = CleanFolder(folder);
    if (cleaned == m_currentFolder) return;
    m_currentFolder = cleaned;
    // A new folder is listed from scratch; the old model would keep the vanished entries
    // of a folder that was deleted and recreated meanwhile.
    RebuildModel();
    emit CurrentFolderChanged(m_currentFolder);
}

void CFileList::SetNameFilter(const QString& filter) {
    m_nameFilter = filter;
    ApplyNameFilter();
}

void CFileList::Refresh() {
    RebuildModel();
}

bool CFileList::CreateFolder() {
    if (!QFileInfo(m_currentFolder).isDir()) return false;
    QDir dir(m_currentFolder);
    for (int attempt = 1; attempt <= kMaxFolderNameAttempts; ++attempt) {
        const QString name = NewFolderName(attempt);
        const QFileInfo candidate(dir.filePath(name));
        // A dangling link takes the name too, although exists() says no.
        if (candidate.exists() || candidate.isSymLink()) continue;
        if (!dir.mkdir(name)) return false;
        Refresh();
        return true;
    }
    return false;
}

QStringList CFileList::VisibleNames() const {
    QStringList names;
    if (!m_model || model() != m_model) return names;
    const QModelIndex root = rootIndex();
    const int rows = m_model->rowCount(root);
    for (int row = 0; row < rows; ++row) names << m_model->fileName(m_model->index(row, 0, root));
    return names;
}

void CFileList::OnClicked(const QModelIndex& index) {
    if (!m_model || model() != m_model || !index.isValid()) return;
    const QModelIndex nameIndex = index.siblingAtColumn(0);
    emit ItemChosen(m_model->fileName(nameIndex), m_model->isDir(nameIndex));
}

void CFileList::OnActivated(const QModelIndex& index) {
    if (!m_model || model() != m_model || !index.isValid()) return;
    const QModelIndex nameIndex = index.siblingAtColumn(0);
    const bool isFolder = m_model->isDir(nameIndex);
    if (!isFolder || !m_entersFolders) {
        emit ItemChosen(m_model->fileName(nameIndex), isFolder);
        return;
    }
    // Entering replaces the model; the view is still inside its mouse or key handler.
    const QString folder = m_model->filePath(nameIndex);
    QMetaObject::invokeMethod(
        this, [this, folder] { SetCurrentFolder(folder); }, Qt::QueuedConnection);
}

void CFileList::RebuildModel() {
    QFileSystemModel* oldModel = m_model;
    QItemSelectionModel* oldSelection = selectionModel();

    if (QFileInfo(m_currentFolder).isDir()) {
        auto* fileModel = new QFileSystemModel(this);
        fileModel->setReadOnly(true);
        // Before the root is set, which starts the reading; the options need the provider.
        fileModel->setIconProvider(m_iconProvider.get());
        fileModel->setOption(QFileSystemModel::DontUseCustomDirectoryIcons);
        // AllDirs lists folders whatever the name filter says.
        fileModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
        fileModel->setNameFilterDisables(false);
        m_model = fileModel;
        ApplyNameFilter();
        setModel(fileModel);
        setRootIndex(fileModel->setRootPath(m_currentFolder));
        setColumnHidden(kTypeColumn, true);
    } else {
        // QFileSystemModel cannot root itself at a missing folder (it would stay where it
        // was), so nothing is listed at all.
        m_model = nullptr;
        setModel(nullptr);
    }

    if (oldSelection && oldSelection != selectionModel()) delete oldSelection;
    delete oldModel;
}

void CFileList::ApplyNameFilter() {
    if (!m_model) return;
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    m_model->setNameFilters(m_nameFilter.split(separators, Qt::SkipEmptyParts));
}

}  // namespace tavrik
