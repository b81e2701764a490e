// The application logic of tavrik-preview: in place of a DTM's own edit model it builds the
// UI from a layout description, hands every view the control data it asks for when it
// becomes active, takes committed values as a DTM would (kept, and sent back marked
// modified) or refuses them for the tags it was told to, and writes every UI event it
// receives to the events file. OK and Cancel close the preview; Help does nothing more.
#pragma once

#include "preview/preview_control_data.h"
#include "tavrik/model/edit_model_base.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace tavrik {

class CPreviewEventLog;
class IApplicationView;

class CPreviewEditModel : public CEditModelBase {
public:
    // Action ids of the action area buttons, the export dialog's.
    static constexpr int kActionHelp = 2;
    static constexpr int kActionOk = 3;
    static constexpr int kActionCancel = 4;

    struct Settings {
        QString layoutDescription;
        QString controlData;  // a document with ControlData elements; may be empty
        // Events of these tags fail with the message given, and nothing is kept.
        QMap<QString, QString> rejects;
        CPreviewEventLog* events = nullptr;  // not owned; null = events are not written
        // The view id of the first view of layoutDescription (FirstViewOf), when it was read
        // already: shown when no navigation entry selects one. Unknown: read when needed.
        bool firstViewKnown = false;
        std::optional<int> firstViewId;
        // When set, the control data are still being loaded, on a thread of their own: waited
        // for once, where the views are first built, in place of loading controlData. None
        // when they do not load, and then no view is built.
        std::function<std::optional<CPreviewControlData>()> pendingData;
    };

    // Why the layout description could not be built; line 0 when no line is known.
    struct LayoutProblem {
        int line = 0;
        QString reason;
    };

    // `controlDataDocument`: the document of the settings' control data when it was parsed
    // already; null parses it.
    explicit CPreviewEditModel(Settings settings, XmlDocumentPtr controlDataDocument = nullptr);

    // The view id of the first view the description builds, read as the parser reads it;
    // none without one.
    static std::optional<int> FirstViewOf(const XmlDocument& layoutDescription);
    ~CPreviewEditModel() override;

    // Runs when OK or Cancel cannot ask the DTM to close the UI (it offers no IDtmUiServices,
    // or its CloseUI fails).
    void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    // Set when CreateViews could not build the layout description.
    const std::optional<LayoutProblem>& GetLayoutProblem() const { return m_layoutProblem; }

    // Builds the views again from a new layout description and control data (committed
    // values are dropped: the files are what counts now) and gives the author back their
    // place: the view, tab page, scroll positions and focused control, where the new
    // description still has them. A description that would stop the load changes nothing;
    // the layout problem says why.
    void Reload(const QString& layoutDescription, const QString& controlData);
    // Pane 8 of the status bar: what the last reload found wrong, empty when it loaded.
    void ShowStatusText(const QString& text);

    // Kind 21: a new second identification line. Never fails.
    void UpdateUI(int kind, const QString& xml) override;
    // Fills the identification, action and status areas from the DTM, hides the toolbar,
    // gives the views most of the width, loads the layout description and makes sure a
    // view is shown.
    void CreateViews() override;

    bool OnActionEvent(CActionEvent& event) override;
    bool OnViewActivatedEvent(CViewActivatedEvent& event) override;
    bool OnViewRequestEvent(CViewRequestEvent& event) override;
    bool OnBitEnumSetEvent(CBitEnumSetEvent& event) override;
    bool OnComboBoxSetEvent(CComboBoxSetEvent& event) override;
    bool OnTextDataSetEvent(CTextDataSetEvent& event) override;
    bool OnOptionSetEvent(COptionSetEvent& event) override;

private:
    void FillFrameAreas(IUIController* controller);
    void LoadLayout(IUIController* controller);
    // Drops the views and builds those of the description; `shown` is shown again if it
    // is there.
    void Replace(IUIController* controller, const QString& layoutDescription,
                 const QString& controlData, int shown);
    // The view the user works in: a tab page is reached through its tabbed container, which
    // is the active view and hands data to its current page.
    IApplicationView* GetActiveView() const;
    // True when the tag is refused: nothing of it is kept, and the event carries the
    // refusal, unless the control's validator refused the value (`valid` false) already.
    // The validator's rule comes first, so its message is the one the control shows.
    bool Refuse(const QString& tag, CUIEventBase& event, bool valid = true) const;
    // Keeps the value and gives the control its ControlData back.
    void Take(const QString& tag, const QString& value);
    void CloseUserInterface();

    Settings m_settings;
    CPreviewControlData m_data;
    std::optional<LayoutProblem> m_layoutProblem;
    std::function<void()> m_closeHandler;
    // Counts the activations, so that a reload can tell whether loading showed a view.
    int m_activations = 0;
};

}  // namespace tavrik
