#include "tavrik/common/ui_translation.h"

#include "tavrik/common/module_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace tavrik {

namespace {

Q_LOGGING_CATEGORY(lcTranslation, "tavrik.translation", QtInfoMsg)

const QString kCatalogue = QStringLiteral("tavrik_ui");

// English is the language of the sources: nothing to load, and a catalogue of another
// language further down the list of the locale's languages must not be taken for it.
bool SpeaksSourceLanguage(const QLocale& locale) {
    return locale.language() == QLocale::English || locale.language() == QLocale::C;
}

// Loads `name` for `locale` from the first folder that has it.
bool LoadFrom(QTranslator* translator, const QLocale& locale, const QString& name,
              const QStringList& folders) {
    if (!translator || SpeaksSourceLanguage(locale)) return false;
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && translator->load(locale, name, QStringLiteral("_"), folder))
            return true;
    }
    qCDebug(lcTranslation).noquote()
        << "no" << name << "catalogue for" << locale.uiLanguages().join(u',') << "in"
        << folders.join(u':');
    return false;
}

using Loader = bool (*)(QTranslator*, const QLocale&);

// Whether a catalogue was looked for, and found, in this process.
struct Installed {
    bool done = false;
    bool installed = false;
};

// Installs what `load` loads into the application the first time there is one; the
// translator lives as long as the application.
bool InstallOnce(Installed* state, const QLocale& locale, Loader load) {
    if (state->done || !QCoreApplication::instance()) return state->installed;
    state->done = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (load(translator, locale) && QCoreApplication::installTranslator(translator)) {
        qCDebug(lcTranslation).noquote() << "installed" << translator->filePath();
        state->installed = true;
    } else {
        delete translator;
    }
    return state->installed;
}

}  // namespace

QStringList UiTranslationFolders() {
    QStringList folders;
    const QString own = GetModuleDirectory(reinterpret_cast<const void*>(&UiTranslationFolders));
    if (!own.isEmpty()) {
        folders << own + QStringLiteral("translations");
#ifdef TAVRIK_LIB_TO_TRANSLATIONS
        folders << QDir::cleanPath(own + QStringLiteral(TAVRIK_LIB_TO_TRANSLATIONS));
#endif
    }
#ifdef TAVRIK_TRANSLATIONS_DIR
    folders << QStringLiteral(TAVRIK_TRANSLATIONS_DIR);
#endif
    folders.removeDuplicates();
    return folders;
}

bool LoadUiTranslation(QTranslator* translator, const QLocale& locale) {
    return LoadFrom(translator, locale, kCatalogue, UiTranslationFolders());
}

bool LoadQtTranslation(QTranslator* translator, const QLocale& locale) {
    return LoadFrom(translator, locale, QStringLiteral("qtbase"),
                    {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
}

bool InstallUiTranslation(const QLocale& locale) {
    static Installed state;
    return InstallOnce(&state, locale, LoadUiTranslation);
}

bool InstallQtTranslation(const QLocale& locale) {
    static Installed state;
    return InstallOnce(&state, locale, LoadQtTranslation);
}

}  // namespace tavrik
