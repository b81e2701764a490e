// An SVG may name other files: an <image> by path, a style sheet in a processing
// instruction, a url() in a style. Qt's SVG reader opens what it is told, on the thread that
// decodes, without a bound, so a picture that names a FIFO or /dev/zero would hang whoever
// shows it. Pictures from outside are therefore drawn only when everything they refer to is
// inside the document itself; this is decided on the bytes alone, opening nothing.
#pragma once

#include <QByteArray>

#include <optional>

namespace tavrik {

class CSvgReferences {
public:
    // Nested documents (SVG pictures inside data: URIs, inside data: URIs ...) checked at the
    // most; a picture that nests deeper is refused.
    static constexpr int kMaxDocuments = 64;

    // Whether `bytes` start like a gzip stream, the form in which Qt reads .svgz pictures.
    static bool IsCompressed(const QByteArray& bytes);

    // The SVG text of `bytes` (inflated when it is compressed) when every reference in it
    // stays inside the document: a "#fragment" or a data: URI, whose content is checked in
    // turn when it is an SVG itself. Empty for any other reference (a path, a relative name,
    // file:, http: ...), for a document that is not well-formed, for a compressed one that
    // does not inflate within `maxBytes`, and for one nested beyond kMaxDocuments.
    static std::optional<QByteArray> SelfContained(const QByteArray& bytes, qint64 maxBytes);
};

}  // namespace tavrik
