// The process-wide keyboard navigation registry: groups of up to five area windows between
// which Tab and Shift+Tab move the focus. An application-wide event filter does the moving
// while at least one window is registered.
#pragma once

class QWidget;

namespace tavrik {

// The key of one frame's group (the frame's own address serves).
using KeyboardGroupKey = const void*;

// member 0..4; false for a larger member number or when the filter cannot be installed.
bool RegisterTabWindow(KeyboardGroupKey key, unsigned int member, QWidget* window);
// Empties the member; removes the group when none of its windows exists any more, and
// the filter when no group is left.
void UnregisterTabWindow(KeyboardGroupKey key, unsigned int member);
// Whether the application-wide filter is in place (for tests and diagnostics).
bool IsKeyboardFilterInstalled();
// The first widget inside the window (the window itself included) that Tab would stop at
// once the window is shown: a tab stop that is enabled and not hidden inside the window.
// Null when there is none.
QWidget* FirstTabStopIn(QWidget* window);

}  // namespace tavrik
