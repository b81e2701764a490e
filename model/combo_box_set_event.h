// A combo box control's selection changed.
#pragma once

#include "tavrik/model/choice.h"
#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/ui_event_callback.h"

#include <QString>

namespace tavrik {

// A raiser fills the Impl with a snapshot of the control, and Accept passes it to
// OnComboBoxSetEvent, whose bool becomes the answer. Handlers see the abstract getters only, and
// report a rejected value through the inherited SetFailed, separately from "handled".
class CComboBoxSetEvent : public CUIEventBase {
public:
    // Reaches GetKind through the base constructor; Accept does not consult it, since the virtual
    // call alone picks the handler.
    static constexpr int kKind = 6;

    virtual int GetViewId() const = 0;
    virtual int GetControlId() const = 0;
    virtual QString GetTag() const = 0;
    // The list's empty entry when nothing is selected.
    virtual CChoice GetSelectedEntry() const = 0;
    // -1 when nothing is selected.
    virtual int GetSelectedIndex() const = 0;

protected:
    CComboBoxSetEvent() : CUIEventBase(kKind) {}
};

class CComboBoxSetEventImpl : public CComboBoxSetEvent {
public:
    // Entry and index are stored as given and never compared, so the raiser passes a matching
    // pair, such as the empty entry with -1.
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
