// tavrik_bench_uiloader FORM.ui
//
// Qt's own loader building a .ui document and showing it, as what tavrik-preview --timing
// is measured against: it reports by the same rule (timed_window.h), "shown MS" and
// "released MS" on standard error. Exit status 0 shown and released, 1 the document could
// not be read or built, 2 bad arguments. Without arguments (as `make bench` starts it) it
// only says who runs it.
#include "bench/whole/timed_window.h"

#include <QApplication>
#include <QFile>
#include <QUiLoader>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    const tavrik::TimingClock::time_point started = tavrik::TimingClock::now();
    if (argc == 1) {
        std::printf("tavrik_bench_uiloader: started by bench/whole_process_bench.py\n");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavrik_bench_uiloader FORM.ui\n");
        return 2;
    }
    QApplication app(argc, argv);
    QFile form(QString::fromLocal8Bit(argv[1]));
    if (!form.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tavrik_bench_uiloader: cannot read %s: %s\n", argv[1],
                     qPrintable(form.errorString()));
        return 1;
    }
    QUiLoader loader;
    std::unique_ptr<QWidget> window(loader.load(&form));
    if (!window) {
        std::fprintf(stderr, "tavrik_bench_uiloader: %s: %s\n", argv[1],
                     qPrintable(loader.errorString()));
        return 1;
    }
    return tavrik::bench::ShowTimed(std::move(window), started);
}
