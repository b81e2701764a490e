/*
 * Pins down the edges of small text helpers through tables of inputs and expected results:
 * trimming, exact comparison, cutting, splitting, joining paths and reading numbers. The two
 * number readers differ on purpose. ParseUnsigned accepts nothing before the first digit, while
 * ParseLenientUnsigned follows the C library and skips blanks and takes a sign; both answer 0 when
 * there is no number and stop at the largest 32-bit value.
 */
#include "tavrik/common/string_utils.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

TEST(StringUtils, TrimsOnlyTheFourBlanks) {
    struct Case {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {" \t\r\n", "", "", ""},
        {" \ta b\n", "a b\n", " \ta b", "a b"},
        // A vertical tab or a no-break space is not a blank here.
        {"\va\v", "\va\v", "\va\v", "\va\v"},
        {"\xc2\xa0x ", "\xc2\xa0x ", "\xc2\xa0x", "\xc2\xa0x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimLeft(S(c.text)), S(c.left)) << c.text;
        EXPECT_EQ(TrimRight(S(c.text)), S(c.right)) << c.text;
        EXPECT_EQ(Trim(S(c.text)), S(c.both)) << c.text;
    }
    EXPECT_EQ(Trim(QString()), QString());
}

TEST(StringUtils, ComparesExactly) {
    EXPECT_TRUE(Contains(S("C:\\Dir\\File"), S("\\Dir")));
    EXPECT_FALSE(Contains(S("Export"), S("export")));
    EXPECT_TRUE(StartsWith(S("UI_TEXT_12"), S("UI_TEXT_")));
    EXPECT_FALSE(StartsWith(S("ui_text_12"), S("UI_TEXT_")));
    EXPECT_TRUE(EndsWith(S("file.eds"), S(".eds")));
    EXPECT_FALSE(EndsWith(S("file.EDS"), S(".eds")));
    // The ending is longer than the text, so a start position of 1 - 3 = -2 must not be used.
    EXPECT_FALSE(EndsWith(S("s"), S("eds")));
}

TEST(StringUtils, SubstringIsEmptyOutsideTheText) {
    struct Case {
        int start;
        int count;
        const char* expected;
    };
    // A range has to fit as a whole: from 2 the text "abc" has one character left, so asking for
    // two gives nothing, not "c". Start 3 with count 0 is the last range inside, and 4 is already
    // outside.
    const Case cases[] = {
        {0, 3, "abc"}, {1, 1, "b"}, {3, 0, ""}, {2, 2, ""}, {-1, 1, ""}, {1, -1, ""}, {4, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Substring(S("abc"), c.start, c.count), S(c.expected))
            << c.start << "," << c.count;
    // 1 + 0x7fffffff overflows an int, so a range check that adds start and count would go wrong
    // here.
    EXPECT_EQ(Substring(S("abc"), 1, 0x7fffffff), QString());
}

TEST(StringUtils, TextBeforeReplaceFirstAndSplit) {
    EXPECT_EQ(TextBefore(S("11.0.9600"), S(".")), S("11"));
    EXPECT_EQ(TextBefore(S("11"), S(".")), S("11"));
    EXPECT_EQ(TextBefore(S(".5"), S(".")), S(""));
    EXPECT_EQ(ReplaceFirst(S("a.b.c"), S("."), S("::")), S("a::b.c"));
    EXPECT_EQ(ReplaceFirst(S("abc"), S("x"), S("y")), S("abc"));
    // An empty text is found at position 0 of every text; it still replaces nothing, or the result
    // would be "yabc".
    EXPECT_EQ(ReplaceFirst(S("abc"), QString(), S("y")), S("abc"));

    struct Case {
        const char* text;
        QStringList pieces;
    };
    // Empty pieces are kept, so n separators give n + 1 pieces: "1..2" has two dots and three
    // pieces, and an empty text is one empty piece.
    const Case cases[] = {
        {"192.168.0.1", {S("192"), S("168"), S("0"), S("1")}},
        {"1..2", {S("1"), S(""), S("2")}},
        {".1.", {S(""), S("1"), S("")}},
        {"", {S("")}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(S(c.text), S(".")), c.pieces) << c.text;
}

TEST(StringUtils, JoinPathPutsExactlyOneSeparator) {
    struct Case {
        const char* first;
        const char* second;
        const char* expected;
    };
    // The four ways a separator can stand at the joint: on the left, on both sides, on the right
    // and on neither.
    const Case cases[] = {
        {"/opt/lib/", "img.bmp", "/opt/lib/img.bmp"},
        {"/opt/lib/", "/img.bmp", "/opt/lib/img.bmp"},
        {"/opt/lib", "/img.bmp", "/opt/lib/img.bmp"},
        {"/opt/lib", "img.bmp", "/opt/lib/img.bmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinPath(S(c.first), S(c.second)), S(c.expected));
}

TEST(StringUtils, ParseUnsignedTakesLeadingDigitsAndSaturates) {
    struct Case {
        const char* text;
        quint32 expected;
    };
    // Reading starts at the very first character, so a blank or a sign in front gives 0. Beyond
    // 4294967295, which is 2^32 - 1, the result stays there instead of wrapping round to 0.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {" 12", 0},
        {"-5", 0},
        {"42", 42},
        {"007x", 7},
        {"12.5", 12},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},
        {"99999999999999999999999999", 4294967295u},
        {"\xd9\xa3", 0},  // an Arabic-Indic digit is not a decimal digit here
    };
    for (const Case& c : cases) EXPECT_EQ(ParseUnsigned(S(c.text)), c.expected) << c.text;
}

// Control ids, view ids and positions of layout descriptions read as the C library reads
// unsigned numbers, never failing.
TEST(StringUtilsTest, LenientUnsignedReadsAsTheCLibraryDoes) {
    // A minus sign negates modulo 2^32: -1 becomes 4294967295 and -4294967295 becomes 1. The range
    // is checked on the digits before the sign is applied, so -4294967296 gives the largest value
    // and not 0. "0x1A" stops at the x and leaves 0, and a sign must stand directly before the
    // digits.
    const struct {
        const char* text;
        quint32 expected;
    } cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"  \t\n42", 42},
        {"+7", 7},
        {"-1", 4294967295u},
        {"-0", 0},
        {"-4294967295", 1},
        {"4294967295", 4294967295u},
        // Beyond the range the largest value, whatever the sign.
        {"4294967296", 4294967295u},
        {"-4294967296", 4294967295u},
        {"-99999999999999999999", 4294967295u},
        {"0x1A", 0},
        {"", 0},
        {"abc", 0},
        {"+", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"007", 7},
        {"00000000000000000000007", 7},
        {"3.9", 3},
        // Digits of other scripts are not decimal digits here.
        {"\xd9\xa3", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLenientUnsigned(QString::fromUtf8(c.text)), c.expected) << c.text;
}

}  // namespace
}  // namespace tavrik
