// The frame application's part: loads the component, hosts its control in a main window
// with the demo DTM, drives Init and the release, and offers the Device menu that makes the
// DTM push updates. With --press, --screenshot and --script it runs the UI once without a
// person.
#pragma once

#include "common/com.h"
#include "dtm/call_trace.h"
#include "dtm/demo_dtm.h"
#include "frame/frame_component.h"
#include "frame/frame_main_window.h"
#include "frame/frame_options.h"
#include "frame/frame_script.h"
#include "host/component_interfaces.h"
#include "host/dtm_interfaces.h"

#include <QPointer>
#include <QString>

#include <memory>

class QAction;

namespace tavrik {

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

    explicit CFrameHost(const CFrameOptions& options);
    ~CFrameHost();
    CFrameHost(const CFrameHost&) = delete;
    CFrameHost& operator=(const CFrameHost&) = delete;

    // Loads, activates, initialises and shows. Answers the exit code when the frame must
    // stop at once (after a one-line message on stderr), else kKeepRunning: the event loop
    // then runs until the UI is released.
    int Start();
    // Takes the UI down if it is still up, closes the trace and answers the program's exit
    // code: `code`, or kExitBadArguments when the trace lost a line and the run would
    // otherwise have ended 0. A lost trace is said on stderr in either case.
    int Shutdown(int code);

    // The function-call document given to Init.
    static QString FunctionCallDocument(const QString& invokeId, std::uint32_t functionId);

private:
    int Fail(int code, const QString& message) const;
    void TakeDown();
    bool LoadProfile(CDeviceProfile* profile, QString* error) const;
    void BuildWindow();
    void BuildDeviceMenu();
    QAction* AddToggle(const char* objectName, const QString& text, bool checked,
                       HRESULT (CDemoDtm::*change)(bool));
    void AskSecondLine();

    // Lets posted layout requests and timers run, so that what follows sees the laid-out UI.
    static void Settle();
    void RunUnattended();
    void RunScript();
    bool Press(int actionId);
    bool SaveScreenshot();

    // The DTM's CloseUI lands here; the release runs from the event loop, never inside
    // the control's own call.
    void RequestRelease();
    void Release();
    void Deactivate();
    void Finish(int code);

    HRESULT Traced(const char* interfaceName, const char* call, const QJsonObject& args,
                   const CCallTrace::Body& body);

    CFrameOptions m_options;
    std::unique_ptr<CCallTrace> m_trace;  // first in, last out: teardown calls are traced
    CFrameScript m_script;
    CFrameComponent m_component;
    ComPtr<CDemoDtm> m_dtm;
    ComPtr<IUnknown> m_control;
    ComPtr<IInPlaceControl> m_inPlace;
    ComPtr<IDtmActiveXControl> m_dtmControl;
    std::unique_ptr<CFrameMainWindow> m_window;
    QPointer<QWidget> m_controlWindow;
    bool m_active = false;  // in place active: the control's window exists
    bool m_releaseQueued = false;
    bool m_closing = false;     // the main window may close now
    bool m_unattended = false;  // --screenshot or --script: nobody is there to answer
    int m_exitCode = kExitOk;
};

}  // namespace tavrik
