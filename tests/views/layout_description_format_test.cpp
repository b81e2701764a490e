// The three ways a layout description's numbers and flags are read, and the attribute reader's
// line between an empty attribute and a missing one.
#include "tavrik/views/layout_description_format.h"

#include "tavrik/common/xml.h"
#include "tavrik/model/value_conversion.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using namespace layout_format;

// Checks how text from a layout description becomes flags, attribute values and matches on child
// elements. Two of the tests pass literals straight to the readers; the other two load a small
// document first and stop if it comes back null. The strict flag reader reports bad text by
// throwing, while the divider reader turns it into true, so one cannot stand in for the other.
TEST(LayoutFormatTest, FlagAcceptsOnlyTheBooleanWords) {
    for (const char* text : {"1", "true"}) EXPECT_TRUE(ParseFlag(QString::fromLatin1(text)));
    for (const char* text : {"0", "false", ""}) EXPECT_FALSE(ParseFlag(QString::fromLatin1(text)));
    for (const char* text : {"TRUE", "True", " 1", "yes", "2", "-1"}) {
        SCOPED_TRACE(text);
        try {
            ParseFlag(QString::fromLatin1(text));
            // Reached only when ParseFlag returns normally. ADD_FAILURE does not end the test, so
            // the remaining texts are still tried.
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
    // Zero survives a leading space or a minus sign and gives false, while the empty string counts
    // as not converting and gives true.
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
    // One result per child, the text node included: prefixed, default-namespaced, lower-case and
    // text children fail in that order.
    EXPECT_EQ(matches, (std::vector<bool>{true, false, false, false, false}));
}

}  // namespace
}  // namespace tavrik
