// The control data the preview stands for as a DTM would: the ControlData elements of the
// author's data document, found by tag as the views find them (the first element of a tag
// counts), with every value the user committed since kept in them.
#pragma once

#include "tavrik/common/xml.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace tavrik {

class CPreviewControlData {
public:
    // An empty store: no control has data.
    CPreviewControlData();

    // Takes the ControlData elements of the document; an empty text keeps the store empty.
    // False (and the store empty) when the text is not a document. `parsed`, when given, is
    // the document of `text` parsed before, taken over instead of parsing it again.
    bool Load(const QString& text, XmlDocumentPtr parsed = nullptr);

    // A document with the element of each tag that has one, in the order of the author's
    // document: an element carries the ones inside it along, and they must not come ahead of
    // the first element of their tag.
    QString Select(const QStringList& tags) const;
    // The same for the tags of a ListOfControls document (a view's GetControlList).
    QString SelectForControlList(const QString& controlList) const;
    // True when no element has a tag: every selection is an empty document.
    bool IsEmpty() const { return m_byTag.isEmpty(); }

    // The value becomes the element's "value" and the element is marked modified="1"; a tag
    // without an element gets a new one.
    void Commit(const QString& tag, const QString& value);

private:
    void Index();

    struct Entry {
        XmlNode element;
        qsizetype order = 0;  // place in document order
    };

    XmlDocumentPtr m_document;
    QHash<QString, Entry> m_byTag;
    qsizetype m_nextOrder = 0;
};

}  // namespace tavrik
