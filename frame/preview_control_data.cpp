/*
 * Keeps an XML document of control data together with a map from tag to element, so that values
 * can be picked out and changed by tag. Loading replaces the document and rebuilds the map; the
 * two must change together, since selections and commits find their elements through the map.
 */
#include "frame/preview_control_data.h"

#include <QSet>

namespace tavrik {

namespace {

const QString kEmptyDocument = QStringLiteral("<ControlDataList/>");
const QString kElement = QStringLiteral("ControlData");
const QString kTag = QStringLiteral("tag");

}  // namespace

CPreviewControlData::CPreviewControlData() : m_document(LoadXmlDocument(kEmptyDocument)) {}

// Empty text loads as an empty list and succeeds. Unreadable text returns false and also leaves an
// empty list, so the earlier data is gone either way.
bool CPreviewControlData::Load(const QString& text) {
    m_document = LoadXmlDocument(text.isEmpty() ? kEmptyDocument : text);
    const bool loaded = m_document != nullptr;
    if (!loaded) m_document = LoadXmlDocument(kEmptyDocument);
    Index();
    return loaded;
}

void CPreviewControlData::Index() {
    m_byTag.clear();
    if (!m_document) return;
    for (const XmlNode& element : m_document->SelectNodes(QStringLiteral("//") + kElement)) {
        if (!element.HasAttribute(kTag)) continue;
        const QString tag = element.Attribute(kTag);
        // With duplicate tags the first element in the document wins.
        if (!m_byTag.contains(tag)) m_byTag.insert(tag, element);
    }
}

// The result follows the order of `tags`, not of the document: B, A, B gives B's element, then
// A's. Unknown tags add nothing.
QString CPreviewControlData::Select(const QStringList& tags) const {
    QString text = QStringLiteral("<ControlDataList>");
    QSet<QString> taken;
    for (const QString& tag : tags) {
        if (taken.contains(tag)) continue;
        taken.insert(tag);
        const XmlNode element = m_byTag.value(tag);
        if (element) text += element.Xml();
    }
    return text + QStringLiteral("</ControlDataList>");
}

QString CPreviewControlData::SelectForControlList(const QString& controlList) const {
    QStringList tags;
    if (const XmlDocumentPtr list = LoadXmlDocument(controlList)) {
        for (const XmlNode& control : list->SelectNodes(QStringLiteral("/ListOfControls/Control")))
            tags << control.Attribute(kTag);
    }
    // An unreadable control list leaves no tags and so yields an empty list.
    return Select(tags);
}

void CPreviewControlData::Commit(const QString& tag, const QString& value) {
    if (!m_document) return;
    XmlNode element = m_byTag.value(tag);
    if (!element) {
        element = m_document->CreateElement(kElement);
        // A tag XML cannot carry has no element to keep its value in.
        if (!m_document->SetAttributeValue(element, kTag, tag)) return;
        if (!m_document->AppendChild(m_document->DocumentElement(), element)) return;
        // Indexed only once the element is in the document, so a failed append leaves no entry
        // behind.
        m_byTag.insert(tag, element);
    }
    m_document->SetAttributeValue(element, QStringLiteral("value"), XmlSafeText(value));
    m_document->SetAttributeValue(element, QStringLiteral("modified"), QStringLiteral("1"));
}

}  // namespace tavrik
