// tavrik_bench_qfiledialog [--timing] FOLDER EXPECTED [FILTER]
//
// Qt's own file dialog (not the platform's) opened on FOLDER with the name filter FILTER
// ("*.eds" unless given), as the reference for the file list benchmark. It exits as soon as
// the dialog's list shows EXPECTED rows (the folders and the files that match), and prints
// one line on standard output first:
//
//     listed <steady clock in ns> rows <N> elapsed_ms <since main>
//
// The clock is CLOCK_MONOTONIC, which the driver reads too, so that it can count from the
// moment it started the process. Exit status 0 when listed, 1 when the rows did not come
// within the time limit (60 s), 2 for bad arguments. Without arguments (as `make bench`
// starts it) it only says who runs it.
//
// With --timing it reports as tavrik-frame --timing does (bench/whole/timed_window.h):
// "shown MS" on standard error once the dialog's first paint has been delivered and its
// list shows EXPECTED rows (0 for an empty folder), then "released MS" once it is closed
// and deleted.
#include "bench/whole/timed_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPollMs = 2;
constexpr qint64 kLimitMs = 60000;

long long SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The list of the dialog in its detail or list mode: the one whose model is the dialog's
// (through its proxy when one is set).
int ShownRows(const QFileDialog& dialog) {
    int rows = 0;
    for (const QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->model()) continue;
        const QString name = view->objectName();
        if (name != QLatin1String("listView") && name != QLatin1String("treeView")) continue;
        rows = std::max(rows, view->model()->rowCount(view->rootIndex()));
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    const tavrik::TimingClock::time_point started = tavrik::TimingClock::now();
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc == 1) {
        // `make bench` starts every tavrik_bench_* program without arguments.
        std::printf("tavrik_bench_qfiledialog: started by bench/file_list_bench.py\n");
        return 0;
    }
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool timing = args.size() > 1 && args.at(1) == QLatin1String("--timing");
    if (timing) args.removeAt(1);
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr,
                     "usage: tavrik_bench_qfiledialog [--timing] FOLDER EXPECTED [FILTER]\n");
        return 2;
    }
    bool ok = false;
    const int expected = args.at(2).toInt(&ok);
    if (!ok || expected < 0) {
        std::fprintf(stderr, "tavrik_bench_qfiledialog: bad row count %s\n",
                     qPrintable(args.at(2)));
        return 2;
    }
    const QString filter = args.size() == 4 ? args.at(3) : QStringLiteral("*.eds");

    auto owned = std::make_unique<QFileDialog>(nullptr, QStringLiteral("Export"), args.at(1));
    QFileDialog& dialog = *owned;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setNameFilter(QStringLiteral("Electronic Data Sheet (%1)").arg(filter));
    dialog.resize(673, 543);
    if (timing) {
        return tavrik::bench::ShowTimed(std::move(owned), started,
                                        [&dialog, expected] { return ShownRows(dialog) >= expected; });
    }
    dialog.show();

    int status = 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const int rows = ShownRows(dialog);
        if (rows >= expected) {
            std::printf("listed %lld rows %d elapsed_ms %.1f\n", SteadyNs(), rows,
                        sinceStart.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            status = 0;
            app.quit();
        } else if (sinceStart.elapsed() > kLimitMs) {
            std::fprintf(stderr, "tavrik_bench_qfiledialog: %d of %d rows after %lld ms\n", rows,
                         expected, static_cast<long long>(sinceStart.elapsed()));
            app.quit();
        }
    });
    poll.start(kPollMs);
    app.exec();
    return status;
}
