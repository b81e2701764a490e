// The box that holds the radio buttons or the check boxes of one control and draws nothing.
// A screen reader finds it as a grouping named after the control's label, and every button in
// it as labelled by that grouping, so that "Slow" is heard as a choice of "Speed".
#pragma once

#include <QGroupBox>
#include <QString>

namespace tavrik {

class CChoiceGroup : public QGroupBox {
public:
    explicit CChoiceGroup(QWidget* parent);

    // The DTM's label, plain text: an '&' in it is a character, never a mnemonic.
    void SetLabel(const QString& label);
    // Takes the size of the buttons it holds.
    void FitToButtons();

protected:
    // The control's label and the buttons show what the box stands for.
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavrik
