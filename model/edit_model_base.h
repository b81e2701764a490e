// The reusable base of every edit model: keeps the link context a concrete model needs to
// talk to the DTM, answers every operation with a neutral default (no event handled, never
// vetoes a release), reads the function id of the function call and applies the "observer"
// editing rule.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/dtm_interfaces.h"
#include "tavrik/model/ui_edit_model.h"
#include "tavrik/model/ui_event_callback.h"

#include <QString>

namespace tavrik {

class CEditModelBase : public IUIEditModel, public IUIEventCallback {
public:
    CEditModelBase();
    ~CEditModelBase() override;
    CEditModelBase(const CEditModelBase&) = delete;
    CEditModelBase& operator=(const CEditModelBase&) = delete;

    // IInternalUpdateUI
    void UpdateUI(int kind, const QString& xml) override;
    // IUIEditModel; CreateViews stays for the concrete model.
    void Initialize(IUIController* controller, ITextResource* textProvider, ComPtr<IUnknown> dtm,
                    const QString& invokeId, const QString& progId) override;
    void ReleaseDtm() override;
    bool ProcessEvent(CUIEventBase& event) override;
    void ShowHelp(int origin, quint32 helpContextId) override;
    void SetFunctionCall(const QString& functionCall) override;
    void SetUserLevel(const QString& userLevel) override;
    // Not for user level "observer" (exact comparison), and only when access was granted.
    bool IsEditingAllowed() override;
    bool CanRelease() override;
    void OnViewStateChanged(int viewId) override;

    // IUIEventCallback: nothing is handled.
    bool OnActionEvent(CActionEvent& event) override;
    bool OnViewActivatedEvent(CViewActivatedEvent& event) override;
    bool OnViewRequestEvent(CViewRequestEvent& event) override;
    bool OnBitEnumSetEvent(CBitEnumSetEvent& event) override;
    bool OnComboBoxSetEvent(CComboBoxSetEvent& event) override;
    bool OnTextDataSetEvent(CTextDataSetEvent& event) override;
    bool OnReservedEvent(CUIEventBase& event) override;
    bool OnOptionSetEvent(COptionSetEvent& event) override;

    // The function id of the function-call XML; 0 when there is no usable one.
    quint32 GetFunctionId() const;
    // Either may be null: a DTM need not implement them.
    ComPtr<IDtmUiServices> GetDtmUiServices() const { return m_dtmUiServices; }
    ComPtr<IDtmUiData> GetDtmUiData() const { return m_dtmUiData; }

    IUIController* GetController() const { return m_controller; }
    ITextResource* GetTextProvider() const { return m_textProvider; }
    const QString& GetInvokeId() const { return m_invokeId; }
    const QString& GetProgId() const { return m_progId; }
    const QString& GetFunctionCall() const { return m_functionCall; }
    const QString& GetUserLevel() const { return m_userLevel; }

private:
    IUIController* m_controller = nullptr;
    // Declared data first so that destruction releases the services first.
    ComPtr<IDtmUiData> m_dtmUiData;
    ComPtr<IDtmUiServices> m_dtmUiServices;
    QString m_invokeId;
    ITextResource* m_textProvider = nullptr;
    QString m_functionCall;
    QString m_userLevel;
    QString m_progId;
};

}  // namespace tavrik
