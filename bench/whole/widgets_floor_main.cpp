// tavrik_bench_widgets_floor COUNT
//
// The floor under a view of COUNT text controls: the same four widgets a text control makes
// (a caption label, a 16 x 16 indicator label with its picture, a line edit and a unit
// label), made directly, placed absolutely where the .ui form of the same view places them
// and shown, with nothing read or parsed. It reports by the same rule as tavrik-preview
// --timing (timed_window.h), "shown MS" and "released MS" on standard error. Exit status
// 0, 2 for bad arguments. Without arguments (as `make bench` starts it) it only says who
// runs it.
#include "bench/whole/timed_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Where bench/make_big_layouts.py's .ui form puts the widgets of control i.
constexpr int kRowHeight = 40;
constexpr int kMostControls = 100000;

QLabel* Label(QWidget* parent, const QString& text, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setText(text);
    return label;
}

}  // namespace

int main(int argc, char** argv) {
    const tavrik::TimingClock::time_point started = tavrik::TimingClock::now();
    if (argc == 1) {
        std::printf("tavrik_bench_widgets_floor: started by bench/whole_process_bench.py\n");
        return 0;
    }
    char* end = nullptr;
    const long count = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
    if (argc != 2 || !end || *end != '\0' || count < 0 || count > kMostControls) {
        std::fprintf(stderr, "usage: tavrik_bench_widgets_floor COUNT (0 to %d)\n",
                     kMostControls);
        return 2;
    }
    QApplication app(argc, argv);
    auto window = std::make_unique<QWidget>();
    window->resize(1000, 800);
    QPixmap indicator(16, 16);
    indicator.fill(Qt::darkGreen);
    for (int i = 0; i < count; ++i) {
        const int y = 8 + i * kRowHeight;
        QLabel* caption = Label(window.get(), QStringLiteral("Parameter %1").arg(i),
                                Qt::AlignLeft | Qt::AlignTop);
        caption->setWordWrap(true);
        caption->setGeometry(8, y, 160, 32);
        auto* state = new QLabel(window.get());
        state->setPixmap(indicator);
        state->setGeometry(168, y, 16, 16);
        auto* edit = new QLineEdit(window.get());
        edit->setGeometry(194, y, 150, 24);
        Label(window.get(), QStringLiteral("mA"), Qt::AlignLeft | Qt::AlignVCenter)
            ->setGeometry(354, y, 50, 24);
    }
    return tavrik::bench::ShowTimed(std::move(window), started);
}
