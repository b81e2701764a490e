// The three ways a layout description's numbers and flags are read, and the attribute reader's
// line between an empty attribute and a missing one.
#include "views/layout_description_format.h"

#include "common/xml.h"
#include "model/value_conversion.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using namespace layout_format;

TEST(LayoutFormatTest, LenientUnsignedReadsAsTheCLibraryDoes) {
    const struct {
        const char* text;
        quint32 expected;
    } cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"  \t\n42", 42},
        {"+7", 7},
        {"-1", 4294967295u},
        {"-4294967295", 1},
        {"4294967295", 4294967295u},
        // Beyond the range the largest value, whatever the sign.
        {"4294967296", 4294967295u},
        {"-99999999999999999999", 4294967295u},
        {"0x1A", 0},
        {"", 0},
        {"abc", 0},
        {"+", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"007", 7},
        {"3.9", 3},
        // Digits of other scripts are not decimal digits here.
        {"\xd9\xa3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseLenientUnsigned(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(LayoutFormatTest, FlagAcceptsOnlyTheBooleanWords) {
    for (const char* text : {"1", "true"}) EXPECT_TRUE(ParseFlag(QString::fromLatin1(text)));
    for (const char* text : {"0", "false", ""}) EXPECT_FALSE(ParseFlag(QString::fromLatin1(text)));
    for (const char* text : {"TRUE", "True", " 1", "yes", "2", "-1"}) {
        SCOPED_TRACE(text);
        try {
            ParseFlag(QString::fromLatin1(text));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Input format is not valid");
        }
    }
}

TEST(LayoutFormatTest, DividerIsOnForNonZeroAndForWhatDoesNotConvert) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"0", false}, {" 0", false}, {"-0", false}, {"2", true},           {"-1", true},
        {"x", true},  {"", true},    {"0x", true},  {"99999999999", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseNonZeroOrInvalid(QString::fromLatin1(c.text)), c.expected);
    }
}

TEST(LayoutFormatTest, AttributePresentButEmptyIsNotTheDefault) {
    const XmlDocumentPtr document = LoadXmlDocument(QStringLiteral(
        "<GenericView xmlns:x='urn:x' viewId='' x:layoutManager='SingleColumnLayout'/>"));
    ASSERT_NE(document, nullptr);
    const XmlNode element = document->DocumentElement();
    EXPECT_EQ(AttributeOr(element, kViewId, QStringLiteral("0")), QString());
    EXPECT_EQ(AttributeOr(element, kHelpContextId, QStringLiteral("0")), QStringLiteral("0"));
    // "./@layoutManager" does not select an attribute in a namespace.
    EXPECT_EQ(AttributeOr(element, kLayoutManager, kLayoutManagerDefault), kDummyLayout);
}

TEST(LayoutFormatTest, ChildStepMatchesTheLocalNameInNoNamespace) {
    const XmlDocumentPtr document = LoadXmlDocument(QStringLiteral(
        "<R xmlns:x='urn:x'><Entry/><x:Entry/><Entry xmlns='urn:y'/><entry/>text</R>"));
    ASSERT_NE(document, nullptr);
    std::vector<bool> matches;
    for (const XmlNode& child : document->DocumentElement().Children())
        matches.push_back(IsChildStep(child, kEntry));
    EXPECT_EQ(matches, (std::vector<bool>{true, false, false, false, false}));
}

}  // namespace
}  // namespace tavrik
