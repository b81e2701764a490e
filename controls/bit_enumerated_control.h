// A labelled column of check boxes over one unsigned 32-bit value: each box stands for the
// bits of its mask and is checked exactly when all of them are set. A click sets or clears
// those bits and sends the new value, with the validator's verdict, as a CBitEnumSetEvent.
#pragma once

#include "tavrik/controls/bit_enumerator.h"
#include "tavrik/controls/choice_group.h"
#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/model/validator.h"

#include <QLabel>
#include <QPointer>

#include <memory>
#include <vector>

namespace tavrik {

class CFdtBitEnumeratedControl : public CFdtControlBase {
public:
    CFdtBitEnumeratedControl(int controlId, IApplicationView* parentView, IUIController* controller,
                             bool enableIconTooltip);
    ~CFdtBitEnumeratedControl() override;

    // IFdtControl
    void Create() override;
    // The windows stay until the control is deleted.
    void Destroy() override {}
    void SetLabel(const QString& label) override;
    QString GetTypeName() override;
    void Update(const XmlNode& controlData) override;

    // Before Create, which makes one box per enumerator.
    void SetEnumerators(std::vector<CBitEnumerator> enumerators);
    const std::vector<CBitEnumerator>& GetEnumerators() const { return m_enumerators; }
    // Replaces (and deletes) the validator; null leaves the control without one.
    void SetValidator(std::unique_ptr<IValidator> validator);
    IValidator* GetValidator() const { return m_validator.get(); }
    quint32 GetValue() const { return m_value; }
    // The value by the validator (true without one); keeps the validator's message.
    bool IsInputValid();
    QString GetValidationMessage() const { return m_validationMessage; }
    void RefreshIndicator();
    // From a box the user clicked.
    void OnBitClick(quint32 mask, bool checked);

    QLabel* LabelWindow() const { return m_labelWindow; }
    QLabel* IndicatorWindow() const { return m_indicatorWindow; }
    // Null for an index out of range or a box that is gone.
    CBitEnumeratedCheckBox* CheckBox(int index) const;
    int GetCheckBoxSpacing() const { return m_checkBoxSpacing; }
    int GetWidestLabel() const { return m_widestLabel; }

protected:
    std::vector<QWidget*> LayoutWindows() const override;
    // Every box is disabled when not editable.
    void SetInputEditable(bool editable) override;
    void NameWindows() override;
    // Every box is described by its tooltip and the state.
    void DescribeInputs() override;

private:
    void DestroyWindows();
    void DestroyCheckBoxes();
    void ShowValue();

    QPointer<QLabel> m_labelWindow;
    QPointer<QLabel> m_indicatorWindow;
    // Holds the boxes, which are announced as its members.
    QPointer<CChoiceGroup> m_box;
    quint32 m_value = 0;
    std::vector<CBitEnumerator> m_enumerators;
    std::unique_ptr<IValidator> m_validator;
    QString m_validationMessage;
    int m_checkBoxSpacing = 10;
    int m_widestLabel = 0;
};

}  // namespace tavrik
