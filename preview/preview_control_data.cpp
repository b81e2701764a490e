/*
 * Holds one XML document of ControlData elements and an index from tag to element. Load swaps the
 * document and rebuilds the index, Commit edits or adds elements in place, and the Select methods
 * write the indexed elements out as a new list. Because the index points into the document, a
 * selection made after a commit carries the committed value.
 */
#include "preview/preview_control_data.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace tavrik {

namespace {

const QString kEmptyDocument = QStringLiteral("<ControlDataList/>");
const QString kElement = QStringLiteral("ControlData");
const QString kTag = QStringLiteral("tag");

}  // namespace

CPreviewControlData::CPreviewControlData() : m_document(LoadXmlDocument(kEmptyDocument)) {}

// `parsed` counts only when `text` is not empty; with an empty text the store starts empty
// whatever was passed.
bool CPreviewControlData::Load(const QString& text, XmlDocumentPtr parsed) {
    m_document = parsed && !text.isEmpty() ? std::move(parsed)
                                           : LoadXmlDocument(text.isEmpty() ? kEmptyDocument : text);
    const bool loaded = m_document != nullptr;
    // Commit needs a root element to append to, so a failed load still leaves an empty list
    // behind.
    if (!loaded) m_document = LoadXmlDocument(kEmptyDocument);
    Index();
    return loaded;
}

void CPreviewControlData::Index() {
    m_byTag.clear();
    m_nextOrder = 0;
    if (!m_document) return;
    for (const XmlNode& element : m_document->SelectNodes(QStringLiteral("//") + kElement)) {
        // Elements without a tag and repeated tags use up a number too: for the tags A, none, A, B
        // the index holds A at 0 and B at 3, and the next appended element gets 4.
        const qsizetype order = m_nextOrder++;
        if (!element.HasAttribute(kTag)) continue;
        const QString tag = element.Attribute(kTag);
        if (!m_byTag.contains(tag)) m_byTag.insert(tag, {element, order});
    }
}

QString CPreviewControlData::Select(const QStringList& tags) const {
    std::vector<const Entry*> chosen;
    QSet<QString> taken;
    for (const QString& tag : tags) {
        if (taken.contains(tag)) continue;
        taken.insert(tag);
        const auto found = m_byTag.constFind(tag);
        if (found != m_byTag.cend()) chosen.push_back(&found.value());
    }
    // The tags come in the caller's order, so asking for B, A, B with A first in the document
    // gives A, then B, once each.
    std::sort(chosen.begin(), chosen.end(),
              [](const Entry* a, const Entry* b) { return a->order < b->order; });
    QString text = QStringLiteral("<ControlDataList>");
    for (const Entry* entry : chosen) text += entry->element.Xml();
    return text + QStringLiteral("</ControlDataList>");
}

QString CPreviewControlData::SelectForControlList(const QString& controlList) const {
    QStringList tags;
    if (const XmlDocumentPtr list = LoadXmlDocument(controlList)) {
        for (const XmlNode& control : list->SelectNodes(QStringLiteral("/ListOfControls/Control")))
            tags << control.Attribute(kTag);
    }
    return Select(tags);
}

void CPreviewControlData::Commit(const QString& tag, const QString& value) {
    if (!m_document) return;
    // An unknown tag yields a default entry, whose null element leads to the creation below.
    XmlNode element = m_byTag.value(tag).element;
    if (!element) {
        element = m_document->CreateElement(kElement);
        // A tag XML cannot carry has no element to keep its value in.
        if (!m_document->SetAttributeValue(element, kTag, tag)) return;
        if (!m_document->AppendChild(m_document->DocumentElement(), element)) return;
        // Appended to the root, it comes after everything in document order.
        m_byTag.insert(tag, {element, m_nextOrder++});
    }
    m_document->SetAttributeValue(element, QStringLiteral("value"), XmlSafeText(value));
    m_document->SetAttributeValue(element, QStringLiteral("modified"), QStringLiteral("1"));
}

}  // namespace tavrik
