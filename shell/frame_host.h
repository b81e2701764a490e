// The frame application's part: creates a control, hosts it in a main window with the demo
// DTM, drives Init and the release, and offers the Device menu that makes the DTM push
// updates. With presses, a screenshot or a script it runs the UI once without a person.
// tavrik-frame hosts the component it loads; tavrik-preview hosts its own control.
#pragma once

#include "tavrik/common/com.h"
#include "dtm/call_trace.h"
#include "dtm/demo_dtm.h"
#include "shell/first_paint.h"
#include "shell/frame_function.h"
#include "shell/frame_main_window.h"
#include "shell/frame_script.h"
#include "tavrik/host/component_interfaces.h"
#include "tavrik/common/dtm_interfaces.h"

#include <QList>
#include <QLocale>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace tavrik {

// Where the hosted control comes from.
class IFrameControlSource {
public:
    virtual ~IFrameControlSource() = default;
    // A new control object, or null with a one-line `error`.
    virtual ComPtr<IUnknown> CreateControl(QString* error) = 0;
    // How messages about the control name where it came from (a library path).
    virtual QString ControlOrigin() const = 0;
    // Whether a control can be made, asked before one is: false with the reason in words (where
    // it looked) when it surely cannot.
    virtual bool Available(QString* reason) const {
        (void)reason;
        return true;
    }
};

struct CFrameHostSettings {
    // The name its messages start with and its window title ends with.
    QString program = QStringLiteral("tavrik-frame");
    // What the window title names; empty = the device.
    QString windowTitle;
    QString dtmProfile;  // empty = the built-in device
    QString deviceFile;  // an EDS or DCF the demo DTM becomes, over the profile's device
    // deviceFile as its user has already read it (CDeviceFileRead::Start); null = read here.
    std::shared_ptr<CDeviceFileRead> deviceRead;
    QString trace;       // a file, "-" for standard output, empty = no trace
    QString invokeId = QStringLiteral("{6E0C2A71-93D4-4B58-A1F3-5D7B9E2C4A60}");  // the first Init's
    // The function shown first, and the function id of its call document; a function shown
    // later has its own (DefaultFunctionId) and a new invoke id.
    FrameFunction function = FrameFunction::Export;
    std::uint32_t functionId = 1;
    QString screenshot;  // a PNG to write, then close the UI and exit
    QString script;      // commands to run once the UI is shown, then exit
    ScriptDialect scriptDialect = ScriptDialect::Frame;  // of the first function's lines
    ScriptDialect exportScriptDialect = ScriptDialect::Frame;  // after `function export`
    QSize size;        // invalid = the control's own extent
    // Without a size: once shown, the window grows until every application view fits,
    // within the screen.
    bool fitViews = false;
    QList<int> press;  // action buttons to click once the UI is shown, in order
    // Once the window is first painted and its file lists hold all their rows, say "shown MS"
    // (since `started`) on standard error, close the UI as Cancel does, and once every window
    // is gone say "released MS" (since the close).
    bool timing = false;
    TimingClock::time_point started = TimingClock::now();  // main's start
    // The language the frame speaks and asks its DTM and components to speak ("de", "en",
    // "de_DE"); empty = the locale's.
    QString language;
};

// The locale of the frame's language: that of `settings.language`, else the system's. The
// frame makes it the application's default locale; the DTM's texts, Qt's and the library's
// translations follow it.
QLocale FrameLocale(const CFrameHostSettings& settings);

class CFrameHost {
public:
    // Exit codes of the program.
    static constexpr int kExitOk = 0;
    static constexpr int kExitNotReleased = 1;
    static constexpr int kExitBadArguments = 2;
    static constexpr int kExitNoComponent = 3;
    static constexpr int kExitBadProfile = 4;
    static constexpr int kExitBadScript = 5;
    static constexpr int kKeepRunning = -1;

    // `source` must outlive the host.
    CFrameHost(const CFrameHostSettings& settings, IFrameControlSource& source);
    ~CFrameHost();
    CFrameHost(const CFrameHost&) = delete;
    CFrameHost& operator=(const CFrameHost&) = delete;

    // The parameters function's control comes from `source`, which must outlive the host: the
    // Device menu then offers both functions, each in place of the other. Without it the host
    // shows the export function's control (the one given to the constructor) alone.
    void SetParametersSource(IFrameControlSource* source) { m_parametersSource = source; }

    // Runs right after Init: answers kKeepRunning for the UI to be shown, or the exit code
    // to stop with (having said why); the UI is then released in order at once.
    void SetStartCheck(std::function<int()> check) { m_startCheck = std::move(check); }
    // For a start check that stops the run for what its user read of the device file: the
    // rules the file breaks are then not told at the end, as when the user stops before Start.
    void ForgetDeviceRead() { m_deviceRead.reset(); }

    // Creates, activates, initialises and shows. Answers the exit code when the frame must
    // stop at once (after a one-line message on stderr), else kKeepRunning: the event loop
    // then runs until the UI is released.
    int Start();
    // Takes the UI down if it is still up, closes the trace and answers the program's exit
    // code: `code`, or kExitBadArguments when the trace lost a line and the run would
    // otherwise have ended 0. A lost trace is said on stderr in either case.
    int Shutdown(int code);

    // The function-call document given to Init.
    static QString FunctionCallDocument(const QString& invokeId, std::uint32_t functionId);

    // Closes the UI from the event loop, as the DTM's CloseUI does.
    void RequestRelease();

    // Shows `function` in place of the one shown, as the Device menu does: the UI shown is
    // released as Cancel releases it, then the function's control is made, activated and
    // initialised on the same DTM. False with the reason when the UI refused to be released
    // (it stays) or the function's control cannot be made (the one shown before comes back).
    bool ChooseFunction(FrameFunction function, QString* error);

private:
    // One line on standard error, "PROGRAM: message".
    void PrintLine(const QString& message) const;
    int Fail(int code, const QString& message) const;
    void TakeDown();
    bool LoadProfile(CDeviceProfile* profile, QString* error) const;
    // The device file's reading done and the rules it breaks told on their lines; false with
    // the reason when it or its dictionary does not read.
    bool FinishDeviceRead(QString* error);
    // The same once the window shows: an unreadable dictionary ends the run with exit 4.
    bool FinishShownDeviceRead();
    void BuildWindow();
    // Gives the control's site this size and the window its menu bar above it.
    void ResizeControlSite(QSize size);
    void BuildDeviceMenu();
    // "Parameters…" and "Export device description…", when the host has both functions.
    void AddFunctionActions(QMenu* menu);
    void UpdateFunctionActions();
    // The source of the function's control; null when the host has none, with the error
    // saying so where one is asked for.
    IFrameControlSource* Source(FrameFunction function, QString* error = nullptr) const;
    // Makes the function's control and asks it for its faces (m_control, m_inPlace,
    // m_dtmControl); false with the error, the exit code kExitNoComponent's.
    bool CreateControl(FrameFunction function, QString* error);
    // Activates the control made in the control site, sizes the site to its extent and
    // initialises it with a call document of `functionId`; false with the error when it
    // cannot be activated.
    bool OpenControl(const QString& invokeId, std::uint32_t functionId, QString* error);
    void ChooseFromMenu(FrameFunction function);
    QAction* AddToggle(const char* objectName, const QString& text, bool checked,
                       HRESULT (CDemoDtm::*change)(bool));
    void AskSecondLine();

    // Lets posted layout requests and timers run, so that what follows sees the laid-out UI.
    static void Settle();
    void FitViews();
    void RunUnattended();
    void RunScript();
    bool Press(int actionId);
    bool SaveScreenshot();
    // Presses Cancel, and releases a control that does not ask its DTM to close all the same.
    void CloseAsCancel();
    // --timing: the window painted, the file lists complete; says so and closes.
    void ShowTimed();

    // The DTM's CloseUI lands in RequestRelease; the release runs from the event loop, never
    // inside the control's own call.
    void Release();
    // PrepareToRelease and, when the control agrees, the deactivation; false on a refusal.
    bool ReleaseInOrder(HRESULT* status);
    void Deactivate();
    void Finish(int code);

    HRESULT Traced(const char* interfaceName, const char* call, const QJsonObject& args,
                   const CCallTrace::Body& body);

    CFrameHostSettings m_settings;
    IFrameControlSource& m_source;
    IFrameControlSource* m_parametersSource = nullptr;
    FrameFunction m_function = FrameFunction::Export;  // the one shown
    QString m_controlOrigin;                           // where its control came from
    QPointer<QAction> m_functionActions[2];            // by FrameFunction
    bool m_sizeStated = false;  // the control's layout stated the size the site took
    std::function<int()> m_startCheck;
    std::unique_ptr<CCallTrace> m_trace;  // first in, last out: teardown calls are traced
    CFrameScript m_script;
    ComPtr<CDemoDtm> m_dtm;
    ComPtr<IUnknown> m_control;
    ComPtr<IInPlaceControl> m_inPlace;
    ComPtr<IDtmActiveXControl> m_dtmControl;
    std::unique_ptr<CFrameMainWindow> m_window;
    QPointer<QWidget> m_controlWindow;
    bool m_active = false;  // in place active: the control's window exists
    bool m_releaseQueued = false;
    bool m_closing = false;     // the main window may close now
    bool m_unattended = false;  // --screenshot, --script or --timing: nobody is there to answer
    std::unique_ptr<CFirstPaintWatch> m_firstPaint;  // --timing
    // A device file read on while the export dialog is built and shown, finished once it is
    // painted (FinishShownDeviceRead).
    std::shared_ptr<CDeviceFileRead> m_deviceRead;
    std::unique_ptr<CFirstPaintWatch> m_deviceWatch;
    bool m_timedListed = false;                      // --timing: the file lists are complete
    std::optional<TimingClock::time_point> m_timedClose;  // --timing: when Cancel was pressed
    int m_exitCode = kExitOk;
    // The device file's dictionary turned out unreadable after the window showed: the run ends
    // with kExitBadProfile, whatever else was under way.
    bool m_deviceFailed = false;
};

}  // namespace tavrik
