#include "tavrik/controller/picture_file_reader.h"

#include "tavrik/common/regular_file.h"
#include "tavrik/controller/svg_references.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

namespace tavrik {

namespace {

// QImageReader's limit is one for the whole process, and the host may read images of its
// own: ours holds only while we decode, and a stricter limit of the host's stays in force.
class AllocationLimitScope {
public:
    explicit AllocationLimitScope(int limitMb) : m_previous(QImageReader::allocationLimit()) {
        if (m_previous == 0 || m_previous > limitMb) QImageReader::setAllocationLimit(limitMb);
    }
    ~AllocationLimitScope() { QImageReader::setAllocationLimit(m_previous); }
    AllocationLimitScope(const AllocationLimitScope&) = delete;
    AllocationLimitScope& operator=(const AllocationLimitScope&) = delete;

private:
    int m_previous;
};

// Empty when refused; an empty file would decode to nothing anyway.
QByteArray ReadPictureFile(const QString& path) {
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(path, CPictureFileReader::kMaxFileBytes, &bytes, &reason)) return {};
    return bytes;
}

// A Qt resource is no POSIX path, and it is one of ours: QFile reads it.
QByteArray ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (file.size() > CPictureFileReader::kMaxFileBytes) return {};
    return file.readAll();
}

// The raster format the first bytes name, or nothing. A reader left to find the format
// itself loads every image format plugin there is to ask each of them first; one told the
// format uses Qt's own reader for PNG and BMP and loads at most the plugin of that format.
QByteArray FormatOfSignature(const QByteArray& bytes) {
    static const struct {
        QByteArrayView signature;
        const char* format;
    } kSignatures[] = {
        {"\x89PNG\r\n\x1a\n", "png"},
        {"\xff\xd8\xff", "jpeg"},
        {"GIF87a", "gif"},
        {"GIF89a", "gif"},
        {"BM", "bmp"},
    };
    for (const auto& known : kSignatures) {
        if (bytes.startsWith(known.signature)) return known.format;
    }
    return {};
}

QImage Decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    const AllocationLimitScope limit(CPictureFileReader::kAllocationLimitMb);
    if (const QByteArray format = FormatOfSignature(bytes); !format.isEmpty()) {
        QImageReader named(&buffer, format);
        named.setAutoDetectImageFormat(false);
        QImage image = named.read();
        if (!image.isNull()) return image;
        // Whatever else the bytes turn out to be is found as before.
        buffer.seek(0);
    }
    QImageReader reader(&buffer);
    // Qt's SVG reader would open whatever files the picture names; it reads only pictures
    // that name none, and the text checked is the text it is given.
    if (reader.format().startsWith("svg")) {
        std::optional<QByteArray> text =
            CSvgReferences::SelfContained(bytes, CPictureFileReader::kMaxFileBytes);
        if (!text) return {};
        QBuffer checked;
        checked.setData(*text);
        if (!checked.open(QIODevice::ReadOnly)) return {};
        QImageReader svgReader(&checked, "svg");
        return svgReader.read();
    }
    return reader.read();
}

}  // namespace

QImage CPictureFileReader::Read(const QString& path) {
    if (path.startsWith(QLatin1Char(':'))) return Decode(ReadResource(path));
    return Decode(ReadPictureFile(path));
}

}  // namespace tavrik
