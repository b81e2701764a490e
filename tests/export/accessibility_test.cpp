// What a screen reader announces for the fields of the export dialog, read through
// QAccessible: the names (after the captions, which are the fields' buddies), the roles and
// the descriptions; and the captions' mnemonics.
#include "tavrik/controller/action_area.h"
#include "export/file_browse_view.h"
#include "export/file_list.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_dtm.h"
#include "tests/support/fake_text_resource.h"
#include "tests/support/mock_ui_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace tavrik {
namespace {

using testing::FakeDtm;
using testing::FakeTextResource;
using testing::MockUIController;
using ::testing::NiceMock;
using ::testing::Return;

// Takes the view's calls to the action area and drops them, as these tests look at the fields
// alone. The answers are fixed: adding or changing buttons succeeds, logo and caption are refused.
class NoActionArea : public IActionArea {
public:
    void EnableButton(int, bool) override {}
    void EnableAllButtons(bool) override {}
    bool AddButtonAt(int, const QString&, int, const QRect&) override { return true; }
    bool AddButton(int, const QString&, int) override { return true; }
    bool RemoveButton(int) override { return true; }
    bool SetLogoFromFile(const QString&) override { return false; }
    bool SetCaption(const QString&, const QFont&, const QColor&) override { return false; }
    void RemoveAllButtons() override {}
    bool SetButtonText(const QString&, int) override { return true; }
};

class ExportAccessibilityTest : public ::testing::Test {
protected:
    // Prepares texts, DTM, controller and a visible parent, but no view. A test can therefore
    // still replace texts before it calls CreateView.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The suggested path below lies in this folder, and the tests expect the dialog to open
        // there, so it has to exist on disk.
        ASSERT_TRUE(QDir(Root()).mkpath(QStringLiteral("sub")));
        SetText("CAPTION_SEARCH_IN", "Look in:");
        SetText("CAPTION_FILE_NAME", "File name:");
        SetText("CAPTION_EXPORT_FORMAT", "Export format:");
        SetText("FILTER_EDS_FORMAT", "EDS (*.eds)");
        SetText("FILTER_DCF_FORMAT", "DCF (*.dcf)");
        SetText("TIP_UPPER_FOLDER", "Up one folder");
        // The angle brackets look like markup on purpose: name and description are expected to
        // carry them unchanged.
        SetText("TIP_CREATE_FOLDER", "New <folder>");
        SetText("TIP_FILE_FULLNAME", "Name of the file");
        SetText("TIP_SELECT_FORMAT", "Format of the file");
        m_dtm = FakeDtm::Create();
        // The folder part decides where the dialog starts. The file itself is not created.
        m_dtm->defaultPath = Root() + QStringLiteral("/sub/suggested.eds");
        // Without these defaults the NiceMock would answer false and a null pointer: editing would
        // be refused, and there would be no action area.
        ON_CALL(m_controller, IsEditingAllowed()).WillByDefault(Return(true));
        ON_CALL(m_controller, GetActionArea()).WillByDefault(Return(&m_actionArea));
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(900, 700);
        m_parent->show();
    }

    void SetText(const char* key, const char* text) {
        m_texts.SetText(QString::fromLatin1(key), QString::fromUtf8(text));
    }

    // Texts and controller are handed over before Create makes the window, because captions and
    // tips come from the texts. Tests call this once their texts are final.
    void CreateView() {
        m_view = std::make_unique<CFileBrowseView>(QueryOptional<IDtmUiServices>(m_dtm.Get()));
        m_view->SetTextResource(&m_texts);
        m_view->SetController(&m_controller);
        ASSERT_NE(m_view->Create(m_parent.get()), nullptr);
        m_view->GetWindow()->show();
    }

    // Searches the window's whole widget tree by object name. The result is null when nothing has
    // that name or when it is not a T, so a wrong type shows up like a missing widget.
    template <class T = QWidget>
    T* Item(const char* name) const {
        return m_view->GetWindow()->findChild<T*>(QString::fromLatin1(name));
    }

    // A missing widget or interface turns into a readable text, so the comparison fails with a
    // message instead of crashing.
    static QString Text(QWidget* widget, QAccessible::Text which) {
        QAccessibleInterface* face =
            widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        return face ? face->text(which) : QStringLiteral("<no interface>");
    }

    // The name of what labels the widget, as a screen reader finds it; empty for nothing.
    static QString LabelledBy(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (!face) return QStringLiteral("<no interface>");
        // A relation is a pair of an interface and the kind of relation; the first half is the
        // label itself. The tool buttons, for instance, have no label and give an empty string.
        const auto relations = face->relations(QAccessible::Label);
        return relations.isEmpty() ? QString() : relations.first().first->text(QAccessible::Name);
    }

    // Cleaned, without doubled or trailing slashes, because the result is compared as text with
    // the folder the dialog shows.
    QString Root() const { return QDir::cleanPath(m_dir.path()); }

    QTemporaryDir m_dir;
    FakeTextResource m_texts;
    ComPtr<FakeDtm> m_dtm;
    NiceMock<MockUIController> m_controller;
    NoActionArea m_actionArea;
    std::unique_ptr<QWidget> m_parent;
    // Declared last and so destroyed first, while the parent, the controller, the texts and the
    // action area still exist.
    std::unique_ptr<CFileBrowseView> m_view;
};

// Compares what assistive technology gets for six widgets with a table. The folder box and the
// file list are both named after the folder, but only the box has a caption as its label; the tool
// buttons take name and description from the same tip text.
TEST_F(ExportAccessibilityTest, EveryFieldHasANameARoleAndWhatItsTooltipSays) {
    CreateView();
    const QString folder = Root() + QStringLiteral("/sub");
    // On X11 Qt names a combo box after its current item; its caption comes as the
    // "labelled by" relation.
    const struct {
        const char* window;
        QString name;
        QAccessible::Role role;
        QString description;
        QString labelledBy;
    } kFields[] = {
        {"203", folder, QAccessible::ComboBox, "", "Look in:"},
        {"205", folder, QAccessible::Tree, "", ""},
        {"207", "File name:", QAccessible::EditableText, "Name of the file", "File name:"},
        {"210", "EDS (*.eds)", QAccessible::ComboBox, "Format of the file", "Export format:"},
        {"tool11", "Up one folder", QAccessible::Button, "Up one folder", ""},
        {"tool12", "New <folder>", QAccessible::Button, "New <folder>", ""},
    };
    for (const auto& field : kFields) {
        SCOPED_TRACE(field.window);
        QWidget* widget = Item(field.window);
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        // ASSERT instead of EXPECT, because the lines below go through the pointer.
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name), field.name);
        EXPECT_EQ(face->role(), field.role);
        EXPECT_EQ(face->text(QAccessible::Description), field.description);
        EXPECT_EQ(LabelledBy(widget), field.labelledBy);
    }
    // The captions are the buddies of their fields.
    EXPECT_EQ(Item<QLabel>("202")->buddy(), Item("203"));
    EXPECT_EQ(Item<QLabel>("206")->buddy(), Item("207"));
    EXPECT_EQ(Item<QLabel>("209")->buddy(), Item("210"));
}

// The name has to follow the folder however it changes: once by the button that goes up, from sub
// to its parent, and once by setting the folder directly.
TEST_F(ExportAccessibilityTest, TheFileListIsNamedAfterTheFolderItShows) {
    CreateView();
    auto* list = Item<CFileList>("205");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Text(list, QAccessible::Name), Root() + QStringLiteral("/sub"));
    QTest::mouseClick(Item<QToolButton>("tool11"), Qt::LeftButton);
    EXPECT_EQ(Text(list, QAccessible::Name), Root());
    list->SetCurrentFolder(Root() + QStringLiteral("/sub"));
    EXPECT_EQ(Text(list, QAccessible::Name), Root() + QStringLiteral("/sub"));
}

TEST_F(ExportAccessibilityTest, ACaptionsMnemonicMovesToItsFieldAndIsNotReadOut) {
    // The ampersand marks the letter that works together with Alt: "File &name:" answers to Alt+N.
    // The texts replace those of SetUp and have to be in place before the view is created.
    SetText("CAPTION_SEARCH_IN", "&Look in:");
    SetText("CAPTION_FILE_NAME", "File &name:");
    SetText("CAPTION_EXPORT_FORMAT", "Export &format:");
    CreateView();
    QWidget* window = m_parent.get();
    // Qt handles shortcuts and reports a focus widget only for an active window, so the test waits
    // until the parent is active.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    const struct {
        Qt::Key key;
        const char* field;
        const char* name;
    } kMnemonics[] = {
        {Qt::Key_N, "207", "File name:"},
        {Qt::Key_F, "210", "Export format:"},
        {Qt::Key_L, "203", "Look in:"},
    };
    for (const auto& mnemonic : kMnemonics) {
        SCOPED_TRACE(mnemonic.field);
        // Back to the file list before every key, so that focus left over from the previous round
        // cannot pass for a working mnemonic.
        Item("205")->setFocus();
        // Sent to the parent window and not to the field, so the focus can get there only through
        // the caption's shortcut.
        QTest::keyClick(window, mnemonic.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), Item(mnemonic.field));
        // Read out without the mark.
        EXPECT_EQ(LabelledBy(Item(mnemonic.field)), QString::fromLatin1(mnemonic.name));
    }
    // What a combo box is named by where Qt reads its own name.
    EXPECT_EQ(Item("203")->accessibleName(), QStringLiteral("Look in:"));
    EXPECT_EQ(Item("210")->accessibleName(), QStringLiteral("Export format:"));
}

}  // namespace
}  // namespace tavrik
