// What the DTM link and frame tests share: a control object that only supplies its identity
// and window, and an edit model that records what the link asks of it.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/dtm_interfaces.h"
#include "tavrik/host/fdt_activex_impl.h"
#include "tavrik/model/edit_model_base.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace tavrik::testing {

// The control's identity; it may refuse its IDtmActiveXControl face. Lives on the stack of
// the test, so the count is only watched, never acted on.
class FakeControl final : public IDtmActiveXControl {
public:
    bool offersControlFace = true;

    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        const bool face = iid == IDtmActiveXControl::Iid() || iid == IDispatch::Iid();
        if (iid != IUnknown::Iid() && !(face && offersControlFace)) return E_NOINTERFACE;
        *object = static_cast<IDtmActiveXControl*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return m_ref.Increment(); }
    std::uint32_t Release() override { return m_ref.Decrement(); }
    std::uint32_t RefCountForTest() const { return m_ref.Count(); }

    HRESULT Init(const QString&, const QString&, IUnknown*, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }

private:
    RefCount m_ref;
};

// Records every operation the link calls, as "Operation" or "Operation:argument".
class RecordingEditModel final : public CEditModelBase {
public:
    QStringList log;
    bool canRelease = true;
    ComPtr<IUnknown> initializedWith;
    std::function<void()> onCreateViews;

    void Initialize(IUIController* controller, ITextResource* textProvider, ComPtr<IUnknown> dtm,
                    const QString& invokeId, const QString& progId) override {
        log << QStringLiteral("Initialize:%1:%2").arg(invokeId, progId);
        initializedWith = dtm;
        CEditModelBase::Initialize(controller, textProvider, dtm, invokeId, progId);
    }
    void SetFunctionCall(const QString& functionCall) override {
        log << QStringLiteral("SetFunctionCall");
        CEditModelBase::SetFunctionCall(functionCall);
    }
    void CreateViews() override {
        log << QStringLiteral("CreateViews");
        if (onCreateViews) onCreateViews();
    }
    // The controller hands view requests straight to the model: shows it is attached.
    bool ProcessEvent(CUIEventBase& event) override {
        log << QStringLiteral("ProcessEvent");
        return CEditModelBase::ProcessEvent(event);
    }
    void SetUserLevel(const QString& userLevel) override {
        log << QStringLiteral("SetUserLevel:%1").arg(userLevel);
        CEditModelBase::SetUserLevel(userLevel);
    }
    void UpdateUI(int kind, const QString& xml) override {
        log << QStringLiteral("UpdateUI:%1:%2").arg(kind).arg(xml);
    }
    bool CanRelease() override {
        log << QStringLiteral("CanRelease");
        return canRelease;
    }
    void ReleaseDtm() override {
        log << QStringLiteral("ReleaseDtm");
        initializedWith = nullptr;
        CEditModelBase::ReleaseDtm();
    }

    QStringList Operations() const {
        QStringList names;
        for (const QString& entry : log) names << entry.section(QLatin1Char(':'), 0, 0);
        return names;
    }
};

// The link as the control object completes it: identity and window.
class TestLink final : public CFdtActiveXImpl {
public:
    TestLink(FakeControl* control, QWidget* window) : m_control(control), m_window(window) {}

    ComPtr<IUnknown> GetControlUnknown() override {
        return ComPtr<IUnknown>(static_cast<IUnknown*>(m_control));
    }
    QWidget* GetControlWindow() override { return m_window; }

private:
    FakeControl* m_control;
    QPointer<QWidget> m_window;
};

// A control window with the frame built in it, the way the control object sets it up:
// ProgID and edit model first, then the window and its dialog initialisation.
struct LinkHarness {
    explicit LinkHarness(int width = 600, int height = 400) : window(std::make_unique<QWidget>()) {
        window->resize(width, height);
        link = std::make_unique<TestLink>(&control, window.get());
        link->SetProgId(QStringLiteral("Tavrik.UICtrl"));
        link->SetEditModel(&model);
    }
    ~LinkHarness() {
        // The control object tears the frame down before its window goes.
        if (link) link->OnDestroy();
        window.reset();
        link.reset();
    }

    FakeControl control;
    RecordingEditModel model;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TestLink> link;
};

}  // namespace tavrik::testing
