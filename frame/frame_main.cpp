// tavrik-frame: the FDT frame application stand-in. See README, "tavrik-frame and the demo DTM".
#include "frame/frame_component.h"
#include "shell/frame_host.h"
#include "shell/frame_options.h"
#include "tavrik/common/ui_translation.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include <csignal>
#include <cstdio>
#include <thread>
#include <utility>

#include <dlfcn.h>

namespace {

// In the build tree the component sits beside the program. Installed, it is in its own
// folder under the library folder: found relative to the program first (TAVRIK_BIN_TO_COMPONENT,
// so that a tree unpacked or installed anywhere serves its own component), then at the
// folder the build was configured to install it to (TAVRIK_COMPONENT_DIR).
QString ComponentFolder() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const auto holdsComponent = [](const QString& folder) {
        return QFileInfo::exists(folder + QStringLiteral("/libTavrik.so"));
    };
    if (holdsComponent(programFolder)) return programFolder;
#ifdef TAVRIK_BIN_TO_COMPONENT
    const QString relative =
        QDir::cleanPath(programFolder + QStringLiteral("/" TAVRIK_BIN_TO_COMPONENT));
    if (holdsComponent(relative)) return relative;
#endif
#ifdef TAVRIK_COMPONENT_DIR
    const QString configured = QStringLiteral(TAVRIK_COMPONENT_DIR);
    if (holdsComponent(configured)) return configured;
#endif
    return programFolder;
}

// fontconfig reads its configuration and the caches of every font folder (some 3 ms) the
// first time anyone asks for a font. Begun on a thread of its own as Qt starts and waited for
// before the component's control is made, which asks for the dialog's font first, the
// reading is done or far on by then. Nothing is done where Qt draws without fontconfig.
class CFontConfigReading {
public:
    CFontConfigReading()
        : m_thread([] {
              using Init = int (*)();
              if (const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit")))
                  init();
          }) {}

    void Wait() {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::jthread m_thread;  // joined at the latest when main returns
};

// The control draws its status icons from SVG through Qt's SVG image format plugin. Loaded
// while the fonts are still being read, just before the control is made, the plugin and Qt's
// SVG library cost the dialog nothing; only that plugin is looked for.
void LoadSvgReader() {
    static bool loaded = false;
    if (std::exchange(loaded, true)) return;
    QBuffer nothing;
    QImageReader reader(&nothing, QByteArrayLiteral("svg"));
    reader.setAutoDetectImageFormat(false);
    reader.canRead();
}

int Fail(const QString& error, int code) {
    std::fprintf(stderr, "tavrik-frame: %s\n", error.toLocal8Bit().constData());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // --timing counts from here.
    const tavrik::TimingClock::time_point started = tavrik::TimingClock::now();
    // A file size limit kills a process that writes past it unless the signal is ignored;
    // ignored, the write fails with EFBIG and the person is told the export failed.
    std::signal(SIGXFSZ, SIG_IGN);
    // The same for a trace piped into a reader that has gone (`--trace - | head`): the write
    // fails with EPIPE, and the run ends with the trace's exit status instead of a kill.
    std::signal(SIGPIPE, SIG_IGN);

    // The command line and the files to read are answered before Qt looks for a display.
    tavrik::CFrameOptions options;
    QString error;
    if (!options.Parse(tavrik::RawArguments(argc, argv), &error))
        return Fail(error, tavrik::CFrameHost::kExitBadArguments);
    if (options.help) {
        std::fputs(tavrik::CFrameOptions::Usage().toLocal8Bit().constData(), stdout);
        return tavrik::CFrameHost::kExitOk;
    }
    if (options.version) {
        std::puts("tavrik-frame " TAVRIK_VERSION);
        return tavrik::CFrameHost::kExitOk;
    }
    int code = tavrik::CFrameHost::kExitOk;
    if (!tavrik::CheckInputFiles(options.script, options.dtmProfile, &error, &code))
        return Fail(error, code);
    CFontConfigReading fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrik-frame"));
    // The export function shows the component given (the export component by default), the
    // parameters function the parameters component, both found the same way.
    const QString folder = ComponentFolder();
    tavrik::CFrameComponent component(options.component, folder);
    tavrik::CFrameComponent parameters(QString::fromLatin1(tavrik::kParametersProgId), folder);
    const auto beforeControl = [&fonts] {
        LoadSvgReader();
        fonts.Wait();
    };
    component.SetBeforeControl(beforeControl);
    parameters.SetBeforeControl(beforeControl);
    tavrik::CFrameHostSettings settings = options.HostSettings();
    settings.started = started;
    // Dates and numbers in the dialog, and the language asked of the DTM, follow the frame's.
    QLocale::setDefault(tavrik::FrameLocale(settings));
    // So do Qt's own words (a context menu, a question's buttons) and the library's.
    tavrik::InstallQtTranslation(QLocale());
    tavrik::InstallUiTranslation(QLocale());
    if (!component.NamesExportComponent())
        settings.exportScriptDialect = tavrik::ScriptDialect::Component;
    settings.scriptDialect = settings.function == tavrik::FrameFunction::Parameters
                                 ? tavrik::ScriptDialect::Component
                                 : settings.exportScriptDialect;
    tavrik::CFrameHost host(settings, component);
    host.SetParametersSource(&parameters);
    code = host.Start();
    if (code == tavrik::CFrameHost::kKeepRunning) code = QApplication::exec();
    code = host.Shutdown(code);
    // The reading is done before Qt's font database, which may let fontconfig's configuration
    // go, ends with the application (it is unfinished only when the run ended before any
    // control was made).
    fonts.Wait();
    return code;
}
