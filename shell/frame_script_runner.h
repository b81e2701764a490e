// Carries out a script's commands on the hosted control as a person would: through key and
// mouse events on its widgets, so that a disabled widget ignores them as it would ignore the
// person. The DTM's side (answers, updates) goes through the demo DTM. tavrik-frame and
// tavrik-preview both run their scripts here.
#pragma once

#include "shell/frame_script.h"

#include <QString>

#include <functional>

class QMainWindow;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavrik {

class CDemoDtm;
class IFrameScriptInput;

// Waits until every file list inside the window has all its rows (the list reads its folder
// in the background), at most `timeoutMs`; false when one is still reading then.
bool WaitForFileListings(QWidget* window, int timeoutMs);

// Saves a PNG of the window as every file of the frame is written: whole or not at all, and
// only where nothing, a regular file or a link to one is (CAtomicFileWriter). False with the
// reason otherwise.
bool SaveWindowPicture(QWidget* window, const QString& path, QString* reason);

class CFrameScriptRunner {
public:
    // `controlWindow` answers the control's window while the UI is up and null once it has
    // been released; `settle` lets posted events and timers run.
    CFrameScriptRunner(QMainWindow* frameWindow, CDemoDtm* dtm,
                       std::function<QWidget*()> controlWindow, std::function<void()> settle);

    // The `function` command hands its function to `choose`, which shows it in place of the
    // one shown (false with the reason when it cannot: the UI refused to be released, the
    // component cannot be loaded). Without it the command cannot be carried out.
    void SetFunctionChooser(std::function<bool(FrameFunction, QString* error)> choose) {
        m_chooseFunction = std::move(choose);
    }

    // Runs the commands in order and lets the UI settle after each. Stops without error when
    // the UI is released before the end. False with `error` "LINE: reason" when a line
    // cannot be carried out (a widget that does not exist or went away while the command
    // ran, a file that cannot be written). A command holds what it drives by QPointer
    // across every step that may run the event loop.
    bool Run(const QList<ScriptCommand>& commands, QString* error);

private:
    bool Execute(const ScriptCommand& command);
    bool Fail(const QString& what);

    QWidget* FindWidget(const QString& name) const;
    // The widget, or null after failing with "unknown widget" and the nearest name there is
    // ("15" for "control15", a control named by its id).
    QWidget* RequireWidget(const QString& name);
    QString NearestWidgetName(const QString& name) const;
    // Ends a command whose widget went away while it ran (a step of it ran the event loop,
    // where a reload may rebuild the views): false with the error naming the widget, or true
    // when the whole UI has been released, which ends the run without error.
    bool WentAway(const QString& name);
    // The widget with the keyboard focus when it lies in the frame's window, else `fallback`.
    QWidget* FocusedWidget(QWidget* fallback) const;
    static QTreeWidgetItem* NavigationEntry(QTreeWidget* tree, const QString& path);
    // Lets the file list read its folder (it does so in the background), at most `timeoutMs`.
    void WaitForListings(int timeoutMs) const;

    bool Type(const ScriptCommand& command);
    bool Clear(const ScriptCommand& command);
    bool Choose(const ScriptCommand& command);
    bool Folder(const ScriptCommand& command);
    bool Pick(const ScriptCommand& command);
    bool Click(const ScriptCommand& command);
    bool ClickWidget(const ScriptCommand& command);
    bool Keys(const ScriptCommand& command);
    bool Select(const ScriptCommand& command);
    bool Tab(const ScriptCommand& command);
    bool Update(const ScriptCommand& command);
    bool Resize(const ScriptCommand& command);
    void Wait(int milliseconds) const;
    bool Dump(const ScriptCommand& command);
    bool Screenshot(const ScriptCommand& command);
    bool ChooseFunction(const ScriptCommand& command);

    QMainWindow* m_frameWindow;
    CDemoDtm* m_dtm;
    std::function<QWidget*()> m_controlWindow;
    std::function<void()> m_settle;
    std::function<bool(FrameFunction, QString*)> m_chooseFunction;
    // Loaded by the first command that presses a key or clicks.
    IFrameScriptInput* m_input = nullptr;
    QString m_error;
};

}  // namespace tavrik
