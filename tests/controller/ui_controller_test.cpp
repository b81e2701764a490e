// The controller against recording fakes of the views and the edit model and a real
// splitter: what activation shows, hides and announces, where DTM updates go and in which
// order, the event-in-progress flag, and that shutdown destroys every view.
#include "tavrik/controller/ui_controller.h"

#include "tavrik/common/com.h"
#include "tavrik/controller/action_area_impl.h"
#include "tavrik/controller/fdt_splitter_window.h"
#include "tavrik/controller/identification_area_impl.h"
#include "tavrik/controller/keyboard_navigation.h"
#include "tavrik/controller/navigation_area_impl.h"
#include "tavrik/controller/status_area_impl.h"
#include "tavrik/controller/toolbar_area_impl.h"
#include "tavrik/model/ui_edit_model.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/model/view_request_event.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_text_resource.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/layout_description_error.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace tavrik {
namespace {

// Every fake writes "<who>:<what>" into one shared log, so order across objects shows.
class FakeView final : public IApplicationView {
public:
    FakeView(int id, QWidget* window, QStringList* log) : m_id(id), m_window(window), m_log(log) {}
    // Logs its own end, so a test sees which views the controller deleted and in what order. The
    // list behind m_log has to outlive the view for this.
    ~FakeView() override { Note("deleted"); }

    int GetViewId() override { return m_id; }
    QWidget* GetWindow() override { return m_window; }
    bool IsActive() override {
        // Fails in the query itself, before any deactivation could be asked for.
        if (m_throwOnIsActive) throw ComError(E_FAIL);
        return m_active;
    }
    void Activate() override {
        m_active = true;
        Note("activate");
    }
    // The entry is written before the throw, so a failed deactivation still shows in the log;
    // m_active then stays true.
    void Deactivate() override {
        Note("deactivate");
        if (m_throwOnDeactivate) throw std::runtime_error("view failed");
        m_active = false;
    }
    void SetViewData(const QString& xml) override { Note("data " + xml); }
    void SetController(IUIController*) override {}
    void SetToolTip(QWidget*, const QString&) override {}
    void RemoveToolTip(QWidget*) override {}
    void UpdateIndicatorState() override {}
    int GetIndicatorState() override { return 0; }
    // The entry comes before the callback, so whatever the callback sets off is logged behind this
    // update. The callback may also remove this view, so no member may be used after it.
    void UpdateUI(int kind, const QString&) override {
        Note(QString("update %1").arg(kind));
        if (m_onUpdate) m_onUpdate();
    }
    QString GetControlList() override { return QString(); }
    void OnUserLevelChanged() override { Note("level"); }

    std::function<void()> m_onUpdate;
    bool m_throwOnIsActive = false;
    bool m_throwOnDeactivate = false;

private:
    // A note "activate" from view 7 becomes "7:activate". The number is filled in first, so text
    // in `what` cannot be mistaken for a place marker.
    void Note(const QString& what) { m_log->append(QString("%1:%2").arg(m_id).arg(what)); }

    int m_id;
    // Turns null when the widget is deleted elsewhere, which lets GetWindow() report a window that
    // is gone. The fake does not own the window and leaves it alone in its destructor.
    QPointer<QWidget> m_window;
    QStringList* m_log;
    bool m_active = false;
};

// Writes into the same list as the views, with "model:" in place of an id, so a test can check
// whether the model or a view was reached first.
class FakeEditModel final : public IUIEditModel {
public:
    FakeEditModel(QStringList* log, IUIController* controller)
        : m_log(log), m_controller(controller) {}

    void UpdateUI(int kind, const QString&) override {
        m_log->append(QString("model:update %1").arg(kind));
    }
    void Initialize(IUIController*, ITextResource*, ComPtr<IUnknown>, const QString&,
                    const QString&) override {}
    void CreateViews() override {}
    void ReleaseDtm() override {}
    bool ProcessEvent(CUIEventBase& event) override {
        // Stays -1 for an event that is neither a view request nor a view activation.
        int viewId = -1;
        if (auto* request = dynamic_cast<CViewRequestEvent*>(&event)) viewId = request->GetViewId();
        if (auto* shown = dynamic_cast<CViewActivatedEvent*>(&event)) viewId = shown->GetViewId();
        // Asks the controller for its flag while the event is being handled, so "busy 1" means the
        // flag was set at that moment and not merely before or after.
        m_log->append(QString("model:event %1 view %2 busy %3")
                          .arg(event.GetKind())
                          .arg(viewId)
                          .arg(m_controller->IsEventInProgress()));
        // The hook runs after the entry is written, so an event fired from inside the hook is
        // logged behind the one that caused it. Without a hook the answer is true.
        return m_onEvent ? m_onEvent(event) : true;
    }
    void ShowHelp(int origin, quint32 helpContextId) override {
        m_log->append(QString("model:help %1 %2").arg(origin).arg(helpContextId));
    }
    void SetFunctionCall(const QString&) override {}
    void SetUserLevel(const QString&) override {}
    bool IsEditingAllowed() override { return m_editingAllowed; }
    bool CanRelease() override { return true; }
    void OnViewStateChanged(int viewId) override {
        m_log->append(QString("model:state %1").arg(viewId));
    }

    std::function<bool(CUIEventBase&)> m_onEvent;
    // False by default, the opposite of what the controller answers when it has no edit model, so
    // the two answers can be told apart.
    bool m_editingAllowed = false;

private:
    QStringList* m_log;
    IUIController* m_controller;
};

// A widget that tells, as it goes, which of the requests Qt queued for it were answered.
class QueueProbe final : public QWidget {
public:
    QueueProbe(QWidget* parent, QStringList* log) : QWidget(parent), m_log(log) {}
    // Reports in the destructor, when nothing more can be answered: "probe:polish repaint" if both
    // requests arrived, a bare "probe:" if neither did.
    ~QueueProbe() override { m_log->append("probe:" + m_answered.join(' ')); }

protected:
    // Records the event and then passes it on, so the widget still behaves like any other QWidget.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::PolishRequest) m_answered.append("polish");
        if (event->type() == QEvent::UpdateLater) m_answered.append("repaint");
        return QWidget::event(event);
    }

private:
    QStringList* m_log;
    QStringList m_answered;
};

// Gives each test a controller wired to a real splitter in a visible frame and to the fake edit
// model. Tests register fakes with AddView(), drive the controller and compare TakeLog() with the
// expected order of calls.
class UIControllerTest : public ::testing::Test {
public:
    void SetUp() override {
        m_frame.resize(600, 400);
        // A child widget counts as visible only while its ancestors are, so the isVisible() checks
        // need the frame on screen.
        m_frame.show();
        QWidget* splitterWindow = m_splitter.Create(&m_frame);
        splitterWindow->setGeometry(0, 0, 600, 300);
        // Has to come before AddView(), which takes the parent of a new view window from the
        // controller's splitter.
        m_controller.SetSplitter(&m_splitter);
        m_controller.SetEditModel(&m_model);
    }

    // A view with a window of its own inside the splitter, registered under `id`.
    FakeView* AddView(int id, QWidget* window = nullptr) {
        if (!window) window = new QWidget(m_controller.GetViewParentWindow());
        auto* view = new FakeView(id, window, &m_log);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. On success the controller owns the view, and the returned
        // pointer holds until the view is removed.
        EXPECT_TRUE(m_controller.AddView(id, view));
        return view;
    }
    QWidget* RightPane() const { return m_splitter.GetPane(CFdtSplitterWindow::kRightPane); }
    // The log since the last call.
    QStringList TakeLog() {
        // Called as a bare statement, this throws away the entries of the setup steps so that the
        // next comparison starts empty.
        QStringList taken = m_log;
        m_log.clear();
        return taken;
    }

    QWidget m_frame;
    CFdtSplitterWindow m_splitter;
    // Declared before the controller and so destroyed after it: views still registered at the end
    // are deleted by the controller and write their last entry here.
    QStringList m_log;
    CUIController m_controller;
    FakeEditModel m_model{&m_log, &m_controller};
};

TEST_F(UIControllerTest, ViewBuiltOnRequestIsShownActivatedAndAnnounced) {
    FakeView* created = nullptr;
    // The hook also sees the activation event that follows. Without the check on the kind it would
    // try to add view 7 a second time, and that id would be refused.
    m_model.m_onEvent = [&](CUIEventBase& event) {
        if (event.GetKind() == CViewRequestEvent::kKind) created = AddView(7);
        return true;
    };

    m_controller.ActivateView(7);

    ASSERT_NE(created, nullptr);
    // The request for the missing view arrives with the flag clear, the announcement with the flag
    // set. The announcement comes last, when the view is already active.
    EXPECT_EQ(TakeLog(), QStringList({"model:event 4 view 7 busy 0", "7:activate",
                                      "model:event 9 view 7 busy 1"}));
    EXPECT_EQ(RightPane(), created->GetWindow());
    EXPECT_TRUE(created->GetWindow()->isVisible());
    EXPECT_EQ(m_controller.GetActiveViewId(), 7);
    EXPECT_FALSE(m_controller.IsEventInProgress());
}

TEST_F(UIControllerTest, ActivationHidesThePreviousViewAndRepeatsForTheSameId) {
    FakeView* first = AddView(1);
    FakeView* second = AddView(2);
    m_controller.ActivateView(1);
    TakeLog();

    // There is no shortcut for the view already shown: it is deactivated, activated and announced
    // again. No request is sent, since the id is registered.
    m_controller.ActivateView(1);
    EXPECT_EQ(TakeLog(),
              QStringList({"1:deactivate", "1:activate", "model:event 9 view 1 busy 1"}));
    EXPECT_TRUE(first->GetWindow()->isVisible());

    m_controller.ActivateView(2);
    EXPECT_EQ(TakeLog(),
              QStringList({"1:deactivate", "2:activate", "model:event 9 view 2 busy 1"}));
    EXPECT_FALSE(first->GetWindow()->isVisible());
    EXPECT_TRUE(second->GetWindow()->isVisible());
    EXPECT_EQ(RightPane(), second->GetWindow());
    EXPECT_EQ(m_controller.GetActiveViewId(), 2);
}

// Each case takes away one thing that activation needs. Whatever was logged on the way, the active
// id and the right pane must still be those of view 1.
TEST_F(UIControllerTest, ActivationThatCannotShowAViewChangesNothing) {
    const struct {
        const char* name;
        std::function<void(UIControllerTest&)> arrange;
        QStringList expectedLog;
    } cases[] = {
        {"the edit model builds nothing",
         [](UIControllerTest&) {},
         {"model:event 4 view 9 busy 0"}},
        {"no edit model", [](UIControllerTest& t) { t.m_controller.SetEditModel(nullptr); }, {}},
        {"no splitter", [](UIControllerTest& t) { t.m_controller.SetSplitter(nullptr); }, {}},
        // The old view is already put away when the new one turns out to have no window.
        {"the view's window is gone",
         [](UIControllerTest& t) {
             // View 9 stays registered, so the edit model is not asked for it, but its GetWindow()
             // now returns null. Activation finds this out after view 1 was deactivated.
             FakeView* broken = t.AddView(9);
             delete broken->GetWindow();
         },
         {"1:deactivate"}},
    };
    for (const auto& c : cases) {
        // Undoes the case before: view 1 would be refused while its id is taken, and the splitter
        // or edit model may have been set to null. The splitter must be back before AddView() asks
        // for a parent window.
        m_controller.RemoveAllViews();
        m_controller.SetSplitter(&m_splitter);
        m_controller.SetEditModel(&m_model);
        FakeView* shown = AddView(1);
        m_controller.ActivateView(1);
        TakeLog();

        c.arrange(*this);
        m_controller.ActivateView(9);

        EXPECT_EQ(TakeLog(), c.expectedLog) << c.name;
        EXPECT_EQ(m_controller.GetActiveViewId(), 1) << c.name;
        // RightPane() asks the fixture's splitter directly, so the check also works when the
        // controller has no splitter.
        EXPECT_EQ(RightPane(), shown->GetWindow()) << c.name;
    }
}

// The view to deactivate is found by the window on show and not by the active id. View 1 was
// activated, but views 1 and 2 share the window and the later match, 2, gets the call.
TEST_F(UIControllerTest, TheLastViewSharingTheShownWindowIsDeactivated) {
    QWidget* shared = new QWidget(m_controller.GetViewParentWindow());
    AddView(1, shared);
    AddView(2, shared);
    AddView(3);
    m_controller.ActivateView(1);
    TakeLog();

    m_controller.ActivateView(3);
    EXPECT_EQ(TakeLog().first(), "2:deactivate");
}

TEST_F(UIControllerTest, AddViewRefusesATakenIdAndLeavesTheViewWithTheCaller) {
    FakeView* registered = AddView(5);
    // Has no window and uses an id already taken. The refusal leaves the object with the test,
    // which must delete it.
    auto* refused = new FakeView(5, nullptr, &m_log);
    EXPECT_FALSE(m_controller.AddView(5, refused));
    EXPECT_EQ(m_controller.GetView(5), registered);
    EXPECT_FALSE(m_controller.AddView(6, nullptr));
    EXPECT_EQ(m_controller.GetView(6), nullptr);

    m_controller.UpdateViewData(5, "<ControlData/>");
    // No view has id 6, so the data is dropped without an error or a log entry.
    m_controller.SetViewData(6, "<ControlData/>");
    EXPECT_EQ(TakeLog(), QStringList({"5:data <ControlData/>"}));

    m_controller.RemoveAllViews();
    // A single deletion shows that the controller did not keep the refused view, which would have
    // logged the same text.
    EXPECT_EQ(TakeLog(), QStringList({"5:deleted"}));
    delete refused;
}

TEST_F(UIControllerTest, UpdatesReachTheEditModelThenTheViewsAsConfigured) {
    // Registered as 10, 2, 7 so that the order of registration differs from the id order 2, 7, 10
    // expected below.
    for (int id : {10, 2, 7}) AddView(id);
    const struct {
        const char* name;
        bool updateAllViews;
        // The id to activate first, or -1 for none. The cases build on each other: the first needs
        // a controller that has activated nothing yet, since an active view stays active.
        int activate;
        QStringList expected;
    } cases[] = {
        {"no active view", false, -1, {"model:update 21"}},
        {"the active view only", false, 7, {"model:update 21", "7:update 21"}},
        {"every view in id order",
         true,
         7,
         {"model:update 21", "2:update 21", "7:update 21", "10:update 21"}},
    };
    for (const auto& c : cases) {
        if (c.activate >= 0) m_controller.ActivateView(c.activate);
        m_controller.SetUpdateAllViews(c.updateAllViews);
        TakeLog();
        m_controller.DispatchUpdateUI(21, "Line two");
        EXPECT_EQ(TakeLog(), c.expected) << c.name;
    }
}

TEST_F(UIControllerTest, AViewThatRemovesViewsDuringAnUpdateLeavesTheRestUpdated) {
    for (int id : {1, 3, 5, 7}) AddView(id);
    // View 3 takes itself and view 5 away while the update walks the registry.
    FakeView* three = static_cast<FakeView*>(m_controller.GetView(3));
    three->m_onUpdate = [this] {
        m_controller.RemoveView(5);
        m_controller.RemoveView(3);
    };
    m_controller.SetUpdateAllViews(true);
    TakeLog();

    m_controller.DispatchUpdateUI(21, "Line two");
    // At view 3 the walk loses both its current entry and the next one. View 5 is gone before its
    // turn and gets no update, while view 7 behind the gap still gets its own.
    EXPECT_EQ(TakeLog(), QStringList({"model:update 21", "1:update 21", "3:update 21", "5:deleted",
                                      "3:deleted", "7:update 21"}));
    EXPECT_EQ(m_controller.GetView(3), nullptr);
    EXPECT_NE(m_controller.GetView(7), nullptr);
}

TEST_F(UIControllerTest, DtmStateSetsThePrivateDialogFlagOnlyFromPresentValues) {
    // `before` is the flag ahead of the call. The value 1 sets it and 0 clears it, and the word
    // "true" clears it as well. A missing or empty attribute keeps it, which the name-only text
    // checks from both sides. The last row finds the attribute on a nested element.
    const struct {
        bool before;
        const char* xml;
        bool expected;
    } cases[] = {
        {true, R"(<DTMInfo isPrivateDialogEnabled="0"/>)", false},
        {false, R"(<DTMInfo isPrivateDialogEnabled="1"/>)", true},
        {true, R"(<DTMInfo isPrivateDialogEnabled="true"/>)", false},
        {true, R"(<DTMInfo name="Pump"/>)", true},
        {false, R"(<DTMInfo name="Pump"/>)", false},
        {true, R"(<DTMInfo isPrivateDialogEnabled=""/>)", true},
        {false, R"(<DTMInfo><State isPrivateDialogEnabled="1"/></DTMInfo>)", true},
    };
    for (const auto& c : cases) {
        m_controller.SetPrivateDialogEnabled(c.before);
        // Kind 1 is the one whose text is read as DTM state.
        m_controller.DispatchUpdateUI(1, c.xml);
        EXPECT_EQ(m_controller.IsPrivateDialogEnabled(), c.expected) << c.xml;
    }
}

TEST_F(UIControllerTest, DtmStateChangesTheUserLevelBeforeTheUpdateIsForwarded) {
    AddView(3);
    m_controller.SetUserLevel("Operator");
    TakeLog();

    m_controller.DispatchUpdateUI(1, R"(<DTMInfo userLevel="Maintenance"/>)");
    EXPECT_EQ(m_controller.GetUserLevel(), "Maintenance");
    // View 3 hears of the new level before the edit model gets the update. It gets no update
    // itself, because no view is active and updates do not go to all views.
    EXPECT_EQ(TakeLog(), QStringList({"3:level", "model:update 1"}));

    // An empty attribute counts as absent and keeps "Maintenance", although SetUserLevel() itself
    // accepts an empty level.
    m_controller.DispatchUpdateUI(1, R"(<DTMInfo userLevel=""/>)");
    EXPECT_EQ(m_controller.GetUserLevel(), "Maintenance");
    EXPECT_EQ(TakeLog(), QStringList({"model:update 1"}));
}

TEST_F(UIControllerTest, DtmStateThatIsNoXmlFailsBeforeAnythingIsForwarded) {
    AddView(3);
    // With updates going to all views, a text forwarded by mistake would show up for view 3 too
    // and not just for the model.
    m_controller.SetUpdateAllViews(true);
    // Starts as true because the third text carries a 0 in an element that is never closed. If the
    // attribute were applied before the whole text had parsed, the flag would change.
    m_controller.SetPrivateDialogEnabled(true);
    for (const char* text : {"", "not xml", "<DTMInfo isPrivateDialogEnabled=\"0\">"}) {
        EXPECT_THROW(m_controller.DispatchUpdateUI(1, text), ComError) << text;
        EXPECT_TRUE(TakeLog().isEmpty()) << text;
        EXPECT_TRUE(m_controller.IsPrivateDialogEnabled()) << text;
    }
    // Other kinds carry any text.
    m_controller.DispatchUpdateUI(21, "not xml");
    EXPECT_EQ(TakeLog(), QStringList({"model:update 21", "3:update 21"}));
}

TEST_F(UIControllerTest, UserLevelRefreshesViewsOnlyOnARealChange) {
    AddView(4);
    // The steps run in sequence and each is compared with the level left by the one before. The
    // level starts empty, so the first "" changes nothing. "Operator" to "operator" is a change,
    // as case counts. A null string after "operator" is a change, but "" after null is not, since
    // QString treats null and empty as equal.
    const struct {
        QString level;
        bool refreshes;
    } steps[] = {
        {"", false},       {"Operator", true}, {"Operator", false}, {"operator", true},
        {QString(), true}, {"", false},        {"Observer", true},
    };
    for (const auto& step : steps) {
        m_controller.SetUserLevel(step.level);
        EXPECT_EQ(TakeLog(), step.refreshes ? QStringList({"4:level"}) : QStringList())
            << step.level.toStdString();
        EXPECT_EQ(m_controller.GetUserLevel(), step.level);
    }
}

TEST_F(UIControllerTest, EventInProgressEndsWithEveryFireEvent) {
    CViewActivatedEventImpl outer(1);
    CViewActivatedEventImpl inner(2);
    // Starts as true, so the false expected later can only come from the hook having run.
    bool busyAfterInner = true;
    // Both events are of the same kind, so the hook tells them apart by address. The outer one
    // fires the inner one while it is still being handled and answers false, which FireEvent()
    // must hand back.
    m_model.m_onEvent = [&](CUIEventBase& event) {
        if (&event == &outer) {
            m_controller.FireEvent(inner);
            busyAfterInner = m_controller.IsEventInProgress();
            return false;
        }
        return true;
    };
    EXPECT_FALSE(m_controller.FireEvent(outer)) << "the edit model's answer";
    EXPECT_FALSE(busyAfterInner) << "the inner call clears the flag of the outer one";
    // Both events see busy 1, because each FireEvent() sets the flag for itself. It is a plain
    // flag and not a depth count, so the end of the inner call already clears it.
    EXPECT_EQ(TakeLog(),
              QStringList({"model:event 9 view 1 busy 1", "model:event 9 view 2 busy 1"}));

    // The return type has to be written out: a body that just throws is deduced as void and would
    // not convert to a function returning bool.
    m_model.m_onEvent = [](CUIEventBase&) -> bool { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(m_controller.FireEvent(outer), std::runtime_error);
    // The flag has to be cleared when the handler throws too, or the controller would stay busy
    // for good.
    EXPECT_FALSE(m_controller.IsEventInProgress());

    m_controller.SetEditModel(nullptr);
    EXPECT_FALSE(m_controller.FireEvent(outer));
    EXPECT_FALSE(m_controller.IsEventInProgress());
}

TEST_F(UIControllerTest, CallsForTheEditModelAreDroppedWithoutOne) {
    m_model.m_editingAllowed = false;
    EXPECT_FALSE(m_controller.IsEditingAllowed());
    m_controller.ShowHelp(-1, 4711);
    m_controller.NotifyViewStateChanged(3);
    EXPECT_EQ(TakeLog(), QStringList({"model:help -1 4711", "model:state 3"}));

    m_controller.SetEditModel(nullptr);
    // Without an edit model nobody forbids editing, so the answer turns from false to true.
    EXPECT_TRUE(m_controller.IsEditingAllowed());
    m_controller.ShowHelp(-2, 1);
    m_controller.NotifyViewStateChanged(3);
    m_controller.HideNavigationArea(true);
    EXPECT_FALSE(m_controller.IsNavigationAreaHidden());
    EXPECT_TRUE(TakeLog().isEmpty());
}

TEST_F(UIControllerTest, RemovingViewsDestroysWindowAndViewButKeepsTheActiveId) {
    FakeView* active = AddView(7);
    AddView(3);
    AddView(12);
    m_controller.ActivateView(7);
    // Guards the window, because `active` itself may not be used once the view is removed.
    QPointer<QWidget> window = active->GetWindow();
    TakeLog();

    m_controller.RemoveView(7);
    // An unknown id, like the null view below, is ignored and leaves no entry.
    m_controller.RemoveView(99);
    m_controller.DestroyView(nullptr);
    // Removal deletes the view without deactivating it first, even though it was the active one.
    EXPECT_EQ(TakeLog(), QStringList({"7:deleted"}));
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(m_controller.GetView(7), nullptr);
    // The active id is not reset, so it can name a view that is no longer registered; GetView()
    // then returns null for it.
    EXPECT_EQ(m_controller.GetActiveViewId(), 7);
    EXPECT_EQ(RightPane(), nullptr);

    m_controller.RemoveAllViews();
    EXPECT_EQ(TakeLog(), QStringList({"3:deleted", "12:deleted"}));
    EXPECT_EQ(m_controller.GetActiveViewId(), 7);
}

// Deleting a widget that still has a request queued searches the whole queue for it: a view
// of thousands of widgets shown and removed before the event loop ran would go in the
// square of their number. The requests are answered before the widgets go.
TEST_F(UIControllerTest, AViewsQueuedRequestsAreAnsweredBeforeItsWidgetsGo) {
    FakeView* view = AddView(7);
    // Owned by the view's window as its child, so it is destroyed together with that window.
    new QueueProbe(view->GetWindow(), &m_log);
    m_controller.ActivateView(7);
    TakeLog();

    m_controller.RemoveView(7);
    // The probe's entry comes first, so the window and its children are destroyed before the view
    // object.
    EXPECT_EQ(TakeLog(), QStringList({"probe:polish repaint", "7:deleted"}));
}

TEST_F(UIControllerTest, ShutdownDestroysEveryViewEvenWhenSomeFail) {
    CActionArea action;
    CIdentificationArea identification;
    CStatusArea status;
    CToolbarArea toolbar;
    CNavigationArea navigation;
    testing::FakeTextResource texts;
    // With a group key set, activating a view enters its window as a keyboard member, which
    // installs the filter checked below.
    m_controller.SetKeyboardGroupKey(this);
    m_controller.SetActionArea(&action);
    m_controller.SetIdentificationArea(&identification);
    m_controller.SetStatusArea(&status);
    m_controller.SetToolbarArea(&toolbar);
    m_controller.SetNavigationArea(&navigation);
    m_controller.SetTextResource(&texts);

    // View 1 fails when deactivated and view 2 when asked whether it is active, one with a
    // standard exception and the other with a ComError. View 3 works and comes last, so an
    // exception that escaped would leave it undeleted.
    AddView(1)->m_throwOnDeactivate = true;
    AddView(2)->m_throwOnIsActive = true;
    AddView(3);
    m_controller.ActivateView(1);
    QPointer<QWidget> window = m_controller.GetView(1)->GetWindow();
    EXPECT_TRUE(IsKeyboardFilterInstalled()) << "the view window is member 1";
    TakeLog();

    m_controller.Shutdown();

    // View 1 logs its deactivation and then throws, yet is still deleted. View 2 throws before a
    // deactivation could be logged. View 3 was not active and is just deleted.
    EXPECT_EQ(TakeLog(), QStringList({"1:deactivate", "1:deleted", "2:deleted", "3:deleted"}));
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(IsKeyboardFilterInstalled());
    EXPECT_EQ(m_controller.GetView(1), nullptr);
    EXPECT_EQ(m_controller.GetActionArea(), nullptr);
    EXPECT_EQ(m_controller.GetIdentificationArea(), nullptr);
    EXPECT_EQ(m_controller.GetStatusArea(), nullptr);
    EXPECT_EQ(m_controller.GetToolbarArea(), nullptr);
    EXPECT_EQ(m_controller.GetViewParentWindow(), nullptr);
    // The navigation area and the text resource keep their pointers, unlike the areas checked
    // above.
    EXPECT_EQ(m_controller.GetNavigationArea(), &navigation);
    EXPECT_EQ(m_controller.GetTextResource(), &texts);
    // Without an edit model the events go nowhere.
    CViewActivatedEventImpl event(1);
    EXPECT_FALSE(m_controller.FireEvent(event));
}

// Counts the layout requests the frame window receives.
class LayoutRequestCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) ++m_count;
        // Lets the event go on to the frame; the filter counts and does not swallow.
        return false;
    }
    int m_count = 0;
};

TEST_F(UIControllerTest, HidingAnAreaSetsItsFlagAndAsksTheFrameForALayout) {
    CActionArea action;
    CStatusArea status;
    CToolbarArea toolbar;
    // Just the action area gets a real window. The status and toolbar areas have none, which shows
    // that the flag and the layout request do not depend on one.
    QWidget* actionWindow = action.Create(&m_frame);
    m_controller.SetActionArea(&action);
    m_controller.SetStatusArea(&status);
    m_controller.SetToolbarArea(&toolbar);
    // Delivers what the setup left in the queue, so the counter starts with no request pending.
    QCoreApplication::sendPostedEvents();
    LayoutRequestCounter counter;
    m_frame.installEventFilter(&counter);

    const struct {
        void (CUIController::*hide)(bool);
        IWindowVisibility* area;
        bool hideIt;
    } cases[] = {
        {&CUIController::HideActionArea, &action, true},
        {&CUIController::HideActionArea, &action, false},
        {&CUIController::HideStatusArea, &status, true},
        {&CUIController::HideStatusArea, &status, false},
        {&CUIController::HideToolbarArea, &toolbar, true},
        {&CUIController::HideToolbarArea, &toolbar, false},
    };
    int expectedRequests = 0;
    for (const auto& c : cases) {
        (m_controller.*c.hide)(c.hideIt);
        EXPECT_EQ(c.area->IsVisible(), !c.hideIt);
        EXPECT_EQ(counter.m_count, expectedRequests) << "posted, not sent";
        // Delivers the queued layout requests of the frame and nothing else. Each call to hide or
        // show must add exactly one, so the count goes from 0 to 6 over the six cases.
        QCoreApplication::sendPostedEvents(&m_frame, QEvent::LayoutRequest);
        EXPECT_EQ(counter.m_count, ++expectedRequests);
        if (c.area == &action) {
            EXPECT_EQ(actionWindow->isVisible(), !c.hideIt);
        }
    }
    m_frame.removeEventFilter(&counter);
}

TEST_F(UIControllerTest, HidingTheNavigationAreaLeavesTheViewAlone) {
    // A plain widget in the left pane is enough: no navigation area object is registered, so
    // hiding works on the splitter's pane.
    auto* tree = new QWidget(m_controller.GetViewParentWindow());
    m_splitter.SetPane(CFdtSplitterWindow::kLeftPane, tree);
    tree->show();
    FakeView* view = AddView(1);
    m_controller.ActivateView(1);

    m_controller.HideNavigationArea(true);
    EXPECT_TRUE(m_controller.IsNavigationAreaHidden());
    EXPECT_FALSE(tree->isVisible());
    EXPECT_TRUE(view->GetWindow()->isVisible());
    // With the left pane hidden the view fills the whole splitter. Once the pane is back, the view
    // has to be narrower than that again.
    EXPECT_EQ(view->GetWindow()->geometry(), m_splitter.GetWindow()->contentsRect());

    m_controller.HideNavigationArea(false);
    EXPECT_FALSE(m_controller.IsNavigationAreaHidden());
    EXPECT_TRUE(tree->isVisible());
    EXPECT_LT(view->GetWindow()->width(), m_splitter.GetWindow()->contentsRect().width());
}

TEST_F(UIControllerTest, LayoutDescriptionBuildsOnlyWithTextAndNavigationArea) {
    const QString layout = QStringLiteral(
        "<Layout><NavigationArea hide='1'>"
        "<Entry label='Parameters' assignedApplicationViewId='3'/></NavigationArea>"
        "<ApplicationArea><GenericView viewId='3'/></ApplicationArea></Layout>");
    // Has no navigation area to fill, so nothing is built and no error is raised.
    m_controller.LoadLayoutDescription(layout);
    EXPECT_EQ(m_controller.GetView(3), nullptr);

    CNavigationArea navigation;
    navigation.Create(m_controller.GetViewParentWindow());
    // The first view is shown through the tree's selection, which needs the controller to reach
    // ActivateView().
    navigation.SetController(&m_controller);
    m_splitter.SetPane(CFdtSplitterWindow::kLeftPane, navigation.GetWindow());
    m_controller.SetNavigationArea(&navigation);
    m_controller.LoadLayoutDescription(QString());
    EXPECT_EQ(m_controller.GetView(3), nullptr);
    EXPECT_TRUE(TakeLog().isEmpty());

    m_controller.LoadLayoutDescription(layout);

    // Registered, in the tree, shown through the tree's selection, navigation hidden.
    IApplicationView* view = m_controller.GetView(3);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewId(), 3);
    EXPECT_EQ(view->GetWindow()->parentWidget(), m_controller.GetViewParentWindow());
    ASSERT_EQ(navigation.GetWindow()->topLevelItemCount(), 1);
    EXPECT_EQ(navigation.GetWindow()->topLevelItem(0)->text(0), QString("Parameters"));
    EXPECT_EQ(m_controller.GetActiveViewId(), 3);
    EXPECT_EQ(RightPane(), view->GetWindow());
    EXPECT_TRUE(m_controller.IsNavigationAreaHidden());
    // The view is a real one and writes nothing to the log. It was registered before being
    // activated, so there is no request to the edit model, just the announcement.
    EXPECT_EQ(TakeLog(), QStringList({"model:event 9 view 3 busy 1"}));

    // The error of an element that cannot be built leaves the call with the element's line.
    try {
        m_controller.LoadLayoutDescription(QStringLiteral(
            "<Layout><ApplicationArea>\n<GenericView viewId='4' autoSizeLables='yes'/>"
            "</ApplicationArea></Layout>"));
        ADD_FAILURE() << "no error";
    } catch (const CLayoutDescriptionError& error) {
        EXPECT_STREQ(error.what(), "Input format is not valid");
        EXPECT_EQ(error.Line(), 2);
    }
    EXPECT_EQ(m_controller.GetView(4), nullptr);
    // The failed load does not take away the view built by the load before it.
    EXPECT_EQ(m_controller.GetView(3), view);
    // The navigation area is a local and goes before the fixture's controller, so the controller
    // must let go of it here.
    m_controller.SetNavigationArea(nullptr);
}

// Warnings of the layout category, as standard error would get them.
QStringList* g_layoutWarnings = nullptr;
// Qt takes a plain function as message handler, which cannot capture, so the target list is
// reached through the global. Messages of other categories or types are dropped while it is
// installed.
void KeepLayoutWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (g_layoutWarnings && type == QtWarningMsg &&
        QLatin1String(context.category) == QLatin1String("tavrik.layout"))
        g_layoutWarnings->append(text);
}

TEST_F(UIControllerTest, LayoutThatDoesNotLoadIsToldInTheViewAreaAndOnTheLayoutCategory) {
    CNavigationArea navigation;
    navigation.Create(m_controller.GetViewParentWindow());
    navigation.SetController(&m_controller);
    m_controller.SetNavigationArea(&navigation);
    QStringList warnings;
    g_layoutWarnings = &warnings;
    // The handler is global to the process, so the previous one is kept and put back at the end.
    const QtMessageHandler before = qInstallMessageHandler(KeepLayoutWarning);
    const QString layout = QStringLiteral(
        "<Layout><ApplicationArea>\n<GenericView viewId='4' autoSizeLables='yes'/>"
        "</ApplicationArea></Layout>");
    // An empty file name is replaced by the words "layout description"; the line number follows in
    // both cases.
    const struct {
        QString file;
        QString told;
    } cases[] = {
        {QString(), "layout description:2: error: "},
        {"/opt/acme/node.xml", "/opt/acme/node.xml:2: error: "},
    };
    for (const auto& c : cases) {
        warnings.clear();
        m_controller.SetLayoutDescriptionFile(c.file);
        // The error still reaches the caller, in addition to the warning and the page.
        EXPECT_THROW(m_controller.LoadLayoutDescription(layout), CLayoutDescriptionError);
        ASSERT_EQ(warnings.size(), 1) << c.file.toStdString();
        // Worded as a check of the description words it: attribute, value and reason.
        EXPECT_TRUE(warnings[0].startsWith(c.told)) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains("autoSizeLables")) << warnings[0].toStdString();
        auto* page = qobject_cast<QLabel*>(m_controller.GetLayoutProblemPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(RightPane(), page);
        EXPECT_TRUE(page->text().contains(warnings[0])) << page->text().toStdString();
    }

    // A file the component could not read; the page of the load before goes.
    warnings.clear();
    QPointer<QWidget> previous = m_controller.GetLayoutProblemPage();
    m_controller.ReportLayoutProblem("/opt/acme/node.xml", 0, "no such file");
    EXPECT_EQ(warnings, QStringList({"/opt/acme/node.xml: error: no such file"}));
    EXPECT_TRUE(previous.isNull());
    EXPECT_EQ(RightPane(), m_controller.GetLayoutProblemPage());

    // A description that loads takes the page away.
    m_controller.LoadLayoutDescription(
        QStringLiteral("<Layout><ApplicationArea><GenericView viewId='5'/></ApplicationArea></Layout>"));
    EXPECT_EQ(m_controller.GetLayoutProblemPage(), nullptr);
    // Done before the global is cleared and the local list goes, so no later message can be
    // appended to a list that no longer exists.
    qInstallMessageHandler(before);
    g_layoutWarnings = nullptr;
    TakeLog();
    m_controller.SetNavigationArea(nullptr);
}

// No splitter, edit model or Shutdown() here: the destructor alone has to clean up, including for
// view 2, which has no window.
TEST(UIControllerLifetimeTest, ViewsLeftAtDestructionAreDeletedOnce) {
    QStringList log;
    QWidget parent;
    QPointer<QWidget> window = new QWidget(&parent);
    {
        CUIController controller;
        controller.AddView(1, new FakeView(1, window, &log));
        controller.AddView(2, new FakeView(2, nullptr, &log));
    }
    EXPECT_EQ(log, QStringList({"1:deleted", "2:deleted"}));
    // The parent is still alive at this point, so the window went with its view and not with the
    // parent.
    EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace tavrik
