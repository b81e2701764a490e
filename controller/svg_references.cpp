#include "tavrik/controller/svg_references.h"

#include <QBuffer>
#include <QImageReader>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <zlib.h>

#include <vector>

namespace tavrik {

namespace {

// Inflates one gzip member into at most `*budget` bytes, which it lowers by what it made.
// Empty on a broken stream, a stream beyond the budget, or bytes after the member: Qt reads
// only the first member, so what follows it would be checked and never drawn, or the other
// way round.
std::optional<QByteArray> Inflate(const QByteArray& compressed, qint64* budget) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const qsizetype made = qsizetype(sizeof chunk - stream.avail_out);
        if (out.size() + made > *budget) {
            status = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, made);
        // No progress with input left means a truncated stream.
        if (status == Z_OK && made == 0 && stream.avail_in == 0) status = Z_BUF_ERROR;
    }
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    *budget -= out.size();
    return out;
}

// Whether Qt would hand `bytes` to its SVG reader when it decodes them by their content.
bool ReadAsSvg(const QByteArray& bytes) {
    if (CSvgReferences::IsCompressed(bytes)) return true;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return true;
    return QImageReader::imageFormat(&buffer).startsWith("svg");
}

class DocumentCheck {
public:
    explicit DocumentCheck(std::vector<QByteArray>* nested) : m_nested(nested) {}

    bool Run(const QByteArray& text) {
        QXmlStreamReader xml(text);
        int styleDepth = 0;  // > 0 inside a <style> element
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (styleDepth > 0 || xml.name() == u"style") ++styleDepth;
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    const QStringView value = attribute.value();
                    if (attribute.name().compare(u"href", Qt::CaseInsensitive) == 0 &&
                        !LinkStaysInside(value))
                        return false;
                    if (!UrlsStayInside(value)) return false;
                }
                break;
            case QXmlStreamReader::EndElement:
                if (styleDepth > 0) --styleDepth;
                break;
            case QXmlStreamReader::Characters:
                if (styleDepth > 0 && !StyleStaysInside(xml.text())) return false;
                break;
            case QXmlStreamReader::ProcessingInstruction:
                // A style sheet named by the document is a file read as it loads.
                if (xml.processingInstructionTarget().compare(u"xml-stylesheet",
                                                              Qt::CaseInsensitive) == 0 &&
                    xml.processingInstructionData().contains(u"href", Qt::CaseInsensitive))
                    return false;
                break;
            default:
                break;
            }
        }
        return !xml.hasError();
    }

private:
    // Qt takes a link that starts with "data" for inline data (decoding what follows the last
    // "base64,") and anything else but a fragment for a file name or a URL.
    bool LinkStaysInside(QStringView value) {
        const QStringView trimmed = value.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) return true;
        if (!value.startsWith(u"data:")) return false;
        const qsizetype base64 = value.lastIndexOf(u"base64,");
        if (base64 < 0) return true;  // not decoded at all
        const QByteArray content =
            QByteArray::fromBase64(value.mid(base64 + 7).toLatin1());
        if (ReadAsSvg(content)) m_nested->push_back(content);
        return true;
    }

    static bool TargetStaysInside(QStringView target) {
        target = target.trimmed();
        if (target.size() >= 2 && (target.front() == u'"' || target.front() == u'\'') &&
            target.back() == target.front())
            target = target.sliced(1, target.size() - 2).trimmed();
        return target.startsWith(u'#') || target.startsWith(u"data:");
    }

    // Every url(...) in a style or presentation attribute names a fragment or inline data.
    static bool UrlsStayInside(QStringView value) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype open = value.indexOf(u"url(", from, Qt::CaseInsensitive);
            if (open < 0) return true;
            const qsizetype close = value.indexOf(u')', open + 4);
            if (close < 0) return false;
            if (!TargetStaysInside(value.sliced(open + 4, close - open - 4))) return false;
            from = close + 1;
        }
    }

    // A style sheet brings in nothing from elsewhere.
    static bool StyleStaysInside(QStringView text) {
        return !text.contains(u"@import", Qt::CaseInsensitive) && UrlsStayInside(text);
    }

    std::vector<QByteArray>* m_nested;
};

}  // namespace

bool CSvgReferences::IsCompressed(const QByteArray& bytes) {
    return bytes.startsWith("\x1f\x8b");
}

std::optional<QByteArray> CSvgReferences::SelfContained(const QByteArray& bytes,
                                                         qint64 maxBytes) {
    qint64 inflateBudget = maxBytes;
    std::optional<QByteArray> top;
    // A work list rather than recursion: inline pictures may nest inside each other.
    std::vector<QByteArray> pending{bytes};
    for (int checked = 0; !pending.empty(); ++checked) {
        if (checked == kMaxDocuments) return std::nullopt;
        QByteArray text = std::move(pending.back());
        pending.pop_back();
        if (IsCompressed(text)) {
            std::optional<QByteArray> inflated = Inflate(text, &inflateBudget);
            // Qt inflates once; a stream inside the stream would not be SVG text to it.
            if (!inflated || IsCompressed(*inflated)) return std::nullopt;
            text = std::move(*inflated);
        }
        if (!DocumentCheck(&pending).Run(text)) return std::nullopt;
        if (checked == 0) top = std::move(text);
    }
    return top;
}

}  // namespace tavrik
