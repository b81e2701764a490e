// The identification strip: the fitting rule for images, the layout that follows the
// picture sizes, images from files (good, missing, broken, not regular, too large) and text
// shown unchanged.
#include "tavrik/controller/identification_area_impl.h"

#include "tavrik/controller/picture_file_reader.h"
#include "tavrik/resources/dialog_template.h"
#include "tests/common/qstring_printer.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>

#include "tests/support/fifo_watchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavrik {
namespace {

using namespace std::chrono_literals;

using testing::FifoWatchdog;

// Expected sizes here follow from one rule: a picture higher than the maximum gets exactly the
// maximum height, and its width is divided by the same factor and cut down to a whole number.
// 20000 x 60000 in 52 gives 20000 * 52 / 60000 = 17.3, so 17 x 52. The width alone is no reason to
// shrink.
TEST(IdentificationAreaFitTest, ShrinksOnlyWhatIsTooHigh) {
    // An empty {} stands for a default QSize, which is -1 x -1 and so invalid, not 0 x 0. Width 1
    // at height 200 would become 0.26 and is cut to nothing, so the function has to return the
    // invalid size there, as it does for a zero maximum or an empty picture.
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

// The pixels of a new QImage are uninitialised until fill() sets them, so the fill has to come
// before any use of the picture.
QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The strip's window is a child of m_parent, so m_window is a plain pointer that must not be
// deleted here. Members are destroyed in reverse order: the area goes first, while its window
// still exists, then the parent with the window, and the temporary folder last.
class IdentificationAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_parent = std::make_unique<QWidget>();
        ASSERT_NE(m_area.Create(m_parent.get()), nullptr);
        // A hidden widget gets its resize events only when shown.
        m_parent->show();
        m_window = m_area.GetWindow();
        // The height is the one the area asks for, and the width of 600 is what the layout checks
        // start from. With no pictures the text column is then 600 - 40 = 560 pixels wide.
        m_window->resize(600, m_area.GetHeight());
        m_maxHeight = m_area.GetMaxImageHeight();
        // A maximum of 0 would make FitImageSize return nothing for any picture. A fatal failure
        // in SetUp keeps the test body from running, so such a fault shows up here and not as a
        // row of odd sizes.
        ASSERT_GT(m_maxHeight, 10);
    }

    // Labels are found by object name. A name that does not exist gives a null pointer, which most
    // callers dereference without a check.
    QLabel* Child(const QString& name) const { return m_window->findChild<QLabel*>(name); }
    // The layout rule, checked against whatever the pictures measure now.
    void ExpectLayout() const {
        const int width = m_window->width();
        QLabel* left = Child("leftPicture");
        QLabel* right = Child("rightPicture");
        // In a helper a failed ASSERT returns from the helper alone; the calling test goes on with
        // its next statement.
        ASSERT_TRUE(left && right);
        EXPECT_EQ(left->pos(), QPoint(10, 10));
        EXPECT_EQ(right->pos(), QPoint(width - right->width() - 10, 10));
        // The first line's height serves for all three, so the check also demands that they are
        // equally high. They are stacked from 10 with gaps of 4: 10, then 10 + h + 4 = h + 14,
        // then 10 + 2 * (h + 4) = 2h + 18. From top to bottom the ids run 108, 110, 109.
        const int h = Child("108")->height();
        const struct {
            const char* id;
            int y;
        } lines[] = {{"108", 10}, {"110", h + 14}, {"109", 2 * h + 18}};
        // The 40 pixels are a 10 pixel margin and a 10 pixel gap on both sides. In a strip of 600
        // with pictures 40 and 30 wide, the text starts at 60 and is 490 wide, ending at 550, and
        // the right picture starts at 560. The maximum with 0 keeps a narrow strip from asking for
        // a negative width.
        for (const auto& line : lines)
            EXPECT_EQ(Child(line.id)->geometry(),
                      QRect(left->width() + 20, line.y,
                            std::max(0, width - 40 - left->width() - right->width()), h))
                << line.id;
    }
    // The bytes are written by the array's length, so NUL bytes inside survive. The file is closed
    // when the function returns, which flushes it before the path reaches a reader.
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
    // The 20 pixels are the 10 above and below a picture, matching the y of 10 in ExpectLayout().
    EXPECT_EQ(m_maxHeight, m_area.GetHeight() - 20);
    EXPECT_TRUE(m_window->autoFillBackground());
    EXPECT_EQ(m_window->palette().color(QPalette::Window), QColor(Qt::white));
    // A side without an image measures 0 x 0, so the text column can use its space.
    EXPECT_EQ(Child("leftPicture")->size(), QSize(0, 0));
    EXPECT_EQ(Child("rightPicture")->size(), QSize(0, 0));
    ExpectLayout();

    // Ampersands have to come back as given, neither taken as a shortcut marker nor halved when
    // doubled. The plain text format checked below keeps markup in a name from being rendered.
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
    // The expected size comes from the fitting function itself, so this test shows that the area
    // applies the rule, while the fit test pins its numbers. The height check after it makes sure
    // that 200 really was too high and that scaling took place.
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
    // The column gains what the picture gives up. If the maximum were 52, the first picture would
    // be 33 wide and the column 600 - 40 - 33 = 527; with a picture 30 wide it becomes 527 + 33 -
    // 30 = 530.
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
    // A null image passed directly is ignored, whereas a file that cannot be decoded clears its
    // side. Callers can't use the one in place of the other.
    EXPECT_EQ(m_area.GetLeftImage().size(), QSize(40, m_maxHeight));

    // The layout runs again when the strip is resized.
    m_window->resize(900, m_area.GetHeight());
    ExpectLayout();
    // The pictures are now 40 and 30 wide, so the column would come to 50 - 40 - 40 - 30 = -60 and
    // must be held at 0.
    m_window->resize(50, m_area.GetHeight());
    ExpectLayout();
}

// A screen reader hears each picture by what it is while it shows an image, and nothing of it
// while it shows none.
TEST_F(IdentificationAreaTest, PicturesAreNamedWhileTheyShowAnImageAndHiddenOtherwise) {
    const QString picture = m_dir.filePath("device.png");
    ASSERT_TRUE(Filled(24, 12, Qt::blue).save(picture));
    // The setter is stored as a function so that both sides go through the same steps of no image,
    // image, and no image again.
    struct Side {
        const char* window;
        const char* name;
        std::function<void(const QString&)> setFromFile;
    };
    const Side sides[] = {
        {"leftPicture", "Device picture",
         [this](const QString& path) { m_area.SetLeftImageFromFile(path); }},
        {"rightPicture", "Manufacturer logo",
         [this](const QString& path) { m_area.SetRightImageFromFile(path); }},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.window);
        // Qt's accessibility cache owns this interface, so it is not deleted here. The same one is
        // asked again after each change, which shows that its state follows the label.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Child(side.window));
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->state().invisible);
        side.setFromFile(picture);
        EXPECT_FALSE(face->state().invisible);
        EXPECT_EQ(face->role(), QAccessible::Graphic);
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(side.name));
        // A missing file takes the picture away again, so the label has to leave the accessible
        // tree as well, not just turn blank.
        side.setFromFile(m_dir.filePath("missing.png"));
        EXPECT_TRUE(face->state().invisible);
    }
}

TEST_F(IdentificationAreaTest, FilesThatDoNotDecodeLeaveTheSideWithoutImage) {
    const QString tallPng = m_dir.filePath("logo.png");
    // Three times the maximum height shrinks by exactly 3, so the width of 300 becomes 100
    // whatever the maximum is on this platform.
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

    // The broken and text entries start with the marks of a PNG and a BMP, so they pass for those
    // formats at first and fail only in decoding. The others give no readable file at all.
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
        // A good picture is loaded first in each round. Without it, an empty side could be left
        // over from the round before and would not prove that the bad file cleared it.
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
    // Unlike a bad file, an unknown resource id keeps the image that was there, so both sides
    // still have their earlier sizes.
    EXPECT_EQ(m_area.GetLeftImage().size(), QSize(24, 12));
    EXPECT_EQ(m_area.GetRightImage().size(), QSize(100, m_maxHeight));
    ExpectLayout();
}

TEST_F(IdentificationAreaTest, PicturesOfEveryFormatReadAsQtFindsThem) {
    // The reader goes by the first bytes where they name a format; any picture reads as a
    // reader that finds the format itself reads it.
    const QImage picture = Filled(24, 12, Qt::blue);
    // A failed save, for instance where Qt has no writer for the format, returns an empty path,
    // and the loop below then skips that case.
    const auto saved = [&](const char* name, const char* format) {
        const QString path = m_dir.filePath(name);
        return picture.save(path, format) ? path : QString();
    };
    // Qt writes no GIF: one of 1 x 1 pixels.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                         "!\xf9\x04\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                         "\x00\x02\x02\x44\x01\x00;",
                         43);
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"png", saved("device.png", "PNG")},
        {"jpeg", saved("device.jpg", "JPEG")},
        {"bmp", saved("device.bmp", "BMP")},
        {"gif", WriteFile("device.gif", gif)},
        {"ico, which names no format in its first bytes", saved("device.ico", "ICO")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QImage's own loading serves as the reference. The comparison covers the pixels, so a
        // picture of the right size with wrong contents fails too.
        const QImage expected(c.path);
        if (c.path.isEmpty() || expected.isNull()) continue;  // no plugin for the format here
        EXPECT_EQ(CPictureFileReader::Read(c.path), expected);
    }
}

// What counts is the file a link leads to: a link to a regular file is read, while links to a FIFO
// or a folder are refused. Opening a FIFO for reading normally blocks until a writer comes, which
// would freeze the caller.
TEST_F(IdentificationAreaTest, OnlyRegularFilesAreReadAndNoneIsWaitedOn) {
    const QString smallPng = m_dir.filePath("device.png");
    ASSERT_TRUE(Filled(24, 12, Qt::blue).save(smallPng));
    const QString fifo = m_dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoLink = m_dir.filePath("link-to-pipe.png");
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    const QString folderLink = m_dir.filePath("link-to-folder.png");
    ASSERT_TRUE(QFile::link(m_dir.path(), folderLink));
    const QString fileLink = m_dir.filePath("link-to-device.png");
    ASSERT_TRUE(QFile::link(smallPng, fileLink));

    const struct {
        const char* name;
        QString path;
        bool shown;
    } cases[] = {
        {"regular file", smallPng, true},
        {"link to a regular file", fileLink, true},
        {"FIFO without writer", fifo, false},
        {"link to a FIFO", fifoLink, false},
        {"endless device", QStringLiteral("/dev/zero"), false},
        {"link to a folder", folderLink, false},
        // open() would stop at the NUL and read the picture before it.
        {"NUL inside the path", smallPng + QChar(0) + QStringLiteral("x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 30 x 20 picture differs from both possible results, 24 x 12 and 0 x 0, so a call
        // that did nothing can't pass.
        m_area.SetLeftImage(Filled(30, 20, Qt::green));
        const auto started = std::chrono::steady_clock::now();
        {
            // The watchdog lives just for this block, around the one call that might block. It is
            // destroyed before the time is checked, so its own ending counts towards the second as
            // well.
            const FifoWatchdog watchdog(fifo);
            m_area.SetLeftImageFromFile(c.path);
            EXPECT_FALSE(watchdog.FoundReader()) << "the reader waited for a writer";
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        EXPECT_EQ(m_area.GetLeftImage().size(), c.shown ? QSize(24, 12) : QSize(0, 0));
        EXPECT_EQ(Child("leftPicture")->size(), c.shown ? QSize(24, 12) : QSize(0, 0));
    }
}

TEST_F(IdentificationAreaTest, PicturesBeyondTheLimitsAreRefused) {
    // The decoded limit counts four bytes a pixel: 4096 x 4096 is the largest square.
    static_assert((qint64(CPictureFileReader::kAllocationLimitMb) << 20) == 4096LL * 4096 * 4);
    QByteArray png;
    {
        // The buffer writes straight into png, and its scope ends before the bytes are used for
        // the padded files.
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(Filled(24, 12, Qt::blue).save(&buffer, "PNG"));
    }
    // A decoder stops at the picture's end, so padding makes a file large without making
    // the picture so.
    const auto padded = [&](const char* name, qint64 size) {
        // The small picture is written first and the file then lengthened to the wanted size, so
        // the test needs no array of that size in memory.
        const QString path = WriteFile(name, png);
        EXPECT_TRUE(QFile(path).resize(size));
        return path;
    };
    // One bit a pixel keeps the file and the test small; the limit still counts four bytes.
    const auto mono = [&](const char* name, int width, int height) {
        // 4096 x 4096 pixels at one bit take 2 MB here but count as 64 MB against the limit. One
        // more row adds 4096 * 4 = 16384 bytes and puts the picture over it.
        QImage image(width, height, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(1);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    };
    // A vector file states its size in a few characters: 30000 x 30000 at four bytes is 3.6
    // billion bytes from a tiny file. The file size limit can't catch that, so the decoded size
    // has to be checked as well.
    const auto svg = [&](const char* name, int width, int height) {
        return WriteFile(name, QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' "
                                              "width='%1' height='%2'><rect width='9' "
                                              "height='9'/></svg>")
                                   .arg(width)
                                   .arg(height)
                                   .toUtf8());
    };
    // SVG support is an optional Qt plugin. Without it both vector cases get an empty path and
    // expect no picture, so they still hold.
    const bool withSvg = QImageReader::supportedImageFormats().contains("svg");

    // Both limits are inclusive: a file or picture exactly at the limit is shown, and the next
    // larger one is refused.
    const struct {
        const char* name;
        QString path;
        bool shown;
    } cases[] = {
        {"file at the size limit", padded("at-limit.png", CPictureFileReader::kMaxFileBytes), true},
        {"file one byte over", padded("over-limit.png", CPictureFileReader::kMaxFileBytes + 1),
         false},
        {"picture at the pixel limit", mono("square.png", 4096, 4096), true},
        {"picture one row over", mono("tall.png", 4096, 4097), false},
        {"vector picture within the limit", withSvg ? svg("small.svg", 40, 20) : QString(),
         withSvg},
        {"vector picture over the limit", withSvg ? svg("huge.svg", 30000, 30000) : QString(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The small green picture makes a refusal visible: the side must end up empty and not keep
        // what it had.
        m_area.SetRightImage(Filled(30, 20, Qt::green));
        m_area.SetRightImageFromFile(c.path);
        EXPECT_EQ(m_area.GetRightImage().isNull(), !c.shown);
        EXPECT_EQ(Child("rightPicture")->size().isEmpty(), !c.shown);
    }
}

TEST_F(IdentificationAreaTest, ReadingKeepsTheProcesssAllocationLimit) {
    const QString path = m_dir.filePath("logo.png");
    ASSERT_TRUE(Filled(1000, 1000, Qt::red).save(path));  // about 4 MB decoded
    const int hostLimit = QImageReader::allocationLimit();
    // The allocation limit is one value for the whole process. Restoring it in a destructor also
    // covers an assertion that leaves the test early, so later tests don't run with the limit of 1
    // set below.
    struct Restore {
        int limit;
        ~Restore() { QImageReader::setAllocationLimit(limit); }
    } restore{hostLimit};

    m_area.SetRightImageFromFile(path);
    EXPECT_FALSE(m_area.GetRightImage().isNull());
    // If the reader sets its own limit while decoding, it has to put the old one back, or other
    // users of QImageReader in the process would be affected.
    EXPECT_EQ(QImageReader::allocationLimit(), hostLimit);

    // A host that allows less than we do keeps its limit, also while we decode.
    QImageReader::setAllocationLimit(1);
    // The picture needs 4,000,000 bytes and the limit is now 1,048,576, so it is refused although
    // the reader's own 64 MB would allow it: the lower limit wins. The image from the first call
    // must be gone too.
    m_area.SetRightImageFromFile(path);
    EXPECT_TRUE(m_area.GetRightImage().isNull());
    EXPECT_EQ(QImageReader::allocationLimit(), 1);
}

TEST_F(IdentificationAreaTest, QtResourcePathsAreReadAsBefore) {
    // Qt's own libraries carry pictures among their resources; ours carry none of this kind.
    QString resource;
    // The search stops at the first PNG found. Which one that is doesn't matter, since the
    // expected size is read from the same resource.
    for (QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.png")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext() && resource.isEmpty();)
        resource = it.next();
    if (resource.isEmpty()) GTEST_SKIP() << "no PNG among the process's resources";
    const QImage expected(resource);
    ASSERT_FALSE(expected.isNull());
    // The reader returns the picture in its full size; fitting to the strip happens in the area,
    // as the last check shows.
    EXPECT_EQ(CPictureFileReader::Read(resource).size(), expected.size());
    m_area.SetLeftImageFromFile(resource);
    EXPECT_EQ(m_area.GetLeftImage().size(),
              CIdentificationArea::FitImageSize(expected.size(), m_area.GetMaxImageHeight()));
}

// The area and its window can end in either order, and both orders are tried here, as is an area
// whose window was not created yet.
TEST(IdentificationAreaLifetimeTest, WithoutWindowNothingBreaks) {
    CIdentificationArea area;
    EXPECT_EQ(area.GetHeight(), 0);
    EXPECT_EQ(area.GetWindow(), nullptr);
    area.SetFirstLine("x");
    // An image set without a window is dropped, not kept for a later Create(), so the getter still
    // returns a null image.
    area.SetLeftImage(Filled(10, 10, Qt::red));
    area.SetRightImageFromFile("/nonexistent.png");
    EXPECT_TRUE(area.GetLeftImage().isNull());

    auto parent = std::make_unique<QWidget>();
    area.Create(parent.get());
    // Deleting the parent deletes the window with it. The area has to notice this by itself,
    // because nothing tells it here: later setters must not touch the old window, and GetWindow()
    // must return null.
    parent.reset();
    area.SetSecondLine("y");
    area.SetRightImage(Filled(10, 10, Qt::red));
    EXPECT_EQ(area.GetWindow(), nullptr);

    // The area going first: resizing its window afterwards calls nothing of it.
    QWidget survivor;
    // The parent is shown first because a hidden widget gets its resize events late, and the
    // resize below is meant to reach the window.
    survivor.show();
    auto early = std::make_unique<CIdentificationArea>();
    QWidget* window = early->Create(&survivor);
    // The window belongs to its parent and outlives the area, so the pointer stays valid. Whatever
    // the area hooked up to follow resizes must end with the area, or the next resize would call
    // into a deleted object.
    early.reset();
    window->resize(300, 60);
    EXPECT_EQ(window->parentWidget(), &survivor);
}

}  // namespace
}  // namespace tavrik
