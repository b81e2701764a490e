// The frame's DTM functions: one shown at a time on the one DTM, each in place of the other,
// with the release and the new Init a frame owes each control.
#include "shell/frame_host.h"
#include "tests/common/qstring_printer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// What the controls of one source were asked, in order: "Activate", "Init 2", "Prepare",
// "Deactivate".
struct ControlLog {
    QStringList calls;
    QStringList invokeIds;
    // Raw pointers, compared for identity only; no reference is taken. Init adds one entry here
    // and one to invokeIds, so the same index in both lists means the same call.
    QList<IUnknown*> dtms;
    bool mayRelease = true;
};

// Implements both interfaces on one object and writes its activation, Init and release calls into
// the log of the source that made it. The log is borrowed, so it must outlive the control.
class FakeControl final : public IInPlaceControl, public IDtmActiveXControl {
public:
    // Starts with the one reference its maker attaches.
    explicit FakeControl(ControlLog* log) : m_log(log) { m_ref.Increment(); }

    HRESULT QueryInterface(const IID& iid, void** object) override {
        // IUnknown is answered through the IInPlaceControl base, so every query for it yields the
        // same pointer, as COM identity requires.
        if (iid == IInPlaceControl::Iid() || iid == IUnknown::Iid()) {
            *object = static_cast<IInPlaceControl*>(this);
        } else if (iid == IDtmActiveXControl::Iid()) {
            *object = static_cast<IDtmActiveXControl*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return m_ref.Increment(); }
    std::uint32_t Release() override {
        // The count is kept in a local because m_ref is gone once the object has deleted itself.
        const std::uint32_t count = m_ref.Decrement();
        if (count == 0) delete this;
        return count;
    }

    HRESULT InPlaceActivate(QWidget* parent, QWidget** window) override {
        m_log->calls << QStringLiteral("Activate");
        // The widget belongs to the parent, which may delete it first; the QPointer then turns
        // null and the later delete does nothing. The same holds in the destructor when
        // InPlaceDeactivate() has already deleted it.
        m_window = new QWidget(parent);
        *window = m_window;
        return S_OK;
    }
    HRESULT InPlaceDeactivate() override {
        m_log->calls << QStringLiteral("Deactivate");
        delete m_window;
        return S_OK;
    }
    HRESULT GetExtent(QSize* size) override {
        *size = QSize(300, 200);
        return S_OK;
    }
    HRESULT Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                 VARIANT_BOOL* result) override {
        // The call's text tells which function is meant: functionId="2" is logged as Init 2,
        // anything else as Init 1.
        const bool second = functionCall.contains(QStringLiteral("functionId=\"2\""));
        m_log->calls << (second ? QStringLiteral("Init 2") : QStringLiteral("Init 1"));
        m_log->invokeIds << invokeId;
        m_log->dtms << dtm;
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override {
        // A refusal travels in the result flag; the HRESULT stays S_OK either way.
        m_log->calls << QStringLiteral("Prepare");
        *result = m_log->mayRelease ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    // Private, so code outside the class can end a control only through Release().
    ~FakeControl() override { delete m_window; }

    RefCount m_ref;
    ControlLog* m_log;
    QPointer<QWidget> m_window;
};

class FakeSource final : public IFrameControlSource {
public:
    ComPtr<IUnknown> CreateControl(QString* error) override {
        // There are two ways to fail: a source with a reason set is not there at all, while
        // failCreate alone leaves Available() true and fails only here.
        if (!unavailable.isEmpty() || failCreate) {
            *error = unavailable.isEmpty() ? QStringLiteral("cannot load it") : unavailable;
            return nullptr;
        }
        // Attach takes over the reference the constructor counted; adding another would leave the
        // count at 1 after the last owner lets go.
        return ComPtr<IUnknown>::Attach(static_cast<IInPlaceControl*>(new FakeControl(&log)));
    }
    QString ControlOrigin() const override { return QStringLiteral("fake.so"); }
    bool Available(QString* reason) const override {
        *reason = unavailable;
        return unavailable.isEmpty();
    }

    // Shared by all controls this source makes, so the calls of a second control follow those of
    // the first.
    ControlLog log;
    QString unavailable;      // the reason it is not there
    bool failCreate = false;  // there, but its control cannot be made
};

class FrameHostTest : public ::testing::Test {
protected:
    // Starts the host on the export function; the parameters source goes to the menu.
    void Start(FrameFunction first = FrameFunction::Export) {
        settings.function = first;
        // The id has to match the function, since FakeControl tells its Init calls apart by
        // functionId.
        settings.functionId = DefaultFunctionId(first);
        host = std::make_unique<CFrameHost>(settings, exporter);
        host->SetParametersSource(&parameters);
        ASSERT_EQ(host->Start(), CFrameHost::kKeepRunning);
    }
    void TearDown() override {
        if (host) host->Shutdown(0);
    }
    QAction* Action(const char* name) const {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* action = window->findChild<QAction*>(QString::fromLatin1(name)))
                return action;
        }
        return nullptr;
    }

    CFrameHostSettings settings;
    FakeSource exporter;
    FakeSource parameters;
    // Declared last so that it is destroyed first, while both sources still exist.
    std::unique_ptr<CFrameHost> host;
};

TEST_F(FrameHostTest, EachFunctionReplacesTheOtherOnTheSameDtm) {
    Start();
    QString error;
    ASSERT_TRUE(host->ChooseFunction(FrameFunction::Parameters, &error)) << error.toStdString();
    ASSERT_TRUE(host->ChooseFunction(FrameFunction::Export, &error)) << error.toStdString();
    // Two lives in one log: the first ends with Prepare and Deactivate, and coming back starts
    // again from Activate, with an Init of its own.
    EXPECT_EQ(exporter.log.calls, QStringList({"Activate", "Init 1", "Prepare", "Deactivate",
                                               "Activate", "Init 1"}));
    EXPECT_EQ(parameters.log.calls, QStringList({"Activate", "Init 2", "Prepare", "Deactivate"}));
    // One DTM throughout, and every Init a call of its own.
    ASSERT_EQ(parameters.log.dtms.size(), 1);
    EXPECT_EQ(parameters.log.dtms.at(0), exporter.log.dtms.at(0));
    EXPECT_EQ(exporter.log.dtms.at(1), exporter.log.dtms.at(0));
    EXPECT_EQ(exporter.log.invokeIds.at(0), settings.invokeId);
    EXPECT_NE(parameters.log.invokeIds.at(0), settings.invokeId);
    EXPECT_NE(exporter.log.invokeIds.at(1), parameters.log.invokeIds.at(0));
    // The menu checks the one shown.
    ASSERT_TRUE(Action("deviceExport") && Action("deviceParameters"));
    EXPECT_TRUE(Action("deviceExport")->isChecked());
    EXPECT_FALSE(Action("deviceParameters")->isChecked());
}

TEST_F(FrameHostTest, ARefusedReleaseKeepsTheFunctionShown) {
    Start(FrameFunction::Parameters);
    parameters.log.mayRelease = false;
    QString error;
    EXPECT_FALSE(host->ChooseFunction(FrameFunction::Export, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("parameters UI refused to be released")))
        << error.toStdString();
    // Prepare without Deactivate: the refusal stops the switch before the shown control is torn
    // down, and no export control is activated.
    EXPECT_EQ(parameters.log.calls, QStringList({"Activate", "Init 2", "Prepare"}));
    EXPECT_TRUE(exporter.log.calls.isEmpty());
    EXPECT_TRUE(Action("deviceParameters")->isChecked());
    // Released once it agrees.
    parameters.log.mayRelease = true;
    EXPECT_TRUE(host->ChooseFunction(FrameFunction::Export, &error)) << error.toStdString();
    EXPECT_EQ(exporter.log.calls, QStringList({"Activate", "Init 1"}));
}

TEST_F(FrameHostTest, AMissingComponentIsToldBeforeAndAFailedOneGivesTheOldBack) {
    parameters.unavailable = QStringLiteral("cannot find the component: /x/lib.so does not exist");
    Start();
    QAction* action = Action("deviceParameters");
    ASSERT_TRUE(action);
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->toolTip(), parameters.unavailable);
    QString error;
    EXPECT_FALSE(host->ChooseFunction(FrameFunction::Parameters, &error));
    EXPECT_EQ(error, parameters.unavailable);
    // Nothing was released for a function that is not there.
    EXPECT_EQ(exporter.log.calls, QStringList({"Activate", "Init 1"}));

    // There, but its control cannot be made: the export comes back with a new Init.
    parameters.unavailable.clear();
    // Now the availability check passes, so the export is already deactivated when CreateControl()
    // fails. The host has to activate it again, and error still holds the reason for the failed
    // switch although the export is back.
    parameters.failCreate = true;
    EXPECT_FALSE(host->ChooseFunction(FrameFunction::Parameters, &error));
    EXPECT_EQ(error, QStringLiteral("cannot load it"));
    EXPECT_EQ(exporter.log.calls, QStringList({"Activate", "Init 1", "Prepare", "Deactivate",
                                               "Activate", "Init 1"}));
    EXPECT_TRUE(Action("deviceExport")->isChecked());
}

}  // namespace
}  // namespace tavrik
