/*
 * A reference-counted object that shows a dialog template as an in-place window and forwards the
 * calls of its update and DTM interfaces to one link object. The link and the edit model are tied
 * together on construction and parted on destruction. Activation builds the window before the link
 * fills it, and deactivation lets the link finish before the window is deleted.
 */
#include "frame/preview_control.h"

#include "tavrik/resources/dialog_template.h"

namespace tavrik {

namespace {

constexpr int kControlTemplate = 104;

}  // namespace

ComPtr<IUnknown> CPreviewControl::CLink::GetControlUnknown() {
    // A reference taken while the control is torn down would destroy it a second time.
    if (m_control.m_destroying) return {};
    return ComPtr<IUnknown>(m_control.Identity());
}

ComPtr<CPreviewControl> CPreviewControl::Create(CPreviewEditModel::Settings settings) {
    return ComPtr<CPreviewControl>(new CPreviewControl(std::move(settings)));
}

CPreviewControl::CPreviewControl(CPreviewEditModel::Settings settings)
    : m_link(*this), m_editModel(std::move(settings)) {
    m_link.SetProgId(QString::fromLatin1(kProgId));
    m_link.SetEditModel(&m_editModel);
}

// The order matters: the window is torn down while link and model are both alive, then the link
// drops its pointers to the model, because the model is destroyed before the link.
CPreviewControl::~CPreviewControl() {
    InPlaceDeactivate();
    m_link.GetController().SetEditModel(nullptr);
    m_link.SetEditModel(nullptr);
}

HRESULT CPreviewControl::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Both interface ids must give the same pointer, since COM callers compare IUnknown pointers
    // to tell whether two interfaces belong to one object.
    if (iid == IInPlaceControl::Iid() || iid == IUnknown::Iid())
        *object = Identity();
    else if (iid == IDispatch::Iid())
        *object = static_cast<IDispatch*>(static_cast<IUpdateUI*>(this));
    else if (iid == IUpdateUI::Iid())
        *object = static_cast<IUpdateUI*>(this);
    else if (iid == IDtmActiveXControl::Iid())
        *object = static_cast<IDtmActiveXControl*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

std::uint32_t CPreviewControl::AddRef() {
    return m_ref.Increment();
}

std::uint32_t CPreviewControl::Release() {
    const std::uint32_t count = m_ref.Decrement();
    if (count == 0) {
        // Set before the delete because the destructor calls InPlaceDeactivate, whose
        // HoldWhileCalled then gets an empty pointer.
        m_destroying = true;
        delete this;
    }
    return count;
}

HRESULT CPreviewControl::InPlaceActivate(QWidget* parent, QWidget** window) {
    if (!window) return E_POINTER;
    const ComPtr<IUnknown> self = HoldWhileCalled();
    *window = nullptr;
    // The QPointer turns null when the parent deletes the window. That stale activation is ended
    // first, so that the control can be activated again; one with a living window is refused
    // below.
    if (m_active && !m_window) InPlaceDeactivate();
    if (m_active) return E_UNEXPECTED;
    try {
        m_window = CreateDialogFromTemplate(kControlTemplate, parent);
        if (!m_window) return E_FAIL;
        // Set before OnInitDialog, as InPlaceDeactivate returns early when inactive and a failure
        // would then leave the window behind.
        m_active = true;
        m_link.OnInitDialog();
        // The window may have been destroyed during OnInitDialog.
        if (!m_window) {
            InPlaceDeactivate();
            return E_FAIL;
        }
        m_window->show();
        *window = m_window;
        return S_OK;
    } catch (...) {
        InPlaceDeactivate();
        return E_FAIL;
    }
}

HRESULT CPreviewControl::InPlaceDeactivate() {
    if (!m_active) return S_OK;
    const ComPtr<IUnknown> self = HoldWhileCalled();
    // Cleared first, so that a nested call from OnDestroy returns at once.
    m_active = false;
    try {
        m_link.OnDestroy();
    } catch (...) {
        // The window goes in any case.
    }
    delete m_window.data();
    m_window = nullptr;
    return S_OK;
}

HRESULT CPreviewControl::GetExtent(QSize* size) {
    if (!size) return E_POINTER;
    *size = DialogPixelSize(kControlTemplate);
    return S_OK;
}

HRESULT CPreviewControl::UpdateUI(std::int32_t kind, const Variant& data) {
    const ComPtr<IUnknown> self = HoldWhileCalled();
    return m_link.UpdateUI(kind, data);
}

HRESULT CPreviewControl::Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                              VARIANT_BOOL* result) {
    const ComPtr<IUnknown> self = HoldWhileCalled();
    return m_link.Init(invokeId, functionCall, dtm, result);
}

HRESULT CPreviewControl::PrepareToRelease(VARIANT_BOOL* result) {
    const ComPtr<IUnknown> self = HoldWhileCalled();
    return m_link.PrepareToRelease(result);
}

}  // namespace tavrik
