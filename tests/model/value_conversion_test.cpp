/*
 * Pins down how text becomes numbers and booleans and which of three errors a bad input raises.
 * Each parser has a table of Case rows that ExpectCases runs: it calls the parser, maps the
 * exception or its absence to an Outcome, and compares the value only when one was both expected
 * and returned. The parsers differ in how they treat blanks, signs and overflow, so a row that
 * holds for one may be wrong for another. The first and last tests cover the error texts and the
 * formatting functions.
 */
#include "tavrik/model/value_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tavrik {
namespace {

enum class Outcome { Value, Empty, Format, Range };

const char* Name(Outcome outcome) {
    switch (outcome) {
        case Outcome::Value:
            return "value";
        case Outcome::Empty:
            return "empty";
        case Outcome::Format:
            return "format";
        case Outcome::Range:
            return "range";
    }
    return "?";
}

template <typename T>
struct Case {
    QString text;
    // Dropped by the wrappers for double, 64-bit and boolean parsing, whose rows hold 0 here.
    int base;
    Outcome outcome;
    T value;
};

// Runs every case through the conversion and checks which of the three errors (or which
// value) comes out; the range error is caught before the format error so that the two
// runtime errors cannot stand in for each other.
template <typename T, typename Parse, typename Same>
void ExpectCases(const std::vector<Case<T>>& cases, Parse parse, Same same) {
    for (const Case<T>& c : cases) {
        SCOPED_TRACE(("text \"" + c.text + "\" base " + QString::number(c.base)).toStdString());
        // Stays Value unless one of the three errors is thrown. An exception of another type is
        // not caught here and fails the running test.
        Outcome outcome = Outcome::Value;
        T value{};
        try {
            value = parse(c.text, c.base);
        } catch (const InputEmptyError&) {
            outcome = Outcome::Empty;
        } catch (const ValueOutOfRangeError&) {
            outcome = Outcome::Range;
        } catch (const InputFormatError&) {
            outcome = Outcome::Format;
        }
        EXPECT_STREQ(Name(outcome), Name(c.outcome));
        // After an error `value` is still the default T{}, and a mismatch in outcome has already
        // been reported, so comparing would only add noise.
        if (outcome == Outcome::Value && c.outcome == Outcome::Value) {
            EXPECT_TRUE(same(value, c.value)) << "got " << value << ", want " << c.value;
        }
    }
}

// For types where == is enough. ParseDouble passes its own comparison because NaN is unequal to
// itself.
template <typename T, typename Parse>
void ExpectCases(const std::vector<Case<T>>& cases, Parse parse) {
    ExpectCases(cases, parse, [](T a, T b) { return a == b; });
}

// The NUL is added as a QChar because fromLatin1 on a plain C string stops at the first zero;
// written inside the literal, it would cut the text short.
QString WithNul(const char* before, const char* after) {
    return QString::fromLatin1(before) + QChar(u'\0') + QString::fromLatin1(after);
}

constexpr Outcome V = Outcome::Value;
constexpr Outcome E = Outcome::Empty;
constexpr Outcome F = Outcome::Format;
constexpr Outcome R = Outcome::Range;

// Caught through the standard base classes: empty input is a std::invalid_argument, while the
// other two are std::runtime_error and are told apart here by their text.
TEST(ValueConversionTest, ErrorsCarryTheirKindAndText) {
    try {
        // Blanks alone are empty input to ParseInt64; ParseUInt32 would call them a format error.
        ParseInt64(QStringLiteral(" \t "));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Input is empty");
    }
    try {
        ParseUInt32(QStringLiteral("12x"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Input format is not valid");
    }
    try {
        ParseUInt32(QStringLiteral("4294967296"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Value is out of range");
    }
}

// Blanks are skipped in front but not behind, so " \t\n+12" is 12 and "12 " is a format error.
// Blanks alone are a format error as well, not empty input. When a number is both too large and
// followed by junk, the format error wins. A minus is refused even in "-0".
TEST(ValueConversionTest, ParseUInt32) {
    // Base 0 follows the prefix: "0x10" is 16, "010" is octal 8, and "09" fails because 9 is no
    // octal digit. Base 16 allows 0x but needs a digit after it, base 2 takes no 0x, and the
    // unsupported base 37 is reported as a format error.
    const std::vector<Case<quint32>> cases = {
        {QString(), 10, E, 0},
        {QStringLiteral(""), 10, E, 0},
        {QStringLiteral("12"), 10, V, 12},
        {QStringLiteral(" \t\n+12"), 10, V, 12},
        {QStringLiteral("12 "), 10, F, 0},
        {QStringLiteral("   "), 10, F, 0},
        {QStringLiteral("+"), 10, F, 0},
        {QStringLiteral("+-1"), 10, F, 0},
        {QStringLiteral("-1"), 10, F, 0},
        {QStringLiteral("-0"), 10, F, 0},
        // The C library would wrap these into huge values; a negative number is never accepted.
        {QStringLiteral("  -1"), 10, F, 0},
        {QStringLiteral("\t-4294967295"), 10, F, 0},
        {QStringLiteral("4294967295"), 10, V, 4294967295u},
        {QStringLiteral("4294967296"), 10, R, 0},
        {QStringLiteral("99999999999999999999999"), 10, R, 0},
        {QStringLiteral("99999999999999999999999x"), 10, F, 0},
        {QStringLiteral("1f"), 16, V, 31},
        {QStringLiteral("0x1F"), 16, V, 31},
        {QStringLiteral("0X1f"), 16, V, 31},
        {QStringLiteral("0x"), 16, F, 0},
        {QStringLiteral("0xg"), 16, F, 0},
        {QStringLiteral("0x1F"), 10, F, 0},
        {QStringLiteral("0x10"), 0, V, 16},
        {QStringLiteral("010"), 0, V, 8},
        {QStringLiteral("0"), 0, V, 0},
        {QStringLiteral("09"), 0, F, 0},
        {QStringLiteral("10"), 0, V, 10},
        {QStringLiteral("101"), 2, V, 5},
        {QStringLiteral("102"), 2, F, 0},
        {QStringLiteral("0x1"), 2, F, 0},
        {QStringLiteral("12"), 37, F, 0},
        {WithNul("1", "2"), 10, F, 0},
        {WithNul("1", ""), 10, F, 0},
        {QStringLiteral("\u0661\u0662"), 10, F, 0},  // digits of another script
        {QStringLiteral("1\u00e9"), 16, F, 0},
    };
    ExpectCases(cases, [](const QString& t, int b) { return ParseUInt32(t, b); });
}

// The limit is 255, so 256 is a range error, as is 4294967296, which does not fit 32 bits either.
// The rows hold quint32, which prints as a number in a mismatch; a quint8 would print as a
// character.
TEST(ValueConversionTest, ParseUInt8) {
    const std::vector<Case<quint32>> cases = {
        {QStringLiteral("255"), 10, V, 255},  {QStringLiteral("256"), 10, R, 0},
        {QStringLiteral("0xFF"), 16, V, 255}, {QStringLiteral("4294967296"), 10, R, 0},
        {QStringLiteral("-1"), 10, F, 0},     {QStringLiteral(""), 10, E, 0},
    };
    ExpectCases(cases, [](const QString& t, int b) { return ParseUInt8(t, b); });
}

// The sign comes before the prefix: "-017" in base 0 is octal, 1 * 8 + 7 = 15, then negated. The
// limits are not symmetric, so -2147483648 passes while 2147483648 is out of range.
TEST(ValueConversionTest, ParseInt32) {
    const std::vector<Case<qint32>> cases = {
        {QStringLiteral(""), 10, E, 0},
        {QStringLiteral(" -12"), 10, V, -12},
        {QStringLiteral("+12"), 10, V, 12},
        {QStringLiteral("12x"), 10, F, 0},
        {QStringLiteral("-"), 10, F, 0},
        {QStringLiteral("2147483647"), 10, V, std::numeric_limits<qint32>::max()},
        {QStringLiteral("-2147483648"), 10, V, std::numeric_limits<qint32>::min()},
        {QStringLiteral("2147483648"), 10, R, 0},
        {QStringLiteral("-2147483649"), 10, R, 0},
        {QStringLiteral("-99999999999999999999"), 10, R, 0},
        {QStringLiteral("-0x10"), 16, V, -16},
        {QStringLiteral("0x7fffffff"), 0, V, std::numeric_limits<qint32>::max()},
        {QStringLiteral("-017"), 0, V, -15},
        {WithNul("7", ""), 10, F, 0},
    };
    ExpectCases(cases, [](const QString& t, int b) { return ParseInt32(t, b); });
}

// A value too small for a double is a range error like one too large, so "1e-400" fails, yet "inf"
// written out is a value. Hexadecimal floats are read, "0x1p3" being 1 * 2^3 = 8. A decimal comma
// and a trailing blank are format errors.
TEST(ValueConversionTest, ParseDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case<double>> cases = {
        {QStringLiteral(""), 0, E, 0},          {QStringLiteral("   "), 0, F, 0},
        {QStringLiteral("1.5"), 0, V, 1.5},     {QStringLiteral(" -2.5e3"), 0, V, -2500},
        {QStringLiteral("+.5"), 0, V, 0.5},     {QStringLiteral("0x1p3"), 0, V, 8},
        {QStringLiteral("1.5x"), 0, F, 0},      {QStringLiteral("1.5 "), 0, F, 0},
        {QStringLiteral("1,5"), 0, F, 0},       {QStringLiteral("1e400"), 0, R, 0},
        {QStringLiteral("-1e400"), 0, R, 0},    {QStringLiteral("1e-400"), 0, R, 0},
        {QStringLiteral("inf"), 0, V, inf},     {QStringLiteral("-infinity"), 0, V, -inf},
        {QStringLiteral("nan"), 0, V, nan},     {WithNul("1.5", "x"), 0, F, 0},
        {QStringLiteral("1.5\u00e9"), 0, F, 0},
    };
    ExpectCases(
        cases, [](const QString& t, int) { return ParseDouble(t); },
        [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); });
}

// Unlike ParseUInt32, this drops space, tab, CR and LF from both ends first, so blanks alone are
// empty input. A sign without digits gives 0. The error type does not tell overflow from junk.
TEST(ValueConversionTest, ParseInt64) {
    const std::vector<Case<qint64>> cases = {
        {QStringLiteral(""), 0, E, 0},
        {QStringLiteral(" \t\r\n"), 0, E, 0},
        {QStringLiteral("+"), 0, V, 0},
        {QStringLiteral("-"), 0, V, 0},
        {QStringLiteral(" \t7\r\n"), 0, V, 7},
        {QStringLiteral("-42"), 0, V, -42},
        {QStringLiteral("9223372036854775807"), 0, V, std::numeric_limits<qint64>::max()},
        {QStringLiteral("-9223372036854775808"), 0, V, std::numeric_limits<qint64>::min()},
        // Leaving the 64-bit range is a format error, not a range error.
        {QStringLiteral("9223372036854775808"), 0, F, 0},
        {QStringLiteral("-9223372036854775809"), 0, F, 0},
        {QStringLiteral("12345678901234567890"), 0, F, 0},
        {QStringLiteral("1 2"), 0, F, 0},
        {QStringLiteral("+-1"), 0, F, 0},
        {QStringLiteral("0x10"), 0, F, 0},
        {QStringLiteral("\v7"), 0, F, 0},  // not one of the trimmed blanks
        {QStringLiteral("1.0"), 0, F, 0},
        {WithNul("7", ""), 0, F, 0},
    };
    ExpectCases(cases, [](const QString& t, int) { return ParseInt64(t); });
}

// Blanks are trimmed as in ParseInt64, but a minus is refused: "+" alone gives 0 and "-" alone is
// a format error. 18446744073709551616 is one past the maximum and a format error too.
TEST(ValueConversionTest, ParseUInt64) {
    const std::vector<Case<quint64>> cases = {
        {QStringLiteral(""), 0, E, 0},
        {QStringLiteral("  "), 0, E, 0},
        {QStringLiteral("12 "), 0, V, 12},
        {QStringLiteral("+"), 0, V, 0},
        {QStringLiteral("-"), 0, F, 0},
        {QStringLiteral("-1"), 0, F, 0},
        {QStringLiteral(" -1"), 0, F, 0},
        {QStringLiteral("18446744073709551615"), 0, V, std::numeric_limits<quint64>::max()},
        {QStringLiteral("18446744073709551616"), 0, F, 0},
        {QStringLiteral("1e3"), 0, F, 0},
    };
    ExpectCases(cases, [](const QString& t, int) { return ParseUInt64(t); });
}

// Whole texts are matched exactly, with no trimming and no change of case. Empty text is false and
// not an error, unlike in the number parsers.
TEST(ValueConversionTest, ParseBool) {
    const std::vector<Case<bool>> cases = {
        {QStringLiteral("1"), 0, V, true},     {QStringLiteral("true"), 0, V, true},
        {QStringLiteral("0"), 0, V, false},    {QStringLiteral("false"), 0, V, false},
        {QStringLiteral(""), 0, V, false},     {QString(), 0, V, false},
        {QStringLiteral("TRUE"), 0, F, false}, {QStringLiteral(" true"), 0, F, false},
        {QStringLiteral("2"), 0, F, false},    {QStringLiteral("yes"), 0, F, false},
    };
    ExpectCases(cases, [](const QString& t, int) { return ParseBool(t); });
}

TEST(ValueConversionTest, FormatsAreDecimalAndRoundTrip) {
    EXPECT_EQ(FormatUInt32(4294967295u), QStringLiteral("4294967295"));
    EXPECT_EQ(FormatInt64(std::numeric_limits<qint64>::min()),
              QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(FormatUInt64(std::numeric_limits<quint64>::max()),
              QStringLiteral("18446744073709551615"));
    // The minimum needs no round trip here: its text is compared above, and the ParseInt64 table
    // parses that same text back.
    for (const qint64 value : {qint64(0), qint64(-1), std::numeric_limits<qint64>::max()})
        EXPECT_EQ(ParseInt64(FormatInt64(value)), value);
}

}  // namespace
}  // namespace tavrik
