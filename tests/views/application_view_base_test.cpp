/*
 * Drives a view through its public calls and checks what reaches its controls, its layout manager,
 * its controller and its panel. The fake controls write to a call log and the fake manager to a
 * flag, both of which outlive the view, so a test can still read them once the view is gone. The
 * fixture supplies the log, a parent widget for the panels and a private registry file. A view
 * owns the controls and the manager it is given but not its panel, which stays in the widget tree;
 * several tests therefore delete the panel themselves.
 */
#include "tavrik/views/application_view_base.h"

#include "tavrik/common/registry_store.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/tooltip_relay.h"
#include "tavrik/model/indicator_state.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/mock_ui_controller.h"
#include "tests/support/scoped_registry_file.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tavrik {
namespace {

using ::testing::StrictMock;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// What the fakes saw, in the order they saw it.
struct CallLog {
    // Update adds "tag=value" and RefreshEnabledState adds "refresh tag", so one list shows both
    // who was called and in which order.
    std::vector<QString> calls;
    // Destroy() calls and destructor runs are counted apart, because a view owes each control
    // both.
    int destroyed = 0;
    int deleted = 0;
};

// One object with two faces: the view files it as an IFdtControl, the layout manager receives it
// as an ILayoutItem. The log is borrowed and is written to even by the destructor, so it must
// outlive the control.
class FakeControl : public IFdtControl, public ILayoutItem {
public:
    FakeControl(int id, const QString& tag, CallLog* log) : m_id(id), m_tag(tag), m_log(log) {}
    ~FakeControl() override { ++m_log->deleted; }

    void Create() override {}
    void Destroy() override { ++m_log->destroyed; }
    void SetLabel(const QString&) override {}
    QString GetTypeName() override { return S("FakeControl"); }
    int GetControlId() override { return m_id; }
    QString GetTag() override { return m_tag; }
    void SetViewId(int viewId) override { m_viewId = viewId; }
    void Update(const XmlNode& controlData) override {
        // Recorded before the throw, so an update that fails still shows in the log.
        m_log->calls.push_back(m_tag + S("=") + controlData.Attribute(S("value")));
        if (m_throwOnUpdate) throw std::runtime_error("bad data");
    }
    int GetIndicatorState() override { return m_state; }
    void RefreshEnabledState() override { m_log->calls.push_back(S("refresh ") + m_tag); }
    bool IsEditable() override { return true; }
    void ShowIndicatorIcon(QWidget*, const QIcon&) override {}

    QSize GetSize() override { return {}; }
    QPoint GetPosition() override { return {}; }
    void SetPosition(int, int) override {}
    int GetGroupType() override { return 0; }
    bool GetNewRow() override { return true; }
    void SetNewRow(bool) override {}
    int GetColumn() override { return 0; }
    void SetColumn(int) override {}

    int m_id;
    QString m_tag;
    CallLog* m_log;
    // Stays -1 until a view hands over its id, which shows whether the control was ever taken in.
    int m_viewId = -1;
    int m_state = Normal;
    bool m_throwOnUpdate = false;
};

// Reports its own deletion through a bool of the test, since nothing can be asked of the manager
// afterwards. The bool must outlive the view that owns the manager.
class FakeLayoutManager : public ILayoutManager {
public:
    explicit FakeLayoutManager(bool* deleted) : m_deleted(deleted) {}
    ~FakeLayoutManager() override { *m_deleted = true; }
    void AddItem(ILayoutItem* item) override {
        // The item is kept before the throw, so a test can see what was offered even when the
        // manager fails.
        m_items.push_back(item);
        if (m_throw) throw std::runtime_error("full");
    }
    void DoLayout() override {}
    void SetView(IApplicationViewLayout*) override {}

    bool* m_deleted;
    bool m_throw = false;
    std::vector<ILayoutItem*> m_items;
};

// Counts the initialisations and notes whether the panel already existed at that moment, so a test
// can check that the hook runs once and not too early.
class TestView : public CApplicationViewBase<TestView, 106> {
public:
    int m_initCount = 0;
    bool m_panelAtInit = false;

protected:
    void OnInitDialog() override {
        ++m_initCount;
        m_panelAtInit = GetWindow() != nullptr;
    }
};

// Every test reads the registry from a file of its own, empty unless a test writes to it.
class ApplicationViewTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // temporary folder.
    void SetUp() override { ASSERT_TRUE(m_registry.IsValid()); }

    // Files a control and returns a plain pointer to it, valid as long as the view keeps the
    // control. Use it only with an id that is still free: a refused control comes back as the
    // return value and is deleted at the end of the EXPECT statement, which would leave the
    // returned pointer dangling.
    FakeControl* Add(TestView& view, int id, const char* tag) {
        auto control = std::make_unique<FakeControl>(id, S(tag), &m_log);
        FakeControl* raw = control.get();
        EXPECT_EQ(view.AddControl(std::move(control)), nullptr);
        return raw;
    }

    // The view's panel, shown at 200 x 100, with one line edit at (8, 8) in it.
    QLineEdit* ShowPanelWithContent(TestView& view) {
        m_parent.show();  // size changes reach a hidden widget only when it is shown
        QWidget* panel = view.Create(&m_parent);
        panel->show();
        panel->resize(200, 100);
        auto* content = new QLineEdit(panel);
        content->move(8, 8);
        return content;
    }

    ::tavrik::testing::ScopedRegistryFile m_registry{QStringLiteral("registry.ini")};
    // Bound to a member of m_registry, so it has to be declared after it.
    const QString& m_registryFile = m_registry.Path();
    CallLog m_log;
    // Declared last and so destroyed first; it takes with it any panel a test has left as its
    // child. By then the views, which are locals of the tests, are gone.
    QWidget m_parent;
};

TEST_F(ApplicationViewTest, ControlDataReachesEachControlByItsTagInIdOrder) {
    struct Case {
        const char* name;
        const char* xml;
        std::vector<QString> expected;
    };
    // With the ids given below, "a" is 5, "b" is 10, "it's" is 30 and the empty tag is 40. In the
    // first case the document starts with b, yet a=2 arrives before b=1, and the second b element,
    // with value 3, reaches nobody.
    const Case cases[] = {
        {"first element of a tag wins",
         "<R><ControlData tag='b' value='1'/><ControlData tag='a' value='2'/>"
         "<ControlData tag='b' value='3'/></R>",
         {S("a=2"), S("b=1")}},
        {"a tag with an apostrophe finds its own element",
         "<R><ControlData tag=\"it's\" value='x'/><ControlData tag='its' value='y'/></R>",
         {S("it's=x")}},
        {"nested anywhere in the document",
         "<A><B><ControlData tag='a' value='deep'/></B></A>",
         {S("a=deep")}},
        {"an element without a tag is no match for the empty tag",
         "<R><ControlData value='none'/></R>",
         {}},
        {"an explicitly empty tag matches the control with an empty tag",
         "<R><ControlData tag='' value='empty'/></R>",
         {S("=empty")}},
        {"tags are case-sensitive and unknown ones ignored",
         "<R><ControlData tag='A' value='1'/><ControlData tag='zzz' value='2'/></R>",
         {}},
        {"text that is not XML", "<R><ControlData tag='a' value='1'>", {}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log belongs to the fixture and would otherwise carry the calls of the previous case
        // into this one.
        m_log.calls.clear();
        TestView view;
        // Filed out of order: the data must still arrive in ascending id.
        Add(view, 30, "it's");
        Add(view, 10, "b");
        Add(view, 5, "a");
        // Present in every case, so an element that merely lacks the tag attribute must be told
        // apart from one whose tag is empty.
        Add(view, 40, "");
        // Text that does not parse must neither throw nor update any control; the last two cases
        // expect an empty log.
        view.SetViewData(S(c.xml));
        EXPECT_EQ(m_log.calls, c.expected);
    }
}

TEST_F(ApplicationViewTest, AControlThatFailsOnItsDataDoesNotStopTheOthers) {
    TestView view;
    // This control has the lower id and is served first, so its exception falls before the other
    // control's turn. The log still shows a=1 because the fake records before it throws.
    Add(view, 1, "a")->m_throwOnUpdate = true;
    Add(view, 2, "b");
    view.SetViewData(S("<R><ControlData tag='a' value='1'/><ControlData tag='b' value='2'/></R>"));
    EXPECT_EQ(m_log.calls, (std::vector<QString>{S("a=1"), S("b=2")}));
}

TEST_F(ApplicationViewTest, ControlListNamesEveryTagInIdOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> controls;
        std::vector<QString> expectedTags;
    };
    const Case cases[] = {
        {"no controls", {}, {}},
        {"tags that need escaping survive", {{7, "b"}, {2, "a&'<\""}}, {S("a&'<\""), S("b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestView view;
        view.SetViewId(42);
        for (const auto& [id, tag] : c.controls) Add(view, id, tag);

        // The list is parsed back rather than compared as text, so the test checks that the tags
        // survive and leaves the writer free in how it escapes them.
        const XmlDocumentPtr list = LoadXmlDocument(view.GetControlList());
        ASSERT_TRUE(list);
        const XmlNode root = list->DocumentElement();
        EXPECT_EQ(root.Name(), S("ListOfControls"));
        EXPECT_EQ(root.Attribute(S("id")), S("42"));
        std::vector<QString> tags;
        for (const XmlNode& child : root.ChildElements()) {
            EXPECT_EQ(child.Name(), S("Control"));
            tags.push_back(child.Attribute(S("tag")));
        }
        EXPECT_EQ(tags, c.expectedTags);
    }
}

TEST_F(ApplicationViewTest, EachControlStateMapsToItsViewCode) {
    struct Case {
        int state;
        int code;
    };
    // The codes follow an order of their own: Invalid gives 4 and NotAvailable 5, although Invalid
    // is the more serious of the two, as the next test shows.
    const Case cases[] = {
        {Normal, 0}, {Modified, 3}, {Refreshing, 1}, {NotAvailable, 5}, {Invalid, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Declared before the view, so it outlives it. It is checked when it goes at the end of
        // each round, and being strict it fails on any call that was not expected.
        StrictMock<testing::MockUIController> controller;
        TestView view;
        view.SetViewId(9);
        view.SetController(&controller);
        Add(view, 1, "a")->m_state = c.state;
        // A new view already stands at code 0, so Normal is no change and must stay silent; every
        // other state is reported once.
        EXPECT_CALL(controller, NotifyViewStateChanged(9)).Times(c.code == 0 ? 0 : 1);
        view.UpdateIndicatorState();
        EXPECT_EQ(view.GetIndicatorState(), c.code);
    }
}

TEST_F(ApplicationViewTest, TheControllerHearsOnlyOfChangesOfTheHighestState) {
    StrictMock<testing::MockUIController> controller;
    TestView view;
    view.SetViewId(3);
    // Without a controller nothing is even stored.
    FakeControl* a = Add(view, 1, "a");
    FakeControl* b = Add(view, 2, "b");
    a->m_state = Modified;
    // State a is Modified here, but the code remains 0. The change is therefore still news once
    // the controller is set, and the same update then reports 3.
    view.UpdateIndicatorState();
    EXPECT_EQ(view.GetIndicatorState(), 0);

    view.SetController(&controller);
    ::testing::InSequence order;
    // Each expectation is set just before the update that should meet it and allows one call. A
    // notification from an update that changes nothing would exceed it and fail the test.
    EXPECT_CALL(controller, NotifyViewStateChanged(3)).Times(1);
    view.UpdateIndicatorState();
    EXPECT_EQ(view.GetIndicatorState(), 3);
    b->m_state = Modified;  // a second modified control changes nothing
    view.UpdateIndicatorState();
    // NotAvailable outranks Modified although its code (5) is not the largest state number.
    b->m_state = NotAvailable;
    EXPECT_CALL(controller, NotifyViewStateChanged(3)).Times(1);
    view.UpdateIndicatorState();
    EXPECT_EQ(view.GetIndicatorState(), 5);
    // Control b is still NotAvailable, so Invalid has to outrank it. The code falls from 5 to 4
    // while the rank rises, which is why the highest state cannot be found by comparing codes.
    a->m_state = Invalid;
    EXPECT_CALL(controller, NotifyViewStateChanged(3)).Times(1);
    view.UpdateIndicatorState();
    EXPECT_EQ(view.GetIndicatorState(), 4);
}

TEST_F(ApplicationViewTest, ADuplicateIdIsHandedBackUnfiledAndNotLaidOut) {
    bool managerDeleted = false;
    TestView view;
    view.SetViewId(6);
    auto manager = std::make_unique<FakeLayoutManager>(&managerDeleted);
    // The view takes the manager over below, so the plain pointer is kept to look into it later.
    FakeLayoutManager* layout = manager.get();
    layout->m_throw = true;  // the manager's error must not stop the filing
    view.SetLayoutManager(std::move(manager));

    FakeControl* first = Add(view, 1, "a");
    auto duplicate = std::make_unique<FakeControl>(1, S("b"), &m_log);
    FakeControl* rawDuplicate = duplicate.get();
    // The refused control comes back with its ownership, so the caller decides what becomes of it;
    // here it dies with `back` at the end of the test.
    std::unique_ptr<IFdtControl> back = view.AddControl(std::move(duplicate));

    EXPECT_EQ(back.get(), rawDuplicate);
    // The view must refuse before it touches the control, so the id it would have handed over
    // never arrived.
    EXPECT_EQ(rawDuplicate->m_viewId, -1);
    EXPECT_EQ(first->m_viewId, 6);
    EXPECT_EQ(view.GetControl(1), first);
    // Only the first control was offered to the manager, and the error thrown then did not undo
    // its filing.
    EXPECT_EQ(layout->m_items, (std::vector<ILayoutItem*>{first}));
    EXPECT_EQ(view.AddControl(nullptr), nullptr);
    EXPECT_FALSE(managerDeleted);
}

TEST_F(ApplicationViewTest, DestructionDestroysAndDeletesControlsAndTheManagerButNotThePanel) {
    bool managerDeleted = false;
    // A QPointer turns null when its widget is deleted, which is how the check after the block can
    // tell that the panel survived the view.
    QPointer<QWidget> panel;
    {
        TestView view;
        panel = view.Create(&m_parent);
        view.SetLayoutManager(std::make_unique<FakeLayoutManager>(&managerDeleted));
        Add(view, 1, "a");
        Add(view, 2, "b");
    }
    EXPECT_EQ(m_log.destroyed, 2);
    EXPECT_EQ(m_log.deleted, 2);
    EXPECT_TRUE(managerDeleted);
    EXPECT_TRUE(panel);  // the widget tree owns it
    delete panel;
}

TEST_F(ApplicationViewTest, UserLevelChangesRefreshEveryControlInIdOrder) {
    TestView view;
    Add(view, 2, "b");
    Add(view, 1, "a");
    // The controls were filed as 2 and then 1, so the expected log shows that the order comes from
    // the ids and not from the filing.
    view.OnUserLevelChanged();
    EXPECT_EQ(m_log.calls, (std::vector<QString>{S("refresh a"), S("refresh b")}));
}

TEST_F(ApplicationViewTest, ActivationRegistersWithTheTooltipRelayOnce) {
    QPointer<QWidget> panel;
    // Used purely as a key to look up the relay's entries. After the block it points at something
    // that is gone and must not be dereferenced.
    const void* holder = nullptr;
    {
        TestView view;
        panel = view.Create(&m_parent);
        holder = view.GetTooltipHolder();
        ASSERT_TRUE(panel);

        view.Deactivate();  // not active: nothing to undo
        EXPECT_EQ(TooltipRelayWindows().count(holder), 0u);
        view.Activate();
        // Activating an active view again must change nothing: the single Deactivate below has to
        // be enough to remove the entry.
        view.Activate();
        EXPECT_TRUE(view.IsActive());
        // Fatal on purpose, because at() on the next line would throw if the entry were missing.
        ASSERT_EQ(TooltipRelayWindows().count(holder), 1u);
        EXPECT_EQ(TooltipRelayWindows().at(holder), panel);

        view.Deactivate();
        EXPECT_FALSE(view.IsActive());
        EXPECT_EQ(TooltipRelayWindows().count(holder), 0u);

        // Left active when the block ends, so that removing the entry falls to the view's
        // destructor.
        view.Activate();
    }
    // A view that goes while active leaves no entry behind.
    EXPECT_EQ(TooltipRelayWindows().count(holder), 0u);
    delete panel;
}

TEST_F(ApplicationViewTest, TooltipsShowTheTextLiterallyAndWrapLongOnes) {
    struct Case {
        const char* name;
        QString text;
        bool wraps;
    };
    // The long text is 200 letters without a space and far wider than 300 pixels, while the two
    // others are short enough to need no width.
    const Case cases[] = {
        {"short text stays on one line", S("Device address"), false},
        {"markup in the text is shown, not obeyed", S("<b>bold</b> & <img src='x'>"), false},
        {"long text wraps at 300 pixels", QString(200, QLatin1Char('w')), true},
    };
    TestView view;
    view.Create(&m_parent);
    auto* control = new QLineEdit(view.GetWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetToolTip(control, c.text);
        const QString tip = control->toolTip();
        // The tip is always handed to Qt as rich text, so the text itself must be escaped: "<b>"
        // has to appear as "&lt;b&gt;" or Qt would render it in bold.
        EXPECT_TRUE(Qt::mightBeRichText(tip));
        EXPECT_TRUE(tip.contains(c.text.toHtmlEscaped()));
        EXPECT_EQ(tip.contains(S("width=\"300\"")), c.wraps);
    }
    view.RemoveToolTip(control);
    EXPECT_TRUE(control->toolTip().isEmpty());
    // Windows that do not exist are skipped.
    view.SetToolTip(nullptr, S("x"));
    view.RemoveToolTip(nullptr);
}

TEST_F(ApplicationViewTest, TheBrowserVersionPicksTheTooltipStyle) {
    struct Case {
        const char* version;  // null: no value at all
        quint32 major;
        ViewTooltipStyle style;
    };
    // The major version is the number before the first dot, and the change of style lies between 4
    // and 5. Whatever does not give an unsigned 32-bit number counts as 0 and so as Plain: a
    // missing or empty value, letters, a minus sign, or 99999999999, which exceeds 4294967295.
    const Case cases[] = {
        {"11.0.9600.19036", 11, ViewTooltipStyle::Balloon},
        {"5", 5, ViewTooltipStyle::Balloon},
        {"4.0", 4, ViewTooltipStyle::Plain},
        {nullptr, 0, ViewTooltipStyle::Plain},
        {"", 0, ViewTooltipStyle::Plain},
        {"abc.1", 0, ViewTooltipStyle::Plain},
        {"-6.0", 0, ViewTooltipStyle::Plain},
        {"99999999999.0", 0, ViewTooltipStyle::Plain},
    };
    const QString root = S("HKEY_LOCAL_MACHINE");
    const QString key = S("SOFTWARE\\Microsoft\\Internet Explorer");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "(missing)");
        RegistryStore store(m_registryFile);
        // Clears what the previous case wrote, since all cases share one file. It must also
        // succeed when there is nothing to remove, as in the first round.
        ASSERT_TRUE(store.RemoveValue(root, key, S("Version")));
        if (c.version) {
            ASSERT_TRUE(store.WriteString(root, key, S("Version"), S(c.version)));
        }
        EXPECT_EQ(CApplicationViewCommon::ReadBrowserMajorVersion(), c.major);

        TestView view;
        // The style is not known until Create has run, so the registry value has to be in place
        // before that call.
        EXPECT_EQ(view.GetTooltipStyle(), ViewTooltipStyle::None);
        QWidget* panel = view.Create(&m_parent);
        EXPECT_EQ(view.GetTooltipStyle(), c.style);
        // The style is what the panel's tooltips show in.
        EXPECT_EQ(HasBalloonToolTips(panel), c.style == ViewTooltipStyle::Balloon);
        EXPECT_EQ(view.Create(&m_parent), panel);  // created once, initialised once
        EXPECT_EQ(view.m_initCount, 1);
        EXPECT_TRUE(view.m_panelAtInit);
        // The view is still alive here and is destroyed right after, so its destructor has to cope
        // with a panel that is already gone.
        delete panel;
    }
}

TEST_F(ApplicationViewTest, F1InsideThePanelAsksTheControllerForTheViewsHelp) {
    StrictMock<testing::MockUIController> controller;
    // Held by pointer so that the view can be dropped in mid-test while its panel lives on.
    auto view = std::make_unique<TestView>();
    view->SetViewId(12);
    view->SetHelpContextId(4711);
    QWidget* panel = view->Create(&m_parent);
    auto* edit = new QLineEdit(panel);

    QTest::keyClick(edit, Qt::Key_F1);  // no controller yet: nothing happens

    view->SetController(&controller);
    // One call for the key pressed in the line edit and one for the key pressed on the panel
    // itself. Both expected calls are used up before the view goes, so a third one from the
    // orphaned panel would fail the test.
    EXPECT_CALL(controller, ShowHelp(12, 4711u)).Times(2);
    QTest::keyClick(edit, Qt::Key_F1);
    QTest::keyClick(panel, Qt::Key_F1);

    view.reset();  // a panel that outlives its view no longer reports to it
    QTest::keyClick(edit, Qt::Key_F1);
    delete panel;
}

TEST_F(ApplicationViewTest, ThePanelScrollsItsContentInPlaceAndSetScrollSizeReturnsToTheOrigin) {
    TestView view;
    QLineEdit* content = ShowPanelWithContent(view);
    QWidget* panel = view.GetWindow();
    auto* vertical = panel->findChild<QScrollBar*>(S("viewVerticalScrollBar"));
    EXPECT_EQ(vertical, nullptr);  // no bars before there is something to scroll

    // The content is 150 x 400 in a panel of 200 x 100. It is too tall but not too wide, so the
    // vertical bar shows with a range of 400 - 100 = 300 while the horizontal one exists but stays
    // hidden.
    view.SetScrollSize(150, 400);
    vertical = panel->findChild<QScrollBar*>(S("viewVerticalScrollBar"));
    auto* horizontal = panel->findChild<QScrollBar*>(S("viewHorizontalScrollBar"));
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_FALSE(vertical->isHidden());
    EXPECT_TRUE(horizontal->isHidden());
    EXPECT_EQ(vertical->maximum(), 400 - 100);
    // QRect::right() is left + width - 1, so the last column of a panel 200 wide is 199.
    EXPECT_EQ(vertical->geometry().right(), panel->width() - 1);

    vertical->setValue(50);
    // Scrolling moves the child widgets themselves: 8 - 50 = -42. Code that places a control in a
    // scrolled panel has to reckon with this offset.
    EXPECT_EQ(content->pos(), QPoint(8, -42));
    EXPECT_EQ(vertical->geometry().top(), 0);  // the bar itself stays put

    // Growing the panel until everything fits scrolls back and hides the bar.
    panel->resize(200, 500);
    // At a height of 500 the content of 400 fits, so the offset of 50 has to be undone along with
    // hiding the bar; otherwise the top would stay out of reach.
    EXPECT_EQ(content->pos(), QPoint(8, 8));
    EXPECT_TRUE(vertical->isHidden());

    // An inactive view is hidden when its layout runs: scrolling must work all the same.
    panel->resize(200, 100);
    vertical->setValue(100);
    panel->hide();
    EXPECT_EQ(content->pos(), QPoint(8, -92));
    // The new height of 120 exceeds the panel's by 20, which becomes the maximum. The content
    // returns from -92 to 8 although the panel is hidden throughout.
    view.SetScrollSize(150, 120);
    EXPECT_EQ(content->pos(), QPoint(8, 8));
    EXPECT_EQ(vertical->value(), 0);
    EXPECT_EQ(vertical->maximum(), 20);

    // One line per 120 units of wheel delta; half steps add up.
    const auto wheel = [panel](int delta) {
        // The vertical angle delta is the only movement given; the pixel delta stays empty. A
        // negative delta scrolls down.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the bar's value can be read right after the call.
        QApplication::sendEvent(panel, &event);
    };
    panel->show();
    wheel(-60);
    EXPECT_EQ(vertical->value(), 0);
    // The first -60 is only half a line and moves nothing, but it has to be remembered: together
    // with this one it makes the 120 that count as one step.
    wheel(-60);
    EXPECT_EQ(vertical->value(), vertical->singleStep());
    EXPECT_EQ(content->pos(), QPoint(8, 8 - vertical->singleStep()));
    // Two lines up from a position one line down: the value stops at 0 instead of going negative.
    wheel(240);
    EXPECT_EQ(vertical->value(), 0);
}

// Raising a widget walks every sibling of its ancestors, the other views among them: a
// resize must not raise bars that already stand above the content.
TEST_F(ApplicationViewTest, TheBarsAreRaisedOnlyWhenSomethingCameAboveThem) {
    // Qt sends ZOrderChange to a widget when it is raised, so counting these events on the bars
    // counts the raises. Returning false lets every event travel on to the bar.
    class ZOrderCounter : public QObject {
    public:
        int raised = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ZOrderChange) ++raised;
            return false;
        }
    };
    TestView view;
    ShowPanelWithContent(view);
    QWidget* panel = view.GetWindow();
    view.SetScrollSize(150, 400);
    auto* vertical = panel->findChild<QScrollBar*>(S("viewVerticalScrollBar"));
    auto* horizontal = panel->findChild<QScrollBar*>(S("viewHorizontalScrollBar"));
    ASSERT_TRUE(vertical && horizontal);
    ZOrderCounter counter;
    // Installed only after SetScrollSize has created and placed the bars, so that first layout is
    // not part of the count.
    vertical->installEventFilter(&counter);
    horizontal->installEventFilter(&counter);

    // Ten resizes, from 90 to 99 high, each of which changes the size and so calls for a new
    // layout.
    for (int height = 90; height < 100; ++height) panel->resize(200, height);
    EXPECT_EQ(counter.raised, 0);
    // Shows that the layouts did run: the bar has followed the panel to its final height of 99.
    // Without this, a count of 0 could also mean that nothing had happened.
    EXPECT_EQ(vertical->geometry(),
              QRect(panel->width() - vertical->width(), 0, vertical->width(), panel->height()));

    // A widget added after the bars covers them until the next layout raises the bar once.
    auto* late = new QLineEdit(panel);
    // A child added to a panel that is already visible stays hidden until it is shown.
    late->show();
    panel->resize(200, 80);
    panel->resize(200, 70);
    // The first of the two resizes finds the line edit above the bar and raises the bar; the
    // second finds the bar on top again and leaves it alone.
    EXPECT_EQ(counter.raised, 1);
    // Qt keeps sibling widgets in stacking order within children(), so the last one is the
    // topmost.
    EXPECT_EQ(panel->children().last(), vertical);
    EXPECT_TRUE(horizontal->isHidden());
}

}  // namespace
}  // namespace tavrik
