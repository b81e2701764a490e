// The control object of a component: a thin shell around the DTM link and the component's
// edit model. It supplies the window (template 104) in which the link builds the frame, and
// forwards the FDT and update calls to the link. Every component built on this library
// hands out this object from its class factory, with its own identity and edit model; a
// component of this tree may hand out a class of its own derived from it, which answers
// its own interface (OwnInterface) and adds nothing to the forwarding.
//
// Not aggregatable: the class factory refuses an outer unknown (CLASS_E_NOAGGREGATION).
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/dtm_interfaces.h"
#include "tavrik/common/private_export.h"
#include "tavrik/host/component_identity.h"
#include "tavrik/host/component_interfaces.h"
#include "tavrik/host/fdt_activex_impl.h"
#include "tavrik/model/ui_edit_model.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

namespace tavrik {

class CComponentModule;

class TAVRIK_UI_PRIVATE_EXPORT CComponentControl : public IComponentControl,
                                public IInPlaceControl,
                                public IUpdateUI,
                                public IDtmActiveXControl {
public:
    // A new control with its first reference. `module` counts the object while it lives
    // (null: a control of a program's own, in no component library); `editModel` must not
    // be null.
    static ComPtr<CComponentControl> Create(CComponentModule* module,
                                            const CComponentIdentity& identity,
                                            std::unique_ptr<IUIEditModel> editModel);
    CComponentControl(const CComponentControl&) = delete;
    CComponentControl& operator=(const CComponentControl&) = delete;

    // IUnknown. Matched in this order: the identity's interface identifier (the control's
    // own face), IDispatch (the IUpdateUI face, so that a late-bound caller reaches
    // UpdateUI), IInPlaceControl, IUpdateUI, IDtmActiveXControl, IUnknown (the own face is
    // the identity).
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

    // The control behind an identity this class handed out, else null.
    static CComponentControl* FromIdentity(IUnknown* identity);

    const CComponentIdentity& GetIdentity() const { return m_identity; }
    CFdtActiveXImpl& GetLink() { return m_link; }
    IUIEditModel& GetEditModel() { return *m_editModel; }
    // The edit model as the component's own class.
    template <class EditModel>
    EditModel& GetEditModelAs() {
        return static_cast<EditModel&>(*m_editModel);
    }
    QWidget* GetWindow() const { return m_composite.window; }
    bool IsActive() const { return m_composite.active && m_composite.window; }

protected:
    CComponentControl(CComponentModule* module, const CComponentIdentity& identity,
                      std::unique_ptr<IUIEditModel> editModel);
    ~CComponentControl() override;

    // What a query for the identity's interface identifier answers: the generic own face,
    // or the derived class's own interface on it.
    virtual IComponentControl* OwnInterface() { return this; }

private:
    // The link with the two operations only the control can supply.
    class CLink final : public CFdtActiveXImpl {
    public:
        explicit CLink(CComponentControl& control) : m_control(control) {}
        ComPtr<IUnknown> GetControlUnknown() override;
        QWidget* GetControlWindow() override;

    private:
        CComponentControl& m_control;
    };

    // What the control itself keeps of its window.
    struct CompositePart {
        QPointer<QWidget> window;
        QSize extent;
        bool active = false;
    };

    IUnknown* Identity() { return static_cast<IComponentControl*>(this); }
    // Held by every outside call for its duration: the link calls into the DTM, and the
    // host may release its last reference from inside such a call.
    ComPtr<IUnknown> HoldWhileCalled();

    RefCount m_ref;
    bool m_destroying = false;
    CComponentModule* m_module;
    CComponentIdentity m_identity;
    // Built in this order and destroyed in the reverse one: the edit model goes first,
    // then the control's own part, then the link with controller, areas and text provider.
    CLink m_link;
    CompositePart m_composite;
    std::unique_ptr<IUIEditModel> m_editModel;
};

}  // namespace tavrik
