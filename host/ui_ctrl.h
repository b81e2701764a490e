// The control object UICtrl: the one creatable class of the component. A thin shell around
// the DTM link and the export edit model: it supplies the window (template 104) in which
// the link builds the frame, and forwards the FDT and update calls to the link.
//
// Not aggregatable: the class factory refuses an outer unknown (CLASS_E_NOAGGREGATION).
#pragma once

#include "tavrik/common/com.h"
#include "export/edit_model.h"
#include "host/component_interfaces.h"
#include "host/dtm_interfaces.h"
#include "host/fdt_activex_impl.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace tavrik {

class CUICtrl final : public IUICtrl,
                      public IInPlaceControl,
                      public IUpdateUI,
                      public IDtmActiveXControl {
public:
    // Starts with no reference; the first one is taken through QueryInterface.
    CUICtrl();
    CUICtrl(const CUICtrl&) = delete;
    CUICtrl& operator=(const CUICtrl&) = delete;

    // IUnknown. Matched in this order: IUICtrl, IDispatch (the IUpdateUI face, so that a
    // late-bound caller reaches UpdateUI), IInPlaceControl, IUpdateUI, IDtmActiveXControl,
    // IUnknown (the IUICtrl face is the identity).
    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IInPlaceControl. A second activation without a deactivation is E_UNEXPECTED.
    HRESULT InPlaceActivate(QWidget* parent, QWidget** window) override;
    HRESULT InPlaceDeactivate() override;
    HRESULT GetExtent(QSize* size) override;

    // IUpdateUI
    HRESULT UpdateUI(std::int32_t kind, const Variant& data) override;
    // IDtmActiveXControl
    HRESULT Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                 VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;

    // For tests and the frame's widget dump.
    CFdtActiveXImpl& GetLink() { return m_link; }
    CEditModel& GetEditModel() { return m_editModel; }
    QWidget* GetWindow() const { return m_composite.window; }
    bool IsActive() const { return m_composite.active && m_composite.window; }

private:
    // The link with the two operations only the control can supply.
    class CLink final : public CFdtActiveXImpl {
    public:
        explicit CLink(CUICtrl& control) : m_control(control) {}
        ComPtr<IUnknown> GetControlUnknown() override;
        QWidget* GetControlWindow() override;

    private:
        CUICtrl& m_control;
    };

    // What the control itself keeps of its window.
    struct CompositePart {
        QPointer<QWidget> window;
        QSize extent;
        bool active = false;
    };

    ~CUICtrl() override;

    IUnknown* Identity() { return static_cast<IUICtrl*>(this); }
    // Held by every outside call for its duration: the link calls into the DTM, and the
    // host may release its last reference from inside such a call.
    ComPtr<IUnknown> HoldWhileCalled();

    RefCount m_ref;
    bool m_destroying = false;
    // Built in this order and destroyed in the reverse one: the edit model goes first,
    // then the control's own part, then the link with controller, areas and text provider.
    CLink m_link;
    CompositePart m_composite;
    CEditModel m_editModel;
};

}  // namespace tavrik
