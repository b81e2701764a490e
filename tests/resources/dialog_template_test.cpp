/*
 * Builds Qt dialogs from templates looked up by number and checks their size, item geometry, focus
 * and fonts. Expected positions are not fixed pixel values: the geometry checks run the template's
 * dialog units through DialogUnitsToPixels() with the dialog's own font, so they hold whatever
 * font the machine has. The first test checks that conversion against font metrics, and the later
 * ones rely on it.
 */
#include "tavrik/resources/dialog_template.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tavrik {
namespace {

TEST(DialogTemplate, DialogUnitsFollowTheFontsAverageWidthAndHeight) {
    QFont font;
    font.setPointSize(8);
    const QFontMetricsF metrics(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Averages over the 52 letters of both cases; a horizontal unit is a quarter of this width, a
    // vertical one an eighth of the font height. With an average of 6.5, x = 25 gives 25 * 6.5 / 4
    // = 40.625, cut to 40.
    const qreal width = metrics.horizontalAdvance(alphabet) / 52.0;
    const QRect px = DialogUnitsToPixels(font, QRect(25, 17, 297, 8));
    EXPECT_EQ(px.x(), int(25 * width / 4));
    EXPECT_EQ(px.y(), int(17 * metrics.height() / 8));
    EXPECT_EQ(px.width(), int(297 * width / 4));
    EXPECT_EQ(px.height(), int(metrics.height()));
}

TEST(DialogTemplate, KnowsEveryTemplateTheComponentUses) {
    for (int id : {104, 105, 106, 107, 111, 112, 201}) {
        const DialogTemplate* t = FindDialogTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_GT(DialogPixelSize(id).width(), 0) << id;
    }
    EXPECT_EQ(FindDialogTemplate(999), nullptr);
    EXPECT_EQ(CreateDialogFromTemplate(999, nullptr), nullptr);
    EXPECT_TRUE(DialogPixelSize(999).isEmpty());
}

TEST(DialogTemplate, BuildsNamedItemsAtTheirPlaces) {
    std::unique_ptr<QWidget> dialog(CreateDialogFromTemplate(201, nullptr));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), DialogPixelSize(201));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("207"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), DialogUnitsToPixels(dialog->font(), QRect(77, 196, 291, 14)));
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("206"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("File Name:"));
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    // The drop-down list keeps its closed height; 90 units are the opened list.
    auto* formats = dialog->findChild<QComboBox*>(QStringLiteral("210"));
    ASSERT_NE(formats, nullptr);
    EXPECT_LT(formats->height(), DialogUnitsToPixels(dialog->font(), QRect(0, 0, 1, 90)).height());
}

// A drop-down list makes its popup list only when it is first needed, and the items and
// the list show the dialog's font.
TEST(DialogTemplate, ItemsTakeTheDialogFontAndListsOpenLate) {
    std::unique_ptr<QWidget> dialog(CreateDialogFromTemplate(201, nullptr));
    ASSERT_NE(dialog, nullptr);
    auto* formats = dialog->findChild<QComboBox*>(QStringLiteral("210"));
    ASSERT_NE(formats, nullptr);
    // Must run before view() is called below, since QComboBox::view() itself creates the popup's
    // QFrame container.
    EXPECT_TRUE(formats->findChildren<QFrame*>().isEmpty());
    QFont font = dialog->font();
    // Round 0 checks the font the dialog was built with, round 1 that a later setFont() reaches
    // the items. The font grows once more after round 1, so the list opened below must show one 6
    // points larger than the first.
    for (int round = 0; round < 2; ++round) {
        for (const char* id : {"202", "207", "210"}) {
            auto* item = dialog->findChild<QWidget*>(QString::fromLatin1(id));
            ASSERT_NE(item, nullptr) << id;
            EXPECT_EQ(item->font(), font) << id << " round " << round;
        }
        font.setPointSize(font.pointSize() + 3);  // a font of the dialog's own, set later
        dialog->setFont(font);
    }
    formats->addItem(QStringLiteral("CSV"));
    dialog->show();
    formats->showPopup();
    EXPECT_EQ(formats->view()->font(), dialog->font());
    formats->hidePopup();
}

}  // namespace
}  // namespace tavrik
