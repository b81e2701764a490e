#include "export/folder_model.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QSet>
#include <QStyle>

#include <sys/stat.h>

#include <algorithm>

namespace tavrik {

namespace {

constexpr int kWatchDelayMs = 50;

bool IsFolder(const QString& path) {
    struct stat status {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode);
}

// Folders first, then by `key` of the entry, then in name order.
template <class Key>
void SortFoldersFirstBy(FolderRows& rows, Key key) {
    std::sort(rows.begin(), rows.end(), [&key](const FolderEntry* left, const FolderEntry* right) {
        if (left->isFolder != right->isFolder) return left->isFolder;
        const auto leftKey = key(*left);
        const auto rightKey = key(*right);
        if (leftKey != rightKey) return leftKey < rightKey;
        return left->nameRank < right->nameRank;
    });
}

bool SameEntry(const FolderEntry& left, const FolderEntry& right) {
    return left.isFolder == right.isFolder && left.name == right.name;
}

bool SameDetails(const FolderEntry& left, const FolderEntry& right) {
    return left.hasDetails == right.hasDetails && left.size == right.size &&
           left.modifiedMs == right.modifiedMs;
}

}  // namespace

CFolderModel::CFolderModel(QObject* parent)
    : QAbstractTableModel(parent) {
    connect(&m_reader, &CFolderReader::Finished, this, &CFolderModel::OnRead);
    connect(&m_reader, &CFolderReader::Sorted, this, &CFolderModel::OnSorted);
    m_readTimer.setSingleShot(true);
    m_readTimer.setInterval(0);
    connect(&m_readTimer, &QTimer::timeout, this, [this] { m_reader.Start(m_folder, m_filter); });
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(0);
    connect(&m_batchTimer, &QTimer::timeout, this, &CFolderModel::AddBatch);
    m_watchTimer.setSingleShot(true);
    m_watchTimer.setInterval(kWatchDelayMs);
    connect(&m_watchTimer, &QTimer::timeout, this, &CFolderModel::Reload);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        if (path == m_folder) m_watchTimer.start();
    });
}

CFolderModel::~CFolderModel() = default;

namespace {

// The style's folder or file icon. Qt's own styles draw these from pictures of 16, 32 and
// 128 pixels, closed and open, each decoded as the icon is made; a row and the folder box
// show a closed one of 16 pixels (32 on a screen of twice the pixels), so only those are
// read, and the 128 pixel one only where a screen has more than twice the pixels. A theme
// or another style answers itself.
QIcon MakeStyleIcon(QStyle::StandardPixmap which) {
    QStyle* style = QApplication::style();
    // A style that passes its standard icons on from one of Qt's (as the frame's does) names
    // that one in its "standardIconsOf" property.
    QString name = style->name();
    if (name.isEmpty()) name = style->property("standardIconsOf").toString();
    const bool qtStyle = name == QLatin1String("fusion") || name == QLatin1String("windows");
    const char* stem = which == QStyle::SP_DirIcon ? "dirclosed" : "file";
    const auto picture = [](const char* stem, int size) {
        return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
            .arg(QLatin1String(stem))
            .arg(size);
    };
    if (!qtStyle || !QIcon::themeName().isEmpty())
        return style->standardIcon(which);
    qreal mostPixels = 1.0;
    for (const QScreen* screen : QGuiApplication::screens())
        mostPixels = std::max(mostPixels, screen->devicePixelRatio());
    // Read as the PNG files they are: a reader left to find the format itself loads every
    // image format plugin there is to ask each of them first.
    QIcon icon;
    for (const int size : {16, 32, 128}) {
        if (size == 128 && mostPixels <= 2.0) break;
        QImageReader reader(picture(stem, size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull()) return style->standardIcon(which);
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

// Never destroyed: icons hold pixmaps, which must not outlive the QGuiApplication, and
// process exit may come after it.
QIcon StyleIcon(QStyle::StandardPixmap which) {
    static auto* const icons = new QHash<int, QIcon>;
    auto known = icons->constFind(which);
    if (known == icons->cend()) known = icons->insert(which, MakeStyleIcon(which));
    return *known;
}

}  // namespace

QIcon CFolderModel::FolderIcon() {
    return StyleIcon(QStyle::SP_DirIcon);
}

QIcon CFolderModel::FileIcon() {
    return StyleIcon(QStyle::SP_FileIcon);
}

void CFolderModel::SetFolder(const QString& folder) {
    m_readTimer.stop();
    StopReader();
    m_batchTimer.stop();
    m_watchTimer.stop();
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
    m_folder = folder;
    beginResetModel();
    m_rows.clear();
    m_target.clear();
    m_entries.reset();
    endResetModel();
    m_completeSignalled = false;
    if (!IsFolder(m_folder)) {
        CheckComplete();
        return;
    }
    m_watcher.addPath(m_folder);
    StartRead();
}

void CFolderModel::SetNameFilter(const QString& patterns) {
    m_filter = CNameFilter(patterns);
    if (!m_entries) return;
    m_batchTimer.stop();
    // A sort for the filter before is of no use now.
    if (m_sorting) StopReader();
    Rows rows = Matching(*m_entries);
    // Many entries the read did not sort are sorted on the reader's thread, so that the
    // user interface goes on meanwhile; their rows come as those of a read do. (While a read
    // is running, its entries replace these soon: they are sorted here.)
    const bool sortAside =
        rows.size() > kSortAtOnceRows && !IsRanked(rows) && !m_reader.IsReading();
    beginResetModel();
    m_rows.clear();
    m_target.clear();
    if (!sortAside) {
        // All rows at once: the entries are at hand, and the view lays them out in one pass.
        m_target = Select(*m_entries);
        m_rows = m_target;
    }
    endResetModel();
    m_completeSignalled = false;
    if (sortAside) {
        m_sorting = true;
        m_reader.StartSort(m_entries, std::move(rows));
        return;
    }
    CheckComplete();
}

void CFolderModel::Reload() {
    m_watchTimer.stop();
    if (!IsFolder(m_folder)) {
        // Gone: nothing to wait for.
        SetFolder(m_folder);
        return;
    }
    // A folder deleted and made again is a new one for the watcher.
    if (!m_watcher.directories().contains(m_folder)) m_watcher.addPath(m_folder);
    m_completeSignalled = false;
    StartRead();
}

bool CFolderModel::IsListingComplete() const {
    return !m_readTimer.isActive() && !m_reader.IsReading() && m_rows.size() == m_target.size();
}

QString CFolderModel::NameAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return QString();
    return m_rows[static_cast<size_t>(row)]->name;
}

bool CFolderModel::IsFolderAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return false;
    return m_rows[static_cast<size_t>(row)]->isFolder;
}

QStringList CFolderModel::Names() const {
    QStringList names;
    names.reserve(static_cast<qsizetype>(m_rows.size()));
    for (const FolderEntry* entry : m_rows) names << entry->name;
    return names;
}

int CFolderModel::RowOf(const QString& name) const {
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row]->name == name) return static_cast<int>(row);
    return -1;
}

QString CFolderModel::KindOf(const QString& name, bool isFolder) {
    if (isFolder) return tr("Folder");
    // By the name alone: matching the content would open the file, and a FIFO blocks that.
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault() && !type.comment().isEmpty()) return type.comment();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1) return tr("File");
    return tr("%1 file").arg(name.mid(dot + 1).toUpper());
}

const QString& CFolderModel::EnsureKind(FolderEntry* entry) {
    if (entry->kind.isEmpty()) entry->kind = KindOf(entry->name, entry->isFolder);
    return entry->kind;
}

bool CFolderModel::Rename(int row, const QString& name) {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return false;
    const QString& old = m_rows[static_cast<size_t>(row)]->name;
    if (name == old) return true;
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return false;
    QDir folder(m_folder);
    // A name taken by anything, a dangling link too, is not taken over: renaming a folder
    // onto an empty one would replace it.
    const QFileInfo target(folder.filePath(name));
    if (target.exists() || target.isSymLink()) return false;
    if (!folder.rename(old, name)) return false;
    emit Renamed(name);
    Reload();
    return true;
}

Qt::ItemFlags CFolderModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == kNameColumn) flags |= Qt::ItemIsEditable;
    return flags;
}

bool CFolderModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != kNameColumn) return false;
    return Rename(index.row(), value.toString());
}

int CFolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CFolderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CFolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FolderEntry* entry = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::EditRole:
            if (index.column() != kNameColumn) return {};
            return entry->name;
        case Qt::DisplayRole:
            switch (index.column()) {
                case kNameColumn:
                    return entry->name;
                case kTypeColumn:
                    return EnsureKind(const_cast<FolderEntry*>(entry));
                case kSizeColumn:
                    // Only what is painted asks, so only the shown rows are looked at.
                    if (entry->isFolder || EnsureDetails(const_cast<FolderEntry*>(entry))->size < 0)
                        return QString();
                    // The application's locale: the system's, or the language the frame
                    // was told to speak.
                    return QLocale().formattedDataSize(entry->size);
                case kModifiedColumn:
                    if (EnsureDetails(const_cast<FolderEntry*>(entry))->size < 0) return QString();
                    return QLocale().toString(
                        QDateTime::fromMSecsSinceEpoch(entry->modifiedMs), QLocale::ShortFormat);
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (index.column() != kNameColumn) return {};
            return entry->isFolder ? FolderIcon() : FileIcon();
        case Qt::TextAlignmentRole:
            if (index.column() == kSizeColumn)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignTrailing | Qt::AlignVCenter));
            return {};
        default:
            return {};
    }
}

QVariant CFolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kNameColumn:
            return tr("Name");
        case kSizeColumn:
            return tr("Size");
        case kTypeColumn:
            return tr("Type");
        case kModifiedColumn:
            return tr("Date Modified");
        default:
            return {};
    }
}

void CFolderModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumnCount) return;
    m_sortColumn = column;
    m_sortOrder = order;
    // Rows still being sorted by name come in the order asked for.
    if (!m_entries || m_sorting) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    const Rows oldRows = m_rows;
    m_target = Select(*m_entries);
    // Rows still to come keep coming; the ones in stay as many.
    m_rows.assign(m_target.begin(), m_target.begin() + static_cast<std::ptrdiff_t>(oldRows.size()));
    if (!before.isEmpty()) {
        QHash<const FolderEntry*, int> rowOf;
        for (size_t row = 0; row < m_rows.size(); ++row)
            rowOf.insert(m_rows[row], static_cast<int>(row));
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) {
            const int row = rowOf.value(oldRows[static_cast<size_t>(index.row())], -1);
            after << (row < 0 ? QModelIndex() : this->index(row, index.column()));
        }
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CFolderModel::StartRead() {
    // A read still running answers for what the folder was; the next one replaces it.
    StopReader();
    m_readTimer.start();
}

void CFolderModel::StopReader() {
    m_reader.Stop();
    m_sorting = false;
}

void CFolderModel::OnSorted(const std::shared_ptr<FolderEntries>& entries, const Rows& rows) {
    if (!m_sorting || entries != m_entries) return;
    m_sorting = false;
    Rank(*m_entries, rows);
    m_target = Arrange(rows);
    m_rows.clear();
    AddBatch();
}

void CFolderModel::OnRead(const QString& folder, const std::shared_ptr<FolderEntries>& entries,
                          bool readable) {
    if (folder != m_folder) return;
    if (!readable) entries->clear();
    if (!MergeRows(entries)) ResetRows(entries);
    CheckComplete();
}

CFolderModel::Rows CFolderModel::Matching(FolderEntries& entries) const {
    Rows rows;
    for (FolderEntry& entry : entries) {
        if (entry.isFolder || m_filter.Matches(entry.name)) rows.push_back(&entry);
    }
    return rows;
}

bool CFolderModel::IsRanked(const Rows& rows) {
    return std::all_of(rows.begin(), rows.end(),
                       [](const FolderEntry* entry) { return entry->nameRank >= 0; });
}

void CFolderModel::Rank(FolderEntries& entries, const Rows& sorted) {
    // Only the ranks of these rows count from now on.
    for (FolderEntry& entry : entries) entry.nameRank = -1;
    for (size_t rank = 0; rank < sorted.size(); ++rank) sorted[rank]->nameRank = static_cast<int>(rank);
}

CFolderModel::Rows CFolderModel::Select(FolderEntries& entries) {
    Rows rows = Matching(entries);
    if (!IsRanked(rows)) {
        // A filter that lists entries the read did not sort (it sorted only what its own
        // filter listed).
        CFolderReader::OrderByName(&rows);
        Rank(entries, rows);
    }
    return Arrange(std::move(rows));
}

CFolderModel::Rows CFolderModel::Arrange(Rows rows) const {
    // All among the entries last sorted by name: their ranks give the order.
    const auto byRank = [](const FolderEntry* left, const FolderEntry* right) {
        return left->nameRank < right->nameRank;
    };
    if (!std::is_sorted(rows.begin(), rows.end(), byRank))
        std::sort(rows.begin(), rows.end(), byRank);
    // The rows are in name order now, so sorting by name only puts the folders first.
    switch (m_sortColumn) {
        case kSizeColumn:
            for (FolderEntry* entry : rows) EnsureDetails(entry);
            SortFoldersFirstBy(rows, [](const FolderEntry& entry) { return entry.size; });
            break;
        case kTypeColumn:
            for (FolderEntry* entry : rows) EnsureKind(entry);
            SortFoldersFirstBy(rows, [](const FolderEntry& entry) { return entry.kind; });
            break;
        case kModifiedColumn:
            for (FolderEntry* entry : rows) EnsureDetails(entry);
            std::sort(rows.begin(), rows.end(),
                      [](const FolderEntry* left, const FolderEntry* right) {
                          if (left->modifiedMs != right->modifiedMs)
                              return left->modifiedMs < right->modifiedMs;
                          return left->nameRank < right->nameRank;
                      });
            break;
        default:
            std::stable_partition(rows.begin(), rows.end(),
                                  [](const FolderEntry* entry) { return entry->isFolder; });
            break;
    }
    if (m_sortOrder == Qt::DescendingOrder) std::reverse(rows.begin(), rows.end());
    return rows;
}

void CFolderModel::ResetRows(std::shared_ptr<FolderEntries> entries) {
    m_batchTimer.stop();
    beginResetModel();
    m_entries = std::move(entries);
    m_target = Select(*m_entries);
    m_rows.clear();
    endResetModel();
    m_completeSignalled = false;
    AddBatch();
}

bool CFolderModel::MergeRows(const std::shared_ptr<FolderEntries>& entries) {
    // A listing still coming in, or the first one, is simply started again.
    if (!m_entries || m_rows.size() != m_target.size()) return false;
    Rows target = Select(*entries);
    // Keeps the old entries alive while rows still point into them.
    const std::shared_ptr<FolderEntries> previous = m_entries;

    bool sameRows = target.size() == m_rows.size();
    for (size_t row = 0; sameRows && row < target.size(); ++row)
        sameRows = SameEntry(*target[row], *m_rows[row]);
    if (!sameRows) {
        QSet<QString> oldNames;
        QSet<QString> newNames;
        oldNames.reserve(static_cast<qsizetype>(m_rows.size()));
        newNames.reserve(static_cast<qsizetype>(target.size()));
        for (const FolderEntry* entry : m_rows) oldNames.insert(entry->name);
        for (const FolderEntry* entry : target) newNames.insert(entry->name);
        const auto added = std::count_if(target.begin(), target.end(), [&](const FolderEntry* e) {
            return !oldNames.contains(e->name);
        });
        // Many new rows are better added in batches.
        if (added > kBatchRows) return false;

        // Runs of rows that went away, from the bottom so that the row numbers hold.
        for (auto row = static_cast<std::ptrdiff_t>(m_rows.size()) - 1; row >= 0;) {
            if (newNames.contains(m_rows[static_cast<size_t>(row)]->name)) {
                --row;
                continue;
            }
            const std::ptrdiff_t last = row;
            while (row >= 0 && !newNames.contains(m_rows[static_cast<size_t>(row)]->name)) --row;
            beginRemoveRows({}, static_cast<int>(row + 1), static_cast<int>(last));
            m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + last + 1);
            endRemoveRows();
        }
        // What is left is in the new order, unless an entry moved (its size or date changed
        // under a sort by them, or a file became a folder): then the rows are listed anew.
        size_t kept = 0;
        for (size_t next = 0; next < target.size();) {
            if (kept < m_rows.size() && target[next]->name == m_rows[kept]->name) {
                if (target[next]->isFolder != m_rows[kept]->isFolder) return false;
                m_rows[kept++] = target[next++];
                continue;
            }
            if (oldNames.contains(target[next]->name)) return false;
            const size_t first = next;
            while (next < target.size() && !oldNames.contains(target[next]->name)) ++next;
            beginInsertRows({}, static_cast<int>(kept), static_cast<int>(kept + next - first - 1));
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(kept),
                          target.begin() + static_cast<std::ptrdiff_t>(first),
                          target.begin() + static_cast<std::ptrdiff_t>(next));
            endInsertRows();
            kept += next - first;
        }
        if (kept != m_rows.size()) return false;
    }

    bool detailsChanged = false;
    for (size_t row = 0; row < target.size(); ++row) {
        if (!detailsChanged && !SameDetails(*target[row], *m_rows[row])) detailsChanged = true;
        m_rows[row] = target[row];
    }
    m_target = std::move(target);
    m_entries = entries;
    if (detailsChanged && !m_rows.empty()) {
        emit dataChanged(index(0, kSizeColumn),
                         index(static_cast<int>(m_rows.size()) - 1, kModifiedColumn));
    }
    return true;
}

void CFolderModel::AddBatch() {
    const size_t first = m_rows.size();
    const size_t batch = std::max(first, static_cast<size_t>(kBatchRows));
    const size_t count = std::min(m_target.size() - first, batch);
    if (count > 0) {
        beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
        m_rows.insert(m_rows.end(), m_target.begin() + static_cast<std::ptrdiff_t>(first),
                      m_target.begin() + static_cast<std::ptrdiff_t>(first + count));
        endInsertRows();
    }
    if (m_rows.size() < m_target.size()) {
        m_batchTimer.start();
        return;
    }
    CheckComplete();
}

void CFolderModel::CheckComplete() {
    if (m_completeSignalled || !IsListingComplete()) return;
    m_completeSignalled = true;
    emit ListingComplete();
}

FolderEntry* CFolderModel::EnsureDetails(FolderEntry* entry) const {
    if (entry->hasDetails) return entry;
    if (!CFolderReader::ReadDetails(m_folder, entry)) {
        // Gone since the read: shown without size and date until the watcher's merge.
        entry->hasDetails = true;
        entry->size = -1;
    }
    return entry;
}

}  // namespace tavrik
