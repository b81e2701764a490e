// The caption measures its text when it is first painted: it must look, and keep the margin,
// exactly as a label aligned when its text was set.
#include "tavrik/controls/caption_label.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

void Configure(QLabel& label, int height) {
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setWordWrap(true);
    label.setGeometry(0, 0, 120, height);
}

TEST(CaptionLabelTest, APaintedCaptionMatchesALabelAlignedAtOnce) {
    QWidget window;
    window.resize(300, 200);
    // Two lines and a pixel: one line gets the whole offset, a text that wraps only one pixel.
    const int height = 2 * QFontMetrics(window.font()).height() + 1;
    struct Case {
        const char* name;
        QString text;
    };
    const Case kCases[] = {
        {"one line", QStringLiteral("Node")},
        {"wraps", QStringLiteral("Node Node Node Node Node Node Node Node")},
        {"line break", QStringLiteral("Node\nId")},
        {"one word wider than the box", QString(60, u'W')},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CCaptionLabel caption(&window);
        Configure(caption, height);
        QLabel aligned(&window);
        Configure(aligned, height);
        AlignFirstLine(&aligned, c.text);
        aligned.setText(c.text);

        caption.SetCaption(c.text, c.text);
        EXPECT_EQ(caption.Caption(), c.text);
        const QImage drawn = caption.grab().toImage();
        EXPECT_EQ(caption.contentsMargins(), aligned.contentsMargins());
        EXPECT_EQ(drawn, aligned.grab().toImage());
        // A new text is measured again at its next paint.
        caption.SetCaption(QStringLiteral("Id"), QStringLiteral("Id"));
        aligned.setText(QStringLiteral("Id"));
        AlignFirstLine(&aligned, QStringLiteral("Id"));
        EXPECT_EQ(caption.grab().toImage(), aligned.grab().toImage());
    }
}

}  // namespace
}  // namespace tavrik
