// The caption with its etched line, and the static text.
#include "tavrik/controls/caption_control.h"
#include "tavrik/controls/static_text_control.h"
#include "tests/controls/controls_fixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace tavrik {
namespace {

using testing::ControlsTest;

// Expected line positions are computed from the caption's own font instead of being fixed numbers,
// so these tests hold on a machine with other fonts or another resolution.
class CaptionControlTest : public ControlsTest {
protected:
    // horizontalAdvance counts a trailing blank, which the width of the inked pixels would not.
    // The callers rely on this by passing the label with one blank appended.
    int TextWidth(const CFdtCaptionControl& caption, const QString& text) {
        return QFontMetrics(caption.Font()).horizontalAdvance(text);
    }
};

TEST_F(CaptionControlTest, LineStartsOneBlankAfterTheText) {
    const auto caption =
        BuildAs<CFdtCaptionControl>("<FdtCaptionControl tag='head' label='Settings'/>");
    EXPECT_EQ(caption->Font().weight(), QFont::Bold);
    EXPECT_EQ(caption->Window()->geometry(), QRect(0, 0, 400, 20));
    EXPECT_EQ(caption->Window()->objectName(), QStringLiteral("head"));
    const CSeparator* line = caption->Separator();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->objectName(), QStringLiteral("head.separator"));
    EXPECT_EQ(line->parentWidget(), caption->Window());
    // The separator gets what the text and one blank leave of the 400 pixels. If they took 70, it
    // would start at 70 and be 330 wide.
    const int start = TextWidth(*caption, QStringLiteral("Settings "));
    EXPECT_EQ(line->geometry(), QRect(start, 0, 400 - start, 20));

    // With no label even the blank is dropped, so the line begins at 0 and spans the whole
    // caption.
    const auto empty = BuildAs<CFdtCaptionControl>("<FdtCaptionControl/>");
    EXPECT_EQ(empty->Separator()->geometry(), QRect(0, 0, 400, 20));
}

TEST_F(CaptionControlTest, LineFollowsLabelUpdateAndPosition) {
    const auto caption = BuildAs<CFdtCaptionControl>(
        "<FdtCaptionControl label='A'><OverwriteSize controlWidth='300' controlHeight='30'/>"
        "</FdtCaptionControl>");
    Apply(*caption, "<ControlData label='Longer heading'/>");
    EXPECT_EQ(caption->Window()->text(), QStringLiteral("Longer heading"));
    const int start = TextWidth(*caption, QStringLiteral("Longer heading "));
    EXPECT_EQ(caption->Separator()->geometry(), QRect(start, 0, 300 - start, 30));
    // Without a label the text stays, and the line is laid out again all the same.
    Apply(*caption, "<ControlData value='x'/>");
    EXPECT_EQ(caption->Separator()->geometry(), QRect(start, 0, 300 - start, 30));

    // The separator is a child of the caption window and its geometry is relative to that window,
    // so a move must not shift it.
    caption->SetPosition(12, 34);
    EXPECT_EQ(caption->Window()->pos(), QPoint(12, 34));
    EXPECT_EQ(caption->Separator()->geometry(), QRect(start, 0, 300 - start, 30));
    // Four layouts have run by now; a single child shows that they move the existing separator and
    // do not add another.
    EXPECT_EQ(caption->Window()->findChildren<CSeparator*>().size(), 1);

    // The text is far wider than 300 pixels, so 300 minus the start would be negative. The width
    // must stop at 0, and the shown text is cut with an ellipsis.
    caption->SetLabel(QString(200, QLatin1Char('W')));
    EXPECT_EQ(caption->Separator()->width(), 0);
    EXPECT_TRUE(caption->Window()->ShownText().endsWith(QChar(0x2026)));
}

TEST(SeparatorTest, PaintsShadowAndHighlightAcrossTheMiddle) {
    QPalette palette;
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Dark, Qt::black);
    palette.setColor(QPalette::Light, Qt::red);
    struct Case {
        QSize size;
        int y;            // of the shadow line; the highlight is one below
        int first, last;  // columns of both lines; last < first: none
    };
    // The shadow row is (height - 1) / 2 rounded down: 19 / 2 gives 9, 4 / 2 gives 2, 0 gives 0
    // and 5 / 2 gives 2. At width 10 two columns stay bare on either side.
    const Case cases[] = {
        {{10, 20}, 9, 2, 7}, {{10, 5}, 2, 2, 7}, {{10, 1}, 0, 2, 7},
        {{4, 6}, 2, 0, -1},  {{3, 6}, 2, 2, 2},  // a line drawn backwards, one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        // Two spare rows below the painted rectangle stay green, which reveals a background fill
        // that runs too far.
        QImage image(c.size.width(), c.size.height() + 2, QImage::Format_RGB32);
        image.fill(Qt::green);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            CSeparator::Paint(painter, QRect(QPoint(0, 0), c.size), palette);
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The background is chosen first and the lines override it. At height 1 the
                // highlight falls on row 1, below the rectangle, and is still expected red and not
                // green.
                QColor expected = y < c.size.height() ? QColor(Qt::white) : QColor(Qt::green);
                const bool onLine = x >= c.first && x <= c.last;
                if (onLine && y == c.y) expected = Qt::black;
                if (onLine && y == c.y + 1) expected = Qt::red;
                ASSERT_EQ(image.pixelColor(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(CaptionControlTest, StaticTextShowsItsLabel) {
    const auto text = BuildAs<CFdtStaticTextControl>(
        "<FdtStaticTextControl tag='note' label='Hello'><Location x='4' y='6'/>"
        "</FdtStaticTextControl>");
    EXPECT_EQ(text->Window()->text(), QStringLiteral("Hello"));
    EXPECT_EQ(text->Window()->objectName(), QStringLiteral("note"));
    EXPECT_EQ(text->Window()->geometry(), QRect(4, 6, 400, 20));
    EXPECT_EQ(text->GetSize(), QSize(400, 20));
    // Unlike the choice controls, static text accepts an enabled value that is no boolean without
    // throwing, and a missing label leaves the text alone.
    Apply(*text, "<ControlData value='x' enabled='nonsense'/>");
    EXPECT_EQ(text->Window()->text(), QStringLiteral("Hello"));
    // The XML parser turns the entities into real angle brackets. Plain text format is what keeps
    // Qt from taking the result for markup and showing a bold word.
    Apply(*text, "<ControlData label='&lt;b&gt;literal&lt;/b&gt;'/>");
    EXPECT_EQ(text->Window()->text(), QStringLiteral("<b>literal</b>"));
    EXPECT_EQ(text->Window()->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->GetIndicatorState(), 0);
    text->Destroy();
    EXPECT_EQ(m_view.ChildWindowCount(), 0);
}

}  // namespace
}  // namespace tavrik
