/*
 * Checks how input validators are built from an XML control description and how they judge text.
 * CreateValidator reads the control's Validator child, picks a validator from its type and the
 * control's value type or edit format, and gives null when the description does not yield one; a
 * custom factory is asked only about types it does not know. Validate then answers yes or no and
 * leaves the reason in GetMessage, worded by a text resource if there is one. The first tests go
 * through the factory, the later ones construct validators directly.
 */
#include "tavrik/common/xml.h"
#include "tavrik/model/custom_validator_factory.h"
#include "tavrik/model/validator_factory.h"
#include "tavrik/model/validator_numeric_range.h"
#include "tavrik/model/validator_numeric_range_base16.h"
#include "tavrik/model/validator_numeric_range_base2.h"
#include "tavrik/model/validator_numeric_range_double.h"
#include "tavrik/model/validator_numeric_range_unsigned.h"
#include "tavrik/model/value_conversion.h"
#include "tests/support/fake_text_resource.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tavrik {
namespace {

using testing::FakeTextResource;

const QString kNotWhole = QStringLiteral("Input is not a valid whole number");
const QString kNotFloating = QStringLiteral("Input is not a valid floating number");

// The bounds are given as the message shows them, not as the XML wrote them: a minimum of "0x10"
// is expected here as "16".
QString Within(const char* min, const char* max) {
    return QStringLiteral("Numeric value must be within %1 and %2")
        .arg(QLatin1String(min), QLatin1String(max));
}

QString Divisible(const char* step) {
    return QStringLiteral("Input value must be divisible by %1").arg(QLatin1String(step));
}

struct Check {
    QString input;
    bool accepted;
    QString message;  // expected after a rejection; always empty after an acceptance
};

// Runs the checks in order on one validator. GetMessage belongs to the latest Validate, so it has
// to be read before the next input is tried.
void ExpectChecks(IValidator& validator, const std::vector<Check>& checks) {
    for (const Check& check : checks) {
        SCOPED_TRACE(("input \"" + check.input + "\"").toStdString());
        EXPECT_EQ(validator.Validate(check.input), check.accepted);
        EXPECT_EQ(validator.GetMessage(), check.accepted ? QString() : check.message);
    }
}

// The element that owns the Validator child, as the controls pass it.
XmlNode ControlOf(const XmlDocumentPtr& document) {
    return document ? document->DocumentElement() : XmlNode();
}

struct FactoryCase {
    const char* name;
    const char* xml;
    std::vector<Check> checks;
};

// In the 32-bit validators a bound takes its base from its own prefix, while the input is read in
// the validator's base. With a maximum of "255" the hexadecimal input "100" is 256 and rejected;
// with a minimum of "010", which is 8, the binary input "111" is 7 and rejected. The signed 64-bit
// validator refuses "0x3", and the unsigned one drops the blanks around " 7 " before judging it.
TEST(ValidatorFactoryTest, BuildsTheDescribedValidator) {
    // Bounds are checked before the step: with 1 to 10 and step 2, "11" breaks both rules but the
    // message names the bounds, while "5" leaves remainder 1 and gets the step message. Negative
    // numbers work alike, as -6 passes step 3 and -5 does not. Floating bounds have a small
    // tolerance: 1.000005 passes a maximum of 1 and 1.00002 does not. "nan" parses, so it is
    // rejected by the bounds and not as a format error.
    const std::vector<FactoryCase> cases = {
        {"hexadecimal, bounds with prefix",
         R"(<Control><Validator type="numericRange_hex" min="0x10" max="0xFF"/></Control>)",
         {{"1f", true, {}},
          {"0x1F", true, {}},
          {"F", false, Within("16", "255")},
          {"-1", false, kNotWhole},
          {"", false, kNotWhole}}},
        {"hexadecimal, older type name",
         R"(<Control><Validator type="numericRange_Hexa" max="255"/></Control>)",
         {{"ff", true, {}}, {"100", false, Within("0", "255")}}},
        {"unsigned 64-bit with step",
         R"(<Control valueType="EUInt32"><Validator type="numericRange" min="1" max="10" step="2"/></Control>)",
         {{"4", true, {}},
          {"5", false, Divisible("2")},
          {"11", false, Within("1", "10")},
          {" 7 ", false, Divisible("2")},
          {"-2", false, kNotWhole}}},
        {"signed 64-bit, negative step switches the rule off",
         R"(<Control valueType="EInt64"><Validator type="numericRange" step="-3"/></Control>)",
         {{"-9223372036854775808", true, {}},
          {"7", true, {}},
          {"9223372036854775808", false, kNotWhole}}},
        {"signed 64-bit, negative values against a step and bounds",
         R"(<Control><Validator type="numericRange" min="-10" max="10" step="3"/></Control>)",
         {{"-6", true, {}},
          {"-5", false, Divisible("3")},
          {"-11", false, Within("-10", "10")},
          {"0x3", false, kNotWhole}}},
        {"unsigned 64-bit, full range by default",
         R"(<Control valueType="EUInt64"><Validator type="numericRange"/></Control>)",
         {{"18446744073709551615", true, {}}, {"-1", false, kNotWhole}}},
        {"floating, bounds with tolerance",
         R"(<Control><Validator type="numericRange_double" min="0" max="1"/></Control>)",
         {{"1.000005", true, {}},
          {"-0.000005", true, {}},
          {"1.00002", false, Within("0", "1")},
          {"1e400", false, kNotFloating},
          {"abc", false, kNotFloating},
          {"nan", false, Within("0", "1")}}},
        {"floating, open bounds",
         R"(<Control><Validator type="numericRange_double"/></Control>)",
         {{"-1e308", true, {}}, {"", false, kNotFloating}}},
        {"edit format %b wins over the value type",
         R"(<Control editFormat="%b" valueType="EUInt32"><Validator type="numericRange" min="010" max="0x0F" step="4"/></Control>)",
         {{"1001", true, {}},  // 9: the 32-bit validators have no step rule
          {"111", false, Within("8", "15")},
          {"2", false, kNotWhole}}},
        {"binary",
         R"(<Control><Validator type="numericRange_bin" max="5"/></Control>)",
         {{"101", true, {}}, {"110", false, Within("0", "5")}, {"0b1", false, kNotWhole}}},
        {"the first Validator child is the one",
         R"(<Control><Validator type="numericRange_hex" max="0xF"/><Validator type="numericRange"/></Control>)",
         {{"F", true, {}}, {"10", false, Within("0", "15")}}},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocumentPtr document = LoadXmlDocument(QString::fromUtf8(c.xml));
        ASSERT_TRUE(document);
        // Declared before the validator so that it is destroyed after it; the validator is given a
        // pointer to it.
        FakeTextResource texts;
        const std::unique_ptr<IValidator> validator =
            CreateValidator(ControlOf(document), &texts, nullptr);
        ASSERT_TRUE(validator);
        ExpectChecks(*validator, c.checks);
    }
}

// Notes the arguments of each request and then answers as `m_answer` says: with a validator, with
// null or by throwing. The count goes up first, so a request that throws is counted too.
class RecordingCustomFactory : public ICustomValidatorFactory {
public:
    enum class Answer { Validator, Null, Throw };

    std::unique_ptr<IValidator> CreateValidator(const XmlNode& controlDescription,
                                                ITextResource* textResource) override {
        ++m_calls;
        m_lastElementName = controlDescription.Name();
        m_lastTextResource = textResource;
        if (m_answer == Answer::Throw) throw std::runtime_error("custom factory failed");
        if (m_answer == Answer::Null) return nullptr;
        return std::make_unique<CValidatorNumericRangeBase2>(QString(), QString(), textResource);
    }

    Answer m_answer = Answer::Validator;
    int m_calls = 0;
    QString m_lastElementName;
    ITextResource* m_lastTextResource = nullptr;
};

// A bound that does not convert throws in the validator's constructor, but CreateValidator turns
// that into null. The 32-bit limit is 4294967295, so "0x100000000", one more, gives no validator.
// A step of -3 gives none for an unsigned value type either, whereas the signed validator accepts
// it and drops the step rule.
TEST(ValidatorFactoryTest, AnswersNoValidatorWhenTheDescriptionDoesNotMakeOne) {
    struct NullCase {
        const char* name;
        const char* xml;
    };
    const NullCase cases[] = {
        {"no Validator child", R"(<Control valueType="EUInt32"/>)"},
        {"Validator not a direct child",
         R"(<Control><Group><Validator type="numericRange"/></Group></Control>)"},
        {"no type", R"(<Control><Validator min="1"/></Control>)"},
        {"unknown type", R"(<Control><Validator type="regex"/></Control>)"},
        {"type names are case-sensitive", R"(<Control><Validator type="NumericRange"/></Control>)"},
        {"hexadecimal bound that does not convert",
         R"(<Control><Validator type="numericRange_hex" min="zz"/></Control>)"},
        {"negative 32-bit bound",
         R"(<Control><Validator type="numericRange_bin" min="-1"/></Control>)"},
        {"32-bit bound out of range",
         R"(<Control><Validator type="numericRange_hex" max="0x100000000"/></Control>)"},
        {"signed bound that does not convert",
         R"(<Control><Validator type="numericRange" max="ten"/></Control>)"},
        {"unsigned negative step",
         R"(<Control valueType="EUInt8"><Validator type="numericRange" step="-3"/></Control>)"},
        {"floating bound that does not convert",
         R"(<Control><Validator type="numericRange_double" min="0,5"/></Control>)"},
    };
    for (const NullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlDocumentPtr document = LoadXmlDocument(QString::fromUtf8(c.xml));
        // Without this, a document that failed to load would become an empty node, which also
        // gives no validator, and the case would pass for the wrong reason.
        ASSERT_TRUE(document);
        FakeTextResource texts;
        EXPECT_FALSE(CreateValidator(ControlOf(document), &texts, nullptr));
    }
    FakeTextResource texts;
    EXPECT_FALSE(CreateValidator(XmlNode(), &texts, nullptr));
}

TEST(ValidatorFactoryTest, AsksTheCustomFactoryOnlyForTypesItDoesNotKnow) {
    FakeTextResource texts;
    RecordingCustomFactory custom;
    const XmlDocumentPtr unknown =
        LoadXmlDocument(QStringLiteral(R"(<Edit><Validator type="ipAddress"/></Edit>)"));
    const XmlDocumentPtr untyped = LoadXmlDocument(QStringLiteral(R"(<Edit><Validator/></Edit>)"));
    const XmlDocumentPtr builtIn =
        LoadXmlDocument(QStringLiteral(R"(<Edit><Validator type="numericRange" max="3"/></Edit>)"));
    const XmlDocumentPtr none = LoadXmlDocument(QStringLiteral(R"(<Edit/>)"));
    ASSERT_TRUE(unknown && untyped && builtIn && none);

    std::unique_ptr<IValidator> validator = CreateValidator(ControlOf(unknown), &texts, &custom);
    ASSERT_TRUE(validator);
    EXPECT_TRUE(validator->Validate(QStringLiteral("101")));
    EXPECT_EQ(custom.m_calls, 1);
    EXPECT_EQ(custom.m_lastElementName, QStringLiteral("Edit"));
    EXPECT_EQ(custom.m_lastTextResource, &texts);

    // A Validator element without a type counts as unknown too, so it reaches the custom factory.
    EXPECT_TRUE(CreateValidator(ControlOf(untyped), &texts, &custom));
    EXPECT_EQ(custom.m_calls, 2);

    validator = CreateValidator(ControlOf(builtIn), &texts, &custom);
    ASSERT_TRUE(validator);
    // 4 is above the maximum of 3, so the built-in validator was made and not the custom one. The
    // call count stays at 2 both for it and for the control without a Validator child.
    EXPECT_FALSE(validator->Validate(QStringLiteral("4")));
    EXPECT_FALSE(CreateValidator(ControlOf(none), &texts, &custom));
    EXPECT_EQ(custom.m_calls, 2);

    custom.m_answer = RecordingCustomFactory::Answer::Null;
    EXPECT_FALSE(CreateValidator(ControlOf(unknown), &texts, &custom));
    // An exception from the custom factory must not leave CreateValidator; the caller sees null,
    // the same as when the factory has no answer.
    custom.m_answer = RecordingCustomFactory::Answer::Throw;
    EXPECT_FALSE(CreateValidator(ControlOf(unknown), &texts, &custom));
}

// The text resource is optional. Each validator gets one input that breaks a rule, one that does
// not parse and one that passes, so both kinds of rejection run with a null resource. For `hex`,
// "F" is 15 and below the minimum of 16, while "10" is exactly 16.
TEST(ValidatorTest, WithoutTextResourceAnswersCorrectlyWithEmptyMessages) {
    CValidatorNumericRangeBase16 hex(QStringLiteral("0x10"), QString(), nullptr);
    CValidatorNumericRangeUnsigned stepped(QString(), QString(), QStringLiteral("2"), nullptr);
    CValidatorNumericRange_double unit(QStringLiteral("0"), QStringLiteral("1"), nullptr);
    struct NoTextCase {
        IValidator* validator;
        const char* input;
        bool accepted;
    };
    const NoTextCase cases[] = {
        {&hex, "F", false},     {&hex, "zz", false},    {&hex, "10", true},
        {&stepped, "3", false}, {&stepped, "x", false}, {&stepped, "4", true},
        {&unit, "2", false},    {&unit, "x", false},    {&unit, "0.5", true},
    };
    for (const NoTextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.validator->Validate(QString::fromLatin1(c.input)), c.accepted);
        EXPECT_TRUE(c.validator->GetMessage().isEmpty());
    }
}

TEST(ValidatorTest, MessageIsClearedBySuccessAndTakesTheResourceText) {
    FakeTextResource texts;
    // Only the first occurrence of each placeholder is replaced.
    texts.SetUiText(20, QStringLiteral("{max} >= x >= {min}, not {min}"));
    CValidatorNumericRange range(QStringLiteral("1"), QStringLiteral("10"), QString(), &texts);
    // 0 is below the minimum of 1, so text 20 is used and its placeholders are filled by name, in
    // whatever order the text has them.
    EXPECT_FALSE(range.Validate(QStringLiteral("0")));
    EXPECT_EQ(range.GetMessage(), QStringLiteral("10 >= x >= 1, not {min}"));
    EXPECT_TRUE(range.Validate(QStringLiteral("5")));
    EXPECT_TRUE(range.GetMessage().isEmpty());
    EXPECT_FALSE(range.Validate(QStringLiteral("five")));
    EXPECT_EQ(range.GetMessage(), kNotWhole);
    // Two rejections made two lookups, 20 for the bounds and 22 for the whole-number message; the
    // accepted "5" between them made none.
    EXPECT_EQ(texts.NumbersAsked(), (QList<unsigned int>{20, 22}));
}

// The error type tells what was wrong with the bound. 4294967296 is one past the 32-bit maximum
// and a range error, a step of one blank is trimmed to nothing and counts as empty, and "-1" as an
// unsigned bound is a format error. Arguments passed as QString() raise nothing, which leaves the
// other argument as the cause.
TEST(ValidatorTest, BoundThatDoesNotConvertLeavesTheConstructor) {
    EXPECT_THROW(CValidatorNumericRangeBase2(QStringLiteral("2x"), QString(), nullptr),
                 InputFormatError);
    EXPECT_THROW(CValidatorNumericRangeBase16(QString(), QStringLiteral("4294967296"), nullptr),
                 ValueOutOfRangeError);
    EXPECT_THROW(CValidatorNumericRange(QString(), QString(), QStringLiteral(" "), nullptr),
                 InputEmptyError);
    EXPECT_THROW(
        CValidatorNumericRangeUnsigned(QStringLiteral("-1"), QString(), QString(), nullptr),
        InputFormatError);
    EXPECT_THROW(CValidatorNumericRange_double(QString(), QStringLiteral("1e999"), nullptr),
                 ValueOutOfRangeError);
}

// The format shapes the bounds in the message. Text around an accepted conversion is kept and %%
// becomes one percent sign, so "[%+.1f]" shows 0.5 as "[+0.5]". In "%%g" the percent sign is
// escaped, which leaves no conversion at all.
TEST(ValidatorTest, DoubleBoundsUseOnlyASafeFloatingFormat) {
    struct FormatCase {
        const char* format;
        QString expected;
    };
    const FormatCase cases[] = {
        {"", Within("0.5", "2")},
        {"%.2f", Within("0.50", "2.00")},
        {"%e", Within("5.000000e-01", "2.000000e+00")},
        {"[%+.1f]", Within("[+0.5]", "[+2.0]")},
        {"%g%%", Within("0.5%", "2%")},
        // Anything printf could misread as more arguments, or another type, falls back to %g.
        {"%s", Within("0.5", "2")},
        {"%n", Within("0.5", "2")},
        {"%g %g", Within("0.5", "2")},
        {"%*g", Within("0.5", "2")},
        {"%Lg", Within("0.5", "2")},
        {"%d", Within("0.5", "2")},
        {"%999999g", Within("0.5", "2")},
        {"%%g", Within("0.5", "2")},
        {"plain", Within("0.5", "2")},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        FakeTextResource texts;
        CValidatorNumericRange_double validator(QStringLiteral("0.5"), QStringLiteral("2"), &texts,
                                                QString::fromLatin1(c.format));
        // 3 exceeds the maximum of 2, so each format gets to produce the bounds message.
        EXPECT_FALSE(validator.Validate(QStringLiteral("3")));
        EXPECT_EQ(validator.GetMessage(), c.expected);
    }
}

}  // namespace
}  // namespace tavrik
