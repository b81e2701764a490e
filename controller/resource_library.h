// The resource library: the 16 x 16 icons of the status bar, the navigation tree and the
// control indicators, kept in the Qt binary resource file "Quenlor.rcc", and the
// process-wide icon cache built from it. The cache is shared by every frame of the
// process and held by a user count; UI thread only, nothing is locked.
//
// Where the file is looked for, in order (the first one that registers wins):
//   1. beside the module that holds this code (libtavrik_ui.so, or the program it is linked
//      into): GetModuleDirectory() + "Quenlor.rcc";
//   2. in the installed component folder below that module's: GetModuleDirectory() +
//      "tavrik/Quenlor.rcc";
//   3. the standard data search path: "tavrik/Quenlor.rcc" under each folder of
//      QStandardPaths::GenericDataLocation ($XDG_DATA_HOME, then $XDG_DATA_DIRS).
// The file is only registered with QResource (data only: nothing of it is run).
// Inside it each icon is the SVG at ":/quenlor/<id>".
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrik {

// Lowest and highest icon id the cache loads.
constexpr unsigned int kFirstIconId = 1;
constexpr unsigned int kLastIconId = 37;

// Registers the first resource file of the search that can be registered. False when a
// library is already loaded (it stays as it is) or when no file could be registered.
bool LoadResourceLibrary();
// Unregisters the loaded library, if any. The icon cache is not touched.
void UnloadResourceLibrary();
// The file of the loaded library; empty when none is loaded.
QString ResourceLibraryPath();
// The files LoadResourceLibrary tries, in order.
QStringList ResourceLibraryCandidates();

// A frame that shows icons calls AcquireIcons once when its window is set up and
// ReleaseIcons once when it goes. The first user loads the library; an icon (1 to 37) is
// rendered when first asked for and kept until the last user frees them and unloads the
// library. A library that cannot be found leaves the cache empty, and that is not an error.
void AcquireIcons();
void ReleaseIcons();

// The icon with that id as a QIcon holding one 16 x 16 pixmap (rendered here, so it needs no
// icon engine plugin and stays valid after the cache is freed). A null QIcon when the id is
// outside 1 to 37, the icon failed to load, or no frame holds the icons.
QIcon GetIcon(unsigned int id);

// The component's own pictures, by number: compiled into the library, not kept in
// Quenlor.rcc, each at ":/tavrik/pictures/<number>". 1 a device (BMP, 32 x 32), 2 a fieldbus
// line with three nodes (PNG, 48 x 32), 3 a nine-pin D-sub connector (SVG, 64 x 64).
QString PictureResourcePath(unsigned int number);
// The picture with that number, read as any picture is (CPictureFileReader); a null image
// when there is none.
QImage ReadPicture(unsigned int number);

// Test hooks. The search tries exactly these files instead; std::nullopt restores it.
void SetResourceLibraryCandidatesForTest(std::optional<QStringList> files);
// The number of frames that hold the icons.
int IconUserCountForTest();

}  // namespace tavrik
