// The control data writer: what it escapes and leaves out, the element it writes, and that
// controls take what it writes.
#include "tavrik/model/control_data_writer.h"

#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/text_control.h"
#include "tavrik/model/indicator_state.h"
#include "tavrik/model/validator.h"
#include "tests/controls/controls_fixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace tavrik {
namespace {

using testing::ControlsTest;

class ControlDataWriterTest : public ControlsTest {};

// Each row is checked twice: against the raw document text, which shows the escaping itself, and
// against what a parser reads back. Characters that XML 1.0 cannot hold are dropped without a
// replacement, so for those rows the text read back is shorter than the input.
TEST_F(ControlDataWriterTest, EveryTextComesBackAsWrittenOrWithoutWhatXmlCannotHold) {
    struct Case {
        QString text;
        QString written;  // the attribute's text in the document
        QString read;     // what a parser reads back
    };
    // In a QString this is a surrogate pair, two QChars. It must survive whole, while the lone
    // 0xD800 and 0xDC00 in an earlier row must go, so surrogates have to be judged in pairs and
    // not one by one.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x94\xA7");  // outside the BMP
    // The "&amp;" row shows that input which already looks escaped is escaped again, to
    // "&amp;amp;"; otherwise it would read back as a bare "&". The apostrophe stays as it is
    // because the attributes are written in double quotes.
    const Case cases[] = {
        {QStringLiteral("IO-NODE-5"), QStringLiteral("IO-NODE-5"), QStringLiteral("IO-NODE-5")},
        {QStringLiteral("a&b<c>d\"e'f"), QStringLiteral("a&amp;b&lt;c&gt;d&quot;e'f"),
         QStringLiteral("a&b<c>d\"e'f")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;"), QStringLiteral("&amp;")},
        {QStringLiteral("]]>"), QStringLiteral("]]&gt;"), QStringLiteral("]]>")},
        // A parser would read tab, line feed and carriage return as spaces.
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a&#9;b&#10;c&#13;d"),
         QStringLiteral("a\tb\nc\rd")},
        {QStringLiteral("x") + QChar(0x01) + QChar(0x1F) + QStringLiteral("y"),
         QStringLiteral("xy"), QStringLiteral("xy")},
        {QStringLiteral("x") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("y"),
         QStringLiteral("xy"), QStringLiteral("xy")},
        {QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00),
         QStringLiteral("xy"), QStringLiteral("xy")},
        {QString::fromUtf8("Drehzahl \xC2\xB5s ") + emoji,
         QString::fromUtf8("Drehzahl \xC2\xB5s ") + emoji,
         QString::fromUtf8("Drehzahl \xC2\xB5s ") + emoji},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CControlDataWriter writer;
        // One text goes through the tag, the value and the choice, so the same escaping has to
        // hold for attributes of both elements.
        writer.AddControl(c.text).SetValue(c.text).AddChoice(c.text, c.text);
        const QString document = writer.ToString();
        // Both quotes are part of the search, so the whole value must match. For the empty row
        // this looks for value="", which means an empty value is still written.
        EXPECT_TRUE(document.contains(QStringLiteral("value=\"") + c.written + u'"'));
        const XmlNode data = Element(document, QStringLiteral("/ControlDataList/ControlData"));
        // A failed ASSERT leaves the whole test, so later rows do not run; the EXPECT checks let
        // the loop go on.
        ASSERT_FALSE(data.IsNull()) << document.toStdString();
        // Qt compares null and empty strings as equal, so the last row does not depend on which of
        // them is returned.
        EXPECT_EQ(data.Attribute(QStringLiteral("tag")), c.read);
        EXPECT_EQ(data.Attribute(QStringLiteral("value")), c.read);
        const XmlNode choice = data.SelectSingleNode(QStringLiteral("ChoiceCollection/Choice"));
        EXPECT_EQ(choice.Attribute(QStringLiteral("caption")), c.read);
    }
}

TEST_F(ControlDataWriterTest, EachAttributeOnceAndNothingBeforeTheFirstControl) {
    CControlDataWriter writer;
    EXPECT_EQ(writer.ToString(), QStringLiteral("<ControlDataList></ControlDataList>"));
    // No element to set: nothing is written.
    writer.SetValue(QStringLiteral("1"))
        .SetModified(true)
        .AddChoice(QStringLiteral("A"), QStringLiteral("a"));
    writer.SetValidator(QStringLiteral("numericRange"), QStringLiteral("0"), QStringLiteral("1"));
    // The setters above were dropped, not kept for later: the first control added below has no
    // choice in the expected document.
    EXPECT_EQ(writer.ToString(), QStringLiteral("<ControlDataList></ControlDataList>"));

    // A repeated setter replaces the earlier one. Value goes from 1 to 2 but keeps its place
    // before label, SetModified(false) takes the attribute out again, and the second validator
    // leaves one element with 1, 127 and step 2.
    writer.AddControl(QStringLiteral("a"))
        .SetValue(QStringLiteral("1"))
        .SetModified(true)
        .SetAttribute(QStringLiteral("label"), QStringLiteral("A"))
        .SetValue(QStringLiteral("2"))
        .SetAttribute(QStringLiteral("label"), QStringLiteral("B"))
        .SetModified(false)
        .SetValidator(QStringLiteral("numericRange"), QStringLiteral("0"), QStringLiteral("9"))
        .SetValidator(QStringLiteral("numericRange"), QStringLiteral("1"), QStringLiteral("127"),
                      QStringLiteral("2"));
    // From here on the setters act on "b", and "a" is complete. Having no children, "b" is written
    // as a self-closing element.
    writer.AddControl(QStringLiteral("b")).SetModified(true);
    // Comparing the whole string also fixes the order of attributes and elements.
    EXPECT_EQ(writer.ToString(),
              QStringLiteral("<ControlDataList><ControlData tag=\"a\" value=\"2\" label=\"B\">"
                             "<Validator type=\"numericRange\" min=\"1\" max=\"127\" step=\"2\"/>"
                             "</ControlData><ControlData tag=\"b\" modified=\"1\"/>"
                             "</ControlDataList>"));
}

TEST_F(ControlDataWriterTest, ControlsTakeWhatItWrites) {
    CControlDataWriter writer;
    // The value equals the second choice's tag, not its caption, and both need escaping to match
    // again after parsing.
    writer.AddControl(QStringLiteral("mode"))
        .SetValue(QStringLiteral("B&"))
        .AddChoice(QStringLiteral("Auto & more"), QStringLiteral("A"))
        .AddChoice(QStringLiteral("<Hand>"), QStringLiteral("B&"));
    writer.AddControl(QStringLiteral("speed"))
        .SetValue(QStringLiteral("12"))
        .SetModified(true)
        .SetAttribute(QStringLiteral("unit"), QStringLiteral("1/min \"rpm\""))
        .SetValidator(QStringLiteral("numericRange"), QStringLiteral("0"), QStringLiteral("100"));
    const QString document = writer.ToString();

    // The control starts with one choice of its own. A count of 2 after the update, not 3, shows
    // that the written choices replace it.
    const auto combo = BuildAs<CFdtComboBoxControl>(
        QStringLiteral("<FdtComboBoxControl controlId='1' tag='mode'><Choice caption='X' tag='x'/>"
                       "</FdtComboBoxControl>"));
    ASSERT_NE(combo, nullptr);
    combo->Update(Element(document, QStringLiteral("//ControlData[@tag='mode']")));
    ASSERT_EQ(combo->ComboWindow()->count(), 2);
    EXPECT_EQ(combo->ComboWindow()->itemText(0), QStringLiteral("Auto & more"));
    EXPECT_EQ(combo->ComboWindow()->itemText(1), QStringLiteral("<Hand>"));
    // Value "B&" is found among the choice tags at index 1, the entry shown as "<Hand>".
    EXPECT_EQ(combo->ComboWindow()->currentIndex(), 1);

    // The unit starts as rpm and there is no validator, so the unit and the range checked below
    // can only come from the written data.
    const auto text = BuildAs<CFdtTextControl>(
        QStringLiteral("<FdtTextControl controlId='2' tag='speed' unit='rpm'/>"));
    ASSERT_NE(text, nullptr);
    text->Update(Element(document, QStringLiteral("//ControlData[@tag='speed']")));
    EXPECT_EQ(text->EditWindow()->text(), QStringLiteral("12"));
    EXPECT_EQ(text->UnitWindow()->text(), QStringLiteral("1/min \"rpm\""));
    EXPECT_EQ(text->GetIndicatorState(), Modified);
    ASSERT_NE(text->GetValidator(), nullptr);
    // The upper limit belongs to the range: 100 passes and 101 is the first whole number refused.
    EXPECT_TRUE(text->GetValidator()->Validate(QStringLiteral("100")));
    EXPECT_FALSE(text->GetValidator()->Validate(QStringLiteral("101")));
}

}  // namespace
}  // namespace tavrik
