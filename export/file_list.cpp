/*
 * Shows one folder as a flat, sortable table and turns clicks and activations into signals. The
 * cleaned path in m_currentFolder is the reference: SetCurrentFolder stores it, hands it to the
 * model and then announces it, so listeners find list and path in step. The model reads in the
 * background, so a folder change or a refresh can return before the rows are in; ListingComplete
 * tells when they are.
 */
#include "export/file_list.h"

#include "export/folder_model.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

namespace tavrik {

namespace {

// Enough for any folder a person fills by hand; a bound so a full disk cannot loop forever.
constexpr int kMaxFolderNameAttempts = 10000;

// A relative path is resolved against the process's working directory, and "/data/eds/../" becomes
// "/data". Links are not resolved. SetCurrentFolder compares these cleaned paths to detect a
// change.
QString CleanFolder(const QString& folder) {
    if (folder.isEmpty()) return QDir::cleanPath(QDir::homePath());
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString NewFolderName(int attempt) {
    if (attempt == 1) return QStringLiteral("New Folder");
    return QStringLiteral("New Folder (%1)").arg(attempt);
}

}  // namespace

// setModel comes before sorting and sizing, since the header has no sections until then. If the
// home path is no folder, ListingComplete fires in here, before a host can connect, so hosts must
// ask IsListingComplete too.
CFileList::CFileList(QWidget* parent) : QTreeView(parent), m_model(new CFolderModel(this)) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(m_model);
    setSortingEnabled(true);
    sortByColumn(CFolderModel::kNameColumn, Qt::AscendingOrder);
    connect(this, &QTreeView::clicked, this, &CFileList::OnClicked);
    connect(this, &QTreeView::activated, this, &CFileList::OnActivated);
    connect(m_model, &CFolderModel::ListingComplete, this, &CFileList::ListingComplete);
    m_currentFolder = CleanFolder(QString());
    m_model->SetFolder(m_currentFolder);
    SizeColumns();
}

CFileList::~CFileList() = default;

void CFileList::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange) SizeColumns();
}

// As a file dialog sizes them, from the font alone and never from the entries: a long file
// name and a four-figure size fit, the date takes the rest.
void CFileList::SizeColumns() {
    const QFontMetrics metrics(font());
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    header()->resizeSection(CFolderModel::kNameColumn,
                            metrics.horizontalAdvance(QString(24, QLatin1Char('w'))) + icon +
                                margins);
    header()->resizeSection(CFolderModel::kSizeColumn,
                            metrics.horizontalAdvance(QStringLiteral("1023.99 KiB")) + margins);
}

void CFileList::SetCurrentFolder(const QString& folder) {
    const QString cleaned = CleanFolder(folder);
    if (cleaned == m_currentFolder) return;
    m_currentFolder = cleaned;
    m_model->SetFolder(m_currentFolder);
    emit CurrentFolderChanged(m_currentFolder);
}

void CFileList::SetNameFilter(const QString& filter) {
    m_nameFilter = filter;
    m_model->SetNameFilter(filter);
}

void CFileList::Refresh() {
    m_model->Reload();
}

bool CFileList::IsListingComplete() const {
    return m_model->IsListingComplete();
}

bool CFileList::CreateFolder() {
    if (!QFileInfo(m_currentFolder).isDir()) return false;
    QDir dir(m_currentFolder);
    for (int attempt = 1; attempt <= kMaxFolderNameAttempts; ++attempt) {
        const QString name = NewFolderName(attempt);
        const QFileInfo candidate(dir.filePath(name));
        // A dangling link takes the name too, although exists() says no.
        if (candidate.exists() || candidate.isSymLink()) continue;
        // With "New Folder" and "New Folder (2)" taken, the third attempt gets here. A refusal
        // ends the search, even when something else took the name since the check.
        if (!dir.mkdir(name)) return false;
        Refresh();
        return true;
    }
    return false;
}

QStringList CFileList::VisibleNames() const {
    return m_model->Names();
}

// A single click only reports, even on a folder the list may enter. A double click on a file can
// report it twice, here and in OnActivated.
void CFileList::OnClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    emit ItemChosen(m_model->NameAt(index.row()), m_model->IsFolderAt(index.row()));
}

void CFileList::OnActivated(const QModelIndex& index) {
    if (!index.isValid()) return;
    const QString name = m_model->NameAt(index.row());
    const bool isFolder = m_model->IsFolderAt(index.row());
    if (!isFolder || !m_entersFolders) {
        emit ItemChosen(name, isFolder);
        return;
    }
    // Entering resets the rows; the view is still inside its mouse or key handler.
    const QString folder = QDir(m_currentFolder).filePath(name);
    // The path is built before queuing, so a folder change in between does not alter the target.
    // The call is dropped if the list is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, folder] { SetCurrentFolder(folder); }, Qt::QueuedConnection);
}

}  // namespace tavrik
