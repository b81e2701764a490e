#pragma once

#include "tavrik/model/choice.h"
#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// A combo box control's selection changed. Handled by IUIEventCallback::OnComboBoxSetEvent.
class TAVRIK_UI_EXPORT CComboBoxSetEvent : public CUIEventBase {
public:
    /// The event's kind (CUIEventBase::GetKind).
    static constexpr int kKind = 6;

    /// The raising control's view, id and tag.
    ///@{
    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual QString GetTag() const = 0;
    ///@}
    /// The selected entry; the list's empty entry when nothing is selected.
    virtual CChoice GetSelectedEntry() const = 0;
    /// The selected entry's index in the list; -1 when nothing is selected.
    virtual int GetSelectedIndex() const = 0;

protected:
    CComboBoxSetEvent() : CUIEventBase(kKind) {}
};

/// The event as the library raises it, on the raiser's stack; a control of a component's own
/// raises it the same way, through IUIController::FireEvent.
class TAVRIK_UI_EXPORT CComboBoxSetEventImpl : public CComboBoxSetEvent {
public:
    /// The raising control's view, id and tag, the selected entry and its index.
    CComboBoxSetEventImpl(int viewId, int controlId, const QString& tag, const CChoice& selected,
                          int selectedIndex)
        : m_viewId(viewId),
          m_controlId(controlId),
          m_tag(tag),
          m_selected(selected),
          m_selectedIndex(selectedIndex) {}

    bool Accept(IUIEventCallback& callback) override { return callback.OnComboBoxSetEvent(*this); }
    int GetViewId() const override { return m_viewId; }
    int GetControlId() const override { return m_controlId; }
    QString GetTag() const override { return m_tag; }
    CChoice GetSelectedEntry() const override { return m_selected; }
    int GetSelectedIndex() const override { return m_selectedIndex; }

private:
    int m_viewId;
    int m_controlId;
    QString m_tag;
    CChoice m_selected;
    int m_selectedIndex;
};

}  // namespace tavrik
