#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/dtm_interfaces.h"
#include "tavrik/model/ui_edit_model.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

#include <memory>

namespace tavrik {

class IApplicationView;

/// The reusable base of every edit model: keeps the link context a concrete model needs to
/// talk to the DTM, answers every operation with a neutral default (no event handled, never
/// vetoes a release), reads the function id of the function call and applies the "observer"
/// editing rule.
/// A component's edit model derives from it, overrides CreateViews and the event handlers
/// it needs, and is declared with TAVRIK_COMPONENT; the component's DTM link calls its
/// IUIEditModel operations. The getters hand on what Initialize and SetFunctionCall kept.
class TAVRIK_UI_EXPORT CEditModelBase : public IUIEditModel, public IUIEventCallback {
public:
    /// An edit model without a link; the class factory makes one for each control object.
    CEditModelBase();
    /// Lets go of every DTM interface still held.
    ~CEditModelBase() override;
    CEditModelBase(const CEditModelBase&) = delete;
    CEditModelBase& operator=(const CEditModelBase&) = delete;

    /// IInternalUpdateUI
    void UpdateUI(int kind, const QString& xml) override;
    /// IUIEditModel; CreateViews stays for the concrete model.
    void Initialize(IUIController* controller, ITextResource* textProvider, ComPtr<IUnknown> dtm,
                    const QString& invokeId, const QString& progId) override;
    void ReleaseDtm() override;
    bool ProcessEvent(CUIEventBase& event) override;
    void ShowHelp(int origin, quint32 helpContextId) override;
    void SetFunctionCall(const QString& functionCall) override;
    void SetUserLevel(const QString& userLevel) override;
    /// Not for user level "observer" (exact comparison), and only when access was granted.
    bool IsEditingAllowed() override;
    bool CanRelease() override;
    void OnViewStateChanged(int viewId) override;

    /// IUIEventCallback: nothing is handled.
    bool OnActionEvent(CActionEvent& event) override;
    bool OnViewActivatedEvent(CViewActivatedEvent& event) override;
    bool OnViewRequestEvent(CViewRequestEvent& event) override;
    bool OnBitEnumSetEvent(CBitEnumSetEvent& event) override;
    bool OnComboBoxSetEvent(CComboBoxSetEvent& event) override;
    bool OnTextDataSetEvent(CTextDataSetEvent& event) override;
    bool OnReservedEvent(CUIEventBase& event) override;
    bool OnOptionSetEvent(COptionSetEvent& event) override;

    /// The function id of the function-call XML; 0 when there is no usable one.
    quint32 GetFunctionId() const;
    /// The DTM's services and data interfaces, queried by Initialize. Either may be null: a
    /// DTM need not implement them.
    ///@{
    ComPtr<IDtmUiServices> GetDtmUiServices() const;
    ComPtr<IDtmUiData> GetDtmUiData() const;
    ///@}

    /// The controller, the text provider and the link context Initialize was given, and the
    /// function call and the user level last set; null and empty before Initialize.
    ///@{
    IUIController* GetController() const;
    ITextResource* GetTextProvider() const;
    const QString& GetInvokeId() const;
    const QString& GetProgId() const;
    const QString& GetFunctionCall() const;
    const QString& GetUserLevel() const;
    ///@}
    /// The controller's active view, where SetViewData reaches the page shown; null before
    /// Initialize and while no view is active.
    IApplicationView* GetActiveView() const;

private:
    // A model compiled against one version of the library runs on every later one: the
    // link context lives behind this pointer, so the object's size and layout never change
    // with it, and new virtual functions only ever go after the last one.
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace tavrik
