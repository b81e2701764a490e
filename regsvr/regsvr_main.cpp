// tavrik-regsvr: registers a component library in the registry store, or removes its
// entries again, by calling the library's own DllRegisterServer or DllUnregisterServer.
#include "tavrik/common/com.h"
#include "tavrik/common/regular_file.h"
#include "tavrik/common/status_text.h"
#include "tavrik/host/component_interfaces.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QUuid>

#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: tavrik-regsvr [-u] LIBRARY\n"
    "       tavrik-regsvr --new-guid\n"
    "Registers the component library LIBRARY (calls its DllRegisterServer), or with -u\n"
    "removes its registration (DllUnregisterServer). The entries go to the registry store:\n"
    "the file named by TAVRIK_REGISTRY, else tavrik/registry.ini in the user's config folder.\n"
    "\n"
    "  -u, --unregister  unregister instead of register\n"
    "      --new-guid    print a new class identifier, braced and upper-case, for a new\n"
    "                    component's declaration (from the system's random source)\n"
    "  -h, --help        show this help\n"
    "      --version     show the program's name and version\n"
    "\n"
    "A registration is one change of the store, written whole: when it fails (the store\n"
    "cannot be read, is in use by another process for more than a few seconds, or cannot\n"
    "be written), the store stays as it was and the reason is told.\n"
    "\n"
    "Exit status: 0 done, 1 the library could not be loaded, lacks the entry point or\n"
    "the call failed, 2 bad arguments.\n";

int Usage(const char* problem) {
    std::fprintf(stderr, "tavrik-regsvr: %s (usage: tavrik-regsvr [-u] LIBRARY; see --help)\n",
                 problem);
    return kExitUsage;
}

// What the library tells (why the registry store could not be changed, ...) reaches
// stderr as this program's own words.
void TellMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg) return;
    std::fprintf(stderr, "tavrik-regsvr: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
        if (std::strcmp(arg, "--new-guid") == 0) {
            // A version 4 UUID drawn from the system's random source (getrandom).
            const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
            std::puts(guid.toLatin1().constData());
            return kExitOk;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::puts("tavrik-regsvr " TAVRIK_VERSION);
            return kExitOk;
        }
        if (std::strcmp(arg, "-u") == 0 || std::strcmp(arg, "--unregister") == 0) {
            unregister = true;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return Usage((QByteArray("unknown option ") + arg).constData());
        } else if (library) {
            return Usage("more than one library given");
        } else {
            library = arg;
        }
    }
    if (!library || library[0] == '\0') return Usage("no library given");

    // A file size limit makes a write of the store fail with "File too large" instead of
    // ending the program halfway.
    std::signal(SIGXFSZ, SIG_IGN);
    qInstallMessageHandler(TellMessage);
    // The library's registration uses Qt (file paths) and expects an application object
    // like any host would have.
    QCoreApplication app(argc, argv);

    // dlopen looks only on the search path for a bare name: a file named here is meant.
    const QFileInfo file(QString::fromLocal8Bit(library));
    const QByteArray path =
        file.exists() ? file.absoluteFilePath().toLocal8Bit() : QByteArray(library);
    // dlopen would wait on a FIFO for a writer, and read a device.
    QString reason;
    if (file.exists() &&
        !tavrik::IsReadableRegularFile(file.filePath(), std::numeric_limits<qint64>::max(),
                                       &reason)) {
        std::fprintf(stderr, "tavrik-regsvr: cannot load %s: %s\n", path.constData(),
                     reason.toLocal8Bit().constData());
        return kExitFailed;
    }

    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        std::fprintf(stderr, "tavrik-regsvr: cannot load %s: %s\n", path.constData(),
                     error ? error : "unknown error");
        return kExitFailed;
    }

    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // Both entry points have the same shape.
    auto entry = reinterpret_cast<tavrik::DllRegisterServerFn>(dlsym(handle, entryName));
    if (!entry) {
        std::fprintf(stderr, "tavrik-regsvr: %s has no entry point %s\n", path.constData(),
                     entryName);
        return kExitFailed;
    }

    const tavrik::HRESULT hr = entry();
    if (tavrik::FAILED(hr)) {
        std::fprintf(stderr, "tavrik-regsvr: %s in %s failed with %s\n", entryName,
                     path.constData(), tavrik::DescribeStatus(hr).toLocal8Bit().constData());
        return kExitFailed;
    }
    std::printf("tavrik-regsvr: %s %s\n", unregister ? "unregistered" : "registered",
                path.constData());
    // The library stays loaded until the process ends: its Qt objects and static data are
    // torn down with the process, not under a running application object.
    return kExitOk;
}
