// The frame's style: the icons it reads itself are those its base style gives, pixel for
// pixel, in every size, mode and direction; everything else is the base style's answer.
#include "shell/frame_style.h"
#include "tests/common/qstring_printer.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tavrik {
namespace {

// The same sizes, and the same pixels wherever a button could ask for them.
void ExpectSameIcon(const QIcon& actual, const QIcon& expected) {
    // Two null icons would agree on every size and pixmap below, so a null expected icon has to
    // end the comparison. The ASSERT leaves only this helper; the calling test goes on with its
    // next case.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(actual.availableSizes(), expected.availableSizes());
    for (const int extent : {4, 5, 8, 10, 12, 16, 20, 24, 32, 48, 64}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
            SCOPED_TRACE(testing::Message() << extent << " pixels, mode " << int(mode));
            const QSize size(extent, extent);
            EXPECT_EQ(actual.actualSize(size, mode), expected.actualSize(size, mode));
            // QPixmap has no comparison of its contents, so both sides go through QImage. The
            // second argument is the device pixel ratio: an extent of 20 asks for up to 20 x 20
            // pixels here and up to 40 x 40 at ratio 2.0 below.
            EXPECT_EQ(actual.pixmap(size, 1.0, mode).toImage(),
                      expected.pixmap(size, 1.0, mode).toImage());
            EXPECT_EQ(actual.pixmap(size, 2.0, mode).toImage(),
                      expected.pixmap(size, 2.0, mode).toImage());
        }
    }
}

TEST(FrameStyleTest, ReadsTheOverflowIconsAsItsBaseDrawsThem) {
    CFrameStyle style(QStyleFactory::create(QStringLiteral("fusion")));
    // A second fusion object, apart from the one handed to the frame style, supplies the expected
    // icons.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    ASSERT_TRUE(fusion);
    EXPECT_EQ(style.property(CFrameStyle::kStandardIconsOf).toString(), QStringLiteral("fusion"));
    QStyleOption leftToRight;
    leftToRight.direction = Qt::LeftToRight;
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    QWidget rightToLeftWidget;
    rightToLeftWidget.setLayoutDirection(Qt::RightToLeft);
    // The table names no expected picture. Whatever fusion answers to the same three arguments is
    // right, even where it takes no notice of one of them.
    const struct {
        const char* name;
        QStyle::StandardPixmap which;
        const QStyleOption* option;
        const QWidget* widget;
    } cases[] = {
        {"horizontal", QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr},
        {"horizontal, left to right", QStyle::SP_ToolBarHorizontalExtensionButton, &leftToRight,
         nullptr},
        {"horizontal, right to left", QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft,
         nullptr},
        {"horizontal, for a widget laid out right to left",
         QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &rightToLeftWidget},
        {"vertical", QStyle::SP_ToolBarVerticalExtensionButton, nullptr, nullptr},
        {"vertical, right to left", QStyle::SP_ToolBarVerticalExtensionButton, &rightToLeft,
         nullptr},
        {"another icon, passed on", QStyle::SP_DirIcon, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameIcon(style.standardIcon(c.which, c.option, c.widget),
                       fusion->standardIcon(c.which, c.option, c.widget));
    }
    // A whole application laid out right to left.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QIcon rightToLeftApplication =
        fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon frameRightToLeftApplication =
        style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // The direction belongs to the whole application and would leak into later tests of this
    // process, so it goes back as soon as both icons are fetched.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    ExpectSameIcon(frameRightToLeftApplication, rightToLeftApplication);
}

TEST(FrameStyleTest, BecomesTheApplicationsStyleOnceOverTheStyleThatWasThere) {
    QStyle* before = QApplication::style();
    CFrameStyle::Install();
    auto* installed = qobject_cast<CFrameStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    // A second call must leave the same object in place; wrapping the frame style in another one
    // would change the pointer compared next.
    CFrameStyle::Install();
    EXPECT_EQ(QApplication::style(), installed);
    // If a frame style was already there when the test began, `before` is that style itself and
    // says nothing about its base. Otherwise the base must be the very object that was in use, not
    // a new style of the same name.
    if (!qobject_cast<CFrameStyle*>(before)) {
        EXPECT_EQ(installed->baseStyle(), before);
    }
}

}  // namespace
}  // namespace tavrik
