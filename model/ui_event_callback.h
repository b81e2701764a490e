#pragma once

#include "tavrik/tavrik_ui_export.h"

namespace tavrik {

class CUIEventBase;
class CActionEvent;
class CViewActivatedEvent;
class CViewRequestEvent;
class CBitEnumSetEvent;
class CComboBoxSetEvent;
class CTextDataSetEvent;
class COptionSetEvent;

/// The edit model's face for UI events: one handler per event kind, each answering whether
/// it handled the event. Slot 7 is reserved; no event kind dispatches to it. The event's
/// Accept calls the handler of its kind; CEditModelBase answers false to each, and a
/// component overrides the ones it handles. A handler that rejects a value fails the event
/// (CUIEventBase::SetFailed).
class TAVRIK_UI_EXPORT IUIEventCallback {
public:
    virtual ~IUIEventCallback() = default;
    /// A command of the action area, the toolbar, a button or an image control.
    virtual bool OnActionEvent(CActionEvent& event) = 0;
    /// A view was shown.
    virtual bool OnViewActivatedEvent(CViewActivatedEvent& event) = 0;
    /// A view that is not registered was asked for; the handler may create and add it.
    virtual bool OnViewRequestEvent(CViewRequestEvent& event) = 0;
    /// A bit-enumerated control's mask changed.
    virtual bool OnBitEnumSetEvent(CBitEnumSetEvent& event) = 0;
    /// A combo box control's selection changed.
    virtual bool OnComboBoxSetEvent(CComboBoxSetEvent& event) = 0;
    /// A text or IP address control committed a new text.
    virtual bool OnTextDataSetEvent(CTextDataSetEvent& event) = 0;
    /// The reserved slot: no event dispatches to it.
    virtual bool OnReservedEvent(CUIEventBase& event) = 0;
    /// An option control's choice changed.
    virtual bool OnOptionSetEvent(COptionSetEvent& event) = 0;
};

}  // namespace tavrik
