// How the IP address field looks at the scales a desktop runs at: the fields and the dots lie
// inside the frame, so that its edge is one line of the same thickness all along, wherever a
// child widget's logical pixels fall on the device's.
#include "tavrik/controls/ip_address_field.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace tavrik {
namespace {

// The field painted as a screen at that device-pixel ratio shows it.
QImage Paint(QWidget& widget, qreal ratio) {
    const QSize size = widget.size() * ratio;
    QPixmap pixmap(size);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::magenta);
    widget.render(&pixmap);
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// For each device column, how many of the bottom rows differ from the field's inside (the
// colour just above the bottom edge, halfway down the column is the digits'): the thickness of
// the edge under that column.
std::vector<int> BottomEdgeThickness(const QImage& image, QRgb inside, int rows) {
    std::vector<int> thickness;
    for (int x = 0; x < image.width(); ++x) {
        int count = 0;
        for (int y = image.height() - rows; y < image.height(); ++y)
            if (image.pixel(x, y) != inside) ++count;
        thickness.push_back(count);
    }
    return thickness;
}

TEST(IPAddressFieldPaintTest, TheBottomEdgeIsAsThickUnderTheDotsAsUnderTheDigits) {
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        QWidget window;
        CIPAddressField field(&window);
        field.setGeometry(0, 0, 121, 21);
        for (int i = 0; i < CIPAddressField::kPartCount; ++i)
            field.Part(i)->setText(QStringLiteral("1"));
        const QImage image = Paint(field, ratio);
        ASSERT_FALSE(image.isNull());
        // The inside is the base colour, read where no digit and no dot is: above the text in
        // the middle of the first field.
        const int insideRow = static_cast<int>(4 * ratio);
        const QRgb inside = image.pixel(image.width() / 8, insideRow);
        const int rows = static_cast<int>(3 * ratio);
        const std::vector<int> thickness = BottomEdgeThickness(image, inside, rows);
        // The corners belong to the side edges; everything between them is the bottom edge.
        const int corner = static_cast<int>(3 * ratio);
        const int first = thickness[static_cast<size_t>(corner)];
        EXPECT_GT(first, 0);
        QStringList others;
        for (int x = corner; x < image.width() - corner; ++x) {
            const int here = thickness[static_cast<size_t>(x)];
            if (here != first) others << QStringLiteral("%1: %2").arg(x).arg(here);
        }
        EXPECT_TRUE(others.isEmpty()) << first << " device pixels at the first column, but at "
                                      << others.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
}  // namespace tavrik
