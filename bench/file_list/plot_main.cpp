// tavrik_bench_file_list_plot RESULTS.csv OUT.png
//
// Draws the start-until-listed times of the file list benchmark against the entries of the
// folder, log-log, into a PNG. RESULTS.csv is what bench/file_list_bench.py writes: a header
// line, then one line per folder size with the columns
//     entries,tavrik_s,qfiledialog_s,floor_s
// (more columns after these are ignored). Exit status 1 when the file cannot be read or the
// picture cannot be written. Without arguments (as `make bench` starts it) it only says who
// runs it.
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// One data line of the CSV. The index into values is also the index into kSeries, so column order
// and series order have to stay the same.
struct Row {
    double entries = 0;
    double values[3] = {0, 0, 0};
};

struct Series {
    const char* label;
    QColor color;
};

// The order follows the columns tavrik_s, qfiledialog_s, floor_s. The drawing code also singles
// out index 2 for the dashed line, so moving an entry changes the line style as well as the data
// it labels.
const Series kSeries[3] = {
    {"tavrik-frame (start until listed)", QColor(0x1f, 0x77, 0xb4)},
    {"QFileDialog program (start until listed)", QColor(0xd6, 0x27, 0x28)},
    {"floor: readdir + stat + filter + sort", QColor(0x55, 0x55, 0x55)},
};

// False stands for a file that does not open and also for one without a usable row, so after true
// the caller may take rows->front(). A cell that is not a number reads as 0: in the first column
// it drops the line, in a time column it leaves a gap in that series.
bool ReadRows(const QString& path, std::vector<Row>* rows) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&file);
    // The first line is dropped unread, so a file without a header would lose its smallest or
    // first measurement here.
    in.readLine();
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split(QLatin1Char(','));
        if (cells.size() < 4) continue;
        Row row;
        row.entries = cells.at(0).toDouble();
        for (int i = 0; i < 3; ++i) row.values[i] = cells.at(i + 1).toDouble();
        // The entries go through log10 later, which has no finite result for 0.
        if (row.entries > 0) rows->push_back(row);
    }
    return !rows->empty();
}

// Powers of ten that enclose [low, high].
void Decades(double low, double high, int* first, int* last) {
    *first = static_cast<int>(std::floor(std::log10(low)));
    *last = static_cast<int>(std::ceil(std::log10(high)));
    // Equal bounds happen when both ends are the same power of ten: 1000 to 1000 gives 3 and 3,
    // widened to 3 and 4. Without this mapX or mapY would divide by zero. A range of 300 to 20000
    // gives 2 and 5 and needs no widening.
    if (*last == *first) ++*last;
}

// Times below one second are given in milliseconds: exponent -2 becomes "10 ms", exponent 0 "1 s".
// Entry counts are written out in full, so exponent 4 becomes "10000".
QString PowerText(int exponent, bool seconds) {
    const double value = std::pow(10.0, exponent);
    if (seconds) {
        if (exponent < 0) return QString::number(value * 1000, 'g', 3) + QStringLiteral(" ms");
        return QString::number(value, 'g', 3) + QStringLiteral(" s");
    }
    return QString::number(value, 'f', 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        // `make bench` starts every tavrik_bench_* program without arguments.
        std::printf("tavrik_bench_file_list_plot: started by bench/file_list_bench.py\n");
        return 0;
    }
    // Drawing text needs the application object even though no window is opened. It also takes the
    // options Qt knows out of argc and argv, which is why the count is checked after it.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavrik_bench_file_list_plot RESULTS.csv OUT.png\n");
        return 2;
    }
    std::vector<Row> rows;
    if (!ReadRows(QString::fromLocal8Bit(argv[1]), &rows)) {
        std::fprintf(stderr, "tavrik_bench_file_list_plot: cannot read %s\n", argv[1]);
        return 1;
    }

    // The x range starts from the first row, which ReadRows guarantees to exist. The y range spans
    // all three series, because they share one axis.
    double minX = rows.front().entries, maxX = minX, minY = 1e30, maxY = 0;
    for (const Row& row : rows) {
        minX = std::min(minX, row.entries);
        maxX = std::max(maxX, row.entries);
        for (double value : row.values) {
            // A missing or zero time has no place on a logarithmic axis. The loops that draw the
            // series make the same test.
            if (value <= 0) continue;
            minY = std::min(minY, value);
            maxY = std::max(maxY, value);
        }
    }
    int x0, x1, y0, y1;
    Decades(minX, maxX, &x0, &x1);
    Decades(minY, maxY, &y0, &y1);

    const int width = 900, height = 600;
    // The plot spans x 100 to 860 and y 50 to 530. The margins hold the time labels on the left,
    // the title above, and the entry labels and caption below.
    const QRectF plot(100, 50, width - 140, height - 120);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);

    // With decades 2 to 5, 1000 entries lie one third along: 100 + 760 / 3, about 353.
    auto mapX = [&](double v) {
        return plot.left() + (std::log10(v) - x0) / (x1 - x0) * plot.width();
    };
    // Image rows count downwards, so the share is taken off the bottom edge. With decades -3 to 1,
    // 0.1 s is halfway: 530 - 240 = 290.
    auto mapY = [&](double v) {
        return plot.bottom() - (std::log10(v) - y0) / (y1 - y0) * plot.height();
    };

    // Grid and axes.
    painter.setPen(QPen(QColor(0xf0, 0xf0, 0xf0), 1));
    // Faint lines at 2 and 5 times each power. The last power is left out, since its multiples
    // would fall outside the plot.
    for (int e = x0; e < x1; ++e) {
        for (const double m : {2.0, 5.0}) {
            const double x = mapX(m * std::pow(10.0, e));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
    }
    for (int e = y0; e < y1; ++e) {
        for (const double m : {2.0, 5.0}) {
            const double y = mapY(m * std::pow(10.0, e));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
    }
    painter.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 1));
    // Here the last power is included; the lines at both ends lie under the black frame drawn
    // afterwards.
    for (int e = x0; e <= x1; ++e) {
        const double x = mapX(std::pow(10.0, e));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    for (int e = y0; e <= y1; ++e) {
        const double y = mapY(std::pow(10.0, e));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(QPen(Qt::black, 1));
    // No brush has been set yet, so the rectangle is an outline and the grid stays visible.
    painter.drawRect(plot);
    for (int e = x0; e <= x1; ++e) {
        const double x = mapX(std::pow(10.0, e));
        painter.drawText(QRectF(x - 50, plot.bottom() + 6, 100, 18), Qt::AlignCenter,
                         PowerText(e, false));
    }
    for (int e = y0; e <= y1; ++e) {
        const double y = mapY(std::pow(10.0, e));
        painter.drawText(QRectF(0, y - 9, plot.left() - 8, 18), Qt::AlignRight | Qt::AlignVCenter,
                         PowerText(e, true));
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + 28, plot.width(), 20), Qt::AlignCenter,
                     QStringLiteral("entries in the folder (a third of them *.eds), log scale"));
    // The axis caption is drawn around a moved origin, turned to read upwards, so its box is as
    // wide as the plot is high. The restore keeps the turn from affecting what follows.
    painter.save();
    painter.translate(22, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -10, plot.height(), 20), Qt::AlignCenter,
                     QStringLiteral("time, median of the runs, log scale"));
    painter.restore();
    QFont title = font;
    title.setPixelSize(16);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(0, 12, width, 26), Qt::AlignCenter,
                     QStringLiteral("File list: from start until every *.eds entry is listed"));
    // Back to the 13 pixel font, which the legend measures and draws with.
    painter.setFont(font);

    // The series, each point marked.
    for (int s = 0; s < 3; ++s) {
        QPainterPath path;
        // The path begins at the first drawable point. A gap is bridged: if the second of three
        // rows has no time, the first is joined directly to the third. Rows are joined in file
        // order, without sorting.
        bool started = false;
        for (const Row& row : rows) {
            if (row.values[s] <= 0) continue;
            const QPointF point(mapX(row.entries), mapY(row.values[s]));
            if (!started) {
                path.moveTo(point);
                started = true;
            } else {
                path.lineTo(point);
            }
        }
        painter.setPen(QPen(kSeries[s].color, 2.5, s == 2 ? Qt::DashLine : Qt::SolidLine));
        // A filled brush would colour the area under the curve, and the previous series leaves its
        // marker brush set.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setBrush(kSeries[s].color);
        for (const Row& row : rows) {
            if (row.values[s] <= 0) continue;
            painter.drawEllipse(QPointF(mapX(row.entries), mapY(row.values[s])), 4, 4);
        }
    }

    // Legend, in the upper left corner of the plot, where the smallest folders leave room.
    const QFontMetrics metrics = painter.fontMetrics();
    // The box fits the longest label: 44 pixels before the text for the line sample and 8 after it
    // make the 52 added below.
    double legendWidth = 0;
    for (const Series& series : kSeries)
        legendWidth = std::max<double>(
            legendWidth, metrics.horizontalAdvance(QString::fromLatin1(series.label)));
    const QRectF legend(plot.left() + 12, plot.top() + 12, legendWidth + 52, 3 * 20 + 10);
    painter.setPen(QPen(QColor(0xbb, 0xbb, 0xbb), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(legend);
    for (int s = 0; s < 3; ++s) {
        const double y = legend.top() + 15 + 20 * s;
        painter.setPen(QPen(kSeries[s].color, 2.5, s == 2 ? Qt::DashLine : Qt::SolidLine));
        painter.drawLine(QPointF(legend.left() + 8, y), QPointF(legend.left() + 36, y));
        painter.setPen(Qt::black);
        // The point given to drawText is the baseline, so 5 pixels down brings the text level with
        // the line sample.
        painter.drawText(QPointF(legend.left() + 44, y + 5), QString::fromLatin1(kSeries[s].label));
    }
    // Painting has to be finished before the image is saved.
    painter.end();

    // The format is named, so the suffix of the output file does not decide it.
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "tavrik_bench_file_list_plot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
