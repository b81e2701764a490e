/*
 * Parses the --language option through CFrameOptions and checks which locale FrameLocale() makes
 * of the setting; an accepted code is stored as typed, so de-AT keeps its hyphen.
 */
#include "shell/frame_options.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(FrameOptionsLanguage, TakesALanguageCodeAndRefusesWhatQtDoesNotKnow) {
    const struct {
        QStringList arguments;
        const char* language;  // nullptr: refused
    } cases[] = {
        {{}, ""},
        {{"--language", "de"}, "de"},
        {{"--language=en"}, "en"},
        {{"--language", "de_DE"}, "de_DE"},
        {{"--language", "de-AT"}, "de-AT"},
        {{"--language", "xx"}, nullptr},
        {{"--language", "C"}, nullptr},
        {{"--language", "de/../x"}, nullptr},
        {{"--language", ""}, nullptr},
        {{"--language"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        CFrameOptions options;
        QString error;
        const bool parsed = options.Parse(c.arguments, &error);
        // Null and empty differ here: no arguments at all must parse and leave the language empty,
        // while an explicit empty value is refused with an error that names the option.
        if (!c.language) {
            EXPECT_FALSE(parsed);
            EXPECT_TRUE(error.startsWith(QLatin1String("--language"))) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(parsed) << error.toStdString();
        EXPECT_EQ(options.HostSettings().language, QLatin1String(c.language));
    }
}

TEST(FrameOptionsLanguage, TheFrameLocaleIsTheLanguageGivenElseTheSystems) {
    CFrameHostSettings settings;
    // An empty language falls back to the system locale; with en_GB below, the territory part must
    // survive as well as the language.
    EXPECT_EQ(FrameLocale(settings), QLocale::system());
    settings.language = QStringLiteral("de");
    EXPECT_EQ(FrameLocale(settings).language(), QLocale::German);
    settings.language = QStringLiteral("en_GB");
    EXPECT_EQ(FrameLocale(settings).territory(), QLocale::UnitedKingdom);
}

}  // namespace
}  // namespace tavrik
