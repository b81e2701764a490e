// The application logic of the export dialog: it builds the dialog when the link starts,
// follows the device's communication state (no editing while the device is online), and
// answers the Help, OK and Cancel buttons.
#pragma once

#include "model/edit_model_base.h"

#include <QString>

namespace tavrik {

class CEditModel : public CEditModelBase {
public:
    // Action ids of the action area buttons.
    static constexpr int kActionHelp = 2;
    static constexpr int kActionOk = 3;
    static constexpr int kActionCancel = 4;

    CEditModel();
    ~CEditModel() override;

    // Kind 1: the Help button and the communication state follow the DTM information
    // document; kind 21: a new second identification line. Never fails.
    void UpdateUI(int kind, const QString& xml) override;
    // Fills the identification, action and status areas and hides the navigation tree and
    // the toolbar; ends quietly at the first error, and already after the identification
    // step when the DTM lacks IDtmUiServices.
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

private:
    void RequestHelp();
    void CloseUserInterface();
    QString Text(const QString& key) const;

    bool m_deviceOnline = false;
};

}  // namespace tavrik
