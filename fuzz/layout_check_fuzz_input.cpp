/*
 * Splits one input into a layout text and a control data text, puts both through the checker, the
 * attribute and element readers and the delivery of control data, and returns the first mismatch
 * as a string. The readers are judged against XPath selections evaluated on the same libxml2 tree,
 * and the delivery against the first element of each tag. Each text is loaded once for these
 * stages; one that does not load travels on as a null document, which a stage either handles or is
 * not run for. One CReport goes through the stages and keeps its first entry, so their order
 * decides which mismatch is told.
 */
#include "fuzz/layout_check_fuzz_input.h"

#include "tavrik/common/xml.h"
#include "tavrik/controls/bit_enumerator.h"
#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/control_description.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controls/fdt_control.h"
#include "preview/preview_control_data.h"
#include "fuzz/layout_fuzz_input.h"
#include "tavrik/views/application_view_base.h"
#include "tavrik/views/layout_description_checker.h"
#include "tavrik/views/layout_description_format.h"

#include <QStringList>

#include <libxml/tree.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tavrik {

namespace {

namespace cn = control_names;
namespace lf = layout_format;
using Checker = CLayoutDescriptionChecker;
using Findings = std::vector<Checker::Finding>;
using ControlMap = CApplicationViewCommon::ControlMap;

// Elements compared per document: each comparison evaluates XPath from the element, which
// walks what lies below it, so comparing every element would cost the square of the text.
constexpr std::size_t kElementsCompared = 32;
// Controls made per input from the tags the texts hold.
constexpr qsizetype kControlsMade = 16;

// A default that no attribute can answer: XML cannot carry U+0001.
const QString kAbsent = QStringLiteral("\u0001");

// The first property that did not hold.
class CReport {
public:
    // A failed property does not stop the caller, unlike an assert. Code after a Require must
    // therefore still cope with the state it rejected, which is why callers test again for null or
    // for size before they dereference. An empty m_finding means nothing has failed yet, so `what`
    // must not be an empty text.
    void Require(bool condition, const char* what) {
        if (!condition && m_finding.empty()) m_finding = what;
    }
    const std::string& Finding() const { return m_finding; }

private:
    std::string m_finding;
};

// The elements of the document in document order, the first `count` of them.
std::vector<XmlNode> FirstElements(const XmlDocument& document, std::size_t count) {
    std::vector<XmlNode> elements;
    // An explicit stack instead of recursion, so deeply nested input cannot exhaust the call stack
    // here. A null document element is dropped in the loop and gives an empty result.
    std::vector<XmlNode> pending{document.DocumentElement()};
    while (!pending.empty() && elements.size() < count) {
        const XmlNode node = pending.back();
        pending.pop_back();
        if (!node) continue;
        elements.push_back(node);
        const std::vector<XmlNode> children = node.ChildElements();
        // Pushed in reverse so that the first child is on top and comes next. For a root a with
        // children b and d, and c inside b, the stack goes [a], [d b], [d c], [d], which yields a,
        // b, c, d.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return elements;
}

// What the XPath selection answers, or nothing when XPath refuses the expression (a name
// XML takes that XPath does not): then there is nothing to compare with.
std::optional<QString> Selected(const XmlNode& node, const QString& xpath) {
    try {
        // With kAbsent as the default, a missing attribute and one that is present but empty stay
        // apart in the comparison.
        return SelectValue(node, xpath, kAbsent);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An empty vector means that the expression matched nothing and is compared; nullopt means that it
// could not be evaluated and the caller skips it. Raw pointers stand for node identity, so two
// elements with the same content in different places still differ. They are usable only while the
// document lives.
std::optional<std::vector<xmlNodePtr>> SelectedNodes(const XmlNode& node, const QString& xpath) {
    try {
        std::vector<xmlNodePtr> raw;
        for (const XmlNode& selected : node.SelectNodes(xpath)) raw.push_back(selected.Raw());
        return raw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Order and duplicates are kept, so a comparison with SelectedNodes also checks document order.
std::vector<xmlNodePtr> RawNodes(const std::vector<XmlNode>& nodes) {
    std::vector<xmlNodePtr> raw;
    for (const XmlNode& node : nodes) raw.push_back(node.Raw());
    return raw;
}

// Decides which elements CompareControlReads looks at. A control name that is not listed here is
// passed over without a finding, so a new control element has to be added to be covered.
bool IsControlElement(const XmlNode& element) {
    for (const QLatin1String name :
         {cn::kTextControl, cn::kPackedAsciiControl, cn::kButtonControl, cn::kComboBoxControl,
          cn::kImageControl, cn::kBitEnumeratedControl, cn::kCaptionControl, cn::kStaticTextControl,
          cn::kOptionControl, cn::kIPAddressControl}) {
        if (element.Name() == name) return true;
    }
    return false;
}

// The local names of the element's attributes, prefixed ones included, and "tag".
QStringList AttributeLocalNames(const XmlNode& element) {
    // "tag" comes first whether or not the element has it, so that reading an absent attribute is
    // compared too.
    QStringList names{QString(cn::kTag)};
    // The limit of 8 includes "tag", so at most seven further names are compared per element.
    // `properties` is an attribute list only on element nodes, so the argument must be a non-null
    // element.
    for (const xmlAttr* attribute = element.Raw()->properties; attribute && names.size() < 8;
         attribute = attribute->next) {
        // libxml2 keeps the prefix apart from the name: p:tag arrives here as "tag". If the
        // element has no plain tag attribute, ./@tag finds nothing, and the readers must answer
        // kAbsent instead of the prefixed value.
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(attribute->name));
        if (!names.contains(name)) names << name;
    }
    return names;
}

// ---- the readers the parser and the control factory build from ----------------------------

void CompareAttributeReads(const XmlNode& element, CReport& report) {
    const CControlDescription description(element);
    const std::initializer_list<QLatin1String> controlAttributes{
        cn::kControlId,  cn::kEnabled,      cn::kLabel,    cn::kTag,      cn::kUnit,
        cn::kGroupType,  cn::kStringLength, cn::kAutoSize, cn::kActionId, cn::kImagePath,
        cn::kResourceId, cn::kWidth,        cn::kHeight,   cn::kTooltip,  cn::kValue};
    for (const QString& name : AttributeLocalNames(element)) {
        const std::optional<QString> expected = Selected(element, QStringLiteral("./@") + name);
        if (!expected) continue;
        report.Require(lf::AttributeOr(element, name, kAbsent) == *expected,
                       "the format's attribute read answers otherwise than ./@name");
        // The format's read takes whatever name it is given, but the description is asked only for
        // the names in this list; other attributes get the first comparison alone.
        for (const QLatin1String known : controlAttributes) {
            if (name != known) continue;
            report.Require(description.Attribute(known, kAbsent) == *expected,
                           "a control description's attribute answers otherwise than ./@name");
        }
    }
}

void CompareChildSteps(const XmlNode& element, CReport& report) {
    const std::vector<XmlNode> children = element.ChildElements();
    // Without child elements both routes could only come out empty, so the XPath evaluations are
    // saved.
    if (children.empty()) return;
    for (const QString& name : {lf::kEntry, lf::kGenericView}) {
        const std::optional<std::vector<xmlNodePtr>> expected =
            SelectedNodes(element, QStringLiteral("./") + name);
        if (!expected) continue;
        // IsChildStep judges one child at a time. Its hits are gathered in child order, which must
        // equal the document order of the XPath result.
        std::vector<xmlNodePtr> stepped;
        for (const XmlNode& child : children)
            if (lf::IsChildStep(child, name)) stepped.push_back(child.Raw());
        report.Require(stepped == *expected,
                       "the format's child step selects otherwise than ./Name");
    }
}

void CompareControlReads(const XmlNode& control, CReport& report) {
    const CControlDescription description(control);
    struct Read {
        QLatin1String element;
        QLatin1String attribute;
    };
    for (const Read read :
         {Read{cn::kOverwriteSize, cn::kControlWidth}, Read{cn::kOverwriteSize, cn::kControlHeight},
          Read{cn::kOverwriteLabelLines, cn::kLabelLines}}) {
        // The selection covers every child of that name, not just the first. If the first
        // kOverwriteSize child lacks the attribute and the second has it, the second's value is
        // the expected one, and ChildAttribute has to find it as well.
        const std::optional<QString> expected = Selected(
            control,
            QStringLiteral("./%1/@%2").arg(QString(read.element), QString(read.attribute)));
        if (expected) {
            report.Require(
                description.ChildAttribute(read.element, read.attribute, kAbsent) == *expected,
                "a control description's child attribute answers otherwise than "
                "./Child/@name");
        }
    }
    // The same comparison at any depth: a kLocation element nested several levels down counts as
    // much as a direct child.
    for (const QLatin1String attribute : {cn::kX, cn::kY, cn::kNewRow, cn::kColumn}) {
        const std::optional<QString> expected = Selected(
            control, QStringLiteral(".//%1/@%2").arg(QString(cn::kLocation), QString(attribute)));
        if (expected) {
            report.Require(
                description.DescendantAttribute(cn::kLocation, attribute, kAbsent) == *expected,
                "a control description's descendant attribute answers otherwise than "
                ".//Name/@name");
        }
    }
    for (const QLatin1String name :
         {cn::kChoice, cn::kChoiceCollection, cn::kBitEnumerator, cn::kLocation}) {
        const std::optional<std::vector<xmlNodePtr>> expected =
            SelectedNodes(control, QStringLiteral(".//") + QString(name));
        if (!expected) continue;
        report.Require(RawNodes(DescendantElements(control, name)) == *expected,
                       "the descendant walk selects otherwise than .//Name");
        // The third argument asks for the first match only: three matches must give a list of one,
        // no match an empty list.
        const std::vector<XmlNode> first = DescendantElements(control, name, true);
        // The size test has to come first. Once it holds, a non-empty `first` implies a non-empty
        // `expected`, so front() is not called on an empty vector.
        report.Require(first.size() == std::min<std::size_t>(expected->size(), 1) &&
                           (first.empty() || first.front().Raw() == expected->front()),
                       "the descendant walk's first element is not the first of .//Name");
        // The walk is compared for all four names; these branches add the reader that builds on
        // it. kLocation has none here, its attributes having been compared above.
        if (name == cn::kChoice) {
            report.Require(ReadChoices(control).Count() == static_cast<int>(expected->size()),
                           "the choice reader does not read every .//Choice");
        } else if (name == cn::kChoiceCollection) {
            // With no match the expected pointer is null, so FindChoiceCollection must then hand
            // back a null node.
            report.Require(FindChoiceCollection(control).Raw() ==
                               (expected->empty() ? nullptr : expected->front()),
                           "the choice collection found is not the first .//ChoiceCollection");
        } else if (name == cn::kBitEnumerator) {
            report.Require(ReadBitEnumerators(control).size() == expected->size(),
                           "the bit reader does not read every .//BitEnumerator");
        }
    }
}

// The icon tooltip flag is remembered per document: a second document answers its own.
void CompareTooltipFlag(const XmlDocument& document, CReport& report) {
    const std::optional<QString> flag =
        Selected(document.AsNode(), QStringLiteral("//ApplicationArea/@enableIconTooltip"));
    if (!flag) return;
    // Only the exact text "1" counts as on. A missing flag arrives as kAbsent and compares as off,
    // just as "0" or "true" does.
    report.Require(
        CControlDescription(document.DocumentElement()).EnableIconTooltip() ==
            (*flag == QLatin1String("1")),
        "the icon tooltip flag answers otherwise than //ApplicationArea/@enableIconTooltip");
}

void CompareReaders(const XmlDocument& document, CReport& report) {
    for (const XmlNode& element : FirstElements(document, kElementsCompared)) {
        CompareAttributeReads(element, report);
        CompareChildSteps(element, report);
        if (IsControlElement(element)) CompareControlReads(element, report);
    }
    CompareTooltipFlag(document, report);
}

// ---- the checker ----------------------------------------------------------------------------

void CheckFindings(const QString& text, bool loads, const Findings& findings, CReport& report) {
    // An upper bound rather than an exact count, since each half of a CR LF pair is counted:
    // "a\r\nb" gives 3. Line numbers up to that bound are accepted.
    const int lines =
        static_cast<int>(text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r'))) + 1;
    // Several findings on one line are in order, because the comparison is strict.
    report.Require(std::is_sorted(findings.begin(), findings.end(),
                                  [](const Checker::Finding& a, const Checker::Finding& b) {
                                      return a.line < b.line;
                                  }),
                   "the checker's findings are not in line order");
    for (const Checker::Finding& finding : findings) {
        report.Require(!finding.text.isEmpty(), "a finding without text");
        report.Require(finding.line >= 0 && finding.line <= lines,
                       "a finding names a line the text does not have");
    }
    // Checked in one direction only: a text that loads may well have errors of its own.
    if (!loads)
        report.Require(Checker::HasError(findings), "a text that does not load has no error");
}

void RunChecker(const LayoutFuzzTexts& input, const XmlDocument* layout, const XmlDocument* data,
                CReport& report) {
    // One checker takes both texts in turn, so anything it kept from the layout would show in the
    // findings for the control data.
    Checker checker;
    CheckFindings(input.layout, layout != nullptr, checker.CheckLayout(input.layout), report);
    CheckFindings(input.controlData, data != nullptr, checker.CheckControlData(input.controlData),
                  report);
}

// ---- control data -------------------------------------------------------------------------

// Keeps what each update handed it; some throw once they have it, as a control whose data
// has a bad flag does.
class CRecordingControl final : public IFdtControl {
public:
    CRecordingControl(int id, const QString& tag, bool throws)
        : m_id(id), m_tag(tag), m_throws(throws) {}

    void Create() override {}
    void Destroy() override {}
    void SetLabel(const QString&) override {}
    QString GetTypeName() override { return QStringLiteral("Recording"); }
    int GetControlId() override { return m_id; }
    QString GetTag() override { return m_tag; }
    void SetViewId(int) override {}
    void Update(const XmlNode& controlData) override {
        // Recorded before the throw, so that CheckDelivery also counts the update of a control
        // that fails.
        updates.push_back(controlData.Xml());
        if (m_throws) throw std::invalid_argument("Input format is not valid");
    }
    int GetIndicatorState() override { return 0; }
    void RefreshEnabledState() override {}
    bool IsEditable() override { return true; }
    void ShowIndicatorIcon(QWidget*, const QIcon&) override {}

    // Serialised text instead of nodes: the delivery parses the control data itself, so its nodes
    // could not be compared by pointer with those of the document loaded here.
    std::vector<QString> updates;

private:
    int m_id;
    QString m_tag;
    bool m_throws;
};

// The tags the texts hold: those of the layout's elements first, then those of ControlData
// elements, each once.
QStringList TagsOf(const XmlDocument* layout, const XmlDocument* data) {
    QStringList tags;
    for (const XmlDocument* document : {layout, data}) {
        if (!document) continue;
        for (const XmlNode& element : FirstElements(*document, kElementsCompared)) {
            // The limit holds for both documents together, so a layout with sixteen different tags
            // leaves no room for those of the data.
            if (tags.size() >= kControlsMade) return tags;
            // A tag on whatever element counts, in the data document too, and so does an empty
            // one. Tags without a ControlData element are useful: their controls must receive
            // nothing.
            if (element.HasAttribute(cn::kTag) && !tags.contains(element.Attribute(cn::kTag)))
                tags << element.Attribute(cn::kTag);
        }
    }
    return tags;
}

// The first "//ControlData" element of each tag, serialised, as the data text gives it.
using FirstElementOfTag = QHash<QString, QString>;
FirstElementOfTag FirstOfEachTag(const XmlDocument* data) {
    FirstElementOfTag first;
    if (!data) return first;
    // Searches the whole document, not just its first kElementsCompared elements, because the
    // delivery is not bounded by that number either.
    for (const XmlNode& element : data->SelectNodes(QStringLiteral("//ControlData[@tag]"))) {
        const QString tag = element.Attribute(cn::kTag);
        // Nodes come in document order, so keeping the entry already there keeps the first: for
        // the tags A, B, A the third element is ignored.
        if (!first.contains(tag)) first.insert(tag, element.Xml());
    }
    return first;
}

ControlMap MakeControls(const QStringList& tags) {
    ControlMap controls;
    int id = 1;
    for (const QString& tag : tags) {
        // Every third control throws: sixteen tags give throwing controls at ids 3, 6, 9, 12 and
        // 15, with others before and after each. The same tags give the same ids and throwers on
        // each call.
        controls.emplace(id, std::make_unique<CRecordingControl>(id, tag, id % 3 == 0));
        ++id;
    }
    return controls;
}

CRecordingControl& Recording(const ControlMap::value_type& entry) {
    // Valid only for maps filled by MakeControls, which puts nothing but CRecordingControl in
    // them; with another control type the cast would be undefined behaviour.
    return static_cast<CRecordingControl&>(*entry.second);
}

void CheckDelivery(const ControlMap& controls, const FirstElementOfTag& firstOfTag,
                   CReport& report) {
    for (const auto& entry : controls) {
        const CRecordingControl& control = Recording(entry);
        const auto expected = firstOfTag.constFind(entry.second->GetTag());
        if (expected == firstOfTag.cend()) {
            // Also the branch for data that did not load: the map of first elements is then empty,
            // and no control may have been updated.
            report.Require(control.updates.empty(), "a control got data of no element of its tag");
            continue;
        }
        report.Require(control.updates.size() == 1, "a control did not get its data once");
        // The emptiness test guards front(), since the Require before it does not return when a
        // control got nothing.
        report.Require(control.updates.empty() || control.updates.front() == *expected,
                       "a control got another element than the first of its tag");
    }
}

void CheckControlList(const QString& list, const ControlMap& controls, CReport& report) {
    const XmlDocumentPtr document = LoadXmlDocument(list);
    report.Require(document != nullptr, "the control list does not load");
    if (!document) return;
    // The 7 must match the view id that RunControlData passes to BuildControlList.
    const std::vector<XmlNode> listed =
        document->SelectNodes(QStringLiteral("/ListOfControls[@id='7']/Control"));
    report.Require(listed.size() == controls.size(),
                   "the control list does not list every control");
    auto control = controls.begin();
    // Bounded by both sides, because the loop still runs after the counts were found to differ.
    for (std::size_t i = 0; i < listed.size() && control != controls.end(); ++i, ++control) {
        report.Require(listed[i].Attribute(cn::kTag) == control->second->GetTag(),
                       "the control list does not give the controls' tags in order");
    }
}

void CheckPreviewStore(const QString& controlData, const XmlDocument* data,
                       const FirstElementOfTag& firstOfTag, const QString& list,
                       const QStringList& tags, CReport& report) {
    CPreviewControlData store;
    // Empty text is the exception: the store must accept it although there is no document to load.
    report.Require(store.Load(controlData) == (controlData.isEmpty() || data != nullptr),
                   "the preview's store takes a text that does not load, or refuses one that does");
    const QString selection = store.SelectForControlList(list);
    const XmlDocumentPtr selected = LoadXmlDocument(selection);
    report.Require(selected != nullptr, "the preview's selection does not load");
    if (!selected) return;
    // The views take from the preview's selection what they take from the author's text.
    ControlMap controls = MakeControls(tags);
    // These are fresh controls because the earlier ones already hold their updates and
    // CheckDelivery demands exactly one. An error that leaves this call is caught only in
    // RunLayoutCheckFuzzInput.
    CApplicationViewCommon::ApplyControlData(selection, controls);
    CheckDelivery(controls, firstOfTag, report);

    if (tags.isEmpty()) return;
    // A committed value reads back; a tag XML cannot carry gets no element.
    const QString value = controlData.left(24);
    store.Commit(tags.front(), value);
    // The same tag with U+0001 appended. The selection below asks for both tags, so exactly one
    // element shows that this commit left none behind.
    store.Commit(tags.front() + kAbsent, value);
    const XmlDocumentPtr committed =
        LoadXmlDocument(store.Select({tags.front(), tags.front() + kAbsent}));
    report.Require(committed != nullptr, "the preview's selection after a commit does not load");
    if (!committed) return;
    const std::vector<XmlNode> elements =
        committed->SelectNodes(QStringLiteral("/ControlDataList/ControlData"));
    report.Require(elements.size() == 1, "a commit leaves other than one element for its tag");
    if (elements.size() != 1) return;
    // The value is the first 24 UTF-16 units of arbitrary input and may hold characters XML cannot
    // carry, so it is compared in the form XmlSafeText gives it.
    report.Require(elements.front().Attribute(cn::kTag) == tags.front() &&
                       elements.front().Attribute(cn::kValue) == XmlSafeText(value) &&
                       elements.front().Attribute(cn::kModified) == QLatin1String("1"),
                   "a committed value does not read back");
}

void RunControlData(const XmlDocument* layout, const QString& controlData, const XmlDocument* data,
                    CReport& report) {
    const QStringList tags = TagsOf(layout, data);
    ControlMap controls = MakeControls(tags);
    // The throwing controls are part of the test: their errors must stay inside ApplyControlData.
    // If one gets out it is reported, and the checks below still run on what was delivered.
    try {
        CApplicationViewCommon::ApplyControlData(controlData, controls);
    } catch (const std::exception&) {
        report.Require(false, "a control's error left the delivery of control data");
    }
    const FirstElementOfTag firstOfTag = FirstOfEachTag(data);
    CheckDelivery(controls, firstOfTag, report);
    const QString list = CApplicationViewCommon::BuildControlList(7, controls);
    CheckControlList(list, controls, report);
    CheckPreviewStore(controlData, data, firstOfTag, list, tags, report);
}

}  // namespace

std::string RunLayoutCheckFuzzInput(const std::uint8_t* data, std::size_t size) {
    const LayoutFuzzTexts input = SplitLayoutFuzzInput(data, size);
    CReport report;
    try {
        const XmlDocumentPtr layout = LoadXmlDocument(input.layout);
        const XmlDocumentPtr data = LoadXmlDocument(input.controlData);
        // The stages get plain pointers; `layout` and `data` own the documents until the end of
        // this block, which keeps the nodes taken from them valid.
        RunChecker(input, layout.get(), data.get(), report);
        if (layout) CompareReaders(*layout, report);
        if (data) CompareReaders(*data, report);
        RunControlData(layout.get(), input.controlData, data.get(), report);
    } catch (const std::exception& error) {
        // An escaped error takes precedence: a mismatch already in the report is not returned in
        // that case.
        return std::string("an error escaped: ") + error.what();
    }
    return report.Finding();
}

}  // namespace tavrik
