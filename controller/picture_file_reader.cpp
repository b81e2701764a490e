#include "controller/picture_file_reader.h"

#include "controller/svg_references.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace tavrik {

namespace {

constexpr qint64 kReadChunkBytes = 64 * 1024;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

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
QByteArray ReadRegularFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // open() would stop at a NUL and read another file than the one named.
    if (native.isEmpty() || native.contains('\0')) return {};
    // Non-blocking, so that a FIFO without writer or a device answers at once; the kind is
    // taken from the open descriptor, so a swap of the entry after a check cannot fool us.
    const FileDescriptor file(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) return {};
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    if (info.st_size > CPictureFileReader::kMaxFileBytes) return {};

    // The size is only a hint: the file may grow meanwhile, and some file systems report 0.
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char chunk[kReadChunkBytes];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // EAGAIN as well: a file that would make us wait is no picture file.
        if (got < 0) return {};
        if (got == 0) return bytes;
        if (bytes.size() + got > CPictureFileReader::kMaxFileBytes) return {};
        bytes.append(chunk, qsizetype(got));
    }
}

// A Qt resource is no POSIX path, and it is one of ours: QFile reads it.
QByteArray ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (file.size() > CPictureFileReader::kMaxFileBytes) return {};
    return file.readAll();
}

QImage Decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    const AllocationLimitScope limit(CPictureFileReader::kAllocationLimitMb);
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
    return Decode(ReadRegularFile(path));
}

}  // namespace tavrik
