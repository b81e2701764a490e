#include "host/ui_ctrl.h"

#include "host/tavrik_module.h"
#include "tavrik/resources/dialog_template.h"

#include <QWidget>

namespace tavrik {

namespace {

constexpr int kControlTemplate = 104;

const QString kProgIdText = QString::fromLatin1(kProgId);

}  // namespace

ComPtr<IUnknown> CUICtrl::CLink::GetControlUnknown() {
    // Nothing to hand out once the last reference has gone: a reference taken while the
    // control is torn down would bring it to zero, and destroy it, a second time.
    if (m_control.m_destroying) return {};
    return ComPtr<IUnknown>(m_control.Identity());
}

QWidget* CUICtrl::CLink::GetControlWindow() {
    return m_control.m_composite.window;
}

CUICtrl::CUICtrl() : m_link(*this) {
    CTavrikModule::Instance().ObjectCreated();
    // Always windowed: the only activation there is gives the control a window of its own.
    m_composite.extent = DialogPixelSize(kControlTemplate);
    m_link.SetProgId(kProgIdText);
    m_link.SetEditModel(&m_editModel);
}

CUICtrl::~CUICtrl() {
    // A host that releases an active control still gets the frame torn down while the
    // edit model and the link are both alive.
    InPlaceDeactivate();
    m_link.GetController().SetEditModel(nullptr);
    m_link.SetEditModel(nullptr);
    CTavrikModule::Instance().ObjectDestroyed();
}

HRESULT CUICtrl::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IUICtrl::Iid())
        *object = static_cast<IUICtrl*>(this);
    else if (iid == IDispatch::Iid())
        *object = static_cast<IDispatch*>(static_cast<IUpdateUI*>(this));
    else if (iid == IInPlaceControl::Iid())
        *object = static_cast<IInPlaceControl*>(this);
    else if (iid == IUpdateUI::Iid())
        *object = static_cast<IUpdateUI*>(this);
    else if (iid == IDtmActiveXControl::Iid())
        *object = static_cast<IDtmActiveXControl*>(this);
    else if (iid == IUnknown::Iid())
        *object = Identity();
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ComPtr<IUnknown> CUICtrl::HoldWhileCalled() {
    return m_link.GetControlUnknown();
}

std::uint32_t CUICtrl::AddRef() {
    return m_ref.Increment();
}

std::uint32_t CUICtrl::Release() {
    const std::uint32_t count = m_ref.Decrement();
    if (count == 0) {
        m_destroying = true;
        delete this;
    }
    return count;
}

HRESULT CUICtrl::InPlaceActivate(QWidget* parent, QWidget** window) {
    if (!window) return E_POINTER;
    const ComPtr<IUnknown> self = HoldWhileCalled();
    *window = nullptr;
    // A window that its parent took away ends the activation by itself.
    if (m_composite.active && !m_composite.window) InPlaceDeactivate();
    if (m_composite.active) return E_UNEXPECTED;
    try {
        QWidget* created = CreateDialogFromTemplate(kControlTemplate, parent);
        if (!created) return E_FAIL;
        m_composite.window = created;
        m_composite.active = true;
        m_link.OnInitDialog();
        // The link may have been torn down with the window already (a parent that goes
        // while the frame is built); what is left is not shown.
        if (!m_composite.window) {
            InPlaceDeactivate();
            return E_FAIL;
        }
        m_composite.window->show();
        *window = m_composite.window;
        return S_OK;
    } catch (...) {
        InPlaceDeactivate();
        return E_FAIL;
    }
}

HRESULT CUICtrl::InPlaceDeactivate() {
    if (!m_composite.active) return S_OK;
    const ComPtr<IUnknown> self = HoldWhileCalled();
    m_composite.active = false;
    try {
        m_link.OnDestroy();
    } catch (...) {
        // The window goes in any case.
    }
    delete m_composite.window.data();
    m_composite.window = nullptr;
    return S_OK;
}

HRESULT CUICtrl::GetExtent(QSize* size) {
    if (!size) return E_POINTER;
    *size = m_composite.extent;
    return S_OK;
}

HRESULT CUICtrl::UpdateUI(std::int32_t kind, const Variant& data) {
    const ComPtr<IUnknown> self = HoldWhileCalled();
    return m_link.UpdateUI(kind, data);
}

HRESULT CUICtrl::Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                      VARIANT_BOOL* result) {
    const ComPtr<IUnknown> self = HoldWhileCalled();
    return m_link.Init(invokeId, functionCall, dtm, result);
}

HRESULT CUICtrl::PrepareToRelease(VARIANT_BOOL* result) {
    const ComPtr<IUnknown> self = HoldWhileCalled();
    return m_link.PrepareToRelease(result);
}

}  // namespace tavrik
