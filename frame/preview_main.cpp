// tavrik-preview: a layout description shown in the frame of the component, on the real
// controller, parser, views and controls, with the demo DTM behind it. See README,
// "tavrik-preview".
#include "frame/frame_host.h"
#include "frame/preview_control.h"
#include "frame/preview_document.h"
#include "frame/preview_event_log.h"
#include "frame/preview_options.h"

#include <QApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

namespace tavrik {

namespace {

constexpr const char* kProgram = "tavrik-preview";
// A layout description, control data or profile that cannot be read or is not valid.
constexpr int kExitBadDocument = 4;

void PrintLine(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void Say(const QString& message) {
    PrintLine(QString::fromLatin1(kProgram) + QStringLiteral(": ") + message);
}

// Hands the frame the preview's own control instead of a component to load.
class CPreviewControlSource : public IFrameControlSource {
public:
    explicit CPreviewControlSource(const ComPtr<CPreviewControl>& control) : m_control(control) {}

    ComPtr<IUnknown> CreateControl(QString* error) override {
        ComPtr<IUnknown> identity;
        if (FAILED(QueryInterface<IUnknown>(m_control.Get(), &identity)))
            *error = QStringLiteral("the preview control answers no identity");
        return identity;
    }
    QString ControlOrigin() const override { return QStringLiteral("the preview"); }

private:
    ComPtr<CPreviewControl> m_control;
};

int Run(const CPreviewOptions& options) {
    CPreviewEditModel::Settings model;
    QString error;
    if (!CPreviewDocument::Read(options.layout, &model.layoutDescription, &error)) {
        PrintLine(error);
        return kExitBadDocument;
    }
    if (!options.controlData.isEmpty() &&
        !CPreviewDocument::Read(options.controlData, &model.controlData, &error)) {
        PrintLine(error);
        return kExitBadDocument;
    }
    std::unique_ptr<CPreviewEventLog> events;
    if (!options.events.isEmpty()) {
        events = CPreviewEventLog::Open(options.events, &error);
        if (!events) {
            Say(QStringLiteral("cannot write the events %1: %2").arg(options.events, error));
            return CFrameHost::kExitBadArguments;
        }
    }
    model.rejects = options.rejects;
    model.events = events.get();

    CFrameHostSettings settings;
    settings.program = QString::fromLatin1(kProgram);
    settings.windowTitle = QFileInfo(options.layout).fileName();
    settings.dtmProfile = options.dtmProfile;
    settings.script = options.script;
    settings.scriptDialect = ScriptDialect::Preview;
    settings.screenshot = options.screenshot;
    settings.size = options.size;

    const ComPtr<CPreviewControl> control = CPreviewControl::Create(std::move(model));
    CPreviewControlSource source(control);
    int code = CFrameHost::kKeepRunning;
    {
        CFrameHost host(settings, source);
        CPreviewEditModel& editModel = control->GetEditModel();
        editModel.SetCloseHandler([&host] { host.RequestRelease(); });
        host.SetStartCheck([&options, &editModel] {
            const auto& problem = editModel.GetLayoutProblem();
            if (!problem) return CFrameHost::kKeepRunning;
            PrintLine(CPreviewDocument::Where(options.layout, problem->line, problem->reason));
            return kExitBadDocument;
        });
        code = host.Start();
        if (code == CFrameHost::kKeepRunning) code = QApplication::exec();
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
    // A file size limit or a reader that has gone (`--events - | head`) fails the write
    // instead of killing the process, so that the run ends with the events' exit status.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tavrik::kProgram));

    tavrik::CPreviewOptions options;
    QString error;
    if (!options.Parse(QCoreApplication::arguments().mid(1), &error)) {
        tavrik::Say(error);
        return tavrik::CFrameHost::kExitBadArguments;
    }
    if (options.help) {
        std::fputs(tavrik::CPreviewOptions::Usage().toLocal8Bit().constData(), stdout);
        return tavrik::CFrameHost::kExitOk;
    }
    return tavrik::Run(options);
}
