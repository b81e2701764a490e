// The control tavrik-preview hosts: built as the component's control is, on the DTM link and
// frame window of host/ (identification area, navigation tree, views, action area, status
// bar in the control's window), with the preview's edit model in place of the export
// dialog's. The frame hosts it through the same interfaces as the component's.
#pragma once

#include "tavrik/common/com.h"
#include "frame/preview_edit_model.h"
#include "host/component_interfaces.h"
#include "host/dtm_interfaces.h"
#include "host/fdt_activex_impl.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace tavrik {

class CPreviewControl final : public IInPlaceControl, public IUpdateUI, public IDtmActiveXControl {
public:
    // What the preview registers itself with the DTM as.
    static constexpr const char* kProgId = "Tavrik.Preview";

    static ComPtr<CPreviewControl> Create(CPreviewEditModel::Settings settings);
    CPreviewControl(const CPreviewControl&) = delete;
    CPreviewControl& operator=(const CPreviewControl&) = delete;

    // IUnknown: IInPlaceControl is the identity; IDispatch answers the IUpdateUI face.
    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IInPlaceControl: the control's window is template 104, as the component's.
    HRESULT InPlaceActivate(QWidget* parent, QWidget** window) override;
    HRESULT InPlaceDeactivate() override;
    HRESULT GetExtent(QSize* size) override;
    // IUpdateUI
    HRESULT UpdateUI(std::int32_t kind, const Variant& data) override;
    // IDtmActiveXControl
    HRESULT Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                 VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;

    CPreviewEditModel& GetEditModel() { return m_editModel; }

private:
    class CLink final : public CFdtActiveXImpl {
    public:
        explicit CLink(CPreviewControl& control) : m_control(control) {}
        ComPtr<IUnknown> GetControlUnknown() override;
        QWidget* GetControlWindow() override { return m_control.m_window; }

    private:
        CPreviewControl& m_control;
    };

    explicit CPreviewControl(CPreviewEditModel::Settings settings);
    ~CPreviewControl() override;

    IUnknown* Identity() { return static_cast<IInPlaceControl*>(this); }
    // Held by every outside call: the host may let go of its last reference inside one.
    ComPtr<IUnknown> HoldWhileCalled() { return m_link.GetControlUnknown(); }

    RefCount m_ref;
    bool m_destroying = false;
    // Destroyed in reverse: the edit model first, then the window, then the link.
    CLink m_link;
    QPointer<QWidget> m_window;
    bool m_active = false;
    CPreviewEditModel m_editModel;
};

}  // namespace tavrik
