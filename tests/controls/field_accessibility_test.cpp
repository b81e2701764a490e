// What a screen reader reads of the fields as the user works them: a drop-down list's chosen
// value as its text, all of it selected, after every arrow key, with its caption still
// related; and a change of what a field's state says while it has the focus, told through the
// window's notification. (Offscreen, Qt hands no event to a reader; the run under Orca hears
// the insertions and the notification.)
#include "tavrik/controls/field_accessibility.h"
#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/text_control.h"
#include "tests/controls/controls_fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <memory>

namespace tavrik {
namespace {

using testing::ControlsTest;

class FieldAccessibilityTest : public ControlsTest {
protected:
    void SetUp() override {
        m_window = m_view.GetWindow();
        m_window->show();
        QApplication::setActiveWindow(m_window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    }

    static QAccessibleInterface* Face(QWidget* widget) {
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }

    // What Orca reads as a list's value when it has no selection interface: its text.
    static QString TextOf(QWidget* widget) {
        QAccessibleInterface* face = Face(widget);
        QAccessibleTextInterface* text = face ? face->textInterface() : nullptr;
        return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
    }

    static QString SelectedTextOf(QWidget* widget) {
        QAccessibleInterface* face = Face(widget);
        QAccessibleTextInterface* text = face ? face->textInterface() : nullptr;
        if (!text || text->selectionCount() != 1) return QStringLiteral("<no selection>");
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        return text->text(start, end);
    }

    QWidget* m_window = nullptr;
};

constexpr const char* kBitRate =
    "<FdtComboBoxControl tag='bitRate' label='Bit rate' unit='kbit/s'>"
    "<Choice caption='125' tag='125'/><Choice caption='250' tag='250'/>"
    "<Choice caption='500' tag='500'/></FdtComboBoxControl>";

TEST_F(FieldAccessibilityTest, AListReadsItsChosenValueAndTellsEveryNewOne) {
    const auto control = BuildAs<CFdtComboBoxControl>(QString::fromLatin1(kBitRate));
    ASSERT_NE(control, nullptr);
    // A list made as the export dialog's format box is, and one of a class of its own.
    class CFolderList : public QComboBox {
    public:
        using QComboBox::QComboBox;
    };
    auto* format = new QComboBox(m_window);
    format->setObjectName(QStringLiteral("format"));
    format->addItems({QStringLiteral("EDS (*.eds)"), QStringLiteral("DCF (*.dcf)")});
    auto* folders = new CFolderList(m_window);
    folders->setObjectName(QStringLiteral("folders"));
    folders->addItems({QStringLiteral("/home"), QStringLiteral("/")});
    format->show();
    folders->show();
    Apply(*control, "<ControlData tag='bitRate' value='250'/>");
    QComboBox* bitRate = control->ComboWindow();

    struct Case {
        QComboBox* list;
        const char* shown;
        const char* next;
    };
    const Case cases[] = {
        {bitRate, "250", "500"},
        {format, "EDS (*.eds)", "DCF (*.dcf)"},
        {folders, "/home", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        QAccessibleInterface* face = Face(c.list);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::ComboBox);
        EXPECT_EQ(TextOf(c.list), QString::fromUtf8(c.shown));
        // Selected only with the focus: Orca would read it with a neighbour's selection.
        EXPECT_EQ(SelectedTextOf(c.list), QStringLiteral("<no selection>"));
        EXPECT_EQ(face->text(QAccessible::Value), QString::fromUtf8(c.shown));
        // The entries are still there as the list's child.
        ASSERT_EQ(face->childCount(), 1);
        ASSERT_NE(face->child(0), nullptr);
        EXPECT_EQ(face->child(0)->object(), c.list->view());
        EXPECT_EQ(face->indexOfChild(face->child(0)), 0);

        c.list->setFocus();
        EXPECT_EQ(SelectedTextOf(c.list), QString::fromUtf8(c.shown));
        QTest::keyClick(c.list, Qt::Key_Down);
        EXPECT_EQ(TextOf(c.list), QString::fromUtf8(c.next));
        EXPECT_EQ(SelectedTextOf(c.list), QString::fromUtf8(c.next));
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.next));
    }
    // The caption still labels the list.
    QStringList labels;
    for (const auto& [other, relation] : Face(bitRate)->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList{QStringLiteral("Bit rate")});
    // Nothing chosen: no text and the caption as the name.
    Apply(*control, "<ControlData tag='bitRate'/>");
    EXPECT_EQ(TextOf(bitRate), QString());
    EXPECT_EQ(Face(bitRate)->textInterface()->selectionCount(), 0);
    EXPECT_EQ(Face(bitRate)->text(QAccessible::Name), QStringLiteral("Bit rate"));
}

TEST_F(FieldAccessibilityTest, AnEditableListLeavesItsTextToItsEdit) {
    auto* list = new QComboBox(m_window);
    list->setEditable(true);
    list->addItems({QStringLiteral("one"), QStringLiteral("two")});
    QAccessibleInterface* face = Face(list);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->textInterface(), nullptr);
    ASSERT_EQ(face->childCount(), 2);
    EXPECT_EQ(face->child(1)->object(), list->lineEdit());
    EXPECT_EQ(face->focusChild(), face->child(1));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("one"));
}

TEST_F(FieldAccessibilityTest, AStateThatChangesWhileTypingIsToldAsANotification) {
    m_texts.SetUiText(kTextModified, QStringLiteral("Changed here"));
    const QString description = QStringLiteral(
        "<FdtTextControl tag='%1' label='%1' valueType='EUInt8'>"
        "<Validator type='numericRange' min='1' max='127'/></FdtTextControl>");
    const auto control = BuildAs<CFdtTextControl>(description.arg(QLatin1String("nodeId")));
    const auto other = BuildAs<CFdtTextControl>(description.arg(QLatin1String("other")));
    ASSERT_TRUE(control && other);
    QLineEdit* edit = control->EditWindow();
    edit->setFocus();
    // What the notification says once it (re)appears; "<quiet>" while it stays hidden. Each
    // step starts with it hidden, as a reader hears it only as it appears.
    const auto told = [this] {
        QWidget* notice = m_window->findChild<QWidget*>(QString::fromLatin1(kFieldStateNoticeName));
        if (!notice || !notice->isVisible()) return QStringLiteral("<quiet>");
        notice->hide();
        QAccessibleInterface* face = Face(notice);
        if (!face || face->role() != QAccessible::Notification)
            return QStringLiteral("<no notification>");
        return face->text(QAccessible::Name);
    };

    QTest::keyClicks(edit, QStringLiteral("20"));
    EXPECT_EQ(told(), QStringLiteral("<quiet>"));
    QTest::keyClicks(edit, QStringLiteral("0"));
    const QString refused = control->GetValidationMessage();
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_EQ(told(), refused);
    // Still refused with one digit more: nothing new to say.
    QTest::keyClicks(edit, QStringLiteral("0"));
    EXPECT_EQ(told(), QStringLiteral("<quiet>"));
    // Back in range the state says nothing, and nothing is said.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(told(), QStringLiteral("<quiet>"));
    // The DTM marks the value as modified while the user is in the field.
    Apply(*control,
          "<ControlData tag='nodeId' value='20' modified='1'>"
          "<Validator type='numericRange' min='1' max='127'/></ControlData>");
    EXPECT_EQ(told(), QStringLiteral("Changed here"));
    // Refused again: said again, though it was said before.
    QTest::keyClicks(edit, QStringLiteral("0"));
    EXPECT_EQ(told(), refused);

    // A field without the focus says nothing; its state is in its description.
    other->EditWindow()->setText(QStringLiteral("300"));
    EXPECT_EQ(told(), QStringLiteral("<quiet>"));
    EXPECT_EQ(Face(other->EditWindow())->text(QAccessible::Description),
              other->GetValidationMessage());
    // One notification for the window, whichever field speaks.
    EXPECT_EQ(m_window->findChildren<QWidget*>(QString::fromLatin1(kFieldStateNoticeName)).size(),
              1);
}

}  // namespace
}  // namespace tavrik
