// What a screen reader is told about the frame areas, read through QAccessible: the status
// panes describe the state they show, the toolbar buttons their tooltips.
#include "tavrik/controller/resource_library.h"
#include "tavrik/controller/status_area_impl.h"
#include "tavrik/controller/toolbar_area_impl.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_text_resource.h"
#include "tests/support/mock_ui_controller.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tavrik {
namespace {

using testing::FakeTextResource;
using testing::MockUIController;

QString Name(QWidget* widget) {
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QString Description(QWidget* widget) {
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Description) : QStringLiteral("<no interface>");
}

class StatusPaneAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        AcquireIcons();
        m_parent = std::make_unique<QWidget>();
        ASSERT_NE(m_area.Create(m_parent.get()), nullptr);
        for (unsigned int number = 0; number <= 26; ++number)
            m_texts.SetUiText(number, QStringLiteral("text %1").arg(number));
        // Words that look like markup, which the pane's tooltip carries escaped.
        m_texts.SetUiText(25, QStringLiteral("changed <b>in</b> the device"));
        m_area.SetTextResource(&m_texts);
    }
    void TearDown() override {
        m_parent.reset();
        ReleaseIcons();
    }

    QWidget* PaneFrame(int index) const {
        return m_area.GetWindow()->findChild<QFrame*>(
            QStringLiteral("pane%1").arg(CStatusArea::kFirstPaneId + index));
    }

    std::unique_ptr<QWidget> m_parent;
    FakeTextResource m_texts;
    CStatusArea m_area;
};

TEST_F(StatusPaneAccessibilityTest, EachPaneIsNamedByWhatItIs) {
    const char* const names[] = {"Connection",  "Communication", "Data source",
                                 "Data set",    "Modified in the device", "Direct mode",
                                 "Diagnosis",   "Reserved",      "Status"};
    for (int index = 0; index < CStatusArea::kPaneCount; ++index)
        EXPECT_EQ(Name(PaneFrame(index)), QString::fromLatin1(names[index])) << index;
}

TEST_F(StatusPaneAccessibilityTest, EachPaneDescribesWhatItShows) {
    const struct {
        const char* what;
        std::function<void(CStatusArea&)> show;
        int pane;
        const char* description;
    } kCases[] = {
        // Panes that show words are described by them.
        {"online", [](CStatusArea& a) { a.SetConnectionState(0); }, 0, "text 0"},
        {"offline", [](CStatusArea& a) { a.SetConnectionState(1); }, 0, "text 1"},
        {"data set locked", [](CStatusArea& a) { a.SetDataSource(2); }, 2, "text 9"},
        {"status text", [](CStatusArea& a) { a.SetStatusText("Ready & <waiting>"); }, 8,
         "Ready & <waiting>"},
        // Panes that show only an icon are described by their tooltip's words.
        {"valid modification", [](CStatusArea& a) { a.SetDataSetState(1); }, 3, "text 3"},
        {"all data loaded", [](CStatusArea& a) { a.SetDataSetState(3); }, 3, "text 5"},
        {"communicating", [](CStatusArea& a) { a.SetCommunicating(true); }, 1, "text 7"},
        {"modified in device", [](CStatusArea& a) { a.SetModifiedInDevice(true); }, 4,
         "changed <b>in</b> the device"},
        {"direct mode", [](CStatusArea& a) { a.SetDirectMode(true); }, 5, "text 26"},
        {"maintenance required", [](CStatusArea& a) { a.SetDiagnosisState(4); }, 6, "text 16"},
        // A pane cleared of its state has nothing left to tell.
        {"going online", [](CStatusArea& a) { a.SetConnectionState(2); }, 0, ""},
        {"no data source", [](CStatusArea& a) { a.SetDataSource(0); }, 2, ""},
        {"not modified", [](CStatusArea& a) { a.SetModifiedInDevice(false); }, 4, ""},
        {"no direct mode", [](CStatusArea& a) { a.SetDirectMode(false); }, 5, ""},
        {"no diagnosis", [](CStatusArea& a) { a.SetDiagnosisState(0); }, 6, ""},
        {"no status text", [](CStatusArea& a) { a.SetStatusText(QString()); }, 8, ""},
    };
    // In order: each state replaces what its pane showed before.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        c.show(m_area);
        EXPECT_EQ(Description(PaneFrame(c.pane)), QString::fromUtf8(c.description));
    }
}

TEST_F(StatusPaneAccessibilityTest, TheDtmsStateXmlChangesTheDescriptions) {
    m_area.UpdateUI(1, QStringLiteral("<Status state='Online' dataSetState='invalidModified'/>"));
    EXPECT_EQ(Description(PaneFrame(0)), QStringLiteral("text 0"));
    EXPECT_EQ(Description(PaneFrame(3)), QStringLiteral("text 4"));
    m_area.UpdateUI(1, QStringLiteral("<Status state='Offline' dataSetState='default'/>"));
    EXPECT_EQ(Description(PaneFrame(0)), QStringLiteral("text 1"));
    EXPECT_EQ(Description(PaneFrame(3)), QStringLiteral("text 6"));
}

class ToolbarAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = m_area.Create(&m_parent);
        ASSERT_NE(m_window, nullptr);
        m_area.SetController(&m_controller);
        m_texts.SetUiText(27, QStringLiteral("Not now"));
        m_area.SetTextResource(&m_texts);
    }

    QToolButton* Tool(int commandId) const {
        return m_window->findChild<QToolButton*>(QStringLiteral("tool%1").arg(commandId));
    }

    static QIcon Icon() {
        QPixmap pixmap(16, 15);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }

    QWidget m_parent;
    ::testing::NiceMock<MockUIController> m_controller;
    FakeTextResource m_texts;
    CToolbarArea m_area;
    QWidget* m_window = nullptr;
};

TEST_F(ToolbarAccessibilityTest, ButtonsAreDescribedByTheirTooltips) {
    m_area.AddIconButton(1, Icon(), 2, QStringLiteral("Read <all> from the device"));
    m_area.AddIconButton(2, Icon(), 9, QStringLiteral("Never enabled"));
    m_area.AddIconButton(3, Icon(), 2,
                         QString(250, QLatin1Char('x')) + QStringLiteral("yyyyyyyyy"));
    ASSERT_NE(Tool(1), nullptr);
    EXPECT_EQ(Description(Tool(1)), QStringLiteral("Read <all> from the device"));
    // A button that does nothing says why, as its tooltip does.
    EXPECT_EQ(Description(Tool(2)), QStringLiteral("Not now"));
    // Cut as the tooltip is.
    EXPECT_EQ(Description(Tool(3)), QString(250, QLatin1Char('x')) + QStringLiteral("yyyyy..."));

    m_area.EnableButton(1, false);
    EXPECT_EQ(Description(Tool(1)), QStringLiteral("Not now"));
    m_area.EnableButton(1, true);
    EXPECT_EQ(Description(Tool(1)), QStringLiteral("Read <all> from the device"));
    m_area.EnableButton(2, true);
    EXPECT_EQ(Description(Tool(2)), QStringLiteral("Never enabled"));

    // An icon is all a button shows; its words name it, enabled or not.
    for (const int id : {1, 2}) {
        const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Tool(id));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name),
                  id == 1 ? QStringLiteral("Read <all> from the device")
                          : QStringLiteral("Never enabled"));
    }
    m_area.EnableButton(1, false);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Tool(1))->text(QAccessible::Name),
              QStringLiteral("Read <all> from the device"));
}

}  // namespace
}  // namespace tavrik
