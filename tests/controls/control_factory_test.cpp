// The control factory: which names make which control, control ids, the description's
// conversions with their errors, and what the order of the steps means.
#include "tavrik/controls/control_factory.h"
#include "tavrik/controls/control_description.h"
#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/controls/static_text_control.h"
#include "tavrik/controls/text_control.h"
#include "tavrik/model/custom_control_factory.h"
#include "tests/controls/controls_fixture.h"

#include <QFontMetrics>
#include <QLabel>

#include <stdexcept>

namespace tavrik {
namespace {

using testing::ControlsTest;

// Feeds small XML descriptions to the control factory and checks the control that comes back, the
// null, or the exception. Most tests go through the fixture's Build or BuildAs, which load the
// text, take its root element and pass no custom factory. Tests that need another node or a custom
// factory call the factory instance directly. Each test has its own view and controller, but the
// counter for automatic ids belongs to the factory class and runs on from test to test, so ids are
// compared with a number drawn at the start and not with constants.
class ControlFactoryTest : public ControlsTest {};

// Stands in for the fallback that CreateControl takes as its last argument. Build passes null
// there, so a test using this mock has to call the factory itself.
class MockCustomControlFactory : public ICustomControlFactory {
public:
    MOCK_METHOD(std::unique_ptr<IFdtControl>, CreateControl,
                (const XmlNode& description, IApplicationView* owner, IUIController* controller),
                (override));
};

TEST_F(ControlFactoryTest, ElementNameSelectsTheTypeExactly) {
    struct Case {
        const char* xml;
        const char* typeName;  // null: no control
    };
    // Matching is case sensitive and takes the whole name: a lower-case first letter, a lower-case
    // c in the middle or a shortened name gives null. A prefixed element is refused too, although
    // its local name is a known one.
    const Case cases[] = {
        {"<FdtTextControl/>", "FdtTextControl"},
        {"<FdtPackedAsciiControl/>", "FdtPackedAsciiControl"},
        {"<FdtCaptionControl/>", "FdtCaptionControl"},
        {"<FdtStaticTextControl/>", "FdtStaticTextControl"},
        {"<fdtTextControl/>", nullptr},
        {"<FdtTextcontrol/>", nullptr},
        {"<FdtText/>", nullptr},
        {"<x:FdtTextControl xmlns:x='urn:x'/>", nullptr},
        {"<FdtButtonControl/>", "FdtButtonControl"},
        {"<FdtComboBoxControl/>", "FdtComboBoxControl"},
        {"<FdtBitEnumeratedControl/>", "FdtBitEnumeratedControl"},
        {"<FdtOptionControl/>", "FdtOptionControl"},
        {"<FdtIPAddressControl/>", "FdtIPAddressControl"},
        // An image whose picture does not load is no control.
        {"<FdtImageControl/>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const std::unique_ptr<IFdtControl> control = Build(QString::fromUtf8(c.xml));
        if (!c.typeName) {
            // The control of each earlier case is destroyed at the end of its pass, so a count of
            // zero speaks for the refused element alone.
            EXPECT_EQ(control, nullptr);
            // Nothing refused leaves a window behind.
            EXPECT_EQ(m_view.ChildWindowCount(), 0);
            // The checks below dereference the control, so a refused name must not reach them.
            continue;
        }
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetTypeName(), QString::fromUtf8(c.typeName));
    }
}

TEST_F(ControlFactoryTest, NodesThatAreNotElementsYieldNothing) {
    const QString view = QStringLiteral("<V><!-- comment --><?pi x?>text</V>");
    for (const char* path : {"/V/comment()", "/V/processing-instruction()", "/V/text()"}) {
        SCOPED_TRACE(path);
        const XmlNode node = Element(view, QString::fromUtf8(path));
        // Without this check a path that selected nothing would pass for the wrong reason, since a
        // null node gives no control either. That case has its own check after the loop.
        ASSERT_FALSE(node.IsNull());
        EXPECT_EQ(
            CFdtControlFactory::Instance().CreateControl(node, &m_view, &m_controller, nullptr),
            nullptr);
    }
    EXPECT_EQ(
        CFdtControlFactory::Instance().CreateControl(XmlNode(), &m_view, &m_controller, nullptr),
        nullptr);
}

TEST_F(ControlFactoryTest, OnlyUnknownNamesGoToTheCustomFactory) {
    MockCustomControlFactory custom;
    // WillOnce allows exactly one call. If the image or the text element further down were also
    // handed on, the mock would report a second call and fail the test.
    EXPECT_CALL(custom, CreateControl(::testing::_, &m_view, &m_controller))
        .WillOnce(::testing::Invoke([](const XmlNode& description, IApplicationView* view,
                                       IUIController* controller) -> std::unique_ptr<IFdtControl> {
            EXPECT_EQ(description.Name(), QStringLiteral("MyControl"));
            // The id 5 is a marker: finding it on the returned control shows that the factory
            // passes on what the custom factory made.
            return std::make_unique<CFdtStaticTextControl>(5, view, controller);
        }));
    auto& factory = CFdtControlFactory::Instance();
    const std::unique_ptr<IFdtControl> mine =
        factory.CreateControl(Element("<MyControl/>"), &m_view, &m_controller, &custom);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetControlId(), 5);
    // A known name that yields no control (an image without a picture) is not handed on.
    EXPECT_EQ(
        factory.CreateControl(Element("<FdtImageControl/>"), &m_view, &m_controller, &custom),
        nullptr);
    EXPECT_NE(factory.CreateControl(Element("<FdtTextControl/>"), &m_view, &m_controller, &custom),
              nullptr);
}

TEST_F(ControlFactoryTest, MissingZeroAndNonNumericIdsDrawAutomaticIds) {
    // Asking for the next id uses that number up, so the first control built below gets the one
    // after it. If the call returns 20000, next is 20001.
    const int next = CFdtControlFactory::NextAutomaticControlId() + 1;
    // Only a lower bound can be checked, because tests that ran earlier in the same process may
    // already have drawn ids.
    EXPECT_GE(next, 20001);
    const char* automatic[] = {"<FdtTextControl/>", "<FdtTextControl controlId='0'/>",
                               "<FdtStaticTextControl controlId='abc'/>",
                               "<FdtCaptionControl controlId=''/>"};
    // Each build draws one number, so the four controls get next to next + 3 in this order. Any
    // other draw in between would shift the rest.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Build(QString::fromUtf8(automatic[i]))->GetControlId(), next + i) << automatic[i];

    struct Case {
        const char* id;
        int expected;
    };
    // Leading blanks, a sign and trailing characters are tolerated, so ' +7x' gives 7. Values up
    // to 4294967295 keep their 32 bits and are read as signed: 2147483648 becomes INT_MIN and
    // 4294967295 becomes -1. Larger ones stop at that upper end instead of wrapping: 99999999999
    // also gives -1, where its low 32 bits would give 1215752191. Only zero asks for an automatic
    // id, so a negative result is kept as it is.
    const Case given[] = {{"42", 42},         {" +7x", 7},         {"-1", -1},
                          {"4294967295", -1}, {"99999999999", -1}, {"2147483648", INT_MIN}};
    for (const Case& c : given) {
        const QString xml = QStringLiteral("<FdtTextControl controlId='%1'/>").arg(c.id);
        EXPECT_EQ(Build(xml)->GetControlId(), c.expected) << c.id;
    }
    // None of these took a number from the counter.
    EXPECT_EQ(CFdtControlFactory::NextAutomaticControlId(), next + 4);
}

TEST_F(ControlFactoryTest, StrictAttributesThatDoNotConvertEndTheCreation) {
    struct Case {
        const char* xml;
        const char* error;
        // Tells which exception type is expected: std::invalid_argument when true,
        // std::runtime_error when false.
        bool emptyError;  // the invalid-argument kind
    };
    // Unlike controlId, these attributes must convert as a whole: '12px' and '1.5' are errors, not
    // 12 and 1. Only a truly empty value counts as empty; a single blank is a format error.
    const Case cases[] = {
        {"<FdtTextControl><OverwriteSize controlWidth=''/></FdtTextControl>", "Input is empty",
         true},
        {"<FdtTextControl><OverwriteSize controlHeight='12px'/></FdtTextControl>",
         "Input format is not valid", false},
        {"<FdtTextControl><OverwriteLabelLines labelLines='two'/></FdtTextControl>",
         "Input format is not valid", false},
        {"<FdtTextControl stringLength='99999999999'/>", "Value is out of range", false},
        // These come after Create: the windows made so far go with the control.
        {"<FdtTextControl><Location column=''/></FdtTextControl>", "Input is empty", true},
        {"<FdtTextControl groupType='1.5'/>", "Input format is not valid", false},
        {"<FdtCaptionControl groupType='x'/>", "Input format is not valid", false},
        {"<FdtStaticTextControl><OverwriteSize controlWidth=' '/></FdtStaticTextControl>",
         "Input format is not valid", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        try {
            Build(QString::fromUtf8(c.xml));
            // Reached only when Build returned normally, so a value that is quietly accepted fails
            // the test.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& error) {
            // The two handlers cannot take each other's errors, because std::invalid_argument
            // derives from std::logic_error and not from std::runtime_error. A std::out_of_range
            // would slip past both, so the range error has to be a runtime_error as well.
            EXPECT_TRUE(c.emptyError);
            EXPECT_STREQ(error.what(), c.error);
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(c.emptyError);
            EXPECT_STREQ(error.what(), c.error);
        }
        // The exception leaves no control for the caller to destroy, so the windows already made
        // must be gone once the stack has unwound.
        EXPECT_EQ(m_view.ChildWindowCount(), 0);
    }
}

TEST_F(ControlFactoryTest, OverwriteSizeZeroCountsForTextTypesOnly) {
    // For an edit, a zero that is written down is a size like any other and replaces the default.
    const auto text = BuildAs<CFdtTextControl>(
        "<FdtTextControl><OverwriteSize controlWidth='0' controlHeight='0'/></FdtTextControl>");
    EXPECT_EQ(text->EditWindow()->size(), QSize(0, 0));
    // For a static text, zero means that nothing was given, so the default of 400 by 20 stays.
    const auto shown = BuildAs<CFdtStaticTextControl>(
        "<FdtStaticTextControl><OverwriteSize controlWidth='0' controlHeight='0'/>"
        "</FdtStaticTextControl>");
    EXPECT_EQ(shown->Window()->size(), QSize(400, 20));
    // Positive numbers do take effect on this type, which shows that the case above kept its
    // default because of the zeros and not because the element goes unread.
    const auto wider = BuildAs<CFdtStaticTextControl>(
        "<FdtStaticTextControl><OverwriteSize controlWidth='250' controlHeight='30'/>"
        "</FdtStaticTextControl>");
    EXPECT_EQ(wider->Window()->size(), QSize(250, 30));
}

TEST_F(ControlFactoryTest, LabelLinesAboveOneSizeTheLabelInTheViewFont) {
    // The expected height is measured in the font of the view's window, as the label's is, so the
    // test does not depend on the fonts installed on the machine.
    const int lineHeight = QFontMetrics(m_view.GetWindow()->font())
                               .size(Qt::TextSingleLine, QStringLiteral("("))
                               .height();
    struct Case {
        const char* lines;
        int height;
    };
    // Values 0 and 1 keep the default height of 32, and 3 gives three times the measured line. The
    // negative count is no error: the label ends up at the largest height Qt allows a widget.
    const Case cases[] = {{"0", 32}, {"1", 32}, {"3", 3 * lineHeight}, {"-1", QWIDGETSIZE_MAX}};
    for (const Case& c : cases) {
        const auto control = BuildAs<CFdtTextControl>(
            QStringLiteral(
                "<FdtTextControl><OverwriteLabelLines labelLines='%1'/></FdtTextControl>")
                .arg(c.lines));
        EXPECT_EQ(control->LabelWindow()->height(), c.height) << c.lines;
    }
}

TEST_F(ControlFactoryTest, FlagsReadOnlyTheirOneWord) {
    struct Case {
        const char* attributes;
        bool newRow;
        bool editable;
    };
    // A missing attribute counts as enabled. Once it is present, only the exact text 1 keeps the
    // control editable, so even 'true' and the empty string disable it.
    const Case cases[] = {
        {"", true, true},
        {"enabled='1'", true, true},
        {"enabled='true'", true, false},
        {"enabled=''", true, false},
        {"enabled='0'", true, false},
    };
    for (const Case& c : cases) {
        const auto control =
            BuildAs<CFdtTextControl>(QStringLiteral("<FdtTextControl %1/>").arg(c.attributes));
        // The fixture's controller allows editing by default, so a read-only edit here can only
        // come from the description.
        EXPECT_EQ(control->EditWindow()->isReadOnly(), !c.editable) << c.attributes;
        EXPECT_EQ(control->IsDisabledByDescription(), !c.editable) << c.attributes;
    }
    // This flag leans the other way from enabled: only the exact text 0 clears it, so 'false' and
    // the empty string still start a new row. Naming std::pair in the first entry fixes the
    // element type, and the other entries follow it.
    for (const auto& [newRow, expected] :
         {std::pair{"1", true}, {"false", true}, {"", true}, {"0", false}}) {
        const auto control = BuildAs<CFdtTextControl>(
            QStringLiteral("<FdtTextControl><Location newRow='%1'/></FdtTextControl>").arg(newRow));
        EXPECT_EQ(control->GetNewRow(), expected) << newRow;
    }
}

TEST_F(ControlFactoryTest, DescriptionSetsTheControlUp) {
    const auto control = BuildAs<CFdtTextControl>(
        "<FdtTextControl controlId='12' tag='speed' label='Speed' unit='rpm' groupType='2'>"
        "  <Location column='1' newRow='0'/>"
        "  <Validator type='numericRange' min='0' max='10'/>"
        "</FdtTextControl>");
    EXPECT_EQ(control->GetControlId(), 12);
    EXPECT_EQ(control->GetTag(), QStringLiteral("speed"));
    EXPECT_EQ(control->LabelWindow()->text(), QStringLiteral("Speed"));
    EXPECT_EQ(control->UnitWindow()->text(), QStringLiteral("rpm"));
    EXPECT_EQ(control->GetGroupType(), 2);
    EXPECT_EQ(control->GetColumn(), 1);
    EXPECT_FALSE(control->GetNewRow());
    // The next check dereferences the validator, so the test has to stop here when there is none.
    ASSERT_NE(control->GetValidator(), nullptr);
    // The range ends at 10, so 11 is the first whole number that must be refused.
    EXPECT_FALSE(control->GetValidator()->Validate(QStringLiteral("11")));
    // The tag came after Create: the windows are named after it all the same.
    EXPECT_EQ(control->EditWindow()->objectName(), QStringLiteral("speed"));
    // The other windows take the edit's name and add their own suffix.
    EXPECT_EQ(control->LabelWindow()->objectName(), QStringLiteral("speed.label"));
    EXPECT_EQ(control->IndicatorWindow()->objectName(), QStringLiteral("speed.indicator"));
    EXPECT_EQ(control->UnitWindow()->objectName(), QStringLiteral("speed.unit"));

    const auto untagged = BuildAs<CFdtTextControl>("<FdtTextControl controlId='13'/>");
    // Without a tag the names are built from the control id, so id 13 gives control13 and
    // control13.unit.
    EXPECT_EQ(untagged->EditWindow()->objectName(), QStringLiteral("control13"));
    EXPECT_EQ(untagged->UnitWindow()->objectName(), QStringLiteral("control13.unit"));
}

TEST_F(ControlFactoryTest, LocationMovesOnlyWhenNotAtTheOrigin) {
    struct Case {
        const char* location;
        QPoint position;
    };
    // A coordinate that is not given counts as 0, and x and y are looked up separately. In the
    // nested case x is 3 from the inner Location, while y is 4 from the outer one, because the
    // inner has no y.
    const Case cases[] = {
        {"<Location x='0' y='0'/>", {0, 0}},
        {"<Location x='5' y='0'/>", {5, 0}},
        {"<Location y='7'/>", {0, 7}},
        // The first Location in document order that has the attribute, at any depth.
        {"<Group><Location x='3'/></Group><Location x='9' y='4'/>", {3, 4}},
        // An element of another namespace is not a Location.
        {"<n:Location xmlns:n='urn:n' x='8' y='8'/>", {0, 0}},
    };
    for (const Case& c : cases) {
        const auto control =
            Build(QStringLiteral("<FdtTextControl>%1</FdtTextControl>").arg(c.location));
        EXPECT_EQ(dynamic_cast<ILayoutItem&>(*control).GetPosition(), c.position) << c.location;
    }
}

TEST_F(ControlFactoryTest, StringLengthLimitsAndAutoSizeWidens) {
    const auto plain = BuildAs<CFdtTextControl>("<FdtTextControl stringLength='8'/>");
    EXPECT_EQ(plain->EditWindow()->maxLength(), 8);
    // A length alone limits the input but leaves the default width of 150; only autoSize lets it
    // widen the edit.
    EXPECT_EQ(plain->EditWindow()->width(), 150);

    const int w = QFontMetrics(plain->EditWindow()->font()).horizontalAdvance(QLatin1Char('W'));
    const auto wide = BuildAs<CFdtTextControl>("<FdtTextControl stringLength='40' autoSize='1'/>");
    // The edit makes room for 40 of the wide letter W plus 6 pixels, but never shrinks below the
    // default. With a W of 10 pixels that is 406; with one of 3 pixels it would be 126, so 150
    // stays.
    EXPECT_EQ(wide->EditWindow()->width(), std::max(150, 40 * w + 6));
    EXPECT_GE(wide->EditWindow()->width(), 40 * w + 6);
    // The unit follows the wider edit.
    EXPECT_EQ(wide->UnitWindow()->x(), wide->EditWindow()->geometry().right() + 1 + 10);

    // A length no edit could show stays within what a widget takes.
    const auto huge =
        BuildAs<CFdtTextControl>("<FdtTextControl stringLength='2147483647' autoSize='1'/>");
    // Multiplying this length by the width of a letter does not fit an int, so the width has to be
    // limited without relying on a plain int product.
    EXPECT_EQ(huge->EditWindow()->width(), QWIDGETSIZE_MAX);
    EXPECT_LE(huge->UnitWindow()->x(), QWIDGETSIZE_MAX);

    // autoSize is read only along with a positive length.
    const auto unlimited =
        BuildAs<CFdtTextControl>("<FdtTextControl stringLength='0' autoSize='1'/>");
    EXPECT_FALSE(unlimited->IsAutoSize());
    // A length of zero means no limit, which the control reports as -1, while the edit keeps the
    // maximum that QLineEdit starts with.
    EXPECT_EQ(unlimited->GetLimit(), -1);
    EXPECT_EQ(unlimited->EditWindow()->maxLength(), 32767);
}

TEST_F(ControlFactoryTest, IconTooltipFlagComesFromEachDocument) {
    struct Case {
        const char* area;
        bool enabled;
    };
    // The first area comes back at the end, after two that leave the flag off. A flag remembered
    // from an earlier document would therefore show up in either direction.
    const Case cases[] = {{"<ApplicationArea enableIconTooltip='1'>", true},
                          {"<ApplicationArea enableIconTooltip='true'>", false},
                          {"<ApplicationArea>", false},
                          {"<ApplicationArea enableIconTooltip='1'>", true}};
    for (const Case& c : cases) {
        const QString xml = QStringLiteral(
                                "<Layout>%1<GenericView><FdtTextControl/><FdtStaticTextControl/>"
                                "</GenericView></ApplicationArea></Layout>")
                                .arg(c.area);
        // The flag sits on an ancestor of the control, so the control's node is picked inside a
        // whole layout. Build would pass the root element instead.
        const XmlNode text = Element(xml, QStringLiteral("//FdtTextControl"));
        auto& factory = CFdtControlFactory::Instance();
        const auto control = factory.CreateControl(text, &m_view, &m_controller, nullptr);
        EXPECT_EQ(dynamic_cast<CFdtControlBase&>(*control).IsIconTooltipEnabled(), c.enabled)
            << c.area;
        // Types without an indicator never take it.
        const auto shown = factory.CreateControl(text.Parent().ChildElements().back(), &m_view,
                                                 &m_controller, nullptr);
        // The static text is the last sibling in the same area, so it is checked even where the
        // flag is on for the text control beside it.
        EXPECT_FALSE(dynamic_cast<CFdtControlBase&>(*shown).IsIconTooltipEnabled());
    }
}

// The direct reads stand for XPath: both must find the same value in every shape.
TEST_F(ControlFactoryTest, DescriptionReadsAgreeWithXPath) {
    // The shapes cover what could set a hand-written search apart from XPath: prefixed attributes
    // and elements, a default namespace, a first match without the attribute, and nesting. With
    // a='7' deep inside and a='8' after it, document order makes 7 the answer.
    const char* descriptions[] = {
        "<C a='1'/>",
        "<C a=''/>",
        "<C/>",
        "<C x:a='2' xmlns:x='urn:x'/>",
        "<C><OverwriteSize/><OverwriteSize a='3'/></C>",
        "<C><x:OverwriteSize xmlns:x='urn:x' a='4'/><OverwriteSize a='5'/></C>",
        "<C xmlns='urn:d'><OverwriteSize a='6'/><Location a='6'/></C>",
        "<C><P><Q><Location a='7'/></Q></P><Location a='8'/></C>",
        "<C><Location/><P><Location a=''/></P></C>",
        "<C><!-- c --><P>t<Location a='9'><Location a='10'/></Location></P></C>",
    };
    for (const char* xml : descriptions) {
        SCOPED_TRACE(xml);
        const XmlNode element = Element(QString::fromUtf8(xml));
        const CControlDescription description(element);
        // A fallback that occurs in none of the descriptions keeps a missing attribute apart from
        // an empty one, which must come back as the empty string.
        const QString none = QStringLiteral("default");
        EXPECT_EQ(description.Attribute(QLatin1String("a"), none),
                  SelectValue(element, QStringLiteral("./@a"), none));
        // Only direct children count here, whereas the Location lookup below goes to any depth.
        EXPECT_EQ(
            description.ChildAttribute(QLatin1String("OverwriteSize"), QLatin1String("a"), none),
            SelectValue(element, QStringLiteral("./OverwriteSize/@a"), none));
        EXPECT_EQ(
            description.DescendantAttribute(QLatin1String("Location"), QLatin1String("a"), none),
            SelectValue(element, QStringLiteral(".//Location/@a"), none));
    }
}

}  // namespace
}  // namespace tavrik
