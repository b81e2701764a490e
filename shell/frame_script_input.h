// The keys and clicks of a script, and the buttons the frame presses for a person (--press,
// Cancel at the end of --timing or --screenshot), reach the widgets through Qt's test input,
// which delivers them as the platform delivers a person's. Qt's test library is loaded only
// then: the input lives in a library of its own (libtavrik-frame-input.so, built from
// shell/input/), installed beside the components, so a frame that shows a UI and is left to a
// person never loads it.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace tavrik {

class IFrameScriptInput {
public:
    // A key pressed and released on `target`, with the modifiers held.
    virtual void KeyClick(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) = 0;
    // The key of an ASCII character.
    virtual void KeyClick(QWidget* target, char character) = 0;
    // A key press (or release) without a key code that carries `text`: a character outside
    // ASCII.
    virtual void SendTextKey(QWidget* target, bool press, const QString& text) = 0;
    // The left mouse button pressed or released at `point` of `widget`.
    virtual void MousePress(QWidget* widget, QPoint point) = 0;
    virtual void MouseRelease(QWidget* widget, QPoint point) = 0;

protected:
    ~IFrameScriptInput() = default;
};

// The input, its library loaded the first time it is asked for, or null with the reason
// when the library is not there or cannot be loaded. The library is looked for by absolute
// paths only: beside the program (the build tree), in the component folder named relative to
// the program, then where the build installs it.
IFrameScriptInput* FrameScriptInput(QString* error);

// A left click at `point` of `widget` as a press and a release; a press that took the widget
// away gets no release. True when the widget is still there.
bool ClickAt(IFrameScriptInput& input, QWidget* widget, QPoint point);

// Lets events and timers run for `milliseconds` (deferred deletes included), as a person's
// pause would.
void RunEventsFor(int milliseconds);

}  // namespace tavrik
