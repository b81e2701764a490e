// The library's catalogue and Qt's: which locale finds which, and from where.
#include "tavrik/common/ui_translation.h"

#include "tavrik/common/module_path.h"
#include "tests/common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// The locale's language decides, so de_AT finds the same German catalogue as de_DE and plain de.
// False for en_US and C is an ordinary answer: the lookup keys below are already English texts.
TEST(UiTranslationTest, AGermanLocaleFindsTheGermanCatalogueAndEnglishNeedsNone) {
    const struct {
        const char* locale;
        bool found;
    } cases[] = {{"de_DE", true},  {"de_AT", true}, {"de", true},
                 {"en_US", false}, {"C", false},    {"fr_FR", false}};
    for (const auto& c : cases) {
        QTranslator translator;
        EXPECT_EQ(LoadUiTranslation(&translator, QLocale(QString::fromLatin1(c.locale))), c.found)
            << c.locale;
        // Without a catalogue the translator holds nothing to look up.
        if (!c.found) continue;
        // Classes in the namespace by their full name, the others by the context they name.
        EXPECT_EQ(translator.translate("tavrik::CFolderModel", "Date Modified"),
                  QStringLiteral("Änderungsdatum"));
        EXPECT_EQ(translator.translate("CIdentificationArea", "Device picture"),
                  QStringLiteral("Gerätebild"));
        EXPECT_EQ(translator.translate("CFdtIPAddressControl", "%1, part %2 of %3"),
                  QStringLiteral("%1, Teil %2 von %3"));
    }
}

TEST(UiTranslationTest, TheCatalogueIsLookedForBesideTheLibraryAndNeverInTheCurrentFolder) {
    const QStringList folders = UiTranslationFolders();
    ASSERT_FALSE(folders.isEmpty());
    // The address of a function inside the library identifies the module it was loaded from. The
    // directory comes back with its trailing separator, since "translations" is appended to it
    // directly.
    EXPECT_EQ(folders.first(),
              GetModuleDirectory(reinterpret_cast<const void*>(&UiTranslationFolders)) +
                  QStringLiteral("translations"));
    // A relative folder would be resolved against the current directory, which is what the rest of
    // this test rules out.
    for (const QString& folder : folders) EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();

    // A catalogue for French in the current folder and in a translations folder below it.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString german = folders.first() + QStringLiteral("/tavrik_ui_de.qm");
    ASSERT_TRUE(QFileInfo::exists(german)) << german.toStdString();
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("translations")));
    // The copies hold German texts, but only the file name counts for the lookup: a search in the
    // current folder would load one of them and return true for fr_FR.
    ASSERT_TRUE(QFile::copy(german, work.filePath(QStringLiteral("tavrik_ui_fr.qm"))));
    ASSERT_TRUE(QFile::copy(german, work.filePath(QStringLiteral("translations/tavrik_ui_fr.qm"))));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    QTranslator translator;
    const bool found = LoadUiTranslation(&translator, QLocale(QStringLiteral("fr_FR")));
    // Put back before the expectation, so that later tests and the removal of the temporary folder
    // do not run from inside it.
    QDir::setCurrent(before);
    EXPECT_FALSE(found) << translator.filePath().toStdString();
}

TEST(UiTranslationTest, QtsOwnTextsComeFromQtsTranslationsFolder) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt's catalogues are installed separately from Qt itself, so a missing file skips the test
    // instead of failing it.
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "no qtbase_de.qm in " << folder.toStdString()
                     << " (Debian: qt6-translations-l10n)";
    QTranslator translator;
    ASSERT_TRUE(LoadQtTranslation(&translator, QLocale(QStringLiteral("de_DE"))));
    // A question's buttons.
    EXPECT_EQ(translator.translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    // English has no Qt catalogue to load here either, so false is the expected answer.
    QTranslator english;
    EXPECT_FALSE(LoadQtTranslation(&english, QLocale(QStringLiteral("en_GB"))));
}

}  // namespace
}  // namespace tavrik
