// The DTM link and the frame window of the control: receives the frame's Init and
// PrepareToRelease and the DTM's updates, registers the user interface with the DTM, and
// builds, lays out and tears down the frame areas inside the control's window. The control
// object embeds it, supplies its identity and its window, and forwards the outside calls.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/variant.h"
#include "tavrik/controller/action_area_impl.h"
#include "tavrik/controller/fdt_splitter_window.h"
#include "tavrik/controller/identification_area_impl.h"
#include "tavrik/controller/keyboard_navigation.h"
#include "tavrik/controller/navigation_area_impl.h"
#include "tavrik/controller/status_area_impl.h"
#include "tavrik/controller/text_provider.h"
#include "tavrik/controller/toolbar_area_impl.h"
#include "tavrik/controller/ui_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace tavrik {

class IUIEditModel;

class CFdtActiveXImpl {
public:
    CFdtActiveXImpl();
    virtual ~CFdtActiveXImpl();
    CFdtActiveXImpl(const CFdtActiveXImpl&) = delete;
    CFdtActiveXImpl& operator=(const CFdtActiveXImpl&) = delete;

    // Starts the user interface after Init: DTM information, edit model, start layout.
    virtual void StartUI();
    // Spreads the DTM information document over the areas; never fails, stops at the first
    // error with what was read so far handed on.
    virtual void ReadDtmInformation();
    // A new reference to the control object's identity.
    virtual ComPtr<IUnknown> GetControlUnknown() = 0;
    // The control's window (template 104), or null while it has none.
    virtual QWidget* GetControlWindow() = 0;

    // IDtmActiveXControl, forwarded by the control object. *result tells whether the user
    // interface registered itself with the DTM; the status is success or the error of a
    // failing identity query of the DTM.
    HRESULT Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                 VARIANT_BOOL* result);
    // *result false when the edit model vetoes; the status is success.
    HRESULT PrepareToRelease(VARIANT_BOOL* result);
    // IUpdateUI, forwarded by the control object; E_FAIL when anything on the way fails.
    HRESULT UpdateUI(std::int32_t kind, const Variant& data);

    // Set by the control object right after construction.
    void SetProgId(const QString& progId);
    // Not owned.
    void SetEditModel(IUIEditModel* editModel);

    // The frame window. The control object calls OnInitDialog right after it created its
    // window, and OnDestroy before it deletes it; OnDestroy also runs by itself when the
    // window is destroyed unexpectedly, and a second call does nothing.
    void OnInitDialog();
    void OnDestroy();
    // Hands out the client height to the areas; nothing until every frame window exists.
    void Layout();

    CUIController& GetController() { return m_controller; }
    CTextProvider& GetTextProvider() { return m_textProvider; }
    CFdtSplitterWindow& GetSplitter() { return m_splitter; }
    CNavigationArea& GetNavigationArea() { return m_navigationArea; }
    CStatusArea& GetStatusArea() { return m_statusArea; }
    CIdentificationArea& GetIdentificationArea() { return m_identificationArea; }
    CActionArea& GetActionArea() { return m_actionArea; }
    CToolbarArea& GetToolbarArea() { return m_toolbarArea; }

    bool IsAccessGranted() const { return m_accessGranted; }
    bool IsWindowsCreated() const { return m_windowsCreated; }
    KeyboardGroupKey GetKeyboardGroupKey() const { return m_keyboardGroupKey; }
    const QString& GetInvokeId() const { return m_invokeId; }
    const QString& GetFunctionCall() const { return m_functionCall; }
    const QString& GetProgId() const { return m_progId; }
    IUIEditModel* GetEditModel() const { return m_editModel; }
    // The DTM's identity while a link is open, else null.
    ComPtr<IUnknown> GetDtm() const { return m_dtm; }

private:
    class CWindowMessageFilter;

    // Init step 5: registration through IDtmUiRegistration, else IDtmUiServices.
    bool RegisterWithDtm();
    void UnregisterFromDtm(bool accessGranted);
    void CreateFrameWindows(QWidget* window);
    void StartLayout();

    ComPtr<IUnknown> m_dtm;
    QString m_invokeId;
    bool m_accessGranted = false;
    CFdtSplitterWindow m_splitter;
    CNavigationArea m_navigationArea;
    CStatusArea m_statusArea;
    CIdentificationArea m_identificationArea;
    CActionArea m_actionArea;
    CToolbarArea m_toolbarArea;
    CUIController m_controller;
    QString m_progId;
    IUIEditModel* m_editModel = nullptr;
    bool m_windowsCreated = false;
    CTextProvider m_textProvider;
    QString m_functionCall;
    KeyboardGroupKey m_keyboardGroupKey = nullptr;

    // The window the frame was built in, and the filter that feeds us its messages.
    QPointer<QWidget> m_window;
    std::unique_ptr<QObject> m_messageFilter;
    QMetaObject::Connection m_windowDestroyed;
    // Icons and tooltip relay are held from OnInitDialog until OnDestroy.
    bool m_frameHeld = false;
};

}  // namespace tavrik
