// XML as the UI meets it: any text a DTM or a description hands over is loaded, read with
// the selections the UI uses, edited the way the control list and the attribute setter
// edit documents, and written out again. What we write must load again and keep every
// value the setter accepted.
//
// Input: the document (UTF-8), then optionally a NUL byte and a value (UTF-8) used as a
// tag in a selection, as attribute value and as attribute and element name.
#include "tavrik/common/com.h"
#include "tavrik/common/xml.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using tavrik::ComError;
using tavrik::LoadXmlDocument;
using tavrik::XmlDocument;
using tavrik::XmlDocumentPtr;
using tavrik::XmlNode;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_xml: %s\n", what);
    std::abort();
}

const char* const kSelections[] = {
    "//@name",
    "//@deviceDescription",
    "//@state",
    "//@dataSetState",
    "//@userLevel",
    "//@isPrivateDialogEnabled",
    "DTMInfo",
    "//@func:functionId",
    "//ListOfControls",
    "//ControlData",
    "./Validator",
    "./*/Validator/@type",
    "//@*",
    "//*",
    "//text()",
    "//comment()",
    "//processing-instruction()",
    "//namespace::*",
    "/",
    "..",
    "count(//*)",
};

// Everything a caller may ask of a node it was handed.
void Touch(const XmlNode& node) {
    (void)node.GetKind();
    (void)node.Name();
    (void)node.LocalName();
    (void)node.NamespaceUri();
    (void)node.Text();
    (void)node.Attribute(QStringLiteral("tag"));
    (void)node.HasAttribute(QStringLiteral("value"));
    (void)node.Parent();
    (void)node.Children();
    (void)node.ChildElements();
    (void)node.OwnerDocument();
    (void)node.Xml();
}

void Select(const XmlDocument& document, const XmlNode& from) {
    for (const char* xpath : kSelections) {
        const QString expression = QString::fromLatin1(xpath);
        (void)tavrik::SelectValue(from, expression, QStringLiteral("default"));
        for (const XmlNode& node : from.SelectNodes(expression)) Touch(node);
    }
    (void)document.SelectSingleNode(QStringLiteral("//ListOfControls"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* separator = static_cast<const char*>(std::memchr(bytes, 0, size));
    const size_t xmlSize = separator ? static_cast<size_t>(separator - bytes) : size;
    const QString xml = QString::fromUtf8(bytes, static_cast<qsizetype>(xmlSize));
    const QString value =
        separator ? QString::fromUtf8(separator + 1, static_cast<qsizetype>(size - xmlSize - 1))
                  : QStringLiteral("value");

    const XmlDocumentPtr document = LoadXmlDocument(xml);
    if (!document) return 0;
    document->SetSelectionNamespaces(
        QStringLiteral("xmlns:func='x-schema:DTMFunctionsSchema.xml'"));
    // The fixed expressions are valid: evaluating them on a loaded document never fails.
    Select(*document, document->AsNode());
    const XmlNode root = document->DocumentElement();
    Require(!root.IsNull(), "a loaded document without a document element");
    Select(*document, root);

    // A tag from control data goes into an expression; one that breaks it is an error the
    // view counts as no match, never a crash.
    try {
        if (const XmlNode found = document->SelectSingleNode(
                QStringLiteral("//ControlData[@tag='") + value + QStringLiteral("']")))
            Touch(found);
    } catch (const ComError&) {
    }

    const QString loadedXml = document->Xml();
    Require(LoadXmlDocument(loadedXml) != nullptr, "a loaded document written out does not load");

    tavrik::SetAttribute(root, QString(), QStringLiteral("id"), value);
    tavrik::SetAttribute(document->AsNode(), QStringLiteral("./*"), QStringLiteral("tag"), value);
    tavrik::SetAttribute(root, QStringLiteral("./*"), QStringLiteral("state"), value);
    tavrik::SetAttribute(root, QString(), value, QStringLiteral("x"));
    const XmlNode named = document->CreateElement(value);
    if (named) document->AppendChild(root, named);
    const XmlNode control = document->CreateElement(QStringLiteral("Control"));
    Require(!control.IsNull(), "no element for a plain name");
    Require(document->AppendChild(root, control) == control, "a fresh element was not appended");
    // A value XML cannot carry may be refused; one that was taken must come back.
    const bool tagSet = tavrik::SetAttribute(control, QString(), QStringLiteral("tag"), value);
    // Appending the root below its own child would make a cycle.
    Require(document->AppendChild(control, root).IsNull(), "a cycle was appended");

    const QString editedXml = document->Xml();
    const XmlDocumentPtr reloaded = LoadXmlDocument(editedXml);
    Require(reloaded != nullptr, "an edited document written out does not load");
    const std::vector<XmlNode> children = reloaded->DocumentElement().ChildElements();
    Require(!children.empty(), "the appended element is gone");
    if (tagSet) {
        Require(children.back().Attribute(QStringLiteral("tag")) == value,
                "the attribute value did not survive the round trip");
    }
    Require(reloaded->Xml() == editedXml, "a second round trip changed the text");
    return 0;
}
