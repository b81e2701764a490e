// tavrik-preview: a layout description shown in the frame of the component, on the real
// controller, parser, views and controls, with the demo DTM behind it. See README,
// "tavrik-preview".
#include "tavrik/common/atomic_file_writer.h"
#include "dtm/device_file.h"
#include "dtm/device_file_checker.h"
#include "dtm/device_file_description.h"
#include "dtm/device_file_read.h"
#include "dtm/device_layout.h"
#include "shell/frame_host.h"
#include "preview/preview_document.h"
#include "preview/preview_edit_model.h"
#include "preview/preview_event_log.h"
#include "preview/preview_options.h"
#include "preview/preview_watch.h"
#include "tavrik/common/ui_translation.h"
#include "tavrik/host/component_control.h"
#include "tavrik/views/layout_description_checker.h"
#include "tavrik/views/layout_description_parser.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavrik {

namespace {

constexpr const char* kProgram = "tavrik-preview";
// A layout description, control data or profile that cannot be read or is not valid.
constexpr int kExitBadDocument = 4;

// One line on standard error, "tavrik-preview: message".
void Say(const QString& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.toLocal8Bit().constData());
    std::fflush(stderr);
}

// What the preview's control registers itself with the DTM as.
constexpr ComponentIdentity kPreviewIdentity = {
    .progId = "Tavrik.Preview",
    .clsid = "{4C1E7B52-9D36-4F0A-B8E5-2A7D61C39F04}",
};

// Hands the frame the preview's own control instead of a component to load: the library's
// control object with the preview's edit model, as a component library would make it.
class CPreviewControlSource : public IFrameControlSource {
public:
    explicit CPreviewControlSource(const ComPtr<CComponentControl>& control) : m_control(control) {}

    ComPtr<IUnknown> CreateControl(QString* error) override {
        ComPtr<IUnknown> identity;
        if (FAILED(QueryInterface<IUnknown>(m_control.Get(), &identity)))
            *error = QStringLiteral("the preview control answers no identity");
        return identity;
    }
    QString ControlOrigin() const override { return QStringLiteral("the preview"); }

private:
    ComPtr<CComponentControl> m_control;
};

// The file the views come from: the layout description, or the device file they are made of.
QString SourceOf(const CPreviewOptions& options) {
    return options.device.isEmpty() ? options.layout : options.device;
}

// --device: the layout description and control data made from the device file, written to
// --write-layout when given. False with the line that says why. `made->leftOut` says what of
// the device the layout does not show (beyond the bounds of a description), `made->findings`
// what it shows otherwise than the file writes it; `warnings`, when given, the rules the file
// breaks that its reading worked around. `whileChecked`, when given, runs on what was made
// while the file is checked on a thread of its own; it counts only when the file passes.
// `handed`, when given, receives the read for the frame that shows the device.
bool MakeFromDevice(const CPreviewOptions& options, DeviceLayout* made, QString* error,
                    QList<CDeviceFileFinding>* warnings,
                    const std::function<void(const DeviceLayout&)>& whileChecked,
                    std::shared_ptr<CDeviceFileRead>* handed = nullptr) {
    // Read once: the frame's demo DTM becomes this device from the same read.
    CDeviceFileError problem;
    const std::shared_ptr<CDeviceFileRead> read = CDeviceFileRead::Start(options.device, &problem);
    if (!read) {
        *error = problem.Message();
        return false;
    }
    // The description and the layout are made before the check, which runs beside what is
    // done with them next.
    read->ReadBeforeCheck();
    if (read->File()) {
        *made = MakeDeviceLayout(read->Description(), read->File().get());
        read->Continue();
        if (whileChecked) whileChecked(*made);
    }
    if (!read->Finish(error)) return false;
    if (warnings) *warnings = read->Warnings();
    QString reason;
    if (!options.writeLayout.isEmpty() &&
        !CAtomicFileWriter::Write(options.writeLayout, made->layoutXml.toUtf8(), &reason)) {
        *error = QStringLiteral("cannot write the layout %1: %2").arg(options.writeLayout, reason);
        return false;
    }
    if (handed) *handed = read;
    return true;
}

// The device file's line that line `line` of the layout made from it comes from; 0 when none.
int DeviceLineOf(const std::vector<int>& deviceLines, int line) {
    return line > 0 && std::size_t(line) <= deviceLines.size() ? deviceLines[line - 1] : 0;
}

// --check: the findings on standard output, one a line; 1 when one of them is an error.
int Check(const CPreviewOptions& options) {
    using Checker = CLayoutDescriptionChecker;
    Checker checker;
    // Relative picture paths are taken from the description's folder.
    checker.SetImageFolder(QFileInfo(SourceOf(options)).absolutePath());
    bool failed = false;
    const auto tell = [&failed](const QString& path, const std::vector<Checker::Finding>& found) {
        for (const Checker::Finding& finding : found) {
            std::fprintf(stdout, "%s\n", Checker::Format(path, finding).toLocal8Bit().constData());
        }
        failed = failed || Checker::HasError(found);
    };
    const auto read = [&tell](const QString& path, QString* text) {
        QString reason;
        if (CPreviewDocument::ReadText(path, text, &reason)) return true;
        tell(path, {{0, Checker::Severity::Error, reason}});
        return false;
    };
    if (!options.device.isEmpty()) {
        // What was made from the device, by the lines of the description written out.
        DeviceLayout made;
        QString error;
        QList<CDeviceFileFinding> broken;
        std::optional<CDeviceFileError> problem;
        const auto load = [&problem, &options](const DeviceLayout& layout) {
            problem = DeviceLayoutLoadProblem(layout, options.device);
        };
        if (!MakeFromDevice(options, &made, &error, &broken, load)) {
            tell(options.device, {{0, Checker::Severity::Error, error}});
            std::fflush(stdout);
            return 1;
        }
        // The rules the file breaks, each on its line: the device is shown all the same.
        for (const CDeviceFileFinding& finding : broken)
            tell(options.device, {{finding.line, Checker::Severity::Warning, finding.text}});
        if (!made.leftOut.isEmpty())
            tell(options.device, {{0, Checker::Severity::Warning, made.leftOut}});
        for (const CDeviceFileFinding& finding : made.findings)
            tell(options.device, {{finding.line, Checker::Severity::Warning, finding.text}});
        // What does not load is told on the device file's line it comes from, and nothing
        // else can be checked.
        if (problem) {
            tell(options.device, {{problem->line, Checker::Severity::Error, problem->text}});
            std::fflush(stdout);
            return 1;
        }
        const QString named = options.writeLayout.isEmpty() ? options.device + QStringLiteral(" (layout)")
                                                            : options.writeLayout;
        tell(named, checker.CheckLayout(made.layoutXml));
        tell(named + QStringLiteral(" (data)"), checker.CheckControlData(made.controlDataXml));
        std::fflush(stdout);
        return failed ? 1 : 0;
    }
    QString layout;
    if (!read(options.layout, &layout)) return 1;
    tell(options.layout, checker.CheckLayout(layout));
    QString data;
    if (!options.controlData.isEmpty() && read(options.controlData, &data))
        tell(options.controlData, checker.CheckControlData(data));
    std::fflush(stdout);
    return failed ? 1 : 0;
}

// --watch: what the files hold now, shown again when it changed; a description that no
// longer loads is told in the status bar, and the views stay as they were until it does.
class CPreviewReload {
public:
    // `layout` and `data`: the texts the views were built from, read once at the start.
    CPreviewReload(const CPreviewOptions& options, CPreviewEditModel& model, QString layout,
                   QString data)
        : m_options(options), m_model(model), m_layout(std::move(layout)),
          m_data(std::move(data)) {}

    void operator()() {
        QString layout;
        QString data;
        QString problem;
        XmlDocumentPtr loaded;
        if (!CPreviewDocument::Read(m_options.layout, &layout, &problem, &loaded) ||
            (!m_options.controlData.isEmpty() &&
             !CPreviewDocument::Read(m_options.controlData, &data, &problem))) {
            Show(problem);
            return;
        }
        // A folder changes for every file in it; only a change of these texts counts.
        if (layout == m_layout && data == m_data && m_problem.isEmpty()) return;
        m_layout = layout;
        m_data = data;
        KeepLoadedLayoutDescription(layout, std::move(loaded));
        m_model.Reload(layout, data);
        const auto& built = m_model.GetLayoutProblem();
        Show(built ? CPreviewDocument::Where(m_options.layout, built->line, built->reason)
                   : QString());
    }

private:
    void Show(const QString& problem) {
        m_problem = problem;
        m_model.ShowStatusText(problem);
    }

    const CPreviewOptions& m_options;
    CPreviewEditModel& m_model;
    QString m_layout;
    QString m_data;
    QString m_problem;
};

// The control data made from a device, loaded on a thread of their own while Qt starts and the
// frame is built, and waited for where the views are first built (or where something else
// would end the run, so that what the device makes is told first).
class CPendingControlData {
public:
    CPendingControlData(QString text, std::vector<int> sourceLines, QString deviceFile)
        : m_pending(std::async(std::launch::async, &CPendingControlData::Load, std::move(text),
                               std::move(sourceLines), std::move(deviceFile))) {}
    ~CPendingControlData() {
        if (m_pending.valid()) m_pending.wait();
    }

    // Waits for them: why they do not load; none when they do.
    const std::optional<CDeviceFileError>& Problem() {
        Wait();
        return m_loaded.problem;
    }
    // Handed over once: the data loaded, none when they do not load.
    std::optional<CPreviewControlData> Take() {
        Wait();
        if (m_loaded.problem) return std::nullopt;
        return std::move(m_loaded.data);
    }
    // Waits for them: true, after the line that says why, when they do not load.
    bool SayProblem() {
        if (!Problem()) return false;
        Say(Problem()->Message());
        return true;
    }

private:
    struct Loaded {
        std::optional<CDeviceFileError> problem;
        CPreviewControlData data;
    };

    static Loaded Load(const QString& text, const std::vector<int>& sourceLines,
                       const QString& deviceFile) {
        Loaded loaded;
        XmlDocumentPtr document;
        loaded.problem = DeviceLayoutPartLoadProblem(DeviceLayoutPart::ControlData, text,
                                                     sourceLines, deviceFile, &document);
        if (!loaded.problem) loaded.data.Load(text, std::move(document));
        return loaded;
    }

    void Wait() {
        if (m_pending.valid()) m_loaded = m_pending.get();
    }

    std::future<Loaded> m_pending;
    Loaded m_loaded;
};

// What Qt says while it starts beside control data still loading is held back and then told as
// it would have been: when Qt cannot start (no display), data that do not load are told
// first, in their own words and exit status, as when they were loaded before Qt was asked.
class CHeldQtMessages {
public:
    explicit CHeldQtMessages(CPendingControlData* data) {
        s_data = data;
        s_previous = qInstallMessageHandler(Hold);
    }
    ~CHeldQtMessages() {
        qInstallMessageHandler(s_previous);
        Replay();
        s_data = nullptr;
    }
    CHeldQtMessages(const CHeldQtMessages&) = delete;
    CHeldQtMessages& operator=(const CHeldQtMessages&) = delete;

private:
    struct Held {
        QtMsgType type;
        QByteArray file;
        int line;
        QByteArray function;
        QByteArray category;
        QString text;
    };

    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) {
            if (s_data && s_data->SayProblem()) std::_Exit(kExitBadDocument);
            Replay();
            s_previous(type, context, text);
            return;
        }
        const std::lock_guard<std::mutex> lock(s_mutex);
        s_held.push_back(
            {type, context.file, context.line, context.function, context.category, text});
    }

    static void Replay() {
        std::vector<Held> held;
        {
            const std::lock_guard<std::mutex> lock(s_mutex);
            held.swap(s_held);
        }
        const auto raw = [](const QByteArray& text) {
            return text.isNull() ? nullptr : text.constData();
        };
        for (const Held& message : held) {
            const QMessageLogContext context(raw(message.file), message.line, raw(message.function),
                                             raw(message.category));
            s_previous(message.type, context, message.text);
        }
    }

    static inline CPendingControlData* s_data = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::mutex s_mutex;
    static inline std::vector<Held> s_held;
};

// The first view of the description, read from the document loaded for the build.
void KeepFirstView(const XmlDocument& layoutDescription, CPreviewEditModel::Settings* model) {
    model->firstViewId = CPreviewEditModel::FirstViewOf(layoutDescription);
    model->firstViewKnown = true;
}

// What the run needs from outside, read and opened before Qt looks for a display:
// kKeepRunning, or the exit status after the line that says why. For --device,
// `deviceLines` receives the device file's line of each line of the layout description, and
// `deviceData` goes on loading the control data made of it. The layout description's document
// is kept for the build (KeepLoadedLayoutDescription) and the control data's goes to
// `dataDocument` (to `deviceData` for --device): each is parsed once.
int Prepare(const CPreviewOptions& options, CPreviewEditModel::Settings* model,
            XmlDocumentPtr* dataDocument, std::unique_ptr<CPreviewEventLog>* events,
            std::vector<int>* deviceLines, std::shared_ptr<CDeviceFileRead>* deviceRead,
            std::shared_ptr<CPendingControlData>* deviceData) {
    QString error;
    // The document the layout description loads as, which its views are built from.
    XmlDocumentPtr layoutDocument;
    if (!options.device.isEmpty()) {
        DeviceLayout made;
        // Views that would stay empty are no way to show a device: the layout made is loaded
        // while the file is checked, the control data beside it and on while Qt starts; each
        // is told after what the check tells.
        std::optional<CDeviceFileError> problem;
        const auto load = [&](const DeviceLayout& layout) {
            *deviceData = std::make_shared<CPendingControlData>(
                layout.controlDataXml, layout.dataSourceLines, options.device);
            problem = DeviceLayoutPartLoadProblem(DeviceLayoutPart::Layout, layout.layoutXml,
                                                  layout.layoutSourceLines, options.device,
                                                  &layoutDocument);
        };
        if (!MakeFromDevice(options, &made, &error, nullptr, load, deviceRead)) {
            Say(error);
            return kExitBadDocument;
        }
        if (!made.leftOut.isEmpty()) Say(QStringLiteral("%1: %2").arg(options.device, made.leftOut));
        if (problem) {
            Say(problem->Message());
            return kExitBadDocument;
        }
        model->layoutDescription = std::move(made.layoutXml);
        model->controlData = std::move(made.controlDataXml);
        *deviceLines = std::move(made.layoutSourceLines);
    } else {
        // The description is loaded once: the document that showed it loads is the one its
        // views are built from.
        if (!CPreviewDocument::Read(options.layout, &model->layoutDescription, &error,
                                    &layoutDocument) ||
            (!options.controlData.isEmpty() &&
             !CPreviewDocument::Read(options.controlData, &model->controlData, &error,
                                     dataDocument))) {
            Say(error);
            return kExitBadDocument;
        }
    }
    if (layoutDocument) KeepFirstView(*layoutDocument, model);
    KeepLoadedLayoutDescription(model->layoutDescription, std::move(layoutDocument));
    // What the device's data tell comes before the other files.
    const auto dataFail = [deviceData] { return *deviceData && (*deviceData)->SayProblem(); };
    int code = CFrameHost::kKeepRunning;
    if (!CheckInputFiles(options.script, options.dtmProfile, &error, &code)) {
        if (dataFail()) return kExitBadDocument;
        Say(error);
        return code;
    }
    if (!options.events.isEmpty()) {
        // No events file is made for a device that is not shown.
        if (dataFail()) return kExitBadDocument;
        *events = CPreviewEventLog::Open(options.events, &error);
        if (!*events) {
            Say(QStringLiteral("cannot write the events %1: %2").arg(options.events, error));
            return CFrameHost::kExitBadArguments;
        }
    }
    return CFrameHost::kKeepRunning;
}

int Run(const CPreviewOptions& options, CPreviewEditModel::Settings model,
        XmlDocumentPtr dataDocument,
        std::unique_ptr<CPreviewEventLog> events, const std::vector<int>& deviceLines,
        std::shared_ptr<CDeviceFileRead> deviceRead,
        const std::shared_ptr<CPendingControlData>& deviceData, TimingClock::time_point started) {
    QString error;
    model.rejects = options.rejects;
    model.events = events.get();
    if (deviceData) model.pendingData = [deviceData] { return deviceData->Take(); };

    CFrameHostSettings settings;
    settings.program = QString::fromLatin1(kProgram);
    settings.windowTitle = QFileInfo(SourceOf(options)).fileName();
    settings.dtmProfile = options.dtmProfile;
    // The device shown is the one the demo DTM is, in the identification too.
    settings.deviceFile = options.device;
    settings.deviceRead = std::move(deviceRead);
    settings.script = options.script;
    settings.scriptDialect = ScriptDialect::Preview;
    settings.screenshot = options.screenshot;
    settings.size = options.size;
    settings.fitViews = true;
    settings.timing = options.timing;
    settings.started = started;

    const QString layoutRead = model.layoutDescription;
    const QString dataRead = model.controlData;
    const ComPtr<CComponentControl> control =
        CComponentControl::Create(nullptr, CComponentIdentity(kPreviewIdentity),
                                  std::make_unique<CPreviewEditModel>(std::move(model),
                                                                      std::move(dataDocument)));
    // The author's pictures lie beside the layout description: its folder is the component's.
    control->GetLink().GetController().SetComponentFolder(
        QFileInfo(SourceOf(options)).absolutePath());
    CPreviewControlSource source(control);
    int code = CFrameHost::kKeepRunning;
    {
        CFrameHost host(settings, source);
        auto& editModel = control->GetEditModelAs<CPreviewEditModel>();
        editModel.SetCloseHandler([&host] { host.RequestRelease(); });
        host.SetStartCheck([&options, &editModel, &deviceLines, &deviceData, &host] {
            // Control data made from the device that do not load: nothing was built, and the
            // run ends as it did when they were loaded before Qt started.
            if (deviceData && deviceData->SayProblem()) {
                host.ForgetDeviceRead();
                return kExitBadDocument;
            }
            const auto& problem = editModel.GetLayoutProblem();
            if (!problem) return CFrameHost::kKeepRunning;
            // A layout made from a device names the device file's line it was made from.
            const int line =
                options.device.isEmpty() ? problem->line : DeviceLineOf(deviceLines, problem->line);
            Say(CPreviewDocument::Where(SourceOf(options), line, problem->reason));
            return kExitBadDocument;
        });
        code = host.Start();
        std::unique_ptr<CPreviewWatch> watch;
        if (code == CFrameHost::kKeepRunning && options.watch) {
            watch =
                std::make_unique<CPreviewWatch>(QStringList{options.layout, options.controlData},
                                                CPreviewReload(options, editModel, layoutRead,
                                                               dataRead));
        }
        if (code == CFrameHost::kKeepRunning) code = QApplication::exec();
        watch.reset();
        code = host.Shutdown(code);
        editModel.SetCloseHandler(nullptr);
    }
    if (events && !events->Close(&error)) {
        // A failure of its own tells more than the lost events; the line is said all the same.
        Say(QStringLiteral("cannot write the events %1: %2").arg(options.events, error));
        if (code == CFrameHost::kExitOk) code = CFrameHost::kExitBadArguments;
    }
    return code;
}

}  // namespace

}  // namespace tavrik

int main(int argc, char** argv) {
    // --timing counts from here.
    const tavrik::TimingClock::time_point started = tavrik::TimingClock::now();
    // A file size limit or a reader that has gone (`--events - | head`) fails the write
    // instead of killing the process, so that the run ends with the events' exit status.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
#ifdef __GLIBC__
    // Small blocks are merged with their free neighbours when they are freed, not in bulk at
    // a later free: closing a view of 10 000 controls frees some 40 000 widgets with their
    // small parts, and the bulk merges, each over thousands of blocks gone cold, took a third
    // of the close. Building is as fast either way.
    mallopt(M_MXFAST, 0);
#endif
    // The command line and the files to read are answered before Qt looks for a display.
    tavrik::CPreviewOptions options;
    QString error;
    if (!options.Parse(tavrik::RawArguments(argc, argv), &error)) {
        tavrik::Say(error);
        return tavrik::CFrameHost::kExitBadArguments;
    }
    if (options.help) {
        std::fputs(tavrik::CPreviewOptions::Usage().toLocal8Bit().constData(), stdout);
        return tavrik::CFrameHost::kExitOk;
    }
    if (options.version) {
        std::puts("tavrik-preview " TAVRIK_VERSION);
        return tavrik::CFrameHost::kExitOk;
    }
    if (options.check) {
        // A check shows nothing, so it needs no display either, whatever platform is named;
        // it measures the captions that may not fit in the fonts of the offscreen platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // What the platform says about itself while it starts (a missing runtime folder) is
        // no finding; the findings alone go out.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString&) {});
        QGuiApplication app(argc, argv);
        qInstallMessageHandler(previous);
        QCoreApplication::setApplicationName(QString::fromLatin1(tavrik::kProgram));
        return tavrik::Check(options);
    }
    tavrik::CPreviewEditModel::Settings model;
    std::unique_ptr<tavrik::CPreviewEventLog> events;
    std::vector<int> deviceLines;
    tavrik::XmlDocumentPtr dataDocument;
    std::shared_ptr<tavrik::CDeviceFileRead> deviceRead;
    std::shared_ptr<tavrik::CPendingControlData> deviceData;
    const int code = tavrik::Prepare(options, &model, &dataDocument, &events, &deviceLines,
                                     &deviceRead, &deviceData);
    if (code != tavrik::CFrameHost::kKeepRunning) return code;
    std::optional<tavrik::CHeldQtMessages> held;
    if (deviceData) held.emplace(deviceData.get());
    QApplication app(argc, argv);
    held.reset();
    QApplication::setApplicationName(QString::fromLatin1(tavrik::kProgram));
    // Qt's own words and the library's in the locale's language.
    tavrik::InstallQtTranslation();
    tavrik::InstallUiTranslation();
    // The preview tells a layout that does not load itself, with its file; QT_LOGGING_RULES
    // still turns the library's own warning on.
    QLoggingCategory::setFilterRules(QStringLiteral("tavrik.layout.warning=false"));
    return tavrik::Run(options, std::move(model), std::move(dataDocument), std::move(events),
                       deviceLines, std::move(deviceRead), deviceData, started);
}
