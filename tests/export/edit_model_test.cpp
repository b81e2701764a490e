/*
 * Checks the model behind the export dialog: how it fills the areas and creates its view, follows
 * DTM updates, decides on editing, and answers Help and Cancel. A fake DTM supplies data and
 * records calls, while the mock controller and the areas write theirs into one log. Tests
 * configure the DTM, call Initialize, then drive CreateViews, UpdateUI or ProcessEvent and compare
 * both records. The view is the real one: activating it leads back through the controller to the
 * model's editing answer and ends in the OK button's state. Registered views belong to the
 * fixture, which deletes them with DestroyViews.
 */
#include "export/edit_model.h"

#include "tavrik/controller/action_area.h"
#include "tavrik/controller/identification_area.h"
#include "tavrik/controller/status_area.h"
#include "export/file_browse_view.h"
#include "tavrik/model/action_event.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_dtm.h"
#include "tests/support/fake_text_resource.h"
#include "tests/support/mock_ui_controller.h"

#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace tavrik {
namespace {

using testing::FakeDtm;
using testing::FakeTextResource;
using testing::MockUIController;
using ::testing::NiceMock;
using ::testing::Return;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The three areas the export model talks to, writing every call into one shared log, so
// that a test sees the order across areas and controller.
class RecordingAreas final : public IIdentificationArea, public IActionArea, public IStatusArea {
public:
    // Keeps a reference, so the list has to outlive the areas; tests clear it in place between
    // steps.
    explicit RecordingAreas(QStringList& log) : m_log(log) {}

    // An entry is a short tag, a colon and the text as received, so an empty text still leaves a
    // visible "second:".
    void SetFirstLine(const QString& text) override { m_log << "first:" + text; }
    void SetSecondLine(const QString& text) override { m_log << "second:" + text; }
    void SetThirdLine(const QString& text) override { m_log << "third:" + text; }
    void SetLeftImage(const QImage&) override { m_log << S("leftImage"); }
    void SetLeftImageFromResource(quint16) override { m_log << S("leftResource"); }
    void SetLeftImageFromFile(const QString& path) override { m_log << "left:" + path; }
    void SetRightImage(const QImage&) override { m_log << S("rightImage"); }
    void SetRightImageFromResource(quint16) override { m_log << S("rightResource"); }
    void SetRightImageFromFile(const QString& path) override { m_log << "right:" + path; }

    // The flag is written as 1 or 0: disabling action 2 gives "enable:2:0".
    void EnableButton(int actionId, bool enable) override {
        m_log << QStringLiteral("enable:%1:%2").arg(actionId).arg(enable);
    }
    void EnableAllButtons(bool) override { m_log << S("enableAll"); }
    bool AddButtonAt(int, const QString&, int, const QRect&) override {
        m_log << S("addButtonAt");
        return true;
    }
    bool AddButton(int actionId, const QString& text, int alignment) override {
        m_log << QStringLiteral("button:%1:%2:%3").arg(actionId).arg(text).arg(alignment);
        return true;
    }
    // This and the next four leave no trace in the log, so a test cannot tell whether they were
    // called.
    bool RemoveButton(int) override { return true; }
    bool SetLogoFromFile(const QString&) override { return true; }
    bool SetCaption(const QString&, const QFont&, const QColor&) override { return true; }
    void RemoveAllButtons() override {}
    bool SetButtonText(const QString&, int) override { return true; }

    void SetStatusText(const QString&) override {}
    void SetConnectionState(int) override {}
    void SetDataSetState(int) override {}
    // The one status call that is logged; the others in this group are ignored.
    void SetDataSource(int source) override { m_log << QStringLiteral("source:%1").arg(source); }
    void SetDiagnosisState(int) override {}
    void SetCommunicating(bool) override {}
    void SetModifiedInDevice(bool) override {}
    void SetDirectMode(bool) override {}

private:
    QStringList& m_log;
};

// Handed over in Initialize and expected back unchanged when the model asks the DTM to close the
// user interface.
const QString kInvokeId = S("invoke-7");

// The mock controller keeps a small view registry with the real controller's contract:
// AddView refuses a taken id, ActivateView activates a registered view, and editing is the
// model's answer.
class EditModelTest : public ::testing::Test {
protected:
    // Sets defaults for a working dialog: an offline DTM, access granted, all areas present. A
    // test changes a default with a newer ON_CALL, which takes precedence over the one made here.
    void SetUp() override {
        ON_CALL(m_controller, GetViewParentWindow()).WillByDefault(Return(&m_viewParent));
        ON_CALL(m_controller, AddView(::testing::_, ::testing::_))
            .WillByDefault([this](int viewId, IApplicationView* view) {
                // Logged before the answer is decided, so a refused view leaves its "addView:1" as
                // well.
                m_log << QStringLiteral("addView:%1").arg(viewId);
                if (!m_addViewAnswer) return false;
                // emplace does not replace an entry: for a taken id the first view stays and the
                // answer is false.
                return m_views.emplace(viewId, view).second;
            });
        ON_CALL(m_controller, GetView(::testing::_)).WillByDefault([this](int viewId) {
            const auto it = m_views.find(viewId);
            return it == m_views.end() ? nullptr : it->second;
        });
        ON_CALL(m_controller, ActivateView(::testing::_)).WillByDefault([this](int viewId) {
            // Logged before the lookup. For an id that was never registered the log shows
            // "activate:1" and nothing happens after it.
            m_log << QStringLiteral("activate:%1").arg(viewId);
            const auto it = m_views.find(viewId);
            if (it == m_views.end()) return;
            // Set before Activate runs, so that anyone who asks for the active view during the
            // activation already gets the new one.
            m_activeViewId = viewId;
            it->second->Activate();
        });
        ON_CALL(m_controller, GetActiveViewId()).WillByDefault([this] { return m_activeViewId; });
        // The pointer is followed at the time of the call, so a test with a model of its own only
        // has to redirect m_editingModel.
        ON_CALL(m_controller, IsEditingAllowed()).WillByDefault([this] {
            return m_editingModel->IsEditingAllowed();
        });
        // One object plays all three areas, which is what puts their calls into a single order.
        ON_CALL(m_controller, GetIdentificationArea()).WillByDefault(Return(&m_areas));
        ON_CALL(m_controller, GetActionArea()).WillByDefault(Return(&m_areas));
        ON_CALL(m_controller, GetStatusArea()).WillByDefault(Return(&m_areas));
        ON_CALL(m_controller, IsAccessGranted()).WillByDefault(Return(true));
        ON_CALL(m_controller, HideNavigationArea(::testing::_)).WillByDefault([this](bool hide) {
            m_log << QStringLiteral("hideNavigation:%1").arg(hide);
        });
        ON_CALL(m_controller, HideToolbarArea(::testing::_)).WillByDefault([this](bool hide) {
            m_log << QStringLiteral("hideToolbar:%1").arg(hide);
        });
        m_texts.SetText(S("ACTION_LABEL_HELP"), S("Help"));
        m_texts.SetText(S("ACTION_LABEL_OK"), S("OK"));
        m_texts.SetText(S("ACTION_LABEL_CANCEL"), S("Cancel"));
        m_dtm->values.insert(S("CompanyLogoPath"), Variant(S("logo.png")));
        m_dtm->values.insert(S("DeviceImagePath"), Variant(S("/opt/dtm/device.bmp")));
        // A number on purpose: the third line is expected as the text "3".
        m_dtm->values.insert(S("IDENTIFICATION_3RD_LINE"), Variant(std::int32_t(3)));
        m_dtm->dtmInformation = S("<DTMInfo name='N' tag='TAG-7' state='Aborted'/>");
    }

    void TearDown() override { DestroyViews(); }

    // As the controller destroys a view: its window first.
    void DestroyViews() {
        // The map holds plain pointers, so window and view are deleted by hand. Emptying the map
        // and resetting the active id afterwards lets a test build the dialog again in its next
        // round.
        for (auto& [id, view] : m_views) {
            delete view->GetWindow();
            delete view;
        }
        m_views.clear();
        m_activeViewId = -1;
    }

    // Null when nothing is registered under the id or when the view there is of another type.
    CFileBrowseView* FileBrowseView() {
        const auto it = m_views.find(CEditModel::kFileBrowseViewId);
        return it == m_views.end() ? nullptr : dynamic_cast<CFileBrowseView*>(it->second);
    }

    // The DTM is configured before this: the model queries its interfaces here.
    void Initialize() {
        m_model.Initialize(&m_controller, &m_texts, ComPtr<IUnknown>(m_dtm.Get()), kInvokeId,
                           S("Tavrik.UICtrl"));
        // Calls made during Initialize are dropped, so later checks count just what the tested
        // step caused.
        m_dtm->ClearCalls();
    }

    // Sends an action to the model as an event and returns whether the model reports it as
    // handled.
    bool Action(int actionId) {
        CActionEventImpl event(actionId);
        return m_model.ProcessEvent(event);
    }

    // Has to stay above m_areas, which keeps a reference to it from its construction on.
    QStringList m_log;
    RecordingAreas m_areas{m_log};
    NiceMock<MockUIController> m_controller;
    FakeTextResource m_texts;
    ComPtr<FakeDtm> m_dtm = FakeDtm::Create();
    QWidget m_viewParent;
    std::map<int, IApplicationView*> m_views;
    int m_activeViewId = -1;
    // False makes the controller refuse any view, as if its id were taken.
    bool m_addViewAnswer = true;
    // Declared after the controller, the texts and the DTM it is initialized with, so it is
    // destroyed before them.
    CEditModel m_model;
    // The model that answers the controller's question about editing. A test that points it at a
    // local model has to set it back before that model ends.
    CEditModel* m_editingModel = &m_model;
};

TEST_F(EditModelTest, CreateViewsBuildsTheDialogInOrderAndActivatesTheFileBrowseView) {
    // Both rounds use the same model and differ in one log entry: "enable:2:1" against
    // "enable:2:0", the Help button.
    for (const bool privateDialog : {true, false}) {
        SCOPED_TRACE(privateDialog);
        // Without this the second round would find id 1 still taken and the controller would
        // refuse the new view.
        DestroyViews();
        m_log.clear();
        ON_CALL(m_controller, IsPrivateDialogEnabled()).WillByDefault(Return(privateDialog));
        Initialize();
        m_model.CreateViews();
        // Image paths go to the area as the DTM gave them; the area is where files are read.
        const QStringList expected = {
            S("right:logo.png"),    S("left:/opt/dtm/device.bmp"),
            S("second:TAG-7"),      S("third:3"),
            S("button:2:Help:1"),   S("button:3:OK:0"),
            S("button:4:Cancel:0"), QStringLiteral("enable:2:%1").arg(privateDialog),
            S("source:1"),          S("hideNavigation:1"),
            S("hideToolbar:1"),     S("addView:1"),
            S("activate:1"),        S("enable:3:1"),
        };
        // The final "enable:3:1" results from the activation: the view is active, the DTM reports
        // Aborted and access is granted, so OK becomes available.
        EXPECT_EQ(m_log, expected);
        // The view asks for the suggested folder when its window is created.
        EXPECT_EQ(m_dtm->CallNames(),
                  (QStringList{S("IDtmUiServices.GetValue"), S("IDtmUiServices.GetValue"),
                               S("IDtmUiServices.GetDtmInformation"), S("IDtmUiServices.GetValue"),
                               S("IDtmFileExport.GetDefaultPath")}));

        CFileBrowseView* view = FileBrowseView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetViewId(), 1);
        EXPECT_EQ(view->GetHelpContextId(), 4u);
        EXPECT_EQ(view->GetController(), &m_controller);
        EXPECT_EQ(view->GetTextResource(), &m_texts);
        ASSERT_NE(view->GetWindow(), nullptr);
        // The window hangs under the parent the controller supplied, which is how it gets its
        // place in the frame.
        EXPECT_EQ(view->GetWindow()->parentWidget(), &m_viewParent);
        EXPECT_TRUE(view->IsActive());
    }
}

TEST_F(EditModelTest, NoViewIsLeftWithoutAParentWindowOrWhenTheControllerRefusesIt) {
    const QStringList areasDone = {S("hideNavigation:1"), S("hideToolbar:1")};
    struct Case {
        const char* name;
        bool hasParent;
        bool addViewAnswer;
        // The end of the log that is expected; what comes before it is the other tests' concern.
        QStringList tail;
    };
    const Case cases[] = {
        // Not activated in place: the panel has nowhere to go, and the DTM is not held.
        {"no view parent window", false, true, areasDone},
        {"the id is taken", true, false, areasDone + QStringList{S("addView:1"), S("activate:1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        m_addViewAnswer = c.addViewAnswer;
        ON_CALL(m_controller, GetViewParentWindow())
            .WillByDefault(Return(c.hasParent ? &m_viewParent : nullptr));
        Initialize();
        // Counted after Initialize, when the model already holds its own references. An equal
        // count after CreateViews shows that an abandoned view has let go of the DTM.
        const std::uint32_t dtmReferences = m_dtm->RefCountForTest();
        m_model.CreateViews();
        EXPECT_TRUE(m_views.empty());
        // No window may be left behind under the parent either.
        EXPECT_TRUE(m_viewParent.findChildren<QWidget*>().isEmpty());
        // Takes as many entries from the end as the tail has. For the refused view the log has 13
        // entries and the tail 4, so the comparison starts at index 9, with "hideNavigation:1".
        EXPECT_EQ(m_log.mid(m_log.size() - c.tail.size()), c.tail);
        EXPECT_EQ(m_dtm->RefCountForTest(), dtmReferences);
    }
}

// A failing call and unreadable data are told apart. A failure or an exception ends CreateViews
// where it happens, without buttons or a view, whereas information that cannot be parsed just
// leaves the second line empty.
TEST_F(EditModelTest, CreateViewsEndsQuietlyWhereTheDtmFails) {
    // The log from the buttons to the end, shared by the cases that get that far. Help is disabled
    // in it because the NiceMock answers false for the private dialog.
    const QStringList buttonsOnward = {
        S("button:2:Help:1"), S("button:3:OK:0"),    S("button:4:Cancel:0"), S("enable:2:0"),
        S("source:1"),        S("hideNavigation:1"), S("hideToolbar:1"),     S("addView:1"),
        S("activate:1"),      S("enable:3:1")};
    struct Case {
        const char* name;
        std::function<void(FakeDtm&)> setUp;
        QStringList expected;
    };
    const Case cases[] = {
        {"no IDtmUiServices: nothing at all",
         [](FakeDtm& dtm) { dtm.SetMissing(IDtmUiServices::Iid()); },
         {}},
        {"the first value fails",
         [](FakeDtm& dtm) {
             // The first value is fetched before any area is touched, so the log stays empty.
             dtm.SetBehavior(S("IDtmUiServices.GetValue"), FakeDtm::Behavior::Fail);
         },
         {}},
        {"the DTM information throws",
         [](FakeDtm& dtm) {
             // Both images are set before the information is asked for, so they remain in the log
             // and nothing follows them.
             dtm.SetBehavior(S("IDtmUiServices.GetDtmInformation"), FakeDtm::Behavior::Throw);
         },
         {S("right:logo.png"), S("left:/opt/dtm/device.bmp")}},
        {"DTM information not well-formed: empty tag, the rest goes on",
         [](FakeDtm& dtm) { dtm.dtmInformation = S("<DTMInfo tag='x'"); },
         QStringList{S("right:logo.png"), S("left:/opt/dtm/device.bmp"), S("second:"),
                     S("third:3")} +
             buttonsOnward},
        {"a tag on another element is not the root's",
         [](FakeDtm& dtm) { dtm.dtmInformation = S("<DTMInfo><Device tag='inner'/></DTMInfo>"); },
         QStringList{S("right:logo.png"), S("left:/opt/dtm/device.bmp"), S("second:"),
                     S("third:3")} +
             buttonsOnward},
        {"another root element", [](FakeDtm& dtm) { dtm.dtmInformation = S("<Info tag='x'/>"); },
         QStringList{S("right:logo.png"), S("left:/opt/dtm/device.bmp"), S("second:"),
                     S("third:3")} +
             buttonsOnward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestroyViews();
        m_log.clear();
        // A new DTM for every case, as a behavior set for one must not reach the next. The values
        // of SetUp have to be entered again.
        m_dtm = FakeDtm::Create();
        m_dtm->values.insert(S("CompanyLogoPath"), Variant(S("logo.png")));
        m_dtm->values.insert(S("DeviceImagePath"), Variant(S("/opt/dtm/device.bmp")));
        m_dtm->values.insert(S("IDENTIFICATION_3RD_LINE"), Variant(std::int32_t(3)));
        // Has to run before Initialize, where the model queries the interfaces; one marked as
        // missing later would go unnoticed.
        c.setUp(*m_dtm);
        CEditModel model;
        // Redirected before CreateViews, because activating the view already asks the controller
        // whether editing is allowed.
        m_editingModel = &model;
        model.Initialize(&m_controller, &m_texts, ComPtr<IUnknown>(m_dtm.Get()), kInvokeId,
                         S("Tavrik.UICtrl"));
        model.CreateViews();
        EXPECT_EQ(m_log, c.expected);
        // The view goes first, then the pointer returns to m_model. The local model ends with this
        // loop round, and a pointer left on it would dangle.
        DestroyViews();
        m_editingModel = &m_model;
    }
}

// With no areas at all the view is still created and activated. What remains in the log comes from
// the controller itself, and the activation has no OK button to enable.
TEST_F(EditModelTest, CreateViewsSkipsMissingAreas) {
    ON_CALL(m_controller, GetIdentificationArea()).WillByDefault(Return(nullptr));
    ON_CALL(m_controller, GetActionArea()).WillByDefault(Return(nullptr));
    ON_CALL(m_controller, GetStatusArea()).WillByDefault(Return(nullptr));
    Initialize();
    m_model.CreateViews();
    EXPECT_EQ(m_log, (QStringList{S("hideNavigation:1"), S("hideToolbar:1"), S("addView:1"),
                                  S("activate:1")}));
}

// The state read at start decides before any update arrives; each information update then
// refreshes the view, and with it the OK button.
TEST_F(EditModelTest, TheViewStartsInTheStateOfTheDtmInformationAndFollowsUpdates) {
    struct Case {
        // Information the DTM returns at start. The unterminated Online element in the last case
        // is not read, so the device counts as offline and editing stays possible.
        const char* information;
        bool access;
        bool editable;
    };
    const Case cases[] = {
        {"<DTMInfo tag='T' state='Aborted'/>", true, true},
        {"<DTMInfo tag='T' state='Online'/>", true, false},
        {"<DTMInfo tag='T' state='GoingOffline'/>", true, false},
        {"<DTMInfo tag='T' state='Aborted'/>", false, false},
        {"<DTMInfo tag='T' state='Online'", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.information);
        DestroyViews();
        m_dtm->dtmInformation = S(c.information);
        ON_CALL(m_controller, IsAccessGranted()).WillByDefault(Return(c.access));
        // A new model per case; m_model would bring along the state it learned in the round
        // before.
        CEditModel model;
        m_editingModel = &model;
        model.Initialize(&m_controller, &m_texts, ComPtr<IUnknown>(m_dtm.Get()), kInvokeId,
                         S("Tavrik.UICtrl"));
        m_log.clear();
        model.CreateViews();
        // The button's entry is the last one because the view is activated at the very end.
        EXPECT_EQ(m_log.last(), QStringLiteral("enable:3:%1").arg(c.editable));
        ASSERT_NE(FileBrowseView(), nullptr);
        const auto* fileName = FileBrowseView()->GetWindow()->findChild<QLineEdit*>(S("207"));
        ASSERT_NE(fileName, nullptr);
        EXPECT_EQ(fileName->isEnabled(), c.editable);

        m_log.clear();
        // Sends the opposite state. An editable dialog is locked by Online; a locked one is freed
        // by Aborted, but just where access is granted, so the case without access stays at
        // "enable:3:0".
        model.UpdateUI(
            1, c.editable ? S("<DTMInfo state='Online'/>") : S("<DTMInfo state='Aborted'/>"));
        const bool editableNow = !c.editable && c.access;
        // A single entry: the update has no help flag, so the Help button is left alone.
        EXPECT_EQ(m_log, QStringList{QStringLiteral("enable:3:%1").arg(editableNow)});
        EXPECT_EQ(fileName->isEnabled(), editableNow);
        DestroyViews();
        m_editingModel = &m_model;
    }
}

// The help flag counts as set for exactly "1"; "true" disables the button, and a missing or empty
// flag does not touch it. The states are compared with their exact case: "online" is not online.
// GoingOffline still counts as online.
TEST_F(EditModelTest, InformationUpdateFollowsHelpFlagAndCommunicationState) {
    struct Case {
        const char* xml;
        QStringList expectedLog;
        bool online;
    };
    const Case cases[] = {
        {"<DTMInfo isPrivateDialogEnabled='1' state='Online'/>", {S("enable:2:1")}, true},
        {"<DTMInfo isPrivateDialogEnabled='0' state='CommunicationSet'/>", {S("enable:2:0")}, true},
        {"<DTMInfo isPrivateDialogEnabled='true' state='GoingOnline'/>", {S("enable:2:0")}, true},
        {"<DTMInfo state='GoingOffline'/>", {}, true},
        {"<DTMInfo isPrivateDialogEnabled='' state='Aborted'/>", {}, false},
        {"<DTMInfo state='online'/>", {}, false},
        {"<DTMInfo state=''/>", {}, false},
        {"<DTMInfo/>", {}, false},
        // The first attribute of that name anywhere in the document counts.
        {"<DTMInfo><Sub isPrivateDialogEnabled='1' state='Online'/></DTMInfo>",
         {S("enable:2:1")},
         true},
    };
    // No view is created here, so a change of state adds no entry for the OK button.
    Initialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Clearing before the opposite state is set is enough, since that update has no help flag
        // and logs nothing.
        m_log.clear();
        // Start from the opposite state so that every case shows it was really set.
        m_model.UpdateUI(1, c.online ? S("<DTMInfo state='Aborted'/>") : S("<i state='Online'/>"));
        // Guards the check below: had the opposite state not taken hold, an update without effect
        // could look right.
        ASSERT_NE(m_model.IsDeviceOnline(), c.online);
        m_model.UpdateUI(1, S(c.xml));
        EXPECT_EQ(m_log, c.expectedLog);
        EXPECT_EQ(m_model.IsDeviceOnline(), c.online);
    }
}

TEST_F(EditModelTest, UpdatesThatChangeNothing) {
    Initialize();
    // Online first, because the texts that follow say Aborted: if one of them were applied, the
    // state would change.
    m_model.UpdateUI(1, S("<DTMInfo state='Online'/>"));
    m_log.clear();
    // Not well-formed: everything stays, the device is still online.
    m_model.UpdateUI(1, S("<DTMInfo isPrivateDialogEnabled='1' state='Aborted'"));
    // An empty text is not well-formed XML either.
    m_model.UpdateUI(1, QString());
    // Other kinds are not the model's.
    m_model.UpdateUI(5, S("<DTMInfo isPrivateDialogEnabled='1' state='Aborted'/>"));
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_TRUE(m_model.IsDeviceOnline());

    // No action area: the state is followed all the same.
    ON_CALL(m_controller, GetActionArea()).WillByDefault(Return(nullptr));
    // The same text as before, now under the model's own kind, does take effect. That shows it was
    // the kind that held it back.
    m_model.UpdateUI(1, S("<DTMInfo isPrivateDialogEnabled='1' state='Aborted'/>"));
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_FALSE(m_model.IsDeviceOnline());
}

TEST_F(EditModelTest, SecondLineUpdate) {
    Initialize();
    // Kind 21 is plain text and not XML: the ampersand arrives as it is, and an empty text clears
    // the line.
    m_model.UpdateUI(21, S("Line & more"));
    m_model.UpdateUI(21, QString());
    EXPECT_EQ(m_log, (QStringList{S("second:Line & more"), S("second:")}));

    // Never initialized, so it has no controller and no areas. The line goes nowhere, yet the
    // communication state is still followed.
    CEditModel detached;
    detached.UpdateUI(21, S("nobody listens"));
    detached.UpdateUI(1, S("<DTMInfo isPrivateDialogEnabled='1' state='Online'/>"));
    EXPECT_TRUE(detached.IsDeviceOnline());
}

TEST_F(EditModelTest, EditingNeedsAccessAndAnOfflineDevice) {
    struct Case {
        bool access;
        // An empty state counts as offline.
        const char* state;
        bool allowed;
    };
    const Case cases[] = {
        {true, "CommunicationSet", false}, {true, "Online", false},
        {true, "Aborted", true},           {true, "", true},
        {false, "Aborted", false},         {false, "", false},
        {false, "Online", false},
    };
    // The observer level is no reason here.
    ON_CALL(m_controller, GetUserLevel()).WillByDefault(Return(S("observer")));
    Initialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.access << " " << c.state);
        ON_CALL(m_controller, IsAccessGranted()).WillByDefault(Return(c.access));
        // Every case sends its own state, so the order of the cases does not matter.
        m_model.UpdateUI(1, QStringLiteral("<DTMInfo state='%1'/>").arg(S(c.state)));
        EXPECT_EQ(m_model.IsEditingAllowed(), c.allowed);
    }
    // Without a controller nobody can grant access, so the answer is no, although a new model
    // counts as offline.
    EXPECT_FALSE(CEditModel().IsEditingAllowed());
}

TEST_F(EditModelTest, HelpOpensTheDtmHelpForTheFunctionId) {
    Initialize();
    // The id is an attribute in the namespace of the functions schema, not one of the element's
    // own.
    m_model.SetFunctionCall(
        S("<FunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml' "
          "xmlns:f='x-schema:DTMFunctionsSchema.xml' f:functionId='17'/>"));
    EXPECT_TRUE(Action(CEditModel::kActionHelp));
    // The arguments differ from the function id on purpose. Both calls below have to carry 17, so
    // neither -1 nor 99 reaches the DTM.
    m_model.ShowHelp(-1, 99);
    const auto calls = m_dtm->CallsOf(S("IDtmUiHelp.OpenHelp"));
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.args.value(S("functionId")).toUInt(), 17u);
        EXPECT_EQ(call.args.value(S("reserved")).toInt(), 0);
    }

    // Without a function id the help still opens, for id 0.
    m_dtm->ClearCalls();
    // An empty function call resets the id; 17 must not survive from the call before.
    m_model.SetFunctionCall(QString());
    Action(CEditModel::kActionHelp);
    ASSERT_EQ(m_dtm->CallsOf(S("OpenHelp")).size(), 1u);
    EXPECT_EQ(m_dtm->CallsOf(S("OpenHelp"))[0].args.value(S("functionId")).toUInt(), 0u);
}

TEST_F(EditModelTest, HelpWithoutItsInterfaceOrFailingDoesNothingMore) {
    struct Case {
        const char* name;
        std::function<void(FakeDtm&)> setUp;
        // How often OpenHelp reaches the DTM in two attempts, one by the button and one by
        // ShowHelp. A throwing call is recorded too, and the first failure does not stop the
        // second attempt, which makes 2. Without IDtmUiServices the help stays closed even though
        // its own interface is there.
        size_t openHelpCalls;
    };
    const Case cases[] = {
        {"no IDtmUiHelp", [](FakeDtm& dtm) { dtm.SetMissing(IDtmUiHelp::Iid()); }, 0},
        {"IDtmUiHelp query fails",
         [](FakeDtm& dtm) { dtm.SetQueryError(IDtmUiHelp::Iid(), E_FAIL); }, 0},
        {"OpenHelp throws",
         [](FakeDtm& dtm) { dtm.SetBehavior(S("OpenHelp"), FakeDtm::Behavior::Throw); }, 2},
        {"no IDtmUiServices", [](FakeDtm& dtm) { dtm.SetMissing(IDtmUiServices::Iid()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dtm = FakeDtm::Create();
        c.setUp(*m_dtm);
        Initialize();
        // Handled in every case: a help that cannot open is not reported back through the event.
        EXPECT_TRUE(Action(CEditModel::kActionHelp));
        m_model.ShowHelp(-2, 0);
        EXPECT_EQ(m_dtm->CallsOf(S("OpenHelp")).size(), c.openHelpCalls);
    }
}

TEST_F(EditModelTest, CancelClosesTheUserInterfaceAndOtherActionsAreHandledSilently) {
    Initialize();
    EXPECT_TRUE(Action(CEditModel::kActionCancel));
    const auto calls = m_dtm->CallsOf(S("IDtmUiServices.CloseUI"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args.value(S("invokeId")).toString(), kInvokeId);

    m_dtm->ClearCalls();
    // OK is among them. No view exists in this test, and the model answers true without calling
    // the DTM or an area, just as for ids it has no button for.
    for (const int actionId : {CEditModel::kActionOk, 0, 1, 5, -1}) {
        SCOPED_TRACE(actionId);
        EXPECT_TRUE(Action(actionId));
    }
    EXPECT_TRUE(m_dtm->Calls().empty());
    EXPECT_TRUE(m_log.isEmpty());

    // A throwing CloseUI is answered as handled all the same.
    m_dtm->SetBehavior(S("CloseUI"), FakeDtm::Behavior::Throw);
    EXPECT_TRUE(Action(CEditModel::kActionCancel));

    // Without IDtmUiServices there is nobody to ask.
    m_dtm = FakeDtm::Create();
    m_dtm->SetMissing(IDtmUiServices::Iid());
    Initialize();
    EXPECT_TRUE(Action(CEditModel::kActionCancel));
    // Cancel still counted as handled, but no call of any kind reached the DTM.
    EXPECT_TRUE(m_dtm->Calls().empty());
}

}  // namespace
}  // namespace tavrik
