// The edit model's face for UI events: one handler per event kind, each answering whether
// it handled the event. Slot 7 is reserved; no event kind dispatches to it.
#pragma once

namespace tavrik {

class CUIEventBase;
class CActionEvent;
class CViewActivatedEvent;
class CViewRequestEvent;
class CBitEnumSetEvent;
class CComboBoxSetEvent;
class CTextDataSetEvent;
class COptionSetEvent;

class IUIEventCallback {
public:
    virtual ~IUIEventCallback() = default;
    virtual bool OnActionEvent(CActionEvent& event) = 0;
    virtual bool OnViewActivatedEvent(CViewActivatedEvent& event) = 0;
    virtual bool OnViewRequestEvent(CViewRequestEvent& event) = 0;
    virtual bool OnBitEnumSetEvent(CBitEnumSetEvent& event) = 0;
    virtual bool OnComboBoxSetEvent(CComboBoxSetEvent& event) = 0;
    virtual bool OnTextDataSetEvent(CTextDataSetEvent& event) = 0;
    virtual bool OnReservedEvent(CUIEventBase& event) = 0;
    virtual bool OnOptionSetEvent(COptionSetEvent& event) = 0;
};

}  // namespace tavrik
