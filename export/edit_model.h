// The application logic of the export dialog: it builds the dialog when the link starts,
// follows the device's communication state (no editing while the device is online), and
// answers the Help, OK and Cancel buttons. OK checks the chosen path step by step, asks
// before an existing file is overwritten, has the DTM write the file and close the dialog;
// every refused check shows one message through the DTM and leaves the dialog as it was.
#pragma once

#include "tavrik/model/edit_model_base.h"

#include <QString>

namespace tavrik {

class CFileBrowseView;

class CEditModel : public CEditModelBase {
public:
    // Action ids of the action area buttons.
    static constexpr int kActionHelp = 2;
    static constexpr int kActionOk = 3;
    static constexpr int kActionCancel = 4;
    // The dialog's only view.
    static constexpr int kFileBrowseViewId = 1;
    static constexpr quint32 kFileBrowseHelpContextId = 4;

    CEditModel();
    ~CEditModel() override;

    // Kind 1: the Help button and the communication state follow the DTM information
    // document; kind 21: a new second identification line. Never fails.
    void UpdateUI(int kind, const QString& xml) override;
    // Fills the identification, action and status areas, hides the navigation tree and the
    // toolbar, then creates, registers and activates the file browse view; ends quietly at
    // the first error, and already after the identification step when the DTM lacks
    // IDtmUiServices.
    void CreateViews() override;
    // Both arguments are ignored: the DTM's help is opened for the function id.
    void ShowHelp(int origin, quint32 helpContextId) override;
    // Access granted and the device not online; the user level plays no part.
    bool IsEditingAllowed() override;
    // Always handled.
    bool OnActionEvent(CActionEvent& event) override;

    bool IsDeviceOnline() const { return m_deviceOnline; }
    // "CommunicationSet", "GoingOnline", "GoingOffline" and "Online" (exact) mean online.
    static bool IsOnlineState(const QString& state);
    // The whole name: one or more ASCII letters, digits, '-' or '_', optionally followed by
    // one '.' and one or more of the same.
    static bool IsValidFileName(const QString& name);

private:
    // False when the view's window could not be created; a view the controller refuses is
    // discarded, and the id stays with the view registered before.
    bool CreateFileBrowseView(IUIController* controller, const ComPtr<IDtmUiServices>& services);
    // The active view when it is the file browse view, else null.
    CFileBrowseView* GetActiveFileBrowseView() const;
    void ExportFile();
    void RequestHelp();
    void CloseUserInterface();
    QString Text(const QString& key) const;

    bool m_deviceOnline = false;
};

}  // namespace tavrik
