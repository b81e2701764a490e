// The XML documents an author hands tavrik-preview (the layout description, the control
// data): read whole, within the bounds every XML text from outside keeps, and checked to
// load, so that a mistake is told as "FILE:LINE: reason" before any window opens.
#pragma once

#include "tavrik/common/xml.h"

#include <QString>

namespace tavrik {

class CPreviewDocument {
public:
    // The text of the file at `path` (UTF-8, or UTF-16 or UTF-32 with a byte order mark),
    // read as every file from outside is: a regular file only, without ever waiting. False
    // with `error` "PATH: reason" when it cannot be read or is too large, or
    // "PATH:LINE: reason" when it is no well-formed XML document. The text is loaded once:
    // `document`, when given, receives what was loaded, for the views to be built from.
    static bool Read(const QString& path, QString* text, QString* error,
                     XmlDocumentPtr* document = nullptr);
    // The same without the look at the XML: false with `reason` alone (no path) when the
    // file cannot be read, is too large or is not text.
    static bool ReadText(const QString& path, QString* text, QString* reason);
    // "PATH:LINE: reason", or "PATH: reason" when no line is known (0).
    static QString Where(const QString& path, int line, const QString& reason);
};

}  // namespace tavrik
