// One radio button of an option control: it remembers the tag of its choice and tells its
// control when the user clicked it.
#pragma once

#include <QRadioButton>
#include <QString>

namespace tavrik {

class CFdtOptionControl;

class COptionButton : public QRadioButton {
public:
    COptionButton(const QString& tag, CFdtOptionControl* owner, QWidget* parent);

    const QString& GetTag() const { return m_tag; }
    // The control is going; no more callbacks.
    void DetachOwner() { m_owner = nullptr; }

private:
    void OnClicked();

    QString m_tag;
    CFdtOptionControl* m_owner;
};

}  // namespace tavrik
