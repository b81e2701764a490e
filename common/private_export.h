// What the library exports beyond its API, for its own programs, the export component and the
// demo DTM: a class or function declared with TAVRIK_UI_PRIVATE_EXPORT lands in the version
// node TAVRIK_UI_PRIVATE_1.0 (cmake/TavrikUiVersionScript.cmake reads the declarations).
// Only headers that are not installed use it; what they declare may change with any build.
#pragma once

#include "tavrik/tavrik_ui_export.h"

#define TAVRIK_UI_PRIVATE_EXPORT TAVRIK_UI_EXPORT
