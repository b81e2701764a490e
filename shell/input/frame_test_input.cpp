// libtavrik-frame-input.so: the frame's script input on Qt's test library. Loaded by the
// frame (shell/frame_script_input.cpp) when a script or a pressed button first needs it; it
// exports its entry point alone.
#include "shell/frame_script_input.h"

#include <QTest>

namespace {

class CTestInput final : public tavrik::IFrameScriptInput {
public:
    void KeyClick(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) override {
        QTest::keyClick(target, key, modifiers);
    }
    void KeyClick(QWidget* target, char character) override { QTest::keyClick(target, character); }
    void SendTextKey(QWidget* target, bool press, const QString& text) override {
        QTest::sendKeyEvent(press ? QTest::Press : QTest::Release, target, Qt::Key_unknown, text,
                            Qt::NoModifier);
    }
    void MousePress(QWidget* widget, QPoint point) override {
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, point);
    }
    void MouseRelease(QWidget* widget, QPoint point) override {
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, point);
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) tavrik::IFrameScriptInput*
TavrikFrameScriptInput() {
    static CTestInput input;
    return &input;
}
