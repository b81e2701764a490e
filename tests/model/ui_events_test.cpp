/*
 * Checks how UI events reach an IUIEventCallback and what they carry. Accept on an event calls the
 * handler for its kind, returns that handler's answer, and leaves any failure the handler set on
 * the event for the raiser to read. RecordingCallback and the DispatchCases table feed the two
 * dispatch tests; the others build events directly and read back their ids, tags, values and
 * entries.
 */
#include "tavrik/model/action_event.h"
#include "tavrik/model/bit_enum_set_event.h"
#include "tavrik/model/choice_collection.h"
#include "tavrik/model/combo_box_set_event.h"
#include "tavrik/model/option_set_event.h"
#include "tavrik/model/text_data_set_event.h"
#include "tavrik/model/ui_event_callback.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/model/view_request_event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// Records which handler ran with which event, answers `answer`, and optionally rejects.
class RecordingCallback : public IUIEventCallback {
public:
    bool answer = false;
    QString rejectWith;
    // Independent of `answer`: a handler can fail the event and still report it as not handled.
    bool reject = false;
    std::vector<std::string> calls;
    // Not owned; it points at the caller's event and is valid only while that event lives.
    const CUIEventBase* lastEvent = nullptr;

    bool OnActionEvent(CActionEvent& e) override { return Record("OnActionEvent", e); }
    bool OnViewActivatedEvent(CViewActivatedEvent& e) override {
        return Record("OnViewActivatedEvent", e);
    }
    bool OnViewRequestEvent(CViewRequestEvent& e) override {
        return Record("OnViewRequestEvent", e);
    }
    bool OnBitEnumSetEvent(CBitEnumSetEvent& e) override { return Record("OnBitEnumSetEvent", e); }
    bool OnComboBoxSetEvent(CComboBoxSetEvent& e) override {
        return Record("OnComboBoxSetEvent", e);
    }
    bool OnTextDataSetEvent(CTextDataSetEvent& e) override {
        return Record("OnTextDataSetEvent", e);
    }
    // No dispatch case expects this handler, so an event that landed here would fail the
    // comparison of `calls`.
    bool OnReservedEvent(CUIEventBase& e) override { return Record("OnReservedEvent", e); }
    bool OnOptionSetEvent(COptionSetEvent& e) override { return Record("OnOptionSetEvent", e); }

private:
    bool Record(const char* handler, CUIEventBase& event) {
        calls.push_back(handler);
        lastEvent = &event;
        if (reject) event.SetFailed(rejectWith);
        return answer;
    }
};

// One event kind: the handler it must reach, its GetKind number, and a factory, because an event
// keeps its failed state and each run needs a new one.
struct DispatchCase {
    const char* handler;
    int kind;
    std::function<std::unique_ptr<CUIEventBase>()> make;
};

const std::vector<DispatchCase>& DispatchCases() {
    static const std::vector<DispatchCase> cases = {
        {"OnTextDataSetEvent", 2,
         [] { return std::make_unique<CTextDataSetEventImpl>(1, 2, "t", "x", true); }},
        {"OnActionEvent", 3, [] { return std::make_unique<CActionEventImpl>(3); }},
        {"OnViewRequestEvent", 4, [] { return std::make_unique<CViewRequestEventImpl>(1); }},
        {"OnComboBoxSetEvent", 6,
         [] { return std::make_unique<CComboBoxSetEventImpl>(1, 2, "t", CChoice(), -1); }},
        {"OnBitEnumSetEvent", 8,
         [] { return std::make_unique<CBitEnumSetEventImpl>(1, 2, "t", 5u, true); }},
        {"OnViewActivatedEvent", 9, [] { return std::make_unique<CViewActivatedEventImpl>(1); }},
        {"OnOptionSetEvent", 12,
         [] { return std::make_unique<COptionSetEventImpl>(1, 2, "t", CChoice()); }},
    };
    return cases;
}

// Both answers are tried so that an Accept returning a constant would be caught. Comparing the
// whole `calls` vector also catches a second handler running, and the pointer check shows that the
// handler got the event itself and not a copy.
TEST(UIEvents, EachKindCallsItsOwnHandlerAndPassesItsAnswerBack) {
    for (const DispatchCase& c : DispatchCases()) {
        for (const bool answer : {false, true}) {
            SCOPED_TRACE(std::string(c.handler) + (answer ? " handled" : " not handled"));
            const std::unique_ptr<CUIEventBase> event = c.make();
            RecordingCallback callback;
            callback.answer = answer;

            EXPECT_EQ(event->GetKind(), c.kind);
            EXPECT_EQ(event->Accept(callback), answer);
            EXPECT_EQ(callback.calls, std::vector<std::string>{c.handler});
            EXPECT_EQ(callback.lastEvent, event.get());
        }
    }
}

TEST(UIEvents, HandlerFailureReachesTheRaiser) {
    struct Case {
        const char* name;
        bool reject;
        QString message;
        bool expectFailed;
    };
    // In the first case `reject` is false, so "ignored" stays in the callback and the event's text
    // must remain empty.
    const Case cases[] = {
        {"untouched", false, "ignored", false},
        {"rejected with a message", true, "Value too large", true},
        // An empty message still puts the control into its error state.
        {"rejected without a message", true, QString(), true},
    };
    for (const DispatchCase& kind : DispatchCases()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.handler) + ": " + c.name);
            const std::unique_ptr<CUIEventBase> event = kind.make();
            EXPECT_FALSE(event->IsFailed());
            EXPECT_TRUE(event->GetFailureText().isEmpty());

            RecordingCallback callback;
            callback.reject = c.reject;
            callback.rejectWith = c.message;
            event->Accept(callback);

            // The failed state cannot be derived from the text: in the last case the text is empty
            // and the event has failed all the same.
            EXPECT_EQ(event->IsFailed(), c.expectFailed);
            EXPECT_EQ(event->GetFailureText(), c.expectFailed ? c.message : QString());
        }
    }
}

// The ids in the four events all differ, with views 10 to 13 and controls 20 to 23, so swapped
// constructor arguments or getters show up.
TEST(UIEvents, ValueEventsKeepViewAndControlIdsApart) {
    const CChoice entry("DCF file", "dcf", 2);
    const CTextDataSetEventImpl text(10, 20, "name", "abc", false);
    // Uses the highest and lowest of 32 bits, so losing the upper half would leave 1 and fail the
    // check.
    const CBitEnumSetEventImpl bits(11, 21, "mask", 0x80000001u, true);
    const COptionSetEventImpl option(12, 22, "format", entry);
    const CComboBoxSetEventImpl combo(13, 23, "folder", entry, 4);

    EXPECT_EQ(text.GetViewId(), 10);
    EXPECT_EQ(text.GetControlId(), 20);
    EXPECT_EQ(text.GetTag(), "name");
    EXPECT_EQ(text.GetText(), "abc");
    EXPECT_FALSE(text.IsValid());

    EXPECT_EQ(bits.GetViewId(), 11);
    EXPECT_EQ(bits.GetControlId(), 21);
    EXPECT_EQ(bits.GetTag(), "mask");
    EXPECT_EQ(bits.GetValue(), 0x80000001u);
    EXPECT_TRUE(bits.IsValid());

    EXPECT_EQ(option.GetViewId(), 12);
    EXPECT_EQ(option.GetControlId(), 22);
    EXPECT_EQ(option.GetTag(), "format");
    EXPECT_EQ(option.GetSelectedEntry(), entry);

    EXPECT_EQ(combo.GetViewId(), 13);
    EXPECT_EQ(combo.GetControlId(), 23);
    EXPECT_EQ(combo.GetTag(), "folder");
    EXPECT_EQ(combo.GetSelectedEntry(), entry);
    EXPECT_EQ(combo.GetSelectedIndex(), 4);

    EXPECT_EQ(CViewActivatedEventImpl(7).GetViewId(), 7);
    EXPECT_EQ(CViewRequestEventImpl(8).GetViewId(), 8);
}

TEST(UIEvents, SelectionEventsOwnACopyOfTheEntry) {
    CChoiceCollection choices;
    choices.Add(CChoice("EDS file", "eds", 1));
    // Adding an entry does not select it; without this call the index would be -1 and the entry
    // empty, as in the next test.
    choices.SetSelectedIndex(0);
    const CComboBoxSetEventImpl combo(1, 2, "format", choices.GetSelected(),
                                      choices.GetSelectedIndex());
    const COptionSetEventImpl option(1, 3, "format", choices.GetSelected());

    choices.Clear();
    // The new entry takes index 0, the index the combo event carries. An event that looked its
    // entry up again would now find "other" instead of "eds".
    choices.Add(CChoice("Other", "other"));

    EXPECT_EQ(combo.GetSelectedEntry().GetTag(), "eds");
    EXPECT_EQ(option.GetSelectedEntry().GetCaption(), "EDS file");
}

TEST(UIEvents, ComboBoxWithoutSelectionCarriesTheEmptyEntry) {
    CChoiceCollection choices;
    choices.Add(CChoice("EDS file", "eds"));
    const CComboBoxSetEventImpl event(1, 2, "format", choices.GetSelected(),
                                      choices.GetSelectedIndex());
    EXPECT_EQ(event.GetSelectedIndex(), -1);
    EXPECT_TRUE(event.GetSelectedEntry().IsEmpty());
}

TEST(UIEvents, ActionEventCheckStateAndTag) {
    CActionEventImpl plain(3);
    EXPECT_EQ(plain.GetActionId(), 3);
    EXPECT_EQ(plain.GetCheckState(), CActionEvent::kCheckStateNotCheckable);
    // The numeric values are fixed too: checked is 0, unchecked 1 and not checkable 2. Testing the
    // state as a boolean would therefore read checked as false.
    EXPECT_EQ(plain.GetCheckState(), 2);
    EXPECT_TRUE(plain.GetTag().isEmpty());

    plain.SetTag("apply");
    plain.SetCheckState(CActionEvent::kCheckStateChecked);
    EXPECT_EQ(plain.GetTag(), "apply");
    EXPECT_EQ(plain.GetCheckState(), 0);

    const CActionEventImpl toolbar(40001, CActionEvent::kCheckStateUnchecked);
    EXPECT_EQ(toolbar.GetActionId(), 40001);
    EXPECT_EQ(toolbar.GetCheckState(), 1);
}

}  // namespace
}  // namespace tavrik
