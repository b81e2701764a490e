// A labelled column of radio buttons, one per choice. A click on another button selects its
// choice at once and goes to the edit model as a COptionSetEvent; control data select too.
#pragma once

#include "tavrik/controls/choice_group.h"
#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/controls/option_button.h"
#include "tavrik/model/choice_collection.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPointer>

#include <memory>
#include <vector>

namespace tavrik {

class CFdtOptionControl : public CFdtControlBase {
public:
    CFdtOptionControl(int controlId, IApplicationView* parentView, IUIController* controller,
                      bool enableIconTooltip);
    ~CFdtOptionControl() override;

    // IFdtControl
    void Create() override;
    // The windows stay until the control is deleted.
    void Destroy() override {}
    void SetLabel(const QString& label) override;
    QString GetTypeName() override;
    void Update(const XmlNode& controlData) override;

    // Before Create, which makes one button per choice; without a selection the first
    // choice is selected.
    void SetChoices(const CChoiceCollection& choices);
    const CChoiceCollection& GetChoices() const { return m_choices; }
    void RefreshIndicator();
    // From a button the user clicked.
    void OnOptionClick(const QString& tag);

    QLabel* LabelWindow() const { return m_labelWindow; }
    QLabel* IndicatorWindow() const { return m_indicatorWindow; }
    int ButtonCount() const { return static_cast<int>(m_buttons.size()); }
    // Null for an index out of range or a button that is gone.
    COptionButton* Button(int index) const;
    int GetButtonSpacing() const { return m_buttonSpacing; }

protected:
    std::vector<QWidget*> LayoutWindows() const override;
    // Every button is disabled when not editable.
    void SetInputEditable(bool editable) override;
    void NameWindows() override;
    // Every button is described by the state.
    void DescribeInputs() override;

private:
    void DestroyWindows();
    // Each button is checked exactly when its tag is the selected choice's; with nothing
    // selected none is.
    void ShowSelection();

    QPointer<QLabel> m_labelWindow;
    QPointer<QLabel> m_indicatorWindow;
    CChoiceCollection m_choices;
    // Holds the buttons, which are announced as its members.
    QPointer<CChoiceGroup> m_box;
    std::vector<QPointer<COptionButton>> m_buttons;
    // Keeps the buttons of this control, and only those, exclusive.
    std::unique_ptr<QButtonGroup> m_group;
    int m_buttonSpacing = 10;
};

}  // namespace tavrik
