// Findings beyond line 65535 of a layout description or its control data name the line they
// are on, whatever the shape of the element: libxml2 keeps an element's line in 16 bits.
#include "tavrik/views/layout_description_checker.h"

#include "tests/common/qstring_printer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace tavrik {
namespace {

// Each element's finding is on the line the start tag ends on.
struct Placed {
    int line;
    const char* element;  // with a line break where its start tag spans two lines
};

// `before` and `after` around the elements, each on its line, blank lines between them.
QString Document(const char* before, const std::vector<Placed>& elements, const char* after) {
    // Keyed by the line an element starts on, so the elements come out in line order whatever
    // order the caller lists them in. The line breaks are taken off because `line` names the end
    // of the start tag: the two-line element placed at 65540 starts on 65539. Of two elements with
    // the same start line only the later one would be kept.
    std::map<int, QString> at;
    for (const Placed& placed : elements) {
        const QString element = QString::fromUtf8(placed.element);
        at[placed.line - int(element.count(QLatin1Char('\n')))] = element;
    }
    QString text = QString::fromUtf8(before);
    // The line that `before` ends on, counted from 1. The layout's `before` has two line breaks,
    // so this is 3, and 65531 more breaks follow ahead of the element on 65534.
    int line = int(text.count(QLatin1Char('\n'))) + 1;
    for (const auto& [start, element] : at) {
        for (; line < start; ++line) text += QLatin1Char('\n');
        text += element + QLatin1Char('\n');
        // Keeps step with the text: after the two-line element from 65539 the next free line is
        // 65541. An element meant to start before the free line would slip down, since the padding
        // loop can only add lines.
        line += int(element.count(QLatin1Char('\n'))) + 1;
    }
    return text + QString::fromUtf8(after);
}

QStringList Lines(const std::vector<CLayoutDescriptionChecker::Finding>& findings) {
    QStringList lines;
    for (const auto& finding : findings) lines << CLayoutDescriptionChecker::Format("f", finding);
    return lines;
}

// 65535 is the largest number 16 bits hold, so the first three elements stand just before it, on
// it and just after it. The others vary the shape: a start tag over two lines, a child element,
// and an end tag on a line of its own.
const std::vector<Placed> kLayoutElements = {
    {65534, "<FdtTextControl tag=\"a\" bogus=\"1\"/>"},
    {65535, "<FdtTextControl tag=\"b\" bogus=\"1\"/>"},
    {65536, "<FdtTextControl tag=\"c\" bogus=\"1\"/>"},
    {65540, "<FdtTextControl tag=\"d\"\n bogus=\"1\"/>"},
    {70001,
     "<FdtTextControl tag=\"e\" bogus=\"1\"><Validator type=\"numericRange\"/>"
     "</FdtTextControl>"},
    {70002, "<FdtTextControl tag=\"f\" bogus=\"1\">"},
    {70003, "</FdtTextControl>"},
};

TEST(LayoutCheckBigLinesTest, AFindingBeyondLine65535NamesItsOwnLine) {
    CLayoutDescriptionChecker checker;
    const QString layout = Document("<L>\n<ApplicationArea>\n<GenericView viewId=\"1\">",
                                    kLayoutElements, "</GenericView>\n</ApplicationArea>\n</L>\n");
    QStringList expected;
    // 70003 is left out because that line holds only an end tag, which has no attribute to report.
    for (const int line : {65534, 65535, 65536, 65540, 70001, 70002})
        expected << QStringLiteral(
                        "f:%1: warning: <FdtTextControl> does not read the attribute bogus")
                        .arg(line);
    EXPECT_EQ(Lines(checker.CheckLayout(layout)), expected);

    // The checker still holds the tags of the layout just checked, so a, b and c draw no finding
    // about belonging to no control.
    const QString data = Document(
        "<ControlDataList>",
        {{65535, "<ControlData tag=\"a\" bogus=\"1\"/>"},
         {65536, "<ControlData tag=\"b\" bogus=\"1\"/>"},
         {70001,
          "<ControlData tag=\"c\" bogus=\"1\"><Validator type=\"numericRange\"/></ControlData>"},
         {70005, "<ControlData tag=\"c\"/>"}},
        "</ControlDataList>\n");
    EXPECT_EQ(Lines(checker.CheckControlData(data)),
              (QStringList{
                  QStringLiteral("f:65535: warning: <ControlData> has no attribute bogus"),
                  QStringLiteral("f:65536: warning: <ControlData> has no attribute bogus"),
                  QStringLiteral("f:70001: warning: <ControlData> has no attribute bogus"),
                  QStringLiteral("f:70005: warning: ControlData of tag \"c\" again: only the one "
                                 "on line 70001 counts"),
              }));
}

TEST(LayoutCheckBigLinesTest, AnElementThatDoesNotLoadBeyondLine65535NamesItsLine) {
    CLayoutDescriptionChecker checker;
    const QString layout = Document("<L>\n<ApplicationArea>",
                                    {{70001, "<GenericView viewId=\"1\">"}, {70002, "</Wrong>"}},
                                    "</ApplicationArea>\n</L>\n");
    const std::vector<CLayoutDescriptionChecker::Finding> findings = checker.CheckLayout(layout);
    // Ends the test here if the list is empty, because front() on an empty vector is undefined.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings.front().line, 70002);
    EXPECT_EQ(findings.front().severity, CLayoutDescriptionChecker::Severity::Error);
}

}  // namespace
}  // namespace tavrik
