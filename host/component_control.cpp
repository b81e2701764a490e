#include "tavrik/host/component_control.h"

#include "tavrik/host/component_module.h"
#include "tavrik/resources/dialog_template.h"

#include <QFileInfo>
#include <QWidget>

namespace tavrik {

namespace {

constexpr int kControlTemplate = 104;

}  // namespace

ComPtr<IUnknown> CComponentControl::CLink::GetControlUnknown() {
    // Nothing to hand out once the last reference has gone: a reference taken while the
    // control is torn down would bring it to zero, and destroy it, a second time.
    if (m_control.m_destroying) return {};
    return ComPtr<IUnknown>(m_control.Identity());
}

QWidget* CComponentControl::CLink::GetControlWindow() {
    return m_control.m_composite.window;
}

ComPtr<CComponentControl> CComponentControl::Create(CComponentModule* module,
                                                    const CComponentIdentity& identity,
                                                    std::unique_ptr<IUIEditModel> editModel) {
    if (!editModel) throw ComError(E_INVALIDARG);
    return ComPtr<CComponentControl>(new CComponentControl(module, identity, std::move(editModel)));
}

CComponentControl* CComponentControl::FromIdentity(IUnknown* identity) {
    if (!identity) return nullptr;
    // Any object may answer the DTM face; only ours leads back to the same identity.
    IDtmActiveXControl* face = nullptr;
    if (FAILED(identity->QueryInterface(IDtmActiveXControl::Iid(), reinterpret_cast<void**>(&face))) ||
        !face)
        return nullptr;
    auto* control = dynamic_cast<CComponentControl*>(face);
    face->Release();
    return control && control->Identity() == identity ? control : nullptr;
}

CComponentControl::CComponentControl(CComponentModule* module, const CComponentIdentity& identity,
                                     std::unique_ptr<IUIEditModel> editModel)
    : m_module(module), m_identity(identity), m_link(*this), m_editModel(std::move(editModel)) {
    if (m_module) m_module->ObjectCreated();
    // Always windowed: the only activation there is gives the control a window of its own.
    m_composite.extent = DialogPixelSize(kControlTemplate);
    m_link.SetProgId(m_identity.ProgId());
    m_link.SetEditModel(m_editModel.get());
    // Relative image paths of the component's layout descriptions name files beside its
    // library.
    if (m_module) {
        const QString library = m_module->LibraryPath();
        if (!library.isEmpty())
            m_link.GetController().SetComponentFolder(QFileInfo(library).absolutePath());
    }
}

CComponentControl::~CComponentControl() {
    // A host that releases an active control still gets the frame torn down while the
    // edit model and the link are both alive.
    InPlaceDeactivate();
    m_link.GetController().SetEditModel(nullptr);
    m_link.SetEditModel(nullptr);
    // The edit model goes before the link it was attached to.
    m_editModel.reset();
    if (m_module) m_module->ObjectDestroyed();
}

HRESULT CComponentControl::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == m_identity.InterfaceId())
        *object = OwnInterface();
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

ComPtr<IUnknown> CComponentControl::HoldWhileCalled() {
    return m_link.GetControlUnknown();
}

std::uint32_t CComponentControl::AddRef() {
    return m_ref.Increment();
}

std::uint32_t CComponentControl::Release() {
    const std::uint32_t count = m_ref.Decrement();
    if (count == 0) {
        m_destroying = true;
        delete this;
    }
    return count;
}

HRESULT CComponentControl::InPlaceActivate(QWidget* parent, QWidget** window) {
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

HRESULT CComponentControl::InPlaceDeactivate() {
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

HRESULT CComponentControl::GetExtent(QSize* size) {
    if (!size) return E_POINTER;
    // What the component's layout prefers, once its views are built (Init), side by side
    // over the control's own size.
    QSize extent = m_composite.extent;
    const QSize preferred = m_link.GetController().GetPreferredSize();
    if (preferred.width() > 0) extent.setWidth(preferred.width());
    if (preferred.height() > 0) extent.setHeight(preferred.height());
    *size = extent;
    return S_OK;
}

HRESULT CComponentControl::UpdateUI(std::int32_t kind, const Variant& data) {
    const ComPtr<IUnknown> self = HoldWhileCalled();
    return m_link.UpdateUI(kind, data);
}

HRESULT CComponentControl::Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                      VARIANT_BOOL* result) {
    const ComPtr<IUnknown> self = HoldWhileCalled();
    return m_link.Init(invokeId, functionCall, dtm, result);
}

HRESULT CComponentControl::PrepareToRelease(VARIANT_BOOL* result) {
    const ComPtr<IUnknown> self = HoldWhileCalled();
    return m_link.PrepareToRelease(result);
}

}  // namespace tavrik
