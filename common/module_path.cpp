#include "tavrik/common/module_path.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <link.h>

namespace tavrik {

QString GetModulePath(const void* addressInModule) {
    if (!addressInModule) return {};
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return {};
    QString path;
    // For the executable itself the loader only knows how it was invoked (argv[0], perhaps a
    // bare name found on PATH); the kernel knows the file.
    if (map && map->l_name && map->l_name[0] == '\0')
        path = QStringLiteral("/proc/self/exe");
    else if (info.dli_fname && info.dli_fname[0] != '\0')
        path = QString::fromLocal8Bit(info.dli_fname);
    else
        return {};
    // Canonical: symbolic links resolved (the versioned file behind "libX.so"), no "..".
    return QFileInfo(path).canonicalFilePath();
}

QString GetModuleDirectory(const void* addressInModule) {
    const QString path = GetModulePath(addressInModule);
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return {};
    return path.left(slash + 1);
}

}  // namespace tavrik
