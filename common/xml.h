/// \file
/// XML documents on libxml2: loading without network, DTD or entity expansion, XPath 1.0
/// selection with registered namespace prefixes, and the few edits the UI makes.
#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

#include <memory>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace tavrik {

class XmlDocument;

/// A handle on a node (element, attribute, text, ...) inside a document; it does not own
/// the node and is valid while its document lives. A default-constructed handle is null.
/// Copied by value; keep none beyond the call that handed it over (IFdtControl::Update).
class TAVRIK_UI_EXPORT XmlNode {
public:
    /// What kind of node the handle is on; None for a null handle.
    enum class Kind {
        None,
        Element,
        Attribute,
        Text,
        CData,
        Comment,
        ProcessingInstruction,
        Document,
        Other
    };

    /// A null handle.
    XmlNode();
    /// A handle on a libxml2 node, for the library's own code.
    explicit XmlNode(_xmlNode* node);

    /// True for a null handle; operator bool answers the opposite.
    ///@{
    bool IsNull() const;
    explicit operator bool() const;
    ///@}
    /// What kind of node this is.
    Kind GetKind() const;
    /// True for an element.
    bool IsElement() const { return GetKind() == Kind::Element; }

    /// The qualified name ("prefix:local" or "local"); empty for a null node.
    QString Name() const;
    /// The name without its prefix; empty for a null node.
    QString LocalName() const;
    /// The namespace the node's name is in; empty for none.
    QString NamespaceUri() const;
    /// The text of the node: an attribute's value, an element's concatenated text content.
    QString Text() const;
    /// The attribute of that (unqualified) name on an element; empty when absent.
    ///@{
    QString Attribute(const QString& name) const;
    bool HasAttribute(const QString& name) const;
    ///@}
    /// The same for the names a library keeps as Latin-1 constants, without making a string
    /// of the name.
    ///@{
    QString Attribute(QLatin1String name) const;
    bool HasAttribute(QLatin1String name) const;
    ///@}

    /// The line of the source text the node stands on, as the parser counts it: for an
    /// element, the line its start tag ends on. 0 when unknown (a built node).
    int Line() const;

    /// The parent node; null for the document node and a null node.
    XmlNode Parent() const;
    /// All child nodes in document order (elements, text, comments, ...).
    std::vector<XmlNode> Children() const;
    /// Child elements only.
    std::vector<XmlNode> ChildElements() const;

    /// XPath relative to this node, with the prefixes registered on its document. An
    /// expression that does not compile or cannot be evaluated (an unregistered prefix, an
    /// unknown function) raises ComError(E_INVALIDARG); a null node E_POINTER. A result that
    /// is not a node set (a number, a string) selects nothing.
    /// The first node selected (null for none), or all of them.
    ///@{
    XmlNode SelectSingleNode(const QString& xpath) const;
    std::vector<XmlNode> SelectNodes(const QString& xpath) const;
    ///@}

    /// The document this node belongs to (null for a null node).
    XmlDocument* OwnerDocument() const;
    /// The serialised text of this node and its subtree.
    QString Xml() const;

    /// The libxml2 node, for the library's own code; never free it.
    _xmlNode* Raw() const;
    /// The same node (or both null).
    friend TAVRIK_UI_EXPORT bool operator==(const XmlNode& a, const XmlNode& b);

private:
    _xmlNode* m_node = nullptr;
};

/// An owned libxml2 document.
/// Made by LoadXmlDocument or Create; its nodes go with it. Not copyable.
class TAVRIK_UI_EXPORT XmlDocument {
public:
    /// A new document without content.
    static std::unique_ptr<XmlDocument> Create();
    /// Frees the document, its nodes and the elements never attached.
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    /// Registers the prefixes of a declaration list such as
    /// "xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:a=\"urn:a\"" for every XPath
    /// evaluated on this document. Answers false (and registers nothing) when the list is
    /// malformed.
    bool SetSelectionNamespaces(const QString& declarations);

    /// The root element; null for a document without one.
    XmlNode DocumentElement() const;
    /// The document node itself, from which absolute and "//" expressions are evaluated.
    XmlNode AsNode() const;
    /// XmlNode::SelectSingleNode and XmlNode::SelectNodes from the document node.
    ///@{
    XmlNode SelectSingleNode(const QString& xpath) const {
        return AsNode().SelectSingleNode(xpath);
    }
    std::vector<XmlNode> SelectNodes(const QString& xpath) const {
        return AsNode().SelectNodes(xpath);
    }
    ///@}

    /// Creation through the document; new elements are not yet attached anywhere. A name that
    /// is not a valid XML name gives a null node.
    XmlNode CreateElement(const QString& name);
    /// Appends `child` (an element of this document) to `parent` (an element or the document
    /// node of this document), moving it when it is attached elsewhere; answers the child, or
    /// a null node when the append would make a cycle or a second document element.
    XmlNode AppendChild(const XmlNode& parent, const XmlNode& child);
    /// Sets or creates an attribute on an element; answers false for a non-element and for a
    /// name that is not a valid XML name (or is a namespace declaration).
    bool SetAttributeValue(const XmlNode& element, const QString& name, const QString& value);

    /// The whole document's XML text (with XML declaration), UTF-8 decoded.
    QString Xml() const;

    /// The libxml2 document, for the library's own code; never free it.
    _xmlDoc* Raw() const;
    /// Unique among the documents of the process, unlike an address, which a later document
    /// may get again: what is worked out once per document can be remembered under it.
    quint64 Serial() const;
    /// The prefixes SetSelectionNamespaces registered, each with its URI.
    const std::vector<std::pair<QString, QString>>& Namespaces() const;

private:
    explicit XmlDocument(_xmlDoc* doc);
    friend TAVRIK_UI_EXPORT std::unique_ptr<XmlDocument> LoadXmlDocument(const QString& text);

    _xmlDoc* m_doc = nullptr;
    quint64 m_serial = 0;
    std::vector<std::pair<QString, QString>> m_namespaces;  // prefix -> URI
    // Elements made by CreateElement; the ones never attached are freed with the document.
    std::vector<_xmlNode*> m_created;
};

/// The one owner of a loaded or created document.
using XmlDocumentPtr = std::unique_ptr<XmlDocument>;

/// What a text from outside may cost before it is parsed at all. libxml2's cost grows with
/// the square of the attributes on one element, so a single hostile element could hold the
/// UI for minutes; these bounds keep any text well under a second, and no real document
/// comes near them (a layout description of 10 000 controls is a few MB, some 100 000 nodes).
/// Nesting is bounded by libxml2 itself (256 levels).
/// In order: bytes of UTF-8; elements, comments, PIs and CDATA sections; attributes with the
/// namespace declarations; attributes on one element.
///@{
inline constexpr qsizetype kMaxXmlTextBytes = 16 * 1024 * 1024;  // UTF-8
inline constexpr qsizetype kMaxXmlNodes = 1000000;       // elements, comments, PIs, CDATA sections
inline constexpr qsizetype kMaxXmlAttributes = 1000000;  // namespace declarations included
inline constexpr qsizetype kMaxXmlAttributesPerElement = 256;
///@}

/// True when the text stays inside the bounds above; a linear scan, nothing is built.
TAVRIK_UI_EXPORT bool IsWithinXmlLimits(const QByteArray& utf8);

/// Parses the text; null when it does not parse or is beyond the bounds above (never a
/// crash, nothing printed, no network, no file, no DTD, no entity substitution).
TAVRIK_UI_EXPORT XmlDocumentPtr LoadXmlDocument(const QString& text);

/// Why the text does not load: the parser's line and message of the first error, or a
/// sentence on the bound it exceeds (line 0). Empty reason when the text loads.
struct XmlLoadProblem {
    /// The line of the first error; 0 for a bound or when the text loads.
    int line = 0;
    /// What is wrong, in words; empty when the text loads.
    QString reason;
};
/// Loads the text to tell why it does not load; for checkers, not for readers.
TAVRIK_UI_EXPORT XmlLoadProblem DiagnoseXmlText(const QString& text);

/// The same for a text that is only read: several readers of one DTM text share one parse.
/// The last text loaded this way on the thread is remembered with its document (or with
/// its failure to load), so loading it again in a row answers the same document.
TAVRIK_UI_EXPORT std::shared_ptr<const XmlDocument> LoadSharedXmlDocument(const QString& text);

/// The text of the first node the expression selects (an attribute's value for an
/// attribute), else the default. Reading from no document or node raises ComError(E_POINTER).
///@{
TAVRIK_UI_EXPORT QString SelectValue(const XmlDocument* document, const QString& xpath, const QString& defaultValue);
TAVRIK_UI_EXPORT QString SelectValue(const XmlNode& node, const QString& xpath, const QString& defaultValue);
///@}

/// True when every character may stand in an XML 1.0 document (tab, line feed, carriage
/// return, U+0020 and above, surrogate pairs; not U+FFFE, U+FFFF or a lone surrogate).
TAVRIK_UI_EXPORT bool IsXmlText(const QString& text);
/// The text without the characters XML 1.0 cannot carry, escaped or not.
TAVRIK_UI_EXPORT QString XmlSafeText(const QString& text);

/// Selects the element (the node itself when childXPath is empty, else the first node it
/// selects) and sets its attribute `name`, creating it when missing; false when no element.
TAVRIK_UI_EXPORT bool SetAttribute(const XmlNode& node, const QString& childXPath, const QString& name,
                  const QString& value);

}  // namespace tavrik
