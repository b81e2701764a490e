#include "export/file_list.h"

#include "export/folder_model.h"

#include <QAccessible>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QStyle>

#include <utility>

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
    if (attempt == 1) return CFileList::tr("New Folder");
    return CFileList::tr("New Folder (%1)").arg(attempt);
}

}  // namespace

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
    connect(m_model, &CFolderModel::ListingComplete, this, &CFileList::OnListingComplete);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CFileList::OnSelectionChanged);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &CFileList::OnAboutToReset);
    // A renamed entry stays current under its new name.
    connect(m_model, &CFolderModel::Renamed, this,
            [this](const QString& name) { WantCurrent(name, true, false); });
    // After the model is done and the view has taken the change in.
    connect(m_model, &QAbstractItemModel::modelReset, this, &CFileList::EnsureCurrent,
            Qt::QueuedConnection);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CFileList::EnsureCurrent,
            Qt::QueuedConnection);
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
    header()->resizeSection(CFolderModel::kTypeColumn,
                            metrics.horizontalAdvance(QStringLiteral("plain text document")) +
                                margins);
}

void CFileList::SetCurrentFolder(const QString& folder) {
    const QString cleaned = CleanFolder(folder);
    if (cleaned == m_currentFolder) return;
    m_currentFolder = cleaned;
    // A new folder starts at its first row, whatever was current in the one before.
    WantCurrent(QString(), false, false);
    m_announcePending = true;
    {
        const QScopedValueRollback<bool> changing(m_changingFolder, true);
        m_model->SetFolder(m_currentFolder);
    }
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
        if (!dir.mkdir(name)) return false;
        WantCurrent(name, true, true);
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

void CFileList::OnSelectionChanged() {
    if (m_movingSelection) return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    const int row = selected.first().row();
    emit ItemHighlighted(m_model->NameAt(row), m_model->IsFolderAt(row));
}

void CFileList::OnAboutToReset() {
    // A new filter or a new listing of the same folder keeps the entry the user was on.
    if (!m_changingFolder && m_wantedCurrent.isEmpty() && currentIndex().isValid())
        WantCurrent(m_model->NameAt(currentIndex().row()), false, false);
}

void CFileList::OnListingComplete() {
    EnsureCurrent();
    // Nothing to be current in an empty folder: the reader goes back to the list, which is
    // named after the folder, instead of staying on a row of the folder before.
    if (std::exchange(m_announcePending, false) && m_model->rowCount() == 0 && hasFocus() &&
        QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
    emit ListingComplete();
}

void CFileList::WantCurrent(const QString& name, bool wait, bool edit) {
    m_wantedCurrent = name;
    m_waitForWanted = wait;
    m_editWanted = edit;
}

void CFileList::focusInEvent(QFocusEvent* event) {
    // A click makes its own row current.
    if (event->reason() != Qt::MouseFocusReason) EnsureCurrent();
    QTreeView::focusInEvent(event);
}

void CFileList::EnsureCurrent() {
    if (m_model->rowCount() == 0) return;
    // A view makes its current row known to a screen reader even without the focus, which
    // would take the reader away from where the user is: the row waits for the focus. A new
    // folder is opened for editing at once, which moves the focus into its name.
    if (!hasFocus() && !m_editWanted) return;
    if (!m_wantedCurrent.isEmpty()) {
        const int row = m_model->RowOf(m_wantedCurrent);
        // A new or renamed entry may come in a later batch or with the next listing; any
        // other that is not among the rows at hand gives way to the first row at once.
        if (row >= 0 || !m_waitForWanted || m_model->IsListingComplete()) {
            const bool edit = m_editWanted && row >= 0;
            WantCurrent(QString(), false, false);
            if (row >= 0) {
                MakeCurrent(row);
                if (edit) this->edit(m_model->index(row, CFolderModel::kNameColumn));
                return;
            }
        }
    }
    if (hasFocus() && !currentIndex().isValid()) MakeCurrent(0);
}

void CFileList::MakeCurrent(int row) {
    const QScopedValueRollback<bool> moving(m_movingSelection, true);
    const QModelIndex index = m_model->index(row, CFolderModel::kNameColumn);
    // With the focus here the view tells the screen reader of its new current row.
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

}  // namespace tavrik
