// tavrik_bench_file_list FOLDER EDS_ROWS DCF_ROWS
// tavrik_bench_file_list --floor FOLDER PATTERN
//
// The first form shows a CFileList filtered to "*.eds", points it at FOLDER and measures,
// in this process:
//   - listed_ms: from SetCurrentFolder until the list is complete (EDS_ROWS rows);
//   - read_stall_ms: the longest the UI thread let a 5 ms timer wait beyond its interval,
//     from the call until 100 ms after the list was complete (the sorting and painting
//     that follow the last rows count);
//   - switch_ms: from SetNameFilter("*.dcf") until the list is complete again (DCF_ROWS);
//   - switch_stall_ms: the same lateness over the switch;
//   - max_rss_kb: the peak resident size of the process at the end.
// "Complete" is the list's own word (IsListingComplete, ListingComplete) where it has one,
// otherwise the row count of its model being the expected number with rows of the new
// filter at both ends, polled every 2 ms.
// It prints one JSON object on standard output; exit status 1 when a listing did not
// complete within 60 s, 2 for bad arguments.
//
// The second form is the floor every list pays: read the folder, stat every entry, keep the
// folders and the files matching PATTERN, sort the names. It prints
// {"floor_ms": ..., "rows": ...}. Without arguments (as `make bench` starts it) it only says
// who runs it.
#include "export/file_list.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTickMs = 5;
constexpr int kPollMs = 2;
constexpr int kLimitMs = 60000;
constexpr int kTailMs = 100;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A timer that measures how late it fires: the UI thread's longest stall since Reset().
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            const double late =
                std::chrono::duration<double, std::milli>(now - m_last).count() - kTickMs;
            m_maxLateMs = std::max(m_maxLateMs, late);
            m_last = now;
        });
    }
    void Start() {
        m_last = Clock::now();
        m_timer.start();
    }
    void Reset() {
        m_last = Clock::now();
        m_maxLateMs = 0;
    }
    // A stall still going on at the end counts as well.
    double MaxLateMs() const {
        const double pending =
            std::chrono::duration<double, std::milli>(Clock::now() - m_last).count() - kTickMs;
        return std::max(m_maxLateMs, pending);
    }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    double m_maxLateMs = 0;
};

template <class List>
int ShownRows(const List& list) {
    const QAbstractItemModel* model = list.model();
    return model ? model->rowCount(list.rootIndex()) : 0;
}

// Without the list's own word: the expected number of rows, the first and the last of them
// with the suffix of the filter (so that the rows of the previous filter do not count).
template <class List>
bool RowsMatch(const List& list, int expected, const QString& suffix) {
    const QAbstractItemModel* model = list.model();
    if (!model || ShownRows(list) != expected) return false;
    if (expected == 0) return true;
    const QModelIndex root = list.rootIndex();
    return model->index(0, 0, root).data().toString().endsWith(suffix) &&
           model->index(expected - 1, 0, root).data().toString().endsWith(suffix);
}

template <class List>
bool Complete(const List& list, int expected, const QString& suffix) {
    if constexpr (requires { list.IsListingComplete(); }) {
        return list.IsListingComplete();
    } else {
        return RowsMatch(list, expected, suffix);
    }
}

template <class List>
constexpr const char* CompletionSource() {
    if constexpr (requires(const List& l) { l.IsListingComplete(); }) {
        return "IsListingComplete/ListingComplete";
    } else {
        return "model row count";
    }
}

// Runs the event loop until the list is complete; false after the time limit.
template <class List>
bool WaitComplete(List& list, int expected, const QString& suffix) {
    if (Complete(list, expected, suffix)) return true;
    QEventLoop loop;
    QTimer poll;
    if constexpr (requires { &List::ListingComplete; }) {
        QObject::connect(&list, &List::ListingComplete, &loop, [&] {
            if (Complete(list, expected, suffix)) loop.quit();
        });
    } else {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (Complete(list, expected, suffix)) loop.quit();
        });
        poll.start(kPollMs);
    }
    QTimer::singleShot(kLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return Complete(list, expected, suffix);
}

void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Floor(const char* folder, const char* pattern) {
    const auto start = Clock::now();
    DIR* dir = opendir(folder);
    if (!dir) {
        std::perror(folder);
        return 2;
    }
    std::vector<std::string> folders;
    std::vector<std::string> files;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            folders.push_back(name);
        } else if (fnmatch(pattern, entry->d_name, 0) == 0) {
            files.push_back(name);
        }
    }
    closedir(dir);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    const double ms = MsSince(start);
    std::printf("{\"floor_ms\": %.3f, \"rows\": %zu}\n", ms, folders.size() + files.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        // `make bench` starts every tavrik_bench_* program without arguments.
        std::printf("tavrik_bench_file_list: started by bench/file_list_bench.py\n");
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--floor") return Floor(argv[2], argv[3]);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: tavrik_bench_file_list FOLDER EDS_ROWS DCF_ROWS\n"
                     "       tavrik_bench_file_list --floor FOLDER PATTERN\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int edsRows = std::atoi(argv[2]);
    const int dcfRows = std::atoi(argv[3]);

    tavrik::CFileList list;
    list.SetNameFilter(QStringLiteral("*.eds"));
    list.resize(528, 240);
    list.show();
    StallMeter stall;
    stall.Start();
    // The window is shown and painted, the meter ticking, before the folder is set.
    RunFor(50);

    stall.Reset();
    const auto readStart = Clock::now();
    list.SetCurrentFolder(folder);
    const bool listed = WaitComplete(list, edsRows, QStringLiteral(".eds"));
    const double listedMs = MsSince(readStart);
    const int listedRows = ShownRows(list);
    RunFor(kTailMs);
    const double readStallMs = stall.MaxLateMs();

    stall.Reset();
    const auto switchStart = Clock::now();
    list.SetNameFilter(QStringLiteral("*.dcf"));
    const bool switched = WaitComplete(list, dcfRows, QStringLiteral(".dcf"));
    const double switchMs = MsSince(switchStart);
    const int switchedRows = ShownRows(list);
    RunFor(kTailMs);
    const double switchStallMs = stall.MaxLateMs();

    std::printf(
        "{\"completion\": \"%s\", \"listed\": %s, \"listed_ms\": %.3f, \"listed_rows\": %d, "
        "\"read_stall_ms\": %.3f, \"switched\": %s, \"switch_ms\": %.3f, \"switched_rows\": %d, "
        "\"switch_stall_ms\": %.3f, \"rows_as_expected\": %s, \"max_rss_kb\": %ld}\n",
        CompletionSource<tavrik::CFileList>(), listed ? "true" : "false", listedMs, listedRows,
        readStallMs, switched ? "true" : "false", switchMs, switchedRows, switchStallMs,
        listedRows == edsRows && switchedRows == dcfRows ? "true" : "false", MaxRssKb());
    return listed && switched ? 0 : 1;
}
