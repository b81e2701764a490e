// The packed ASCII control: what typing and each way of pasting let in.
#include "tavrik/controls/packed_ascii_control.h"
#include "tests/controls/controls_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace tavrik {
namespace {

using testing::ControlsTest;

// Drives the packed ASCII edit with key presses and clipboard pastes and checks the text that ends
// up in it. Typing filters character by character, while a paste is judged as a whole before
// anything goes in. The clipboard is shared by the whole process, so each test that pastes fills
// it first. Committed text arrives as an event in the fixture's list of sent texts.
class PackedAsciiControlTest : public ControlsTest {
protected:
    void SetUp() override {
        m_control = BuildAs<CFdtPackedAsciiControl>("<FdtPackedAsciiControl tag='name'/>");
        ASSERT_NE(m_control, nullptr);
        m_edit = m_control->EditWindow();
    }

    static void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

    // Destroyed before the fixture's view and controller, which the control was built with,
    // because members of the derived class go first.
    std::unique_ptr<CFdtPackedAsciiControl> m_control;
    // Borrowed from the control, so it must not be used after the control is gone.
    CFdtEdit* m_edit = nullptr;
};

TEST(PackedAsciiTableTest, AllowsSpaceToUnderscoreAndLowerCaseLetters) {
    // Runs past ASCII and Latin-1, so accented letters are checked as well.
    for (int code = 0; code < 0x180; ++code) {
        // Code 8 is backspace. Lower-case letters pass because the edit turns them into capitals;
        // the backquote at 96 and everything from the brace at 123 on are refused.
        const bool allowed = code == 8 || (code >= 32 && code <= 95) || (code >= 97 && code <= 122);
        EXPECT_EQ(CFdtPackedAsciiControl::IsAllowed(QChar(code)), allowed) << code;
    }
}

TEST_F(PackedAsciiControlTest, TypedLettersTurnUpperCaseAndOthersAreSwallowed) {
    EXPECT_TRUE(m_edit->IsUpperCase());
    // The brace, backquote, tilde and both accented letters vanish one by one, and the letters
    // around them still arrive.
    testing::TypeText(m_edit, QStringLiteral("a{b`c~d\u00e9e\u00c4f_1 "));
    EXPECT_EQ(m_edit->text(), QStringLiteral("ABCDEF_1 "));
    // Editing keys still edit.
    QTest::keyClick(m_edit, Qt::Key_Backspace);
    // Backspace has taken the trailing blank; Home and Delete then take the leading A.
    QTest::keyClick(m_edit, Qt::Key_Home);
    QTest::keyClick(m_edit, Qt::Key_Delete);
    EXPECT_EQ(m_edit->text(), QStringLiteral("BCDEF_1"));
}

TEST_F(PackedAsciiControlTest, PasteGoesInWholeOrNotAtAll) {
    struct Case {
        const char* clipboard;
        const char* text;
    };
    // One bad character refuses the whole paste, so 'AB{' leaves nothing, not AB.
    const Case cases[] = {
        {"AB 12", "AB 12"}, {"mixed Case", "MIXED CASE"},
        {"A\tB", ""},       {"AB{", ""},
        {"caf\u00e9", ""},  {"", ""},
    };
    const std::pair<const char*, std::function<void(CFdtEdit*)>> gestures[] = {
        {"Ctrl+V", [](CFdtEdit* edit) { QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert",
         [](CFdtEdit* edit) { QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"context menu",
         [](CFdtEdit* edit) {
             // The caller owns the menu. Its paste action is found by object name, which does not
             // depend on the language of its caption.
             std::unique_ptr<QMenu> menu(edit->CreateCheckedContextMenu());
             for (QAction* action : menu->actions())
                 if (action->objectName() == QLatin1String("edit-paste")) action->trigger();
         }},
    };
    for (const auto& [gesture, paste] : gestures) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(gesture) + ": " + c.clipboard);
            // A refused paste leaves the edit as it was, so text from the case before would spoil
            // the comparison.
            m_edit->clear();
            SetClipboard(QString::fromUtf8(c.clipboard));
            paste(m_edit);
            EXPECT_EQ(m_edit->text(), QString::fromUtf8(c.text));
        }
    }
}

TEST_F(PackedAsciiControlTest, ClipboardWithoutTextPastesNothing) {
    auto* data = new QMimeData;
    // The bytes would be allowed as text, so the edit stays empty only because no text format is
    // offered.
    data->setData(QStringLiteral("application/octet-stream"), QByteArray("AB"));
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(m_edit->text().isEmpty());
}

TEST_F(PackedAsciiControlTest, PasteRespectsTheLimitAndCommitsLikeTyping) {
    m_control->SetLimitText(4);
    SetClipboard(QStringLiteral("abcdef"));
    QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    // Unlike a bad character, too much text is no reason to refuse: six letters are cut to the
    // four that fit.
    EXPECT_EQ(m_edit->text(), QStringLiteral("ABCD"));
    QTest::keyClick(m_edit, Qt::Key_Return);
    // The checks below index the first entry, so the test stops if nothing was sent.
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].text, QStringLiteral("ABCD"));
    EXPECT_EQ(m_sent[0].tag, QStringLiteral("name"));
}

TEST_F(PackedAsciiControlTest, PlainTextControlTakesEverything) {
    const auto plain = BuildAs<CFdtTextControl>("<FdtTextControl/>");
    testing::TypeText(plain->EditWindow(), QStringLiteral("a{\u00e9"));
    SetClipboard(QStringLiteral("\tb"));
    QTest::keyClick(plain->EditWindow(), Qt::Key_V, Qt::ControlModifier);
    // Lower case, the brace, the accent and the tab all stay, so the filter belongs to the packed
    // type alone.
    EXPECT_EQ(plain->EditWindow()->text(), QStringLiteral("a{\u00e9\tb"));
}

TEST_F(PackedAsciiControlTest, ReadOnlyEditPastesNothing) {
    const auto locked = BuildAs<CFdtPackedAsciiControl>("<FdtPackedAsciiControl enabled='0'/>");
    // Both letters are allowed, so only the read-only state can keep them out.
    SetClipboard(QStringLiteral("AB"));
    QTest::keyClick(locked->EditWindow(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(locked->EditWindow()->text().isEmpty());
}

}  // namespace
}  // namespace tavrik
