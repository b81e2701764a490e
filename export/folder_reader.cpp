#include "export/folder_reader.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFile>
#include <QPointer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>

namespace tavrik {

namespace {

unsigned char TypeOf(mode_t mode) {
    if (S_ISDIR(mode)) return DT_DIR;
    if (S_ISREG(mode)) return DT_REG;
    if (S_ISLNK(mode)) return DT_LNK;
    return DT_UNKNOWN;  // FIFOs, sockets, devices: nothing the list shows
}

void SetDetails(const struct stat& status, FolderEntry* entry) {
    entry->hasDetails = true;
    entry->size = entry->isFolder ? 0 : static_cast<qint64>(status.st_size);
    entry->modifiedMs = static_cast<qint64>(status.st_mtim.tv_sec) * 1000 +
                        static_cast<qint64>(status.st_mtim.tv_nsec) / 1000000;
}

// A name as QFile::decodeName makes it, without its copy into a byte array first; the
// usual name, all ASCII, is widened without going through the text codec.
QString DecodeName(const char* name) {
    const size_t length = std::strlen(name);
    for (size_t at = 0; at < length; ++at) {
        if (static_cast<unsigned char>(name[at]) >= 0x80)
            return QString::fromLocal8Bit(QByteArrayView(name, static_cast<qsizetype>(length)));
    }
    return QString::fromLatin1(name, static_cast<qsizetype>(length));
}

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// For the C locale, whose collator compares code points only: keys whose plain order is the
// natural one, case ignored and runs of digits taken by their value ("file9" before
// "file10"). Made once per name, so that a sort compares keys instead of folding both names
// at every comparison; all in one buffer, so that a folder of half a million names costs no
// allocation a name. A run of digits becomes '0' (where every digit sorts among the other
// characters), its length without leading zeros, then those digits: a longer number is a
// larger one, numbers of one length compare digit by digit.
class CNaturalKeys {
public:
    // `characters`: about how many the names hold, so that the buffer is allocated once.
    CNaturalKeys(size_t count, size_t characters) {
        m_spans.reserve(count);
        m_text.reserve(characters);
    }

    void Add(QStringView name) {
        const size_t start = m_text.size();
        for (qsizetype at = 0; at < name.size();) {
            if (!IsAsciiDigit(name[at])) {
                m_text.push_back(name[at].toCaseFolded().unicode());
                ++at;
                continue;
            }
            while (at < name.size() && name[at] == QLatin1Char('0')) ++at;
            qsizetype end = at;
            while (end < name.size() && IsAsciiDigit(name[end])) ++end;
            m_text.push_back(u'0');
            m_text.push_back(static_cast<char16_t>(std::min<qsizetype>(end - at, 0xFFFF)));
            for (; at < end; ++at) m_text.push_back(name[at].unicode());
        }
        // A name is at most a few hundred characters long.
        m_spans.push_back({start, static_cast<quint32>(m_text.size() - start)});
    }

    int Compare(size_t left, size_t right) const { return At(left).compare(At(right)); }

private:
    QStringView At(size_t index) const {
        const auto [start, length] = m_spans[index];
        return QStringView(m_text.data() + start, static_cast<qsizetype>(length));
    }

    std::vector<char16_t> m_text;
    std::vector<std::pair<size_t, quint32>> m_spans;
};

}  // namespace

CFolderReader::CFolderReader(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
}

CFolderReader::~CFolderReader() {
    Stop();
    m_pool.waitForDone();
}

void CFolderReader::Start(const QString& folder, const CNameFilter& filter) {
    Stop();
    auto job = std::make_shared<Job>();
    m_job = job;
    ++m_readsStarted;
    // A dropped read still queued behind the running one is not worth starting.
    m_pool.clear();
    m_pool.start([this, job, folder, filter] {
        auto entries = std::make_shared<FolderEntries>();
        const bool readable = ReadFolder(folder, filter, job->stop, entries.get());
        if (job->stop) return;
        // The destructor waits for this thread, so the reader is still alive here; the
        // posted call dies with it if it is destroyed before the call runs.
        QMetaObject::invokeMethod(
            this,
            [this, job, folder, entries, readable] {
                if (job != m_job) return;
                m_job.reset();
                emit Finished(folder, entries, readable);
            },
            Qt::QueuedConnection);
    });
}

void CFolderReader::StartSort(std::shared_ptr<FolderEntries> entries, FolderRows rows) {
    Stop();
    auto job = std::make_shared<Job>();
    m_job = job;
    m_pool.clear();
    auto sorted = std::make_shared<FolderRows>(std::move(rows));
    m_pool.start([this, job, entries = std::move(entries), sorted] {
        // Reads nothing but the names, which nobody changes.
        OrderByName(sorted.get());
        if (job->stop) return;
        QMetaObject::invokeMethod(
            this,
            [this, job, entries, sorted] {
                if (job != m_job) return;
                m_job.reset();
                emit Sorted(entries, *sorted);
            },
            Qt::QueuedConnection);
    });
}

void CFolderReader::Stop() {
    if (m_job) m_job->stop = true;
    m_job.reset();
}

bool CFolderReader::ReadFolder(const QString& folder, const CNameFilter& filter,
                               const std::atomic<bool>& stop, FolderEntries* entries) {
    entries->clear();
    // O_DIRECTORY: whatever took the folder's place meanwhile is not opened.
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (!stop) {
        const dirent* item = ::readdir(dir);
        if (!item) break;
        const char* name = item->d_name;
        // Hidden entries, "." and ".." among them, are not listed.
        if (name[0] == '.') continue;
        unsigned char type = item->d_type;
        struct stat status {};
        bool haveStatus = false;
        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = TypeOf(status.st_mode);
            haveStatus = type != DT_LNK;
        }
        if (type == DT_LNK) {
            // A link is what it points to; a dangling one is nothing to list.
            if (::fstatat(fd, name, &status, 0) != 0) continue;
            type = TypeOf(status.st_mode);
            haveStatus = true;
        }
        if (type != DT_DIR && type != DT_REG) continue;

        FolderEntry entry;
        entry.name = DecodeName(name);
        entry.isFolder = type == DT_DIR;
        if (entry.isFolder || filter.Matches(entry.name)) {
            // Listed: ranked by the sort below.
            entry.nameRank = 0;
            if (haveStatus || ::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0)
                SetDetails(status, &entry);
        }
        entries->push_back(std::move(entry));
    }
    ::closedir(dir);
    if (stop) return false;
    // The listed entries to the front, in name order; the rest wait for another filter.
    const auto listed = std::stable_partition(
        entries->begin(), entries->end(), [](const FolderEntry& entry) {
            return entry.nameRank >= 0;
        });
    FolderRows rows;
    rows.reserve(static_cast<size_t>(listed - entries->begin()));
    for (auto entry = entries->begin(); entry != listed; ++entry) rows.push_back(&*entry);
    SortByName(&rows);
    FolderEntries sorted;
    sorted.reserve(entries->size());
    for (FolderEntry* entry : rows) sorted.push_back(std::move(*entry));
    std::move(listed, entries->end(), std::back_inserter(sorted));
    *entries = std::move(sorted);
    return true;
}

void CFolderReader::SortByName(FolderRows* rows) {
    OrderByName(rows);
    for (size_t rank = 0; rank < rows->size(); ++rank) (*rows)[rank]->nameRank = static_cast<int>(rank);
}

// The order of the user's locale, numbers by value, case ignored. Sort keys make the
// comparisons of a big folder cheap; the collator is this thread's own.
void CFolderReader::OrderByName(FolderRows* rows) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const bool cLocale = collator.locale().language() == QLocale::C;
    std::vector<QCollatorSortKey> keys;
    size_t characters = 0;
    if (cLocale)
        for (const FolderEntry* entry : *rows) characters += static_cast<size_t>(entry->name.size()) + 2;
    CNaturalKeys naturalKeys(cLocale ? rows->size() : 0, characters);
    if (cLocale) {
        for (const FolderEntry* entry : *rows) naturalKeys.Add(entry->name);
    } else {
        keys.reserve(rows->size());
        for (const FolderEntry* entry : *rows) keys.push_back(collator.sortKey(entry->name));
    }
    const FolderRows& all = *rows;
    std::vector<int> order(rows->size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int left, int right) {
        const auto l = static_cast<size_t>(left);
        const auto r = static_cast<size_t>(right);
        const int byName = cLocale ? naturalKeys.Compare(l, r) : keys[l].compare(keys[r]);
        if (byName != 0) return byName < 0;
        // Names taken as equal ("a" and "A", "x01" and "x1") still get a fixed order.
        return all[l]->name < all[r]->name;
    });
    FolderRows sorted;
    sorted.reserve(rows->size());
    for (const int index : order) sorted.push_back(all[static_cast<size_t>(index)]);
    *rows = std::move(sorted);
}

bool CFolderReader::ReadDetails(const QString& folder, FolderEntry* entry) {
    struct stat status {};
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + entry->name);
    if (::stat(path.constData(), &status) != 0) return false;
    SetDetails(status, entry);
    return true;
}

}  // namespace tavrik
