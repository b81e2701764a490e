// tavrik-frame: the FDT frame application stand-in. See README, "tavrik-frame and the demo DTM".
#include "frame/frame_host.h"
#include "frame/frame_options.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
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
    tavrik::CFrameHost host(options);
    const int code = host.Start();
    if (code != tavrik::CFrameHost::kKeepRunning) return code;
    return QApplication::exec();
}
