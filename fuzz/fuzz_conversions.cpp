// The value conversions on any text a user can type or a DTM can send: every failure must be
// one of the three conversion errors with its fixed text, every value must survive being
// formatted and read back, and the narrow conversions must keep to their ranges.
//
// Input: UTF-16 code units, little-endian (an odd last byte is dropped), so that lone
// surrogates and every other code unit reach the parsers.
#include "tavrik/model/value_conversion.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using namespace tavrik;

// Aborts instead of throwing, so no handler can swallow a broken property.
void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_conversions: %s\n", what);
    std::abort();
}

// What Try reports beside its optional: None goes with a value, the other three with an empty
// optional.
enum class Failure { None, Empty, Format, Range };

// Runs one conversion; any exception other than the three conversion errors escapes and
// ends the run as a crash.
template <typename T, typename Convert>
std::optional<T> Try(Convert convert, Failure* failure) {
    *failure = Failure::None;
    try {
        return convert();
    } catch (const InputEmptyError& e) {
        Require(std::strcmp(e.what(), kInputEmptyText) == 0, "wrong text for an empty input");
        *failure = Failure::Empty;
    } catch (const InputFormatError& e) {
        Require(std::strcmp(e.what(), kInputFormatText) == 0, "wrong text for a format error");
        *failure = Failure::Format;
    } catch (const ValueOutOfRangeError& e) {
        Require(std::strcmp(e.what(), kValueOutOfRangeText) == 0, "wrong text for a range error");
        *failure = Failure::Range;
    }
    // Reached only through one of the handlers above, so an empty optional and a failure other
    // than None come together.
    return std::nullopt;
}

void CheckUnsigned32(const QString& text) {
    for (const int base : {0, 2, 8, 10, 16}) {
        Failure failure;
        const auto value = Try<quint32>([&] { return ParseUInt32(text, base); }, &failure);
        if (text.isEmpty()) Require(failure == Failure::Empty, "ParseUInt32: empty not refused");
        // This holds for "-0" too, and in every base; the kind of refusal is left open.
        if (text.startsWith(u'-')) Require(!value, "ParseUInt32: a minus sign was accepted");
        if (value) {
            // The text is read back in base 10 whatever base it came in: "ff" in base 16 is 255,
            // which is formatted and must parse to 255 again.
            Require(ParseUInt32(FormatUInt32(*value), 10) == *value, "ParseUInt32: no round trip");
        }
        Failure narrowFailure;
        const auto narrow = Try<quint32>([&] { return ParseUInt8(text, base); }, &narrowFailure);
        if (narrow) {
            Require(*narrow <= 255, "ParseUInt8: above 255");
            // A narrow success needs a wide one with the same number: "200" in base 10 must give
            // 200 from both.
            Require(value && *value == *narrow, "ParseUInt8 and ParseUInt32 disagree");
        } else if (value) {
            // For 300 the wide parser answers and the narrow one must report Range, not Format;
            // 255 or less may not be refused at all. When both parsers refuse, nothing is
            // compared.
            Require(*value > 255 && narrowFailure == Failure::Range,
                    "ParseUInt8 refused a value it should take");
        }
    }
}

void CheckSigned32(const QString& text) {
    for (const int base : {0, 10, 16}) {
        Failure failure;
        const auto value = Try<qint32>([&] { return ParseInt32(text, base); }, &failure);
        if (text.isEmpty()) Require(failure == Failure::Empty, "ParseInt32: empty not refused");
        if (value) {
            Require(ParseInt32(FormatInt64(*value), 10) == *value, "ParseInt32: no round trip");
        }
    }
}

void Check64(const QString& text) {
    Failure failure;
    const auto value = Try<qint64>([&] { return ParseInt64(text); }, &failure);
    if (text.isEmpty()) Require(failure == Failure::Empty, "ParseInt64: empty not refused");
    // A number too large for 64 bits must not end as Range: 9223372036854775808, one above the
    // qint64 maximum, has to be refused as a format error.
    Require(failure != Failure::Range, "ParseInt64: a range error instead of a format error");
    if (value) Require(ParseInt64(FormatInt64(*value)) == *value, "ParseInt64: no round trip");

    // Try sets the failure back to None before converting, so nothing carries over from the signed
    // run.
    const auto unsignedValue = Try<quint64>([&] { return ParseUInt64(text); }, &failure);
    if (text.startsWith(u'-')) Require(failure == Failure::Format, "ParseUInt64: minus accepted");
    Require(failure != Failure::Range, "ParseUInt64: a range error instead of a format error");
    if (unsignedValue) {
        Require(ParseUInt64(FormatUInt64(*unsignedValue)) == *unsignedValue,
                "ParseUInt64: no round trip");
        // A negative value has no unsigned counterpart; the cast would turn -1 into
        // 18446744073709551615.
        if (value && *value >= 0)
            Require(static_cast<quint64>(*value) == *unsignedValue,
                    "ParseInt64 and ParseUInt64 disagree");
    }
}

// The number itself is dropped: Try sees to it that a failure is one of the three known errors,
// and only the empty text has a fixed outcome.
void CheckDouble(const QString& text) {
    Failure failure;
    (void)Try<double>([&] { return ParseDouble(text); }, &failure);
    if (text.isEmpty()) Require(failure == Failure::Empty, "ParseDouble: empty not refused");
}

void CheckBool(const QString& text) {
    Failure failure;
    const auto value = Try<bool>([&] { return ParseBool(text); }, &failure);
    // The comparisons are exact and case-sensitive, so "True" lands in the last branch and must be
    // a format error.
    const bool isTrue = text == u"1" || text == u"true";
    // Empty text is a valid false here, whereas the number parsers must refuse it with Empty.
    const bool isFalse = text.isEmpty() || text == u"0" || text == u"false";
    if (isTrue || isFalse) {
        Require(value && *value == isTrue, "ParseBool: an accepted word read wrongly");
    } else {
        Require(!value && failure == Failure::Format, "ParseBool: another word accepted");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The units start uninitialised; the loop has the same bound, size / 2, and so writes each one
    // before a parser reads the text.
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i < size / 2; ++i)
        text[static_cast<qsizetype>(i)] =
            QChar(static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
    CheckUnsigned32(text);
    CheckSigned32(text);
    Check64(text);
    CheckDouble(text);
    CheckBool(text);
    return 0;
}
