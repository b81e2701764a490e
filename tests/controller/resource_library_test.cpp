// The resource library and its icon cache: the built Quenlor.rcc really holds 37 distinct
// 16 x 16 icons, the search falls back past missing and damaged files, and the user count
// keeps the icons while any frame holds them.
#include "tavrik/controller/resource_library.h"

#include "tests/common/qstring_printer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

const QString kBuiltLibrary = QStringLiteral(TAVRIK_BIN_DIR "/Quenlor.rcc");

class ResourceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(kBuiltLibrary)) << kBuiltLibrary.toStdString();
        ASSERT_TRUE(m_dir.isValid());
        m_missing = m_dir.filePath("missing/Quenlor.rcc");
        m_damaged = m_dir.filePath("Quenlor.rcc");
        QFile damaged(m_damaged);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("qres but not really a resource file");
    }
    void TearDown() override {
        while (IconUserCountForTest() > 0) ReleaseIcons();
        UnloadResourceLibrary();
        SetResourceLibraryCandidatesForTest(std::nullopt);
    }

    QTemporaryDir m_dir;
    QString m_missing;
    QString m_damaged;
};

bool HasPaint(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

TEST_F(ResourceLibraryTest, BuiltLibraryHoldsThirtySevenDistinctIcons) {
    SetResourceLibraryCandidatesForTest(QStringList{kBuiltLibrary});
    AcquireIcons();
    ASSERT_EQ(ResourceLibraryPath(), kBuiltLibrary);

    std::vector<QImage> images;
    for (unsigned int id = kFirstIconId; id <= kLastIconId; ++id) {
        QSvgRenderer source(":/quenlor/" + QString::number(id));
        EXPECT_EQ(source.viewBoxF(), QRectF(0, 0, 16, 16)) << id;

        const QIcon icon = GetIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)}) << id;
        const QImage image = icon.pixmap(16, 16).toImage();
        EXPECT_TRUE(HasPaint(image)) << id;
        // Pixel for pixel what Qt's SVG renderer draws on a transparent 16 x 16 picture.
        QImage rendered(16, 16, QImage::Format_ARGB32_Premultiplied);
        rendered.fill(Qt::transparent);
        {
            QPainter painter(&rendered);
            source.render(&painter, QRectF(0, 0, 16, 16));
        }
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), rendered) << id;
        for (size_t other = 0; other < images.size(); ++other)
            EXPECT_NE(image, images[other]) << id << " looks like " << other + 1;
        images.push_back(image);
    }
    for (unsigned int id : {0u, 38u, 4294967295u}) EXPECT_TRUE(GetIcon(id).isNull()) << id;
}

TEST_F(ResourceLibraryTest, SearchStartsBesideTheModule) {
    // The test program is linked with this code and lives in the build's bin folder.
    const QStringList candidates = ResourceLibraryCandidates();
    ASSERT_FALSE(candidates.isEmpty());
    EXPECT_EQ(candidates.first(), QFileInfo(kBuiltLibrary).canonicalFilePath());
    EXPECT_TRUE(LoadResourceLibrary());
    EXPECT_EQ(ResourceLibraryPath(), candidates.first());
}

TEST_F(ResourceLibraryTest, SearchFallsBackPastMissingAndDamagedFiles) {
    SetResourceLibraryCandidatesForTest(QStringList{m_missing, m_damaged, kBuiltLibrary});
    EXPECT_TRUE(LoadResourceLibrary());
    EXPECT_EQ(ResourceLibraryPath(), kBuiltLibrary);
}

TEST_F(ResourceLibraryTest, WithoutLibraryThereAreNoIconsAndNoFault) {
    SetResourceLibraryCandidatesForTest(QStringList{m_missing, m_damaged, QString()});
    EXPECT_FALSE(LoadResourceLibrary());
    AcquireIcons();
    AcquireIcons();
    EXPECT_EQ(IconUserCountForTest(), 2);
    EXPECT_TRUE(ResourceLibraryPath().isEmpty());
    for (unsigned int id = kFirstIconId; id <= kLastIconId; ++id)
        EXPECT_TRUE(GetIcon(id).isNull()) << id;
    ReleaseIcons();
    ReleaseIcons();
    EXPECT_EQ(IconUserCountForTest(), 0);
}

TEST_F(ResourceLibraryTest, TwoFramesShareOneLoadUntilTheLastRelease) {
    SetResourceLibraryCandidatesForTest(QStringList{kBuiltLibrary});
    AcquireIcons();
    const qint64 loaded = GetIcon(5).cacheKey();
    AcquireIcons();
    EXPECT_EQ(IconUserCountForTest(), 2);
    EXPECT_EQ(GetIcon(5).cacheKey(), loaded);

    ReleaseIcons();
    EXPECT_EQ(IconUserCountForTest(), 1);
    EXPECT_EQ(GetIcon(5).cacheKey(), loaded);
    EXPECT_EQ(ResourceLibraryPath(), kBuiltLibrary);

    const QIcon kept = GetIcon(5);
    ReleaseIcons();
    EXPECT_EQ(IconUserCountForTest(), 0);
    EXPECT_TRUE(GetIcon(5).isNull());
    EXPECT_TRUE(ResourceLibraryPath().isEmpty());
    EXPECT_FALSE(QFile::exists(":/quenlor/5"));
    // An icon handed out earlier is a pixmap of its own and outlives the cache.
    EXPECT_FALSE(kept.pixmap(16, 16).isNull());
}

TEST_F(ResourceLibraryTest, SecondLoadKeepsTheFirstLibrary) {
    const QString copy = m_dir.filePath("copy.rcc");
    ASSERT_TRUE(QFile::copy(kBuiltLibrary, copy));
    SetResourceLibraryCandidatesForTest(QStringList{kBuiltLibrary});
    ASSERT_TRUE(LoadResourceLibrary());
    SetResourceLibraryCandidatesForTest(QStringList{copy});
    EXPECT_FALSE(LoadResourceLibrary());
    EXPECT_EQ(ResourceLibraryPath(), kBuiltLibrary);

    UnloadResourceLibrary();
    EXPECT_TRUE(LoadResourceLibrary());
    EXPECT_EQ(ResourceLibraryPath(), copy);
}

TEST_F(ResourceLibraryTest, StrayCallsDoNotTakeIconsFromHolders) {
    SetResourceLibraryCandidatesForTest(QStringList{kBuiltLibrary});
    // A release without an acquire leaves the count at zero ...
    ReleaseIcons();
    EXPECT_EQ(IconUserCountForTest(), 0);
    AcquireIcons();
    AcquireIcons();
    ReleaseIcons();
    EXPECT_FALSE(GetIcon(1).isNull());
    ReleaseIcons();

    // ... and a library loaded on its own before the first frame still yields icons.
    ASSERT_TRUE(LoadResourceLibrary());
    AcquireIcons();
    EXPECT_FALSE(GetIcon(37).isNull());
}

// The indicator's states must read without colour: each picture has a shape of its own, not
// only a tint of another one's.
TEST_F(ResourceLibraryTest, IndicatorIconsDifferInShapeNotOnlyInColour) {
    SetResourceLibraryCandidatesForTest(QStringList{kBuiltLibrary});
    AcquireIcons();
    const auto shape = [](unsigned int id) {
        const QImage image = GetIcon(id).pixmap(16, 16).toImage();
        std::vector<bool> mask;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) mask.push_back(qAlpha(image.pixel(x, y)) >= 128);
        return mask;
    };
    // normal, modified, invalid, refreshing, not available
    const unsigned int states[] = {34, 31, 30, 16, 29};
    for (unsigned int a : states) {
        for (unsigned int b : states) {
            if (a >= b) continue;
            const std::vector<bool> left = shape(a);
            const std::vector<bool> right = shape(b);
            ASSERT_EQ(left.size(), 256u) << a;
            ASSERT_EQ(right.size(), 256u) << b;
            int differing = 0;
            for (size_t i = 0; i < left.size(); ++i) differing += left[i] != right[i];
            // More than the edge pixels that smoothing may turn either way.
            EXPECT_GE(differing, 16) << a << " and " << b << " have the same outline";
        }
    }
}

}  // namespace
}  // namespace tavrik
