// tavrik-frame: the FDT frame application stand-in. See README, "tavrik-frame and the demo DTM".
#include "frame/frame_component.h"
#include "frame/frame_host.h"
#include "frame/frame_options.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // A file size limit kills a process that writes past it unless the signal is ignored;
    // ignored, the write fails with EFBIG and the person is told the export failed.
    std::signal(SIGXFSZ, SIG_IGN);
    // The same for a trace piped into a reader that has gone (`--trace - | head`): the write
    // fails with EPIPE, and the run ends with the trace's exit status instead of a kill.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrik-frame"));

    tavrik::CFrameOptions options;
    QString error;
    if (!options.Parse(QCoreApplication::arguments().mid(1), &error)) {
        std::fprintf(stderr, "tavrik-frame: %s\n", error.toLocal8Bit().constData());
        return tavrik::CFrameHost::kExitBadArguments;
    }
    if (options.help) {
        std::fputs(tavrik::CFrameOptions::Usage().toLocal8Bit().constData(), stdout);
        return tavrik::CFrameHost::kExitOk;
    }
    tavrik::CFrameComponent component(options.component, QCoreApplication::applicationDirPath());
    tavrik::CFrameHost host(options.HostSettings(), component);
    int code = host.Start();
    if (code == tavrik::CFrameHost::kKeepRunning) code = QApplication::exec();
    return host.Shutdown(code);
}
