// The library's own texts in the application's language: accessible names, tooltips and
// messages that are not the DTM's to give. One catalogue, tavrik_ui_LANG.qm, covers the
// library, the export and parameter components and the programs; it is looked for beside the
// library (in its translations/ folder, as the build tree keeps it) and in the installed
// share/tavrik/translations, never in the current folder.
#pragma once

#include "tavrik/common/private_export.h"

#include <QLocale>
#include <QString>
#include <QStringList>

class QTranslator;

namespace tavrik {

// The folders searched for the library's catalogue, in order.
QStringList UiTranslationFolders();

// Loads the library's catalogue for `locale` into `translator` from the first of those
// folders that has it; false when none has (English, the sources' language, has none).
bool LoadUiTranslation(QTranslator* translator, const QLocale& locale);

// Loads Qt's own translation (qtbase) for `locale` from Qt's translations folder.
bool LoadQtTranslation(QTranslator* translator, const QLocale& locale);

// Installs the library's catalogue for `locale` into the application, once per process: later
// calls do nothing. Returns whether a catalogue is installed. Without an application nothing
// happens, and a later call may still install it. English needs no catalogue.
TAVRIK_UI_PRIVATE_EXPORT bool InstallUiTranslation(const QLocale& locale = QLocale());

// Installs Qt's own translation (qtbase) for `locale` from Qt's translations folder, as Qt
// applications do, once per process. Returns whether one is installed.
TAVRIK_UI_PRIVATE_EXPORT bool InstallQtTranslation(const QLocale& locale = QLocale());

}  // namespace tavrik
