// The parameter component's application logic: it shows the layout of the device's parameters
// that the DTM hands out, fills each view shown with the DTM's current values, hands every value
// the user commits to the DTM, and where the DTM refuses one shows the old value again, marked
// invalid with the DTM's reason, and says so in the status bar.
#pragma once

#include "parameter_controls.h"

#include <tavrik/component.h>

#include <QSet>
#include <QString>

#include <optional>

namespace tavrik::parameters {

class CParametersEditModel : public CEditModelBase {
public:
    static constexpr int kActionHelp = 2;
    static constexpr int kActionClose = 4;

    CParametersEditModel();
    ~CParametersEditModel() override;

    void UpdateUI(int kind, const QString& xml) override;
    void CreateViews() override;
    void ReleaseDtm() override;
    void ShowHelp(int origin, quint32 helpContextId) override;

    bool OnActionEvent(CActionEvent& event) override;
    bool OnViewActivatedEvent(CViewActivatedEvent& event) override;
    bool OnTextDataSetEvent(CTextDataSetEvent& event) override;
    bool OnComboBoxSetEvent(CComboBoxSetEvent& event) override;
    bool OnOptionSetEvent(COptionSetEvent& event) override;
    bool OnBitEnumSetEvent(CBitEnumSetEvent& event) override;

private:
    // The DTM's text of `key`, or `fallback` when the DTM has none.
    QString Text(const QString& key, const QString& fallback) const;
    // A view of one text in words in place of the parameters, for a DTM that offers none.
    void ShowNotice(const QString& text);
    void SetStatus(const QString& text) const;
    // Fills the view with the DTM's current value of each of its controls.
    void Refresh(IApplicationView* view);
    // The DTM's current value of the control's variable or commissioning value; none when the
    // DTM cannot tell it, with `unknown` set when it keeps no such value.
    std::optional<QString> ReadValue(const ParameterControl& control, bool* unknown) const;
    // The ControlData of the control with the DTM's current value, not editable when the DTM
    // keeps no such value; answers the value read.
    std::optional<QString> WriteValue(CControlDataWriter& data, const QString& tag, const ParameterControl& control,
                    const std::optional<QString>& error) const;
    // Hands `value` to the DTM; false with the reason when the DTM did not take it.
    bool HandToDtm(const ParameterControl& control, const QString& value, QString* reason) const;
    // A committed value of a control: taken by the DTM, or refused and shown as refused.
    bool Commit(CUIEventBase& event, int viewId, const QString& tag, const QString& text,
                bool valid);
    void RequestHelp();
    void CloseUserInterface();

    ComPtr<IDtmParameters> m_parameters;
    CParameterControls m_controls;
    QSet<QString> m_modified;  // the tags whose value the DTM took from this user interface
};

}  // namespace tavrik::parameters
