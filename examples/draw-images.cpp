// Draws the demo device's picture and its maker's logo (demo-device.png, maker-logo.png).
// Build and run by hand when the pictures should change:
//   g++ -std=c++20 -fPIC draw-images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw-images
//   QT_QPA_PLATFORM=offscreen /tmp/draw-images .
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A DIN-rail I/O module seen from the front: housing, two terminal rows, a row of LEDs.
QImage DevicePicture() {
    QImage image(44, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient housing(0, 0, 44, 0);
    housing.setColorAt(0, QColor(0x5f, 0x6b, 0x78));
    housing.setColorAt(1, QColor(0x3b, 0x44, 0x4f));
    p.setPen(QPen(QColor(0x22, 0x28, 0x30), 1));
    p.setBrush(housing);
    p.drawRoundedRect(QRectF(4.5, 1.5, 35, 45), 3, 3);
    p.setBrush(QColor(0x1f, 0x8a, 0x4c));
    for (int row : {4, 38}) {
        p.drawRect(QRectF(7.5, row + 0.5, 29, 6));
        p.setBrush(QColor(0xc8, 0xcc, 0xd0));
        for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(10.5 + i * 5.7, row + 3.5), 1.6, 1.6);
        p.setBrush(QColor(0x1f, 0x8a, 0x4c));
    }
    p.setPen(Qt::NoPen);
    const QColor leds[] = {QColor(0x3c, 0xe0, 0x5a), QColor(0x3c, 0xe0, 0x5a),
                           QColor(0xff, 0xb0, 0x20), QColor(0x60, 0x66, 0x6e)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(leds[i]);
        p.drawEllipse(QPointF(12 + i * 6.5, 17), 2, 2);
    }
    p.setBrush(QColor(0xe6, 0xe9, 0xec));
    p.drawRoundedRect(QRectF(9, 23, 26, 10), 1.5, 1.5);
    p.setPen(QColor(0x2a, 0x30, 0x38));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(9, 23, 26, 10), Qt::AlignCenter, QStringLiteral("IO 16"));
    return image;
}

// The maker's mark: a wave over the word "tavrik" on a dark blue badge.
QImage MakerLogo() {
    QImage image(92, 34, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x17, 0x3f, 0x6e));
    p.drawRoundedRect(QRectF(0.5, 0.5, 91, 33), 6, 6);
    QPainterPath wave;
    wave.moveTo(8, 12);
    wave.cubicTo(18, 2, 26, 20, 36, 10);
    p.setPen(QPen(QColor(0xf2, 0x8c, 0x28), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(6, 12, 82, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("tavrik"));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool ok = DevicePicture().save(folder + QStringLiteral("/demo-device.png")) &&
                    MakerLogo().save(folder + QStringLiteral("/maker-logo.png"));
    return ok ? 0 : 1;
}
