#include "tavrik/common/xml.h"

#include "tavrik/common/com.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

namespace tavrik {

namespace {

// Parsing never substitutes entities, never loads a DTD or anything from the network, and
// keeps libxml2's default size and depth limits (no XML_PARSE_HUGE), so that a hostile
// text costs little. The declared encoding is ignored: the text is always our UTF-8. Lines
// are counted beyond 65535 (for elements see StartElementKeepingItsLine).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                              XML_PARSE_IGNORE_ENC | XML_PARSE_BIG_LINES;

const xmlChar* ToXml(const QByteArray& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

QString FromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

void IgnoreStructuredError(void*, xmlErrorPtr) {}
void IgnoreGenericError(void*, const char*, ...) {}

// libxml2 reports some errors through its handlers rather than through the context at hand,
// and would resolve external entities through its loader. The handlers are each thread's own:
// they are replaced for the duration of our calls and restored afterwards, so that nothing
// reaches stderr. The loader is one for the whole process, so it is never swapped (another
// thread may be parsing at that moment): ours is installed once, refuses every entity asked for
// while one of our calls runs on the asking thread, and hands any other request on to the loader
// that was there before it. Nothing outside the text is ever read.
thread_local int t_quietDepth = 0;
xmlExternalEntityLoader g_previousLoader = nullptr;

xmlParserInputPtr LoadOutsideOurCalls(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (t_quietDepth > 0 || !g_previousLoader) return nullptr;
    return g_previousLoader(url, id, context);
}

// libxml2's own set-up, done once before any thread of ours uses it (two threads setting it
// up at once would race), with our loader.
void SetUpLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        g_previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(LoadOutsideOurCalls);
    });
}

class QuietLibxml {
public:
    QuietLibxml() {
        SetUpLibxml();
        m_structured = xmlStructuredError;
        m_structuredContext = xmlStructuredErrorContext;
        m_generic = xmlGenericError;
        m_genericContext = xmlGenericErrorContext;
        ++t_quietDepth;
        xmlSetStructuredErrorFunc(nullptr, IgnoreStructuredError);
        xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
    }
    ~QuietLibxml() {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
        --t_quietDepth;
    }
    QuietLibxml(const QuietLibxml&) = delete;
    QuietLibxml& operator=(const QuietLibxml&) = delete;

private:
    xmlStructuredErrorFunc m_structured = nullptr;
    void* m_structuredContext = nullptr;
    xmlGenericErrorFunc m_generic = nullptr;
    void* m_genericContext = nullptr;
};

// The position just past `marker` at or after `from`, or the end when it never comes.
const char* PastMarker(const char* from, const char* end, std::string_view marker) {
    const std::string_view rest(from, static_cast<size_t>(end - from));
    const size_t at = rest.find(marker);
    return at == std::string_view::npos ? end : from + at + marker.size();
}

bool StartsWith(const char* from, const char* end, std::string_view prefix) {
    return static_cast<size_t>(end - from) >= prefix.size() &&
           std::string_view(from, prefix.size()) == prefix;
}

// Past a declaration that starts after "<!" (DOCTYPE and the declarations of its internal
// subset): brackets nest, quoted literals and comments inside are skipped whole, so that a
// quote in a comment cannot hide the markup after it. Null when it never closes.
const char* PastDeclaration(const char* p, const char* end) {
    int depth = 0;
    while (p < end) {
        const char c = *p;
        if (c == '"' || c == '\'') {
            const char* close = static_cast<const char*>(std::memchr(p + 1, c, end - p - 1));
            if (!close) return nullptr;
            p = close + 1;
        } else if (StartsWith(p, end, "<!--")) {
            p = PastMarker(p + 4, end, "-->");
        } else if (StartsWith(p, end, "<?")) {
            p = PastMarker(p + 2, end, "?>");
        } else if (c == '[') {
            ++depth;
            ++p;
        } else if (c == ']') {
            --depth;
            ++p;
        } else if (c == '>' && depth <= 0) {
            return p + 1;
        } else {
            ++p;
        }
    }
    return nullptr;
}

bool IsValidQName(const QByteArray& name) {
    return !name.isEmpty() && xmlValidateQName(ToXml(name), 0) == 0;
}

bool IsNamespaceDeclarationName(const QByteArray& name) {
    return name == "xmlns" || name.startsWith("xmlns:");
}

// A node's own text, or the concatenated text and CDATA of the element subtree below it.
// Entity references are skipped: their content is never substituted, not even here. The
// walk is iterative because a document built by hand may be deeper than a parsed one.
void AppendText(xmlNodePtr node, QByteArray* out) {
    for (xmlNodePtr cur = node; cur;) {
        if (cur->type == XML_TEXT_NODE || cur->type == XML_CDATA_SECTION_NODE) {
            if (cur->content) out->append(reinterpret_cast<const char*>(cur->content));
        } else if (cur->type == XML_ELEMENT_NODE && cur->children) {
            cur = cur->children;
            continue;
        }
        while (cur != node && !cur->next) cur = cur->parent;
        if (cur == node) break;
        cur = cur->next;
    }
}

QString NodeText(xmlNodePtr node) {
    if (!node) return {};
    QByteArray text;
    switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            return FromXml(node->content);
        case XML_ELEMENT_NODE:
            AppendText(node, &text);
            break;
        case XML_ATTRIBUTE_NODE:
            for (xmlNodePtr child = node->children; child; child = child->next)
                if (child->type == XML_TEXT_NODE && child->content)
                    text.append(reinterpret_cast<const char*>(child->content));
            break;
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            if (xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node)))
                AppendText(root, &text);
            break;
        default:
            break;
    }
    return QString::fromUtf8(text);
}

bool HasChildList(xmlNodePtr node) {
    // Entity references point at the entity declaration and a DTD holds declarations: their
    // "children" are never part of the document's content.
    switch (node->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
        case XML_DOCUMENT_FRAG_NODE:
            return true;
        default:
            return false;
    }
}

QByteArray QualifiedName(xmlNodePtr node) {
    QByteArray name(reinterpret_cast<const char*>(node->name ? node->name : BAD_CAST ""));
    if (node->ns && node->ns->prefix)
        name = QByteArray(reinterpret_cast<const char*>(node->ns->prefix)) + ':' + name;
    return name;
}

// Whether the node's name, with its prefix if it has one, is `wanted`; without making it.
bool HasQualifiedName(xmlNodePtr node, std::string_view wanted) {
    const std::string_view local(reinterpret_cast<const char*>(node->name ? node->name : BAD_CAST ""));
    if (!node->ns || !node->ns->prefix) return wanted == local;
    const std::string_view prefix(reinterpret_cast<const char*>(node->ns->prefix));
    return wanted.size() == prefix.size() + 1 + local.size() && wanted.substr(0, prefix.size()) == prefix &&
           wanted[prefix.size()] == ':' && wanted.substr(prefix.size() + 1) == local;
}

xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view wanted) {
    if (!element || element->type != XML_ELEMENT_NODE || wanted.empty()) return nullptr;
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next)
        if (HasQualifiedName(reinterpret_cast<xmlNodePtr>(attr), wanted)) return attr;
    return nullptr;
}

// Controls look up a dozen attributes each time data comes: an ASCII name (every name the
// library asks for) is narrowed on the stack, not converted into a new byte array.
xmlAttrPtr FindAttribute(xmlNodePtr element, const QString& name) {
    if (!element || element->type != XML_ELEMENT_NODE || name.isEmpty()) return nullptr;
    constexpr qsizetype kShortName = 64;
    char narrow[kShortName];
    QByteArray converted;
    std::string_view wanted;
    const bool ascii = name.size() <= kShortName &&
                       std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        for (qsizetype at = 0; at < name.size(); ++at) narrow[at] = static_cast<char>(name[at].unicode());
        wanted = std::string_view(narrow, static_cast<size_t>(name.size()));
    } else {
        converted = name.toUtf8();
        wanted = std::string_view(converted.constData(), static_cast<size_t>(converted.size()));
    }
    return FindAttribute(element, wanted);
}

xmlAttrPtr FindAttribute(xmlNodePtr element, QLatin1String name) {
    const std::string_view wanted(name.data(), static_cast<size_t>(name.size()));
    // Latin-1 is UTF-8 only as far as ASCII goes.
    if (std::any_of(wanted.begin(), wanted.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return FindAttribute(element, QString(name));
    return FindAttribute(element, wanted);
}

// The attribute that "./@name" selects: that local name in no namespace. A prefixed name
// goes through the namespace bound to the prefix where the element stands.
bool SetElementAttribute(xmlNodePtr element, const QString& name, const QString& value) {
    if (!element || element->type != XML_ELEMENT_NODE) return false;
    const QByteArray rawName = name.toUtf8();
    if (!IsValidQName(rawName) || IsNamespaceDeclarationName(rawName)) return false;
    // A prefix nobody declared would be written out as markup that no longer parses as
    // namespace-correct XML.
    const qsizetype colon = rawName.indexOf(':');
    if (colon > 0 && !xmlSearchNs(element->doc, element, ToXml(rawName.left(colon)))) return false;
    if (!IsXmlText(value)) return false;
    const QByteArray rawValue = value.toUtf8();
    QuietLibxml quiet;
    // xmlSetProp stores the value as literal text: an '&' in it stays an '&'.
    return xmlSetProp(element, ToXml(rawName), ToXml(rawValue)) != nullptr;
}

// Splits "xmlns:p='uri' xmlns:q=\"uri\"" into its prefix/URI pairs.
bool ParseSelectionNamespaces(const QString& text, std::vector<std::pair<QString, QString>>* out) {
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(text[i])) ++i;
    };
    std::vector<std::pair<QString, QString>> result;
    skipBlanks();
    while (i < n) {
        const qsizetype nameStart = i;
        while (i < n && !isBlank(text[i]) && text[i] != u'=') ++i;
        const QString name = text.mid(nameStart, i - nameStart);
        skipBlanks();
        if (i >= n || text[i] != u'=') return false;
        ++i;
        skipBlanks();
        if (i >= n || (text[i] != u'\'' && text[i] != u'"')) return false;
        const QChar quote = text[i++];
        const qsizetype valueStart = i;
        while (i < n && text[i] != quote) ++i;
        if (i >= n) return false;
        const QString uri = text.mid(valueStart, i - valueStart);
        ++i;
        // Entries must be separated by blanks.
        if (i < n && !isBlank(text[i])) return false;
        skipBlanks();

        if (name == u"xmlns") continue;  // a default namespace means nothing to XPath 1.0
        if (!name.startsWith(u"xmlns:")) return false;
        const QString prefix = name.mid(6);
        const QByteArray rawPrefix = prefix.toUtf8();
        if (rawPrefix.isEmpty() || xmlValidateNCName(ToXml(rawPrefix), 0) != 0) return false;
        if (uri.isEmpty()) return false;
        std::erase_if(result, [&](const auto& entry) { return entry.first == prefix; });
        result.emplace_back(prefix, uri);
    }
    *out = std::move(result);
    return true;
}

// Compiled expressions by their text. The UI reads the same few dozen expressions (one per
// attribute of a control description) for every control it builds; compiling each once
// keeps building a view linear in its controls. Prefixes are resolved when an expression is
// evaluated, so one compiled form serves every document. Bounded: a text from outside cannot
// grow it without end.
class CompiledExpressions {
public:
    static constexpr size_t kMaxEntries = 512;

    ~CompiledExpressions() { Clear(); }

    xmlXPathCompExprPtr Get(const QByteArray& expression, xmlXPathContextPtr context) {
        const auto it = m_compiled.find(expression);
        if (it != m_compiled.end()) return it->second;
        xmlXPathCompExprPtr compiled = xmlXPathCtxtCompile(context, ToXml(expression));
        if (!compiled) return nullptr;
        if (m_compiled.size() >= kMaxEntries) Clear();
        m_compiled.emplace(expression, compiled);
        return compiled;
    }

private:
    void Clear() {
        for (auto& [text, compiled] : m_compiled) xmlXPathFreeCompExpr(compiled);
        m_compiled.clear();
    }

    std::map<QByteArray, xmlXPathCompExprPtr> m_compiled;
};

std::vector<XmlNode> Evaluate(xmlNodePtr node, const QString& xpath, bool firstOnly) {
    if (!node) throw ComError(E_POINTER, "No node to select from");
    std::vector<XmlNode> found;
    QuietLibxml quiet;
    // One context per thread, pointed at the document of each call: a new context registers
    // every XPath function in fresh hash tables, which cost more than most evaluations.
    struct Context {
        ~Context() {
            if (context) xmlXPathFreeContext(context);
        }
        xmlXPathContextPtr context = nullptr;
    };
    thread_local Context t_context;
    if (!t_context.context) t_context.context = xmlXPathNewContext(nullptr);
    xmlXPathContextPtr context = t_context.context;
    if (!context) throw ComError(E_OUTOFMEMORY, "No XPath context");
    context->doc = node->doc;
    context->node = nullptr;
    context->contextSize = -1;
    context->proximityPosition = -1;
    context->error = IgnoreStructuredError;
    // Prefixes are the document's own: none may stay from the previous one.
    xmlXPathRegisteredNsCleanup(context);
    if (node->doc && node->doc->_private) {
        const auto* document = static_cast<const XmlDocument*>(node->doc->_private);
        for (const auto& [prefix, uri] : document->Namespaces()) {
            const QByteArray rawPrefix = prefix.toUtf8();
            const QByteArray rawUri = uri.toUtf8();
            xmlXPathRegisterNs(context, ToXml(rawPrefix), ToXml(rawUri));
        }
    }
    thread_local CompiledExpressions t_compiled;
    const QByteArray expression = xpath.toUtf8();
    xmlXPathCompExprPtr compiled =
        expression.isEmpty() ? nullptr : t_compiled.Get(expression, context);
    if (!compiled) {
        context->doc = nullptr;
        throw ComError(E_INVALIDARG, "The XPath expression does not compile");
    }
    context->node = node;
    xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, context);
    // Nothing of the document stays reachable from the context between calls.
    context->doc = nullptr;
    context->node = nullptr;
    if (!result) throw ComError(E_INVALIDARG, "The XPath expression cannot be evaluated");
    if (result->type == XPATH_NODESET && result->nodesetval) {
        const xmlNodeSetPtr set = result->nodesetval;
        for (int k = 0; k < set->nodeNr; ++k) {
            xmlNodePtr hit = set->nodeTab[k];
            // Namespace nodes in a result are copies that die with it.
            if (!hit || hit->type == XML_NAMESPACE_DECL) continue;
            found.emplace_back(hit);
            if (firstOnly) break;
        }
    }
    xmlXPathFreeObject(result);
    return found;
}

// The text we hand out is decoded UTF-8, whatever the source declared; libxml2 writes
// characters beyond ASCII as references unless the document names an encoding.
void MarkUtf8(xmlDocPtr doc) {
    if (doc->encoding) xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
}

QString Serialise(xmlNodePtr node) {
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) return {};
    QString text;
    {
        QuietLibxml quiet;
        if (xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", 0)) {
            if (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE)
                xmlSaveDoc(save, reinterpret_cast<xmlDocPtr>(node));
            else
                xmlSaveTree(save, node);
            xmlSaveClose(save);
            text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                     xmlBufferLength(buffer));
        }
    }
    xmlBufferFree(buffer);
    // An attribute is written as it would stand inside its element, after a blank.
    if (node->type == XML_ATTRIBUTE_NODE && text.startsWith(u' ')) text.remove(0, 1);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// XmlNode

XmlNode::XmlNode() = default;

XmlNode::XmlNode(_xmlNode* node) : m_node(node) {}

bool XmlNode::IsNull() const {
    return m_node == nullptr;
}

XmlNode::operator bool() const {
    return m_node != nullptr;
}

_xmlNode* XmlNode::Raw() const {
    return m_node;
}

bool operator==(const XmlNode& a, const XmlNode& b) {
    return a.m_node == b.m_node;
}

XmlNode::Kind XmlNode::GetKind() const {
    if (!m_node) return Kind::None;
    switch (m_node->type) {
        case XML_ELEMENT_NODE:
            return Kind::Element;
        case XML_ATTRIBUTE_NODE:
            return Kind::Attribute;
        case XML_TEXT_NODE:
            return Kind::Text;
        case XML_CDATA_SECTION_NODE:
            return Kind::CData;
        case XML_COMMENT_NODE:
            return Kind::Comment;
        case XML_PI_NODE:
            return Kind::ProcessingInstruction;
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            return Kind::Document;
        default:
            return Kind::Other;
    }
}

QString XmlNode::Name() const {
    if (!m_node) return {};
    switch (m_node->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE:
            return QString::fromUtf8(QualifiedName(m_node));
        case XML_TEXT_NODE:
            return QStringLiteral("#text");
        case XML_CDATA_SECTION_NODE:
            return QStringLiteral("#cdata-section");
        case XML_COMMENT_NODE:
            return QStringLiteral("#comment");
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE:
            return QStringLiteral("#document");
        default:
            return FromXml(m_node->name);
    }
}

QString XmlNode::LocalName() const {
    if (!m_node) return {};
    if (m_node->type == XML_ELEMENT_NODE || m_node->type == XML_ATTRIBUTE_NODE)
        return FromXml(m_node->name);
    return Name();
}

QString XmlNode::NamespaceUri() const {
    if (!m_node) return {};
    if (m_node->type != XML_ELEMENT_NODE && m_node->type != XML_ATTRIBUTE_NODE) return {};
    return m_node->ns ? FromXml(m_node->ns->href) : QString();
}

QString XmlNode::Text() const {
    return NodeText(m_node);
}

QString XmlNode::Attribute(const QString& name) const {
    return NodeText(reinterpret_cast<xmlNodePtr>(FindAttribute(m_node, name)));
}

bool XmlNode::HasAttribute(const QString& name) const {
    return FindAttribute(m_node, name) != nullptr;
}

QString XmlNode::Attribute(QLatin1String name) const {
    return NodeText(reinterpret_cast<xmlNodePtr>(FindAttribute(m_node, name)));
}

bool XmlNode::HasAttribute(QLatin1String name) const {
    return FindAttribute(m_node, name) != nullptr;
}

int XmlNode::Line() const {
    if (!m_node) return 0;
    if (m_node->type == XML_ELEMENT_NODE && m_node->line == USHRT_MAX && m_node->psvi)
        return static_cast<int>(reinterpret_cast<std::intptr_t>(m_node->psvi));
    const long line = xmlGetLineNo(m_node);
    return line > 0 && line <= INT_MAX ? static_cast<int>(line) : 0;
}

XmlNode XmlNode::Parent() const {
    return XmlNode(m_node ? m_node->parent : nullptr);
}

std::vector<XmlNode> XmlNode::Children() const {
    std::vector<XmlNode> children;
    if (!m_node || !HasChildList(m_node)) return children;
    for (xmlNodePtr child = m_node->children; child; child = child->next)
        children.emplace_back(child);
    return children;
}

std::vector<XmlNode> XmlNode::ChildElements() const {
    std::vector<XmlNode> children;
    if (!m_node || !HasChildList(m_node)) return children;
    for (xmlNodePtr child = m_node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) children.emplace_back(child);
    return children;
}

XmlNode XmlNode::SelectSingleNode(const QString& xpath) const {
    std::vector<XmlNode> found = Evaluate(m_node, xpath, true);
    return found.empty() ? XmlNode() : found.front();
}

std::vector<XmlNode> XmlNode::SelectNodes(const QString& xpath) const {
    return Evaluate(m_node, xpath, false);
}

XmlDocument* XmlNode::OwnerDocument() const {
    if (!m_node || !m_node->doc) return nullptr;
    return static_cast<XmlDocument*>(m_node->doc->_private);
}

QString XmlNode::Xml() const {
    return m_node ? Serialise(m_node) : QString();
}

// ---------------------------------------------------------------------------------------------
// XmlDocument

namespace {

quint64 NextDocumentSerial() {
    static std::atomic<quint64> next{1};
    return next++;
}

}  // namespace

XmlDocument::XmlDocument(_xmlDoc* doc) : m_doc(doc), m_serial(NextDocumentSerial()) {
    if (m_doc) m_doc->_private = this;
}

XmlDocument::~XmlDocument() {
    if (!m_doc) return;
    // Created elements that never found a parent are not reachable from the document. The
    // roots are collected first: freeing one frees the created elements below it.
    std::vector<xmlNodePtr> loose;
    for (xmlNodePtr node : m_created)
        if (!node->parent) loose.push_back(node);
    for (xmlNodePtr node : loose) xmlFreeNode(node);
    xmlFreeDoc(m_doc);
}

_xmlDoc* XmlDocument::Raw() const {
    return m_doc;
}

quint64 XmlDocument::Serial() const {
    return m_serial;
}

const std::vector<std::pair<QString, QString>>& XmlDocument::Namespaces() const {
    return m_namespaces;
}

std::unique_ptr<XmlDocument> XmlDocument::Create() {
    SetUpLibxml();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (!doc) return nullptr;
    MarkUtf8(doc);
    return std::unique_ptr<XmlDocument>(new XmlDocument(doc));
}

bool XmlDocument::SetSelectionNamespaces(const QString& declarations) {
    return ParseSelectionNamespaces(declarations, &m_namespaces);
}

XmlNode XmlDocument::DocumentElement() const {
    return XmlNode(xmlDocGetRootElement(m_doc));
}

XmlNode XmlDocument::AsNode() const {
    return XmlNode(reinterpret_cast<xmlNodePtr>(m_doc));
}

XmlNode XmlDocument::CreateElement(const QString& name) {
    const QByteArray rawName = name.toUtf8();
    if (!IsValidQName(rawName)) return {};
    xmlNodePtr node = xmlNewDocNode(m_doc, nullptr, ToXml(rawName), nullptr);
    if (!node) return {};
    m_created.push_back(node);
    return XmlNode(node);
}

XmlNode XmlDocument::AppendChild(const XmlNode& parent, const XmlNode& child) {
    xmlNodePtr p = parent.Raw();
    xmlNodePtr c = child.Raw();
    if (!p || !c || p->doc != m_doc || c->doc != m_doc) return {};
    if (c->type != XML_ELEMENT_NODE) return {};
    const bool toDocument = p->type == XML_DOCUMENT_NODE;
    if (p->type != XML_ELEMENT_NODE && !toDocument) return {};
    // Only a child with children of its own can hold the parent; fresh elements skip the walk.
    if (c->children)
        for (xmlNodePtr up = p; up; up = up->parent)
            if (up == c) return {};
    if (toDocument) {
        xmlNodePtr root = xmlDocGetRootElement(m_doc);
        if (root && root != c) return {};
    }
    xmlUnlinkNode(c);
    return XmlNode(xmlAddChild(p, c));
}

bool XmlDocument::SetAttributeValue(const XmlNode& element, const QString& name,
                                    const QString& value) {
    if (!element || element.Raw()->doc != m_doc) return false;
    return SetElementAttribute(element.Raw(), name, value);
}

QString XmlDocument::Xml() const {
    return Serialise(reinterpret_cast<xmlNodePtr>(m_doc));
}

// ---------------------------------------------------------------------------------------------
// Free functions

bool IsWithinXmlLimits(const QByteArray& utf8) {
    if (utf8.size() > kMaxXmlTextBytes) return false;
    const char* p = utf8.constData();
    const char* const end = p + utf8.size();
    qsizetype nodes = 0;
    qsizetype attributes = 0;
    // Every byte is passed once; markup is recognised the way the parser ends it.
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', end - p));
        if (!p) break;
        ++p;
        if (StartsWith(p, end, "!--")) {
            p = PastMarker(p + 3, end, "-->");
            ++nodes;
        } else if (StartsWith(p, end, "![CDATA[")) {
            p = PastMarker(p + 8, end, "]]>");
            ++nodes;
        } else if (StartsWith(p, end, "!")) {
            p = PastDeclaration(p + 1, end);
            if (!p) return false;
        } else if (StartsWith(p, end, "?")) {
            p = PastMarker(p + 1, end, "?>");
            ++nodes;
        } else if (StartsWith(p, end, "/")) {
            const void* close = std::memchr(p, '>', end - p);
            p = close ? static_cast<const char*>(close) + 1 : end;
        } else {
            // A start tag: each '=' outside a quoted value gives one attribute.
            ++nodes;
            qsizetype here = 0;
            char quote = 0;
            for (; p < end; ++p) {
                const char c = *p;
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    ++here;
                } else if (c == '>' || c == '<') {
                    break;
                }
            }
            if (here > kMaxXmlAttributesPerElement) return false;
            attributes += here;
            if (attributes > kMaxXmlAttributes) return false;
        }
        if (nodes > kMaxXmlNodes) return false;
    }
    return true;
}

namespace {

// The text's bounds; an empty text when it is inside them, else why not.
QString BoundsProblem(const QString& text, QByteArray* utf8) {
    if (text.isEmpty()) return QStringLiteral("the text is empty");
    // Every UTF-16 unit takes at least one byte in UTF-8: a text that is too long in units
    // is refused before it is converted.
    const QString tooLarge =
        QStringLiteral("the text is larger than %1 bytes").arg(kMaxXmlTextBytes);
    if (text.size() > kMaxXmlTextBytes) return tooLarge;
    *utf8 = text.toUtf8();
    if (utf8->isEmpty()) return QStringLiteral("the text is empty");
    if (utf8->size() > kMaxXmlTextBytes) return tooLarge;
    if (!IsWithinXmlLimits(*utf8))
        return QStringLiteral(
                   "the text has more than %1 nodes, %2 attributes, or %3 attributes on one "
                   "element")
            .arg(kMaxXmlNodes)
            .arg(kMaxXmlAttributes)
            .arg(kMaxXmlAttributesPerElement);
    return {};
}

// libxml2's own limits on one piece of a text (we never lift them with XML_PARSE_HUGE) are
// reported in its words, which name neither the piece nor the limit: the author is told both,
// with libxml2's words after them.
QString WithTheBoundNamed(const QString& reason) {
    const struct {
        const char* start;
        const char* what;
        long bound;
        const char* unit;
    } limits[] = {
        {"AttValue length too long", "an attribute value", XML_MAX_TEXT_LENGTH, "bytes"},
        {"internal error: Huge input lookup", "a text, attribute value or other piece",
         XML_MAX_LOOKUP_LIMIT, "bytes"},
        {"xmlSAX2Characters: huge text", "a text", XML_MAX_TEXT_LENGTH, "bytes"},
        {"Name too long", "a name", XML_MAX_NAME_LENGTH, "characters"},
        {"Comment too big", "a comment", XML_MAX_TEXT_LENGTH, "bytes"},
        {"CData section too big", "a CDATA section", XML_MAX_TEXT_LENGTH, "bytes"},
        {"PI ", "a processing instruction", XML_MAX_TEXT_LENGTH, "bytes"},
    };
    for (const auto& limit : limits) {
        if (!reason.startsWith(QLatin1String(limit.start))) continue;
        if (qstrcmp(limit.start, "PI ") == 0 && !reason.contains(QLatin1String("too big")))
            continue;
        return QStringLiteral("%1 is longer than %2 %3, the parser's limit (%4)")
            .arg(QLatin1String(limit.what))
            .arg(limit.bound)
            .arg(QLatin1String(limit.unit), reason);
    }
    return reason;
}

// The first error of the parse running on this thread, when somebody asked for it: later
// errors are mostly consequences of the first.
thread_local XmlLoadProblem* t_firstProblem = nullptr;

void RecordFirstError(void*, xmlErrorPtr error) {
    if (!t_firstProblem || !error || !t_firstProblem->reason.isEmpty()) return;
    t_firstProblem->line = error->line;
    t_firstProblem->reason =
        error->message ? WithTheBoundNamed(QString::fromUtf8(error->message).trimmed())
                       : QString();
}

// An element keeps its line in 16 bits, stuck at 65535 beyond it; libxml2 then guesses from
// the nodes around it (the text after an empty element, a line too far). The parser's own line
// goes where no other part of ours looks, the node's psvi, which only schema validation uses.
void StartElementKeepingItsLine(void* ctx, const xmlChar* localName, const xmlChar* prefix,
                                const xmlChar* uri, int namespaceCount,
                                const xmlChar** namespaces, int attributeCount,
                                int defaultedCount, const xmlChar** attributes) {
    auto* context = static_cast<xmlParserCtxtPtr>(ctx);
    const int depth = context->nodeNr;
    xmlSAX2StartElementNs(ctx, localName, prefix, uri, namespaceCount, namespaces,
                          attributeCount, defaultedCount, attributes);
    if (context->nodeNr != depth + 1 || !context->node || !context->input) return;
    if (context->input->line < USHRT_MAX) return;
    context->node->psvi = reinterpret_cast<void*>(static_cast<std::intptr_t>(context->input->line));
}

// Parses text that is inside the bounds; the problem, when asked for, is the parser's first.
xmlDocPtr ParseBounded(const QByteArray& utf8, XmlLoadProblem* problem) {
    QuietLibxml quiet;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) return nullptr;
    if (context->sax) {
        context->sax->serror = problem ? RecordFirstError : IgnoreStructuredError;
        context->sax->warning = nullptr;
        context->sax->error = nullptr;
        context->sax->fatalError = nullptr;
        context->sax->startElementNs = StartElementKeepingItsLine;
    }
    t_firstProblem = problem;
    xmlDocPtr doc = xmlCtxtReadMemory(context, utf8.constData(), static_cast<int>(utf8.size()),
                                      nullptr, "UTF-8", kParseOptions);
    t_firstProblem = nullptr;
    if (doc && problem) *problem = {};
    if (!doc && problem && problem->reason.isEmpty()) {
        const xmlError* error = xmlCtxtGetLastError(context);
        problem->line = error ? error->line : 0;
        problem->reason =
            error && error->message
                ? WithTheBoundNamed(
                      FromXml(reinterpret_cast<const xmlChar*>(error->message)).trimmed())
                : QStringLiteral("the text is not well-formed XML");
        if (problem->reason.isEmpty())
            problem->reason = QStringLiteral("the text is not well-formed XML");
    }
    xmlFreeParserCtxt(context);
    return doc;
}

}  // namespace

XmlDocumentPtr LoadXmlDocument(const QString& text) {
    QByteArray utf8;
    if (!BoundsProblem(text, &utf8).isEmpty()) return nullptr;
    xmlDocPtr doc = ParseBounded(utf8, nullptr);
    if (!doc) return nullptr;
    MarkUtf8(doc);
    return XmlDocumentPtr(new XmlDocument(doc));
}

XmlLoadProblem DiagnoseXmlText(const QString& text) {
    XmlLoadProblem problem;
    QByteArray utf8;
    problem.reason = BoundsProblem(text, &utf8);
    if (!problem.reason.isEmpty()) return problem;
    if (xmlDocPtr doc = ParseBounded(utf8, &problem)) xmlFreeDoc(doc);
    return problem;
}

std::shared_ptr<const XmlDocument> LoadSharedXmlDocument(const QString& text) {
    struct Loaded {
        QString text;
        std::shared_ptr<const XmlDocument> document;
        bool valid = false;
    };
    thread_local Loaded last;
    if (last.valid && last.text == text) return last.document;
    // Forgotten first, so that a failure on the way never leaves an old text paired with
    // a document it did not give.
    last = Loaded();
    std::shared_ptr<const XmlDocument> document = LoadXmlDocument(text);
    last.text = text;
    last.document = document;
    last.valid = true;
    return document;
}

QString SelectValue(const XmlDocument* document, const QString& xpath,
                    const QString& defaultValue) {
    if (!document) throw ComError(E_POINTER, "No document to select from");
    return SelectValue(document->AsNode(), xpath, defaultValue);
}

QString SelectValue(const XmlNode& node, const QString& xpath, const QString& defaultValue) {
    if (!node) throw ComError(E_POINTER, "No node to select from");
    const XmlNode found = node.SelectSingleNode(xpath);
    return found ? found.Text() : defaultValue;
}

bool SetAttribute(const XmlNode& node, const QString& childXPath, const QString& name,
                  const QString& value) {
    if (!node) return false;
    const XmlNode element = childXPath.isEmpty() ? node : node.SelectSingleNode(childXPath);
    return SetElementAttribute(element.Raw(), name, value);
}

namespace {

bool IsXmlChar(char16_t c) {
    return c >= 0x20 ? (c != 0xFFFE && c != 0xFFFF) : (c == u'\t' || c == u'\n' || c == u'\r');
}

}  // namespace

bool IsXmlText(const QString& text) {
    return XmlSafeText(text).size() == text.size();
}

QString XmlSafeText(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (!c.isSurrogate() && IsXmlChar(c.unicode())) out += c;
    }
    return out;
}

}  // namespace tavrik
