#include "shell/frame_host.h"
#include "dtm/device_file_description.h"
#include "dtm/device_file_read.h"
#include "dtm/device_layout.h"

#include "tavrik/common/status_text.h"
#include "tavrik/common/xml.h"
#include "shell/frame_script_input.h"
#include "shell/frame_script_runner.h"
#include "shell/frame_style.h"
#include "shell/frame_view_fit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonObject>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavrik {

namespace {

// How often the frame looks whether the device file's reading is done once the window shows.
constexpr int kDeviceReadPollMs = 5;

// Running out of this time does not end the run: a line is printed and the screenshot or timing
// goes on with the rows read so far.
constexpr int kScreenshotListingTimeoutMs = 60000;

constexpr const char* kFunctionCallSchema = "x-schema:DTMFunctionCallSchema.xml";
constexpr const char* kFunctionsSchema = "x-schema:DTMFunctionsSchema.xml";

// The pictures of the built-in device: beside the program (the build tree), else in the
// installed data folder. No folder of the tree the program was built in is ever looked at:
// whoever can make that path would choose what an installed program shows.
QString ImageFolder() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/examples/");
    if (QFileInfo::exists(beside + QStringLiteral("demo-device.png"))) return beside;
#ifdef TAVRIK_BIN_TO_EXAMPLES
    // Installed: in the data folder, named relative to the program's folder.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                              QStringLiteral("/" TAVRIK_BIN_TO_EXAMPLES)) +
                              QLatin1Char('/');
    if (QFileInfo::exists(installed + QStringLiteral("demo-device.png"))) return installed;
#endif
    return beside;
}

}  // namespace

CFrameHost::CFrameHost(const CFrameHostSettings& settings, IFrameControlSource& source)
    : m_settings(settings),
      m_source(source),
      m_script(settings.scriptDialect, settings.exportScriptDialect),
      m_unattended(!settings.screenshot.isEmpty() || !settings.script.isEmpty() ||
                   settings.timing) {}

void CFrameHost::PrintLine(const QString& message) const {
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s: %s\n", m_settings.program.toLocal8Bit().constData(),
                 line.toLocal8Bit().constData());
    std::fflush(stderr);
}

CFrameHost::~CFrameHost() {
    TakeDown();
}

void CFrameHost::TakeDown() {
    // A frame that ends while the control is still up (a veto in unattended mode, or the
    // event loop ended by someone else) still takes it down in order.
    Deactivate();
    // The handler captures this host, and another holder of a reference could keep the DTM alive
    // longer than the host, so it is cleared before ours is dropped.
    if (m_dtm) m_dtm->SetCloseRequestHandler(nullptr);
    m_dtm = nullptr;
    // The window goes last because the control's own window sits inside its container until the
    // control is deactivated.
    m_window.reset();
}

QLocale FrameLocale(const CFrameHostSettings& settings) {
    return settings.language.isEmpty() ? QLocale::system() : QLocale(settings.language);
}

int CFrameHost::Shutdown(int code) {
    if (m_deviceFailed) code = kExitBadProfile;
    TakeDown();
    if (m_timedClose) {
        // Widgets handed to deleteLater are gone only once their deferred delete has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrintTimingLine("released", MillisecondsSince(*m_timedClose));
        m_timedClose.reset();
    }
    // A run that ended before the device file's reading was done still tells what it found.
    if (QString unread; !FinishDeviceRead(&unread)) {
        PrintLine(unread);
        if (code == kExitOk) code = kExitBadProfile;
    }
    if (!m_trace) return code;
    QString error;
    if (m_trace->Close(&error)) return code;
    // A failure of its own tells more than the lost trace; the line is said all the same.
    PrintLine(QStringLiteral("cannot write the trace %1: %2").arg(m_settings.trace, error));
    return code == kExitOk ? kExitBadArguments : code;
}

int CFrameHost::Fail(int code, const QString& message) const {
    PrintLine(message);
    return code;
}

QString CFrameHost::FunctionCallDocument(const QString& invokeId, std::uint32_t functionId) {
    const QString callSchema = QString::fromLatin1(kFunctionCallSchema);
    const QString functionsSchema = QString::fromLatin1(kFunctionsSchema);
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    // Declared before the first element is started, both namespaces are written on the root
    // element, and the attribute functionId gets the prefix fdt from there.
    writer.writeDefaultNamespace(callSchema);
    writer.writeNamespace(functionsSchema, QStringLiteral("fdt"));
    writer.writeStartElement(callSchema, QStringLiteral("FDT"));
    writer.writeStartElement(callSchema, QStringLiteral("FunctionCall"));
    writer.writeAttribute(functionsSchema, QStringLiteral("functionId"),
                          QString::number(functionId));
    writer.writeAttribute(QStringLiteral("invokeId"), XmlSafeText(invokeId));
    writer.writeEndElement();
    writer.writeEndElement();
    // Auto formatting puts line breaks around elements; those at the ends of the text are cut.
    return text.trimmed();
}

bool CFrameHost::LoadProfile(CDeviceProfile* profile, QString* error) const {
    *profile = CDeviceProfile::BuiltIn(ImageFolder(), FrameLocale(m_settings));
    // --device, else the profile's "deviceFile" (relative to the profile's folder): only then
    // is the profile read before the device, and again over it below.
    QString path = m_settings.deviceFile;
    if (path.isEmpty()) {
        if (!m_settings.dtmProfile.isEmpty() && !profile->ApplyFile(m_settings.dtmProfile, error))
            return false;
        if (profile->deviceFilePath.isEmpty()) return true;
        path = QFileInfo(m_settings.dtmProfile).absoluteDir().filePath(profile->deviceFilePath);
    }
    // The dialog shows the device's identity, read at once; the whole file is read and
    // checked meanwhile, and finished before the window shows (Start).
    CDeviceFileError problem;
    std::shared_ptr<CDeviceFileRead> read =
        m_settings.deviceRead && path == m_settings.deviceFile ? m_settings.deviceRead
                                                               : CDeviceFileRead::Start(path, &problem);
    if (!read) {
        *error = problem.Message();
        return false;
    }
    CDeviceDescription device = read->Identity();
    // The profile's "device" says what it changes of the device read, its node id and bit
    // rate for a DCF among them: applied again, over that device.
    *profile = CDeviceProfile::BuiltIn(ImageFolder(), FrameLocale(m_settings));
    profile->RemoveBuiltInPictures();
    // The DTM names the device it now is, in names cut as the layout of its parameters cuts
    // them: a name beyond the XML parser's limit would leave the DTM information unread and
    // the identification empty.
    const QString name = CutDeviceName(
        QStringList({device.vendorName, device.productName}).join(QLatin1Char(' ')).trimmed());
    if (!name.isEmpty()) profile->SetAttribute(QStringLiteral("name"), name);
    profile->SetAttribute(QStringLiteral("deviceDescription"), CutDeviceName(device.productName));
    profile->SetAttribute(QStringLiteral("tag"), device.nodeName.isEmpty()
                                                     ? QFileInfo(path).completeBaseName()
                                                     : CutDeviceName(device.nodeName));
    profile->values.insert(QStringLiteral("IDENTIFICATION_3RD_LINE"),
                           Variant(profile->NodeLine(device.nodeId, device.baudrate)));
    profile->device = std::move(device);
    // The profile's "device" now changes the device of the file, which it knows by this.
    profile->deviceRead = std::move(read);
    if (!m_settings.dtmProfile.isEmpty() && !profile->ApplyFile(m_settings.dtmProfile, error))
        return false;
    return true;
}

bool CFrameHost::FinishDeviceRead(QString* error) {
    if (!m_deviceRead) return true;
    const std::shared_ptr<CDeviceFileRead> read = std::move(m_deviceRead);
    if (!read->Finish(error)) return false;
    // The rules the file breaks are told on their lines; the device is read all the same.
    for (const CDeviceFileFinding& finding : read->Warnings())
        PrintLine(DeviceFileFindingMessage(read->Name(), finding));
    return true;
}

bool CFrameHost::FinishShownDeviceRead() {
    QString error;
    if (FinishDeviceRead(&error)) return true;
    PrintLine(error);
    m_exitCode = kExitBadProfile;
    m_deviceFailed = true;
    Release();
    if (!m_closing) Finish(m_exitCode);
    return false;
}

HRESULT CFrameHost::Traced(const char* interfaceName, const char* call, const QJsonObject& args,
                           const CCallTrace::Body& body) {
    // The trace is null when none was asked for. Callers count on the body having run either way,
    // since it makes the real call and fills their local variables.
    return CCallTrace::Record(m_trace.get(), "control", interfaceName, call, args, body);
}

int CFrameHost::Start() {
    QString error;
    if (!m_settings.script.isEmpty()) {
        switch (m_script.Load(m_settings.script, &error)) {
            case CFrameScript::LoadResult::Ok:
                break;
            case CFrameScript::LoadResult::Unreadable:
                return Fail(kExitBadArguments, error);
            case CFrameScript::LoadResult::BadLine:
                return Fail(kExitBadScript, error);
        }
    }
    if (!m_settings.trace.isEmpty()) {
        m_trace = CCallTrace::Open(m_settings.trace, &error);
        if (!m_trace) {
            return Fail(
                kExitBadArguments,
                QStringLiteral("cannot write the trace %1: %2").arg(m_settings.trace, error));
        }
    }
    CDeviceProfile profile;
    if (!LoadProfile(&profile, &error)) return Fail(kExitBadProfile, error);
    // The export dialog shows the device's identity alone: the rest of the device file is read
    // and checked while the dialog is built and shown. Another function needs the dictionary
    // at once.
    m_deviceRead = profile.deviceRead;
    if (m_settings.function != FrameFunction::Export && !FinishDeviceRead(&error))
        return Fail(kExitBadProfile, error);

    m_dtm = CDemoDtm::Create(profile, m_trace.get());
    m_dtm->SetCloseRequestHandler([this](const QString&) { RequestRelease(); });
    m_dtm->SetUnattended(m_unattended);
    // Without a message box (unattended, or a profile that answers by itself) this is the
    // only place a person learns why an export failed.
    m_dtm->SetOwnMessageHandler([this](const QString&, const QString& message) {
        PrintLine(QStringLiteral("DTM: ") + message);
    });

    // Before the first widget: the menu bar and the control's toolbars ask it for icons.
    CFrameStyle::Install();
    // The window asks for no font until it is shown, so it is made while the program may still
    // be reading the fonts; the control asks for its font as it is made.
    BuildWindow();
    if (!CreateControl(m_settings.function, &error)) return Fail(kExitNoComponent, error);
    if (!OpenControl(m_settings.invokeId, m_settings.functionId, &error))
        return Fail(kExitNoComponent, error);
    m_function = m_settings.function;
    UpdateFunctionActions();

    if (m_startCheck) {
        const int code = m_startCheck();
        if (code != kKeepRunning) {
            HRESULT status = S_OK;
            if (!ReleaseInOrder(&status)) Deactivate();
            return code;
        }
    }

    // Made before the watch of --timing, so that the first paint is told before the reading is
    // waited for.
    if (m_deviceRead) {
        m_deviceWatch = std::make_unique<CFirstPaintWatch>(m_window.get(), [this] {
            if (!m_deviceRead) return;
            m_deviceRead->Continue();
            // Told once it is done, without holding up what the window does meanwhile.
            auto* poll = new QTimer(m_window.get());
            poll->setInterval(kDeviceReadPollMs);
            QObject::connect(poll, &QTimer::timeout, m_window.get(), [this, poll] {
                if (m_deviceRead && !m_deviceRead->IsDone()) return;
                poll->stop();
                poll->deleteLater();
                FinishShownDeviceRead();
            });
            poll->start();
        });
    }
    if (m_settings.timing) {
        m_firstPaint = std::make_unique<CFirstPaintWatch>(m_window.get(), [this] {
            if (m_timedListed) ShowTimed();
        });
    }
    m_window->show();
    if (m_settings.fitViews && !m_settings.size.isValid() && !m_sizeStated) FitViews();
    if (m_unattended || !m_settings.press.isEmpty()) {
        QTimer::singleShot(0, m_window.get(), [this] { RunUnattended(); });
    }
    return kKeepRunning;
}

IFrameControlSource* CFrameHost::Source(FrameFunction function, QString* error) const {
    IFrameControlSource* source =
        function == FrameFunction::Export ? &m_source : m_parametersSource;
    if (!source && error)
        *error = QStringLiteral("%1 offers no %2 function")
                     .arg(m_settings.program, FrameFunctionName(function));
    return source;
}

bool CFrameHost::CreateControl(FrameFunction function, QString* error) {
    IFrameControlSource* source = Source(function, error);
    if (!source) return false;
    m_control = source->CreateControl(error);
    if (!m_control) return false;
    try {
        m_inPlace = QueryOptional<IInPlaceControl>(m_control.Get());
        m_dtmControl = QueryOptional<IDtmActiveXControl>(m_control.Get());
    } catch (const ComError& e) {
        *error = QStringLiteral("the control of %1 fails its query: %2")
                     .arg(source->ControlOrigin(), DescribeStatus(e.Code()));
    }
    if (error->isEmpty() && (!m_inPlace || !m_dtmControl)) {
        *error = QStringLiteral("the control of %1 has no %2 interface")
                     .arg(source->ControlOrigin(), m_inPlace ? QStringLiteral("IDtmActiveXControl")
                                                             : QStringLiteral("IInPlaceControl"));
    }
    if (!m_inPlace || !m_dtmControl) {
        m_dtmControl = nullptr;
        m_inPlace = nullptr;
        m_control = nullptr;
        return false;
    }
    m_controlOrigin = source->ControlOrigin();
    return true;
}

bool CFrameHost::OpenControl(const QString& invokeId, std::uint32_t functionId, QString* error) {
    // Held across every call into the control and the DTM: a call may end the run, and with
    // it what the members hold.
    const ComPtr<IInPlaceControl> inPlace = m_inPlace;
    const ComPtr<IDtmActiveXControl> dtmControl = m_dtmControl;
    const ComPtr<CDemoDtm> dtm = m_dtm;
    QSize extent;
    Traced("IInPlaceControl", "GetExtent", {}, [&](QJsonValue* result) {
        const HRESULT hr = inPlace->GetExtent(&extent);
        *result = QStringLiteral("%1x%2").arg(extent.width()).arg(extent.height());
        return hr;
    });
    const QSize size = m_settings.size.isValid()               ? m_settings.size
                       : extent.isValid() && !extent.isEmpty() ? extent
                                                               : QSize(640, 480);

    QWidget* container = m_window->centralWidget();
    QWidget* window = nullptr;
    const HRESULT activated =
        Traced("IInPlaceControl", "InPlaceActivate", {{"parent", true}}, [&](QJsonValue* result) {
            const HRESULT hr = inPlace->InPlaceActivate(container, &window);
            *result = window != nullptr;
            return hr;
        });
    m_active = SUCCEEDED(activated);
    if (!m_active) {
        *error = QStringLiteral("the control of %1 cannot be activated: %2")
                     .arg(m_controlOrigin, DescribeStatus(activated));
        return false;
    }
    m_controlWindow = window;
    if (window) container->layout()->addWidget(window);
    ResizeControlSite(size);

    const QString functionCall = FunctionCallDocument(invokeId, functionId);
    VARIANT_BOOL registered = VARIANT_FALSE;
    const QJsonObject initArgs{{"invokeId", invokeId}, {"functionCall", functionCall}, {"dtm", true}};
    const HRESULT init = Traced("IDtmActiveXControl", "Init", initArgs, [&](QJsonValue* result) {
        IUnknown* dtmObject = dtm.Get();
        const HRESULT hr = dtmControl->Init(invokeId, functionCall, dtmObject, &registered);
        *result = CCallTrace::Flag(registered);
        return hr;
    });
    if (FAILED(init)) PrintLine(QStringLiteral("Init answered %1").arg(DescribeStatus(init)));
    // The component's views exist now, and with them the size its layout prefers.
    m_sizeStated = false;
    if (!m_settings.size.isValid() && m_active) {
        QSize preferred;
        const HRESULT asked =
            Traced("IInPlaceControl", "GetExtent", {}, [&](QJsonValue* result) {
                const HRESULT hr = inPlace->GetExtent(&preferred);
                *result = QStringLiteral("%1x%2").arg(preferred.width()).arg(preferred.height());
                return hr;
            });
        if (SUCCEEDED(asked) && !preferred.isEmpty() && preferred != extent) {
            m_sizeStated = true;
            ResizeControlSite(preferred);
        }
    }
    return true;
}

bool CFrameHost::ChooseFunction(FrameFunction function, QString* error) {
    if (!m_active || m_releaseQueued || m_closing) {
        *error = QStringLiteral("the UI is closing");
        return false;
    }
    if (function == m_function) return true;
    IFrameControlSource* source = Source(function, error);
    if (!source) return false;
    QString reason;
    if (!source->Available(&reason)) {
        *error = reason;
        return false;
    }
    // The DTM stays for the next function: it is the same object throughout the run.
    const ComPtr<CDemoDtm> dtm = m_dtm;
    HRESULT hr = S_OK;
    if (!ReleaseInOrder(&hr)) {
        *error = QStringLiteral("the %1 UI refused to be released (PrepareToRelease answered %2)")
                     .arg(FrameFunctionName(m_function),
                          FAILED(hr) ? DescribeStatus(hr) : QStringLiteral("false"));
        return false;
    }
    // A control that keeps its window after the deactivation loses it now.
    if (m_controlWindow) m_controlWindow->deleteLater();
    const FrameFunction previous = m_function;
    const auto open = [this](FrameFunction next, QString* why) {
        const QString invokeId = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        if (!CreateControl(next, why) || !OpenControl(invokeId, DefaultFunctionId(next), why)) {
            Deactivate();
            return false;
        }
        m_function = next;
        UpdateFunctionActions();
        return true;
    };
    if (open(function, error)) return true;
    // The function shown before comes back, so that the person keeps a UI to work in.
    QString again;
    if (!open(previous, &again)) {
        *error += QStringLiteral("; the %1 UI cannot come back either: %2")
                      .arg(FrameFunctionName(previous), again);
        Finish(kExitNoComponent);
    }
    return false;
}

void CFrameHost::ChooseFromMenu(FrameFunction function) {
    QString error;
    if (ChooseFunction(function, &error)) return;
    PrintLine(error);
}

void CFrameHost::ResizeControlSite(QSize size) {
    m_window->centralWidget()->resize(size);
    m_window->resize(size.width(), size.height() + m_window->menuBar()->sizeHint().height());
}

void CFrameHost::BuildWindow() {
    m_window = std::make_unique<CFrameMainWindow>();
    m_window->setObjectName(QStringLiteral("frameWindow"));
    const QString name = !m_settings.windowTitle.isEmpty()
                             ? m_settings.windowTitle
                             : m_dtm->Profile().Attribute(QStringLiteral("name"));
    m_window->setWindowTitle(name.isEmpty()
                                 ? m_settings.program
                                 : QStringLiteral("%1 - %2").arg(name, m_settings.program));
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("controlSite"));
    auto* layout = new QVBoxLayout(container);
    // No margins or spacing, so that the control fills the container and the size worked out in
    // Start is the size it gets.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_window->setCentralWidget(container);
    // True lets the window close. While the control is up, closing only asks for the release and
    // the window stays; Finish sets m_closing and closes it again for good.
    m_window->SetCloseHandler([this] {
        if (m_closing || !m_active) return true;
        // The person closed the window: the same way out as the DTM closing the UI.
        RequestRelease();
        return false;
    });
    BuildDeviceMenu();
}

QAction* CFrameHost::AddToggle(const char* objectName, const QString& text, bool checked,
                               HRESULT (CDemoDtm::*change)(bool)) {
    // Looks the menu up by name, so BuildDeviceMenu has to name it before the first toggle is
    // added.
    QMenu* menu = m_window->menuBar()->findChild<QMenu*>(QStringLiteral("deviceMenu"));
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setCheckable(true);
    // Set before the signal is connected, so that the starting state is not sent to the DTM as a
    // change.
    action->setChecked(checked);
    QObject::connect(action, &QAction::toggled, m_window.get(), [this, change](bool on) {
        if (m_dtm) (m_dtm.Get()->*change)(on);
    });
    return action;
}

void CFrameHost::BuildDeviceMenu() {
    QMenu* menu =
        m_window->menuBar()->addMenu(QCoreApplication::translate("CFrameHost", "&Device"));
    menu->setObjectName(QStringLiteral("deviceMenu"));
    const CDeviceProfile& device = m_dtm->Profile();
    const auto is = [&device](const char* name, const char* value) {
        return device.Attribute(QString::fromLatin1(name)) == QLatin1String(value);
    };
    AddToggle("deviceConnected", QCoreApplication::translate("CFrameHost", "&Connected"),
              is("state", "Online"), &CDemoDtm::SetConnected);
    AddToggle("deviceObserver", QCoreApplication::translate("CFrameHost", "&Observer"),
              is("userLevel", "observer"), &CDemoDtm::SetObserver);
    AddToggle("devicePrivateDialog",
              QCoreApplication::translate("CFrameHost", "&Private dialog enabled"),
              is("isPrivateDialogEnabled", "1"), &CDemoDtm::SetPrivateDialogEnabled);
    AddToggle("deviceCommunicating", QCoreApplication::translate("CFrameHost", "Co&mmunicating"),
              is("isCommunicating", "1"), &CDemoDtm::SetCommunicating);
    AddToggle("deviceModified", QCoreApplication::translate("CFrameHost", "Modified in &device"),
              is("modifiedInDevice", "1"), &CDemoDtm::SetModifiedInDevice);
    menu->addSeparator();
    AddFunctionActions(menu);
    QAction* secondLine =
        menu->addAction(QCoreApplication::translate("CFrameHost", "New &second line..."));
    secondLine->setObjectName(QStringLiteral("deviceSecondLine"));
    QObject::connect(secondLine, &QAction::triggered, m_window.get(), [this] { AskSecondLine(); });
    menu->addSeparator();
    QAction* close = menu->addAction(QCoreApplication::translate("CFrameHost", "C&lose"));
    close->setObjectName(QStringLiteral("deviceClose"));
    close->setShortcut(QKeySequence::Close);
    QObject::connect(close, &QAction::triggered, m_window.get(), [this] { m_window->close(); });
}

void CFrameHost::AddFunctionActions(QMenu* menu) {
    if (!m_parametersSource) return;
    // A disabled entry tells why in its tooltip.
    menu->setToolTipsVisible(true);
    const struct {
        FrameFunction function;
        const char* objectName;
        QString text;
    } functions[] = {
        {FrameFunction::Parameters, "deviceParameters",
         QCoreApplication::translate("CFrameHost", "&Parameters…")},
        {FrameFunction::Export, "deviceExport",
         QCoreApplication::translate("CFrameHost", "&Export device description…")},
    };
    for (const auto& entry : functions) {
        QAction* action = menu->addAction(entry.text);
        action->setObjectName(QString::fromLatin1(entry.objectName));
        // The function shown is checked.
        action->setCheckable(true);
        const FrameFunction function = entry.function;
        QObject::connect(action, &QAction::triggered, m_window.get(), [this, function] {
            // A click on the checked entry leaves it checked; anything else shows the state.
            ChooseFromMenu(function);
            UpdateFunctionActions();
        });
        m_functionActions[static_cast<int>(function)] = action;
    }
    menu->addSeparator();
}

void CFrameHost::UpdateFunctionActions() {
    for (const FrameFunction function : {FrameFunction::Export, FrameFunction::Parameters}) {
        QAction* action = m_functionActions[static_cast<int>(function)];
        if (!action) continue;
        IFrameControlSource* source = Source(function);
        QString reason;
        const bool available = source && source->Available(&reason);
        action->setEnabled(available);
        action->setToolTip(available ? QString() : reason);
        action->setChecked(m_active && function == m_function);
    }
}

void CFrameHost::AskSecondLine() {
    if (!m_dtm) return;
    bool ok = false;
    const QString line = QInputDialog::getText(
        m_window.get(), QCoreApplication::translate("CFrameHost", "Second identification line"),
        QCoreApplication::translate("CFrameHost", "Text:"), QLineEdit::Normal,
        m_dtm->Profile().Attribute(QStringLiteral("deviceDescription")), &ok);
    if (ok) m_dtm->SetSecondLine(line);
}

void CFrameHost::Settle() {
    // Posted layout requests may post further ones; a few rounds reach the end.
    for (int round = 0; round < 4; ++round) {
        // Delivering events also runs timers that are due, a queued release among them. The
        // control may be gone after this call, so callers look at m_active or a guarded pointer
        // again.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void CFrameHost::FitViews() {
    // The frame's areas and the navigation tree take their share of any growth (the tree a
    // proportion of the width), so the window grows in a few steps, each one scaled by how
    // much of the last one the view got.
    constexpr int kMaxSteps = 6;
    // Guarded, because each Settle below may run code that deletes the control's window.
    const QPointer<QWidget> control = m_controlWindow;
    QScreen* screen = m_window->screen();
    if (!control || !screen) return;
    Settle();
    const QSize decoration = m_window->frameGeometry().size() - m_window->size();
    // The limit is for the window without its frame: 1040 usable pixels and a 30 pixel title bar
    // leave a height of 1010.
    const QSize largest = screen->availableGeometry().size() - decoration;
    double widthShare = 1.0;
    double heightShare = 1.0;
    QSize lastShown;
    QSize lastWindow;
    for (int step = 0; step < kMaxSteps && control && m_window; ++step) {
        const FrameViewFit fit = MeasureFrameViews(control);
        if (!fit.shown.isValid() || !fit.wanted.isValid()) return;
        const QSize window = m_window->size();
        if (lastWindow.isValid()) {
            // The part of the window's last growth that reached the view, at most 1. If the window
            // did not grow in this direction or the view gained nothing, the former share stays,
            // which also avoids dividing by zero.
            const auto share = [](int gotten, int grown, double previous) {
                return grown > 0 && gotten > 0 ? std::min(1.0, double(gotten) / grown) : previous;
            };
            widthShare = share(fit.shown.width() - lastShown.width(),
                               window.width() - lastWindow.width(), widthShare);
            heightShare = share(fit.shown.height() - lastShown.height(),
                                window.height() - lastWindow.height(), heightShare);
        }
        // Say the view shows 400 pixels of 500 wanted in a window of 800. The first step adds 100,
        // giving 900; if the view then shows 450, the share is 0.5 and the remaining 50 are asked
        // for as 100, giving 1000.
        const QSize missing = fit.wanted - fit.shown;
        const auto grow = [](int missingPixels, double share) {
            return missingPixels > 0 ? static_cast<int>(std::ceil(missingPixels / share)) : 0;
        };
        // The order matters: cut to the screen first, then raised to the present size, so that a
        // window already larger than the screen is not shrunk.
        const QSize next = (window + QSize(grow(missing.width(), widthShare),
                                           grow(missing.height(), heightShare)))
                               .boundedTo(largest)
                               .expandedTo(window);
        // Nothing is left to gain: the view has what it wants, or the screen is full.
        if (next == window) return;
        lastShown = fit.shown;
        lastWindow = window;
        m_window->resize(next);
        Settle();
    }
}

void CFrameHost::RunUnattended() {
    Settle();
    // What a script or a key does may need the device's dictionary, and a broken one ends
    // the run first.
    // The reading may have ended the run already while the window settled.
    if (m_deviceFailed) return;
    if ((!m_settings.script.isEmpty() || !m_settings.press.isEmpty()) && !FinishShownDeviceRead())
        return;
    for (const int actionId : m_settings.press) {
        if (!m_active) break;
        Press(actionId);
        Settle();
    }
    if (!m_settings.script.isEmpty()) {
        RunScript();
        return;
    }
    if (m_settings.screenshot.isEmpty() && !m_settings.timing) return;
    if (!m_active || m_releaseQueued) {
        PrintLine(m_settings.timing ? QStringLiteral("the UI closed before it was shown")
                                    : QStringLiteral("the UI closed before the screenshot was taken"));
        m_exitCode = kExitNotReleased;
        if (!m_active) Finish(m_exitCode);
        return;
    }
    // The picture shows the file list with all its rows, which it reads in the background;
    // a person waits for them as well before the list is of use.
    if (!WaitForFileListings(m_window.get(), kScreenshotListingTimeoutMs)) {
        PrintLine(QStringLiteral("the file list was still reading after %1 s")
                      .arg(kScreenshotListingTimeoutMs / 1000));
    }
    if (m_settings.timing) {
        m_timedListed = true;
        if (m_firstPaint->HasFired()) ShowTimed();
        return;
    }
    Settle();
    if (!SaveScreenshot()) m_exitCode = kExitNotReleased;
    CloseAsCancel();
}

void CFrameHost::CloseAsCancel() {
    // Close as the person would with Cancel, so that the DTM sees the whole way out.
    Press(4);
    // A control that did not ask its DTM to close is released all the same.
    QTimer::singleShot(0, m_window.get(), [this] {
        // Checked one turn later, so that a close request from the button counts. A button that is
        // absent, disabled or hidden ends up here too.
        if (!m_active || m_releaseQueued) return;
        PrintLine(QStringLiteral("the UI did not ask its DTM to close; releasing it"));
        RequestRelease();
    });
}

void CFrameHost::ShowTimed() {
    // Runs once: the closing time doubles as the mark that it has been here.
    if (m_timedClose || !m_active || m_releaseQueued) return;
    PrintTimingLine("shown", MillisecondsSince(m_settings.started));
    // Taken after the line is printed, so that writing it does not count towards the release time
    // that Shutdown reports.
    m_timedClose = TimingClock::now();
    CloseAsCancel();
}

void CFrameHost::RunScript() {
    if (!m_active) return;
    CFrameScriptRunner runner(
        m_window.get(), m_dtm.Get(),
        [this]() -> QWidget* { return m_active ? m_controlWindow.data() : nullptr; },
        [] { Settle(); });
    if (m_parametersSource) {
        runner.SetFunctionChooser(
            [this](FrameFunction function, QString* why) { return ChooseFunction(function, why); });
    }
    QString error;
    if (!runner.Run(m_script.Commands(), &error)) {
        PrintLine(m_script.Path() + QLatin1Char(':') + error);
        m_exitCode = kExitBadScript;
    }
    // The end of the script is the person closing the window.
    RequestRelease();
}

bool CFrameHost::Press(int actionId) {
    const QString name = QStringLiteral("action%1").arg(actionId);
    auto* button = m_window->findChild<QAbstractButton*>(name);
    if (!button) {
        PrintLine(QStringLiteral("there is no action button %1 to press").arg(actionId));
        return false;
    }
    if (!button->isEnabled() || !button->isVisible()) {
        PrintLine(QStringLiteral("action button %1 is disabled or hidden").arg(actionId));
        return false;
    }
    QString error;
    IFrameScriptInput* input = FrameScriptInput(&error);
    if (!input) {
        PrintLine(error);
        return false;
    }
    ClickAt(*input, button, button->rect().center());
    return true;
}

bool CFrameHost::SaveScreenshot() {
    QString reason;
    if (SaveWindowPicture(m_window.get(), m_settings.screenshot, &reason)) return true;
    PrintLine(QStringLiteral("cannot write the screenshot %1: %2").arg(m_settings.screenshot, reason));
    return false;
}

void CFrameHost::RequestRelease() {
    // Requests made while one is waiting are folded into it, and after the control is down they do
    // nothing.
    if (m_releaseQueued || !m_active) return;
    m_releaseQueued = true;
    // The request can come from inside the control, for example from a click on its own button, so
    // the release waits until that call has returned. With the window as context, the timer is
    // dropped if the window goes first.
    QTimer::singleShot(0, m_window.get(), [this] {
        // Cleared before the attempt, so that a person can ask again after a refusal.
        m_releaseQueued = false;
        Release();
    });
}

bool CFrameHost::ReleaseInOrder(HRESULT* status) {
    if (!m_active) return true;
    // Held across the call: the control may ask its DTM to close, or end the run, inside it.
    const ComPtr<IDtmActiveXControl> control = m_dtmControl;
    VARIANT_BOOL mayRelease = VARIANT_FALSE;
    const HRESULT hr =
        Traced("IDtmActiveXControl", "PrepareToRelease", {}, [&](QJsonValue* result) {
            const HRESULT answer = control->PrepareToRelease(&mayRelease);
            *result = CCallTrace::Flag(mayRelease);
            return answer;
        });
    *status = hr;
    if (FAILED(hr) || mayRelease == VARIANT_FALSE) return false;
    Deactivate();
    return true;
}

void CFrameHost::Release() {
    if (!m_active) return;
    HRESULT hr = S_OK;
    if (!ReleaseInOrder(&hr)) {
        if (m_unattended) {
            PrintLine(QStringLiteral("the control refused to be released (PrepareToRelease "
                                     "answered %1)")
                          .arg(FAILED(hr) ? DescribeStatus(hr) : QStringLiteral("false")));
            Finish(m_exitCode != kExitOk ? m_exitCode : kExitNotReleased);
        }
        return;
    }
    Finish(m_exitCode);
}

void CFrameHost::Deactivate() {
    if (m_active) {
        m_active = false;
        // Held across the call: whatever it sets off may take the members down.
        const ComPtr<IInPlaceControl> inPlace = m_inPlace;
        Traced("IInPlaceControl", "InPlaceDeactivate", {},
               [&](QJsonValue*) { return inPlace->InPlaceDeactivate(); });
    }
    // The DTM lets go of the control first, so that the control's last release is ours.
    if (m_dtm) m_dtm->ForgetControl();
    m_dtmControl = nullptr;
    m_inPlace = nullptr;
    m_control = nullptr;
}

void CFrameHost::Finish(int code) {
    if (m_deviceFailed) code = kExitBadProfile;
    m_closing = true;
    if (m_window) m_window->close();
    QCoreApplication::exit(code);
}

}  // namespace tavrik
