// The node settings component's application logic: it builds its views from
// node-settings.xml, keeps the settings of a CANopen node, hands them to the page shown,
// takes what the user commits, and on OK tells the DTM what was set and closes.
#pragma once

#include <QMap>
#include <QString>

// [guide:class]
#include <tavrik/component.h>

class CNodeEditModel : public tavrik::CEditModelBase {
public:
    CNodeEditModel();

    void CreateViews() override;
    bool OnViewActivatedEvent(tavrik::CViewActivatedEvent& event) override;
    bool OnTextDataSetEvent(tavrik::CTextDataSetEvent& event) override;
    bool OnComboBoxSetEvent(tavrik::CComboBoxSetEvent& event) override;
    bool OnOptionSetEvent(tavrik::COptionSetEvent& event) override;
    bool OnBitEnumSetEvent(tavrik::CBitEnumSetEvent& event) override;
    bool OnActionEvent(tavrik::CActionEvent& event) override;

private:
    // Stores a committed value and shows it on the active page as modified.
    void Take(const QString& tag, const QString& value);
    // The ControlData of every value.
    QString ControlData() const;
    void RestoreFactorySettings();
    void CloseUserInterface();

    QMap<QString, QString> m_values;
    QMap<QString, bool> m_modified;
};
// [/guide]
