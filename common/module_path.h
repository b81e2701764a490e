/// \file
/// Where a loaded module (the executable or a shared library) lives on disk, found from an
/// address inside it, so that files shipped beside a library are found wherever it is installed.
#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// The absolute, canonical path of the module file that holds the address; empty when the
/// address lies in no module.
TAVRIK_UI_EXPORT QString GetModulePath(const void* addressInModule);

/// The folder of that module file, ending with '/'; empty when the address lies in no module.
TAVRIK_UI_EXPORT QString GetModuleDirectory(const void* addressInModule);

}  // namespace tavrik
