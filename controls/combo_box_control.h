// A labelled drop-down list: label, state indicator, list and unit text side by side. The
// list only ever shows what control data select; a pick by the user goes to the edit model
// as a CComboBoxSetEvent and the next control data decide what stays shown.
#pragma once

#include "tavrik/controls/control_description.h"
#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/model/choice_collection.h"

#include <QComboBox>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>

#include <vector>

namespace tavrik {

// What the three choice controls share.
// The "Choice" elements anywhere below the element, in document order; null gives none.
CChoiceCollection ReadChoices(const XmlNode& element);
// The first "ChoiceCollection" element anywhere below the element; null when there is none.
XmlNode FindChoiceCollection(const XmlNode& element);

class CFdtComboBoxControl : public CFdtControlBase {
public:
    CFdtComboBoxControl(int controlId, IApplicationView* parentView, IUIController* controller,
                        bool enableIconTooltip);
    ~CFdtComboBoxControl() override;

    // IFdtControl
    void Create() override;
    void Destroy() override;
    void SetLabel(const QString& label) override;
    QString GetTypeName() override;
    void Update(const XmlNode& controlData) override;

    // Replaces the choices (with their selection) and refills the list, which then shows
    // no selection.
    void SetChoices(const CChoiceCollection& choices);
    const CChoiceCollection& GetChoices() const { return m_choices; }
    void SetUnitText(const QString& text);
    // Shows or hides all four windows together.
    void Show(bool visible);
    void RefreshIndicator();
    // From the list: the user picked an entry.
    void OnSelectionChange();

    QLabel* LabelWindow() const { return m_labelWindow; }
    QLabel* IndicatorWindow() const { return m_indicatorWindow; }
    QComboBox* ComboWindow() const { return m_combo; }
    QLabel* UnitWindow() const { return m_unitWindow; }

protected:
    std::vector<QWidget*> LayoutWindows() const override;
    void NameWindows() override;
    // The list is disabled when not editable.
    void SetInputEditable(bool editable) override;
    // The list is described by its unit and its state.
    void DescribeInputs() override;

private:
    void DestroyWindows();
    void Refill();
    // Puts the list on that index (-1: none) without it telling anyone.
    void ShowIndex(int index);

    QPointer<QLabel> m_labelWindow;
    QPointer<QLabel> m_unitWindow;
    QPointer<QLabel> m_indicatorWindow;
    QPointer<QComboBox> m_combo;
    QMetaObject::Connection m_selectionConnection;
    CChoiceCollection m_choices;
    // The entry the list shows by an update or by the user's last choice; a change the user
    // may not make goes back to it.
    int m_shownIndex = -1;
    // Rows the open list shows at most.
    int m_visibleItems = 7;
};

}  // namespace tavrik
