// A labelled, validated single-line input: label, state indicator, edit and unit text side
// by side. What the user types stays in the edit until it is committed (Return released, or
// the focus leaving the edit); then it goes to the edit model as a CTextDataSetEvent, valid
// or not, and the edit model decides.
#pragma once

#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/controls/fdt_edit.h"
#include "tavrik/model/validator.h"

#include <QClipboard>
#include <QLabel>
#include <QPointer>

#include <memory>

namespace tavrik {

class CFdtTextControl : public CFdtControlBase {
public:
    CFdtTextControl(int controlId, IApplicationView* parentView, IUIController* controller,
                    bool enableIconTooltip);
    ~CFdtTextControl() override;

    // IFdtControl
    void Create() override;
    void Destroy() override;
    void SetLabel(const QString& label) override;
    QString GetTypeName() override;
    void Update(const XmlNode& controlData) override;

    // From the edit.
    void OnKeyUp(int key);
    void OnKillFocus();
    void OnChange();
    // Whether a typed character, or the text a paste would bring, may go in; the text
    // control takes everything.
    virtual bool AcceptsTypedText(const QString& text);
    virtual bool AcceptsPaste(QClipboard::Mode mode);

    void SetUnitText(const QString& text);
    QString UnitText() const;
    // Replaces (and deletes) the validator; null leaves the control without one.
    void SetValidator(std::unique_ptr<IValidator> validator);
    // A negative limit changes nothing. Otherwise it becomes the limit and the edit's text is
    // cut to it, the caret at the end. 0 is taken as no limit at all.
    void SetLimitText(int limit);
    // Shows or hides all four windows together.
    void Show(bool visible);
    // The edit's text by the validator (true without one); keeps the validator's message.
    bool IsInputValid();
    void RefreshIndicator();
    QString GetValidationMessage() const { return m_validationMessage; }
    // Hands the typed text to the edit model once per change of the edit.
    void Commit();

    // Description steps that come before Create.
    void SetLimit(int limit) { m_limit = limit; }
    void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }
    int GetLimit() const { return m_limit; }
    bool IsAutoSize() const { return m_autoSize; }
    IValidator* GetValidator() const { return m_validator.get(); }

    QLabel* LabelWindow() const { return m_labelWindow; }
    QLabel* IndicatorWindow() const { return m_indicatorWindow; }
    CFdtEdit* EditWindow() const { return m_edit; }
    QLabel* UnitWindow() const { return m_unitWindow; }

protected:
    std::vector<QWidget*> LayoutWindows() const override;
    void NameWindows() override;
    // The edit is read-only when not editable, and looks it.
    void SetInputEditable(bool editable) override;
    // The edit is described by its unit and its state.
    void DescribeInputs() override;
    // Runs once the four windows exist.
    virtual void OnCreated() {}

private:
    void DestroyWindows();

    std::unique_ptr<IValidator> m_validator;
    QString m_validationMessage;
    QPointer<QLabel> m_labelWindow;
    QPointer<QLabel> m_unitWindow;
    QPointer<QLabel> m_indicatorWindow;
    QPointer<CFdtEdit> m_edit;
    bool m_autoSize = false;
    int m_limit = -1;
};

}  // namespace tavrik
