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

// Installs what `load` loads into the application; the translator lives as long as it.
template <typename Load>
bool InstallWith(const QLocale& locale, Load load) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (load(translator, locale) && QCoreApplication::installTranslator(translator)) {
        qCDebug(lcTranslation).noquote() << "installed" << translator->filePath();
        return true;
    }
    delete translator;
    return false;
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
    static bool done = false;
    static bool installed = false;
    if (done || !QCoreApplication::instance()) return installed;
    done = true;
    installed = InstallWith(locale, LoadUiTranslation);
    return installed;
}

bool InstallQtTranslation(const QLocale& locale) {
    static bool done = false;
    static bool installed = false;
    if (done || !QCoreApplication::instance()) return installed;
    done = true;
    installed = InstallWith(locale, LoadQtTranslation);
    return installed;
}

}  // namespace tavrik
