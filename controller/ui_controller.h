// The one implementation of IUIController. The frame wires its areas, splitter and keyboard
// group into it at dialog initialisation, attaches the edit model when the UI starts and
// calls Shutdown when its window goes. The controller owns the registered views and nothing
// else: areas, splitter, edit model and text resource belong to the frame.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/controller/keyboard_navigation.h"
#include "tavrik/model/ui_controller.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

#include <map>
#include <vector>

namespace tavrik {

class CActionArea;
class CFdtSplitterWindow;
class CIdentificationArea;
class CNavigationArea;
class CStatusArea;
class CToolbarArea;
class IUIEditModel;

class CUIController : public IUIController {
public:
    CUIController();
    // Deletes views still registered (none after Shutdown); never destroys a view twice.
    ~CUIController() override;
    CUIController(const CUIController&) = delete;
    CUIController& operator=(const CUIController&) = delete;

    // Frame wiring, in the order the frame calls it during its dialog initialisation.
    void SetKeyboardGroupKey(KeyboardGroupKey key);
    void SetSplitter(CFdtSplitterWindow* splitter);
    void SetActionArea(CActionArea* actionArea);
    void SetIdentificationArea(CIdentificationArea* identificationArea);
    void SetStatusArea(CStatusArea* statusArea);
    void SetToolbarArea(CToolbarArea* toolbarArea);
    void SetNavigationArea(CNavigationArea* navigationArea);
    // Attached when the UI starts, null again at release.
    void SetEditModel(IUIEditModel* editModel);
    // A new reference to whatever owns this controller, or null. Events and help requests
    // hold it while they run: the edit model calls into the DTM, and a host may let go of
    // the control from inside such a call.
    void SetOwnerReference(std::function<ComPtr<IUnknown>()> ownerReference);

    // The initial divider: ratio 0.0 means the pixel position applies (-1 = the middle).
    int GetSplitterPosition() const { return m_splitterPosition; }
    double GetSplitterRatio() const { return m_splitterRatio; }
    // The size the layout descriptions loaded prefer for the frame, each side 0 until one
    // states it; a later description's statement replaces an earlier one's.
    QSize GetPreferredSize() const { return m_preferredSize; }

    // Routes one DTM update to the areas, the edit model and the views. For kind 1 the text
    // is read first; a text that is no XML document raises the reader's error (ComError)
    // before anything is forwarded, so that the caller can answer a failed update.
    void DispatchUpdateUI(int kind, const QString& xml);
    // Destroys every view (one failing view does not stop the rest) and lets go of the
    // splitter, the areas and the edit model; the navigation area and the text resource stay.
    void Shutdown();

    // IUIController
    bool FireEvent(CUIEventBase& event) override;
    void ActivateView(int viewId) override;
    void UpdateViewData(int viewId, const QString& controlDataXml) override;
    void SetViewData(int viewId, const QString& controlDataXml) override;
    void LoadLayoutDescription(const QString& layoutXml) override;
    bool AddView(int viewId, IApplicationView* view) override;
    QWidget* GetViewParentWindow() override;
    void RemoveAllViews() override;
    void DestroyView(IApplicationView* view) override;
    void RemoveView(int viewId) override;
    int GetActiveViewId() override;
    IIdentificationArea* GetIdentificationArea() override;
    IActionArea* GetActionArea() override;
    IStatusArea* GetStatusArea() override;
    IToolbarArea* GetToolbarArea() override;
    INavigationArea* GetNavigationArea() override;
    IApplicationView* GetView(int viewId) override;
    // The three Hide operations post a QEvent::LayoutRequest to the splitter window's parent
    // (the frame's control window); the frame lays out when the event loop delivers it.
    void HideActionArea(bool hide) override;
    void HideToolbarArea(bool hide) override;
    void HideStatusArea(bool hide) override;
    void HideNavigationArea(bool hide) override;
    bool IsNavigationAreaHidden() override;
    bool IsAccessGranted() override;
    void SetAccessGranted(bool granted) override;
    bool IsPrivateDialogEnabled() override;
    void SetPrivateDialogEnabled(bool enabled) override;
    void SetSplitterPosition(int position) override;
    void SetSplitterRatio(double ratio) override;
    void ShowHelp(int origin, quint32 helpContextId) override;
    void SetUserLevel(const QString& userLevel) override;
    QString GetUserLevel() override;
    bool IsEditingAllowed() override;
    void NotifyUserLevelChanged() override;
    void SetProgId(const QString& progId) override;
    QString GetComponentFolder() const override { return m_componentFolder; }
    // Set by the control object (its library's folder) or a host of its own (tavrik-preview:
    // the layout description's folder) before the views are built.
    void SetComponentFolder(const QString& folder) { m_componentFolder = folder; }
    QString GetProgId() override;
    void NotifyViewStateChanged(int viewId) override;
    void SetTextResource(ITextResource* textResource) override;
    ITextResource* GetTextResource() override;
    void SetUpdateAllViews(bool updateAllViews) override;
    bool IsEventInProgress() override;
    ICustomValidatorFactory* GetCustomValidatorFactory() override;
    void SetCustomValidatorFactory(ICustomValidatorFactory* factory) override;
    ICustomControlFactory* GetCustomControlFactory() override;
    void SetCustomControlFactory(ICustomControlFactory* factory) override;
    void SetLayoutDescriptionFile(const QString& file) override { m_layoutFile = file; }
    void ReportLayoutProblem(const QString& file, int line, const QString& reason) override;
    // The error page ReportLayoutProblem put in the view area; null when none is shown.
    QWidget* GetLayoutProblemPage() const { return m_layoutProblemPage; }

private:
    // Views are kept in ascending unsigned id order.
    using ViewRegistry = std::map<quint32, IApplicationView*>;

    IApplicationView* FindView(int viewId) const;
    // The registered ids in registry order, for walks during which views may go.
    std::vector<quint32> ViewIds() const;
    // The last registered view whose window is `window`.
    IApplicationView* FindViewByWindow(const QWidget* window) const;
    void RequestFrameLayout();

    KeyboardGroupKey m_keyboardGroupKey = nullptr;
    int m_splitterPosition = -1;
    double m_splitterRatio = 0.0;
    QSize m_preferredSize{0, 0};
    ViewRegistry m_views;
    CFdtSplitterWindow* m_splitter = nullptr;
    CActionArea* m_actionArea = nullptr;
    CIdentificationArea* m_identificationArea = nullptr;
    CStatusArea* m_statusArea = nullptr;
    CNavigationArea* m_navigationArea = nullptr;
    CToolbarArea* m_toolbarArea = nullptr;
    IUIEditModel* m_editModel = nullptr;
    bool m_accessGranted = false;
    bool m_privateDialogEnabled = false;
    int m_activeViewId = -1;
    ITextResource* m_textResource = nullptr;
    QString m_userLevel;
    QString m_progId;
    QString m_componentFolder;
    bool m_updateAllViews = false;
    bool m_eventInProgress = false;
    std::function<ComPtr<IUnknown>()> m_ownerReference;
    ICustomValidatorFactory* m_customValidatorFactory = nullptr;
    ICustomControlFactory* m_customControlFactory = nullptr;
    QString m_layoutFile;
    QPointer<QWidget> m_layoutProblemPage;
};

}  // namespace tavrik
