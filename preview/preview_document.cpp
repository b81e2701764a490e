/*
 * Turns a file into decoded text and, in Read, into a loaded XML document, with each failure told
 * as a message. Read takes the text from ReadText, loads it, and has Where put the path in front
 * of the reason. The caller's text and document are written only on success.
 */
#include "preview/preview_document.h"

#include "tavrik/common/regular_file.h"
#include "tavrik/common/xml.h"

#include <QStringConverter>
#include <QStringDecoder>

namespace tavrik {

QString CPreviewDocument::Where(const QString& path, int line, const QString& reason) {
    QString flat = reason.trimmed();
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (line > 0) return QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(flat);
    return QStringLiteral("%1: %2").arg(path, flat);
}

bool CPreviewDocument::ReadText(const QString& path, QString* text, QString* reason) {
    QByteArray content;
    QString why;
    if (!ReadRegularFile(path, kMaxXmlTextBytes, &content, &why)) {
        *reason = QStringLiteral("cannot be read: ") + why;
        return false;
    }
    // Only a byte order mark is recognised here; without one the content is decoded as UTF-8.
    const auto encoding = QStringConverter::encodingForData(content);
    QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
    const QString decoded = decode(content);
    // The error state is known only after the conversion to QString above has run.
    if (decode.hasError()) {
        *reason = QStringLiteral("is not UTF-8 text");
        return false;
    }
    *text = decoded;
    return true;
}

bool CPreviewDocument::Read(const QString& path, QString* text, QString* error,
                            XmlDocumentPtr* document) {
    QString decoded;
    QString reason;
    if (!ReadText(path, &decoded, &reason)) {
        *error = Where(path, 0, reason);
        return false;
    }
    XmlDocumentPtr loaded = LoadXmlDocument(decoded);
    if (!loaded) {
        // Loaded again only to say why it does not load.
        const XmlLoadProblem problem = DiagnoseXmlText(decoded);
        *error = Where(path, problem.line,
                       problem.reason.isEmpty() ? QStringLiteral("is no well-formed XML document")
                                                : problem.reason);
        return false;
    }
    *text = decoded;
    if (document) *document = std::move(loaded);
    return true;
}

}  // namespace tavrik
