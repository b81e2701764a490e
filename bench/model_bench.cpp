// Conversions and validators run on every keystroke-level check of an editable control and on
// every number read from a description, so both the accepted texts and the refused ones
// (which throw) are measured.
#include "tavrik/common/xml.h"
#include "tavrik/controller/text_provider.h"
#include "tavrik/model/validator_factory.h"
#include "tavrik/model/value_conversion.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <exception>
#include <iterator>
#include <memory>

namespace tavrik {
namespace {

// Times text-to-number, text-to-bool and range-check calls with Google Benchmark. The rows of a
// table are the cases: the registered argument arrives as state.range(0), picks a row, and the
// row's label is printed with the result. The number conversions share RunConversion, while the
// validator benchmarks first load an XML description and hand its root element to CreateValidator.
// Setup stays outside the timed loops, so a figure covers only the call under test.
constexpr double kMinTime = 0.1;

struct ConversionCase {
    const char* label;
    const char* text;
    // Passed on for each row, but only the ParseUInt32 lambda uses it; the 10 and 0 in the other
    // two tables have no effect.
    int base;
};

// Runs one conversion on a text; a refused text costs its throw and catch, as it does in
// the validators.
template <typename Convert>
void RunConversion(benchmark::State& state, const ConversionCase& c, Convert convert) {
    const QString text = QString::fromUtf8(c.text);
    for (auto _ : state) {
        // The try sits inside the loop so that a refused text ends one iteration, not the run.
        // Both outcomes are treated alike: "refused:" in a label is only text and is not compared
        // with what happens.
        try {
            benchmark::DoNotOptimize(convert(text, c.base));
        } catch (const std::exception&) {
        }
    }
    state.SetLabel(c.label);
}

// The limits sit one apart: 4294967295 is 2^32 - 1, and 4294967296 no longer fits. Read in their
// bases, 0x1F is 31, octal 0755 is 493 and binary 10110011 is 179.
const ConversionCase kUInt32Cases[] = {
    {"small decimal", "42", 10},
    {"largest value", "4294967295", 10},
    {"blank and plus first", "  +17", 10},
    {"hexadecimal with prefix", "0x1F", 16},
    {"automatic base, octal", "0755", 0},
    {"binary", "10110011", 2},
    {"refused: empty", "", 10},
    {"refused: minus sign", "-1", 10},
    {"refused: trailing blank", "12 ", 10},
    {"refused: out of range", "4294967296", 10},
};

void BM_ParseUInt32(benchmark::State& state) {
    RunConversion(state, kUInt32Cases[state.range(0)],
                  [](const QString& text, int base) { return ParseUInt32(text, base); });
}
// DenseRange includes both ends, hence the - 1: ten rows give arguments 0 to 9. A new row is
// picked up by itself, but inserting one shifts the numbers in the benchmark names after it.
BENCHMARK(BM_ParseUInt32)
    ->DenseRange(0, static_cast<int>(std::size(kUInt32Cases)) - 1)
    ->MinTime(kMinTime);

// The smallest value is -2^63. The largest is 9223372036854775807, nineteen digits, so the
// twenty-digit row cannot fit.
const ConversionCase kInt64Cases[] = {
    {"small", "7", 10},
    {"negative", "-123456789", 10},
    {"smallest value", "-9223372036854775808", 10},
    {"blanks around", " \t 7 \r\n", 10},
    {"lone plus", "+", 10},
    {"refused: twenty digits", "12345678901234567890", 10},
    {"refused: letter", "12a", 10},
    {"refused: only blanks", "   ", 10},
};

void BM_ParseInt64(benchmark::State& state) {
    RunConversion(state, kInt64Cases[state.range(0)],
                  [](const QString& text, int) { return ParseInt64(text); });
}
BENCHMARK(BM_ParseInt64)
    ->DenseRange(0, static_cast<int>(std::size(kInt64Cases)) - 1)
    ->MinTime(kMinTime);

// 1e999 lies far beyond the largest finite double, about 1.8e308.
const ConversionCase kDoubleCases[] = {
    {"decimal", "3.25", 0},
    {"exponent", "-1.5e-3", 0},
    {"many digits", "0.123456789012345678901234567890", 0},
    {"infinity word", "inf", 0},
    {"refused: comma", "3,25", 0},
    {"refused: overflow", "1e999", 0},
    {"refused: empty", "", 0},
};

void BM_ParseDouble(benchmark::State& state) {
    RunConversion(state, kDoubleCases[state.range(0)],
                  [](const QString& text, int) { return ParseDouble(text); });
}
BENCHMARK(BM_ParseDouble)
    ->DenseRange(0, static_cast<int>(std::size(kDoubleCases)) - 1)
    ->MinTime(kMinTime);

// One iteration converts all three texts, so the reported time is for three calls. Nothing is
// caught here, so a text that makes ParseBool throw must not be added.
void BM_ParseBool(benchmark::State& state) {
    const QString texts[] = {QStringLiteral("1"), QStringLiteral("false"), QString()};
    for (auto _ : state) {
        for (const QString& text : texts) benchmark::DoNotOptimize(ParseBool(text));
    }
}
BENCHMARK(BM_ParseBool)->MinTime(kMinTime);

struct ValidatorCase {
    const char* label;
    const char* description;
    const char* text;
};

// BM_CreateValidator picks rows by fixed index, so append new rows or adjust its arguments too.
const ValidatorCase kValidatorCases[] = {
    {"signed 64, accepted",
     "<C valueType='EInt32'><Validator type='numericRange' min='-100' max='100'/></C>", "42"},
    {"signed 64, out of range",
     "<C valueType='EInt32'><Validator type='numericRange' min='-100' max='100'/></C>", "420"},
    {"unsigned 64 with step, refused by step",
     "<C valueType='EUInt16'><Validator type='numericRange' min='1' max='10' step='2'/></C>", "5"},
    {"hexadecimal, accepted", "<C><Validator type='numericRange_hex' min='0x10' max='0xFF'/></C>",
     "0x1F"},
    {"hexadecimal, not a number",
     "<C><Validator type='numericRange_hex' min='0x10' max='0xFF'/></C>", "zz"},
    {"binary by edit format", "<C editFormat='%b'><Validator type='numericRange' max='255'/></C>",
     "10110011"},
    {"double, within the tolerance",
     "<C><Validator type='numericRange_double' min='0' max='1'/></C>", "1.000005"},
    {"double, out of range", "<C><Validator type='numericRange_double' min='0' max='1'/></C>",
     "1.5"},
};

// One validator, built once, judging the same text again and again.
void BM_Validate(benchmark::State& state) {
    const ValidatorCase& c = kValidatorCases[state.range(0)];
    // Declared before the validator and so destroyed after it, which keeps the pointer passed to
    // CreateValidator valid for the validator's whole life.
    CTextProvider texts;  // no DTM: the built-in validation texts
    const XmlDocumentPtr document = LoadXmlDocument(QString::fromUtf8(c.description));
    const std::unique_ptr<IValidator> validator =
        CreateValidator(document->DocumentElement(), &texts, nullptr);
    // Must return before the loop, which dereferences the validator.
    if (!validator) {
        state.SkipWithError("no validator for the description");
        return;
    }
    const QString text = QString::fromUtf8(c.text);
    for (auto _ : state) benchmark::DoNotOptimize(validator->Validate(text));
    state.SetLabel(c.label);
}
BENCHMARK(BM_Validate)
    ->DenseRange(0, static_cast<int>(std::size(kValidatorCases)) - 1)
    ->MinTime(kMinTime);

// What a control pays when it is rebuilt from new control data.
void BM_CreateValidator(benchmark::State& state) {
    const ValidatorCase& c = kValidatorCases[state.range(0)];
    CTextProvider texts;  // no DTM: the built-in validation texts
    const XmlDocumentPtr document = LoadXmlDocument(QString::fromUtf8(c.description));
    const XmlNode element = document->DocumentElement();
    for (auto _ : state) {
        // Owned inside the loop, so each iteration also pays for destroying the validator.
        std::unique_ptr<IValidator> validator = CreateValidator(element, &texts, nullptr);
        benchmark::DoNotOptimize(validator.get());
    }
    state.SetLabel(c.label);
}
// One row for each kind of description: signed, unsigned with step, hexadecimal and double. Rows
// 1, 4 and 7 repeat a description with another text, which creation does not read.
BENCHMARK(BM_CreateValidator)->Arg(0)->Arg(2)->Arg(3)->Arg(6)->MinTime(kMinTime);

}  // namespace
}  // namespace tavrik
