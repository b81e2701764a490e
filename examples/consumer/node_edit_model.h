// The consumer's application logic: builds its views from a layout description and keeps
// the values of a CANopen node, handing them to the view that is shown and taking what the
// user commits.
#pragma once

#include "tavrik/model/edit_model_base.h"

#include <QMap>
#include <QString>

class CNodeEditModel : public tavrik::CEditModelBase {
public:
    explicit CNodeEditModel(QString layoutDescription);

    void CreateViews() override;
    bool OnViewActivatedEvent(tavrik::CViewActivatedEvent& event) override;
    bool OnTextDataSetEvent(tavrik::CTextDataSetEvent& event) override;

    const QMap<QString, QString>& Values() const { return m_values; }

private:
    QString ControlData() const;

    QString m_layoutDescription;
    QMap<QString, QString> m_values;
};
