// The identification strip: the fitting rule for images, the layout that follows the
// picture sizes, images from files (good, missing, broken) and text shown unchanged.
#include "controller/identification_area.h"

#include "resources/dialog_template.h"
#include "tests/common/qstring_printer.h"

#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tavrik {
namespace {

TEST(IdentificationAreaFitTest, ShrinksOnlyWhatIsTooHigh) {
    const struct {
        QSize size;
        int maxHeight;
        QSize expected;
    } cases[] = {
        {{100, 40}, 52, {100, 40}},  {{100, 52}, 52, {100, 52}},  // exactly the maximum: not scaled
        {{130, 200}, 52, {33, 52}},                               // 130 / (200 / 52) = 33.8
        {{400, 104}, 52, {200, 52}},  // a whole-number result is not lost to rounding
        {{300, 53}, 52, {294, 52}},   // 294.3
        {{1, 200}, 52, {}},           // nothing left of the width
        {{10, 10}, 0, {}},           {{0, 0}, 52, {}},           {{20000, 60000}, 52, {17, 52}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIdentificationArea::FitImageSize(c.size, c.maxHeight), c.expected)
            << c.size.width() << "x" << c.size.height() << " in " << c.maxHeight;
}

QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class IdentificationAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_parent = std::make_unique<QWidget>();
        ASSERT_NE(m_area.Create(m_parent.get()), nullptr);
        // A hidden widget gets its resize events only when shown.
        m_parent->show();
        m_window = m_area.GetWindow();
        m_window->resize(600, m_area.GetHeight());
        m_maxHeight = m_area.GetMaxImageHeight();
        ASSERT_GT(m_maxHeight, 10);
    }

    QLabel* Child(const QString& name) const { return m_window->findChild<QLabel*>(name); }
    // The layout rule, checked against whatever the pictures measure now.
    void ExpectLayout() const {
        const int width = m_window->width();
        QLabel* left = Child("leftPicture");
        QLabel* right = Child("rightPicture");
        ASSERT_TRUE(left && right);
        EXPECT_EQ(left->pos(), QPoint(10, 10));
        EXPECT_EQ(right->pos(), QPoint(width - right->width() - 10, 10));
        const int h = Child("108")->height();
        const struct {
            const char* id;
            int y;
        } lines[] = {{"108", 10}, {"110", h + 14}, {"109", 2 * h + 18}};
        for (const auto& line : lines)
            EXPECT_EQ(Child(line.id)->geometry(),
                      QRect(left->width() + 20, line.y,
                            std::max(0, width - 40 - left->width() - right->width()), h))
                << line.id;
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_parent;
    CIdentificationArea m_area;
    QWidget* m_window = nullptr;
    int m_maxHeight = 0;
};

TEST_F(IdentificationAreaTest, CreatesAWhiteStripWithThreePlainLines) {
    EXPECT_EQ(m_area.GetHeight(), DialogPixelSize(107).height());
    EXPECT_EQ(m_maxHeight, m_area.GetHeight() - 20);
    EXPECT_TRUE(m_window->autoFillBackground());
    EXPECT_EQ(m_window->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(Child("leftPicture")->size(), QSize(0, 0));
    EXPECT_EQ(Child("rightPicture")->size(), QSize(0, 0));
    ExpectLayout();

    m_area.SetFirstLine("Pump & Valve");
    m_area.SetSecondLine("&Drive");
    m_area.SetThirdLine("a&&b");
    const struct {
        const char* id;
        QString text;
    } lines[] = {{"108", "Pump & Valve"}, {"110", "&Drive"}, {"109", "a&&b"}};
    for (const auto& line : lines) {
        EXPECT_EQ(Child(line.id)->text(), line.text) << line.id;
        EXPECT_EQ(Child(line.id)->textFormat(), Qt::PlainText) << line.id;
    }

    // DTM updates of any kind leave the strip alone.
    for (int kind : {1, 21, 0, -1}) m_area.UpdateUI(kind, "<DTMInfo name='Other'/>");
    EXPECT_EQ(Child("108")->text(), "Pump & Valve");
}

TEST_F(IdentificationAreaTest, ImagesAreFittedAndMoveTheTextColumn) {
    const int tall = 200;
    m_area.SetRightImage(Filled(130, tall, Qt::red));
    const QSize fitted = CIdentificationArea::FitImageSize({130, tall}, m_maxHeight);
    EXPECT_EQ(m_area.GetRightImage().size(), fitted);
    EXPECT_EQ(fitted.height(), m_maxHeight);
    EXPECT_EQ(Child("rightPicture")->size(), fitted);
    ExpectLayout();

    // A new right image replaces the old one and the text column follows its width.
    const int columnBefore = Child("108")->width();
    m_area.SetRightImage(Filled(30, 20, Qt::blue));
    EXPECT_EQ(m_area.GetRightImage().size(), QSize(30, 20));
    EXPECT_EQ(m_area.GetRightImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(Child("108")->width(), columnBefore + fitted.width() - 30);
    ExpectLayout();

    // The area keeps its own copy.
    QImage caller = Filled(40, m_maxHeight, Qt::green);
    m_area.SetLeftImage(caller);
    caller.fill(Qt::black);
    EXPECT_EQ(m_area.GetLeftImage().size(), QSize(40, m_maxHeight));
    EXPECT_EQ(m_area.GetLeftImage().pixelColor(5, 5), QColor(Qt::green));
    ExpectLayout();

    // No image changes nothing.
    m_area.SetLeftImage(QImage());
    EXPECT_EQ(m_area.GetLeftImage().size(), QSize(40, m_maxHeight));

    // The layout runs again when the strip is resized.
    m_window->resize(900, m_area.GetHeight());
    ExpectLayout();
    m_window->resize(50, m_area.GetHeight());
    ExpectLayout();
}

TEST_F(IdentificationAreaTest, FilesThatDoNotDecodeLeaveTheSideWithoutImage) {
    const QString tallPng = m_dir.filePath("logo.png");
    ASSERT_TRUE(Filled(300, 3 * m_maxHeight, Qt::red).save(tallPng));
    const QString smallBmp = m_dir.filePath("device.bmp");
    ASSERT_TRUE(Filled(24, 12, Qt::blue).convertToFormat(QImage::Format_RGB32).save(smallBmp));

    m_area.SetRightImageFromFile(tallPng);
    EXPECT_EQ(m_area.GetRightImage().size(), QSize(100, m_maxHeight));
    EXPECT_EQ(m_area.GetRightImage().format(), QImage::Format_ARGB32);
    EXPECT_EQ(m_area.GetRightImage().pixelColor(50, m_maxHeight / 2), QColor(Qt::red));
    m_area.SetLeftImageFromFile(smallBmp);
    EXPECT_EQ(m_area.GetLeftImage().size(), QSize(24, 12));
    ExpectLayout();

    const struct {
        const char* name;
        QString path;
    } bad[] = {
        {"missing", m_dir.filePath("missing.png")},
        {"broken", WriteFile("broken.png", "\x89PNG\r\n\x1a\n but then nothing")},
        {"text", WriteFile("readme.bmp", "BM this is not a bitmap")},
        {"empty path", ""},
        {"folder", m_dir.path()},
    };
    for (const auto& c : bad) {
        m_area.SetRightImageFromFile(tallPng);
        m_area.SetRightImageFromFile(c.path);
        EXPECT_TRUE(m_area.GetRightImage().isNull()) << c.name;
        EXPECT_EQ(Child("rightPicture")->size(), QSize(0, 0)) << c.name;
        EXPECT_TRUE(Child("rightPicture")->pixmap().isNull()) << c.name;
        // The other side keeps its image.
        EXPECT_EQ(m_area.GetLeftImage().size(), QSize(24, 12)) << c.name;
        ExpectLayout();
    }
    // No resource image of ours carries these ids, and such an id has no effect.
    m_area.SetRightImageFromFile(tallPng);
    m_area.SetLeftImageFromResource(1);
    m_area.SetRightImageFromResource(65535);
    EXPECT_EQ(m_area.GetLeftImage().size(), QSize(24, 12));
    EXPECT_EQ(m_area.GetRightImage().size(), QSize(100, m_maxHeight));
    ExpectLayout();
}

TEST(IdentificationAreaLifetimeTest, WithoutWindowNothingBreaks) {
    CIdentificationArea area;
    EXPECT_EQ(area.GetHeight(), 0);
    EXPECT_EQ(area.GetWindow(), nullptr);
    area.SetFirstLine("x");
    area.SetLeftImage(Filled(10, 10, Qt::red));
    area.SetRightImageFromFile("/nonexistent.png");
    EXPECT_TRUE(area.GetLeftImage().isNull());

    auto parent = std::make_unique<QWidget>();
    area.Create(parent.get());
    parent.reset();
    area.SetSecondLine("y");
    area.SetRightImage(Filled(10, 10, Qt::red));
    EXPECT_EQ(area.GetWindow(), nullptr);

    // The area going first: resizing its window afterwards calls nothing of it.
    QWidget survivor;
    survivor.show();
    auto early = std::make_unique<CIdentificationArea>();
    QWidget* window = early->Create(&survivor);
    early.reset();
    window->resize(300, 60);
    EXPECT_EQ(window->parentWidget(), &survivor);
}

}  // namespace
}  // namespace tavrik
