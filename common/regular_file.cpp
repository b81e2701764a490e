#include "tavrik/common/regular_file.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik {

namespace {

constexpr qint64 kReadChunkBytes = 64 * 1024;

QString TooLarge(qint64 maxBytes) {
    if (maxBytes % (qint64(1) << 20) == 0)
        return QStringLiteral("it is larger than %1 MiB").arg(maxBytes >> 20);
    return QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
}

}  // namespace

QString SystemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QString FileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

namespace {

// The path as the system takes it; false for one that names no file. open() would stop at
// a NUL and read another file than the one named.
bool NativePath(const QString& path, QByteArray* native, QString* reason) {
    *native = QFile::encodeName(path);
    if (!native->isEmpty() && !native->contains('\0')) return true;
    *reason = SystemReason(ENOENT);
    return false;
}

// What a regular file of `info` lacks to be read whole within `maxBytes`.
bool FitsRead(const struct stat& info, qint64 maxBytes, QString* reason) {
    if (!S_ISREG(info.st_mode)) {
        *reason = QStringLiteral("it is ") + FileKindName(info.st_mode);
        return false;
    }
    if (info.st_size > maxBytes) {
        *reason = TooLarge(maxBytes);
        return false;
    }
    return true;
}

}  // namespace

bool IsReadableRegularFile(const QString& path, qint64 maxBytes, QString* reason) {
    QByteArray native;
    if (!NativePath(path, &native, reason)) return false;
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        *reason = SystemReason(errno);
        return false;
    }
    if (!FitsRead(info, maxBytes, reason)) return false;
    if (::access(native.constData(), R_OK) != 0) {
        *reason = SystemReason(errno);
        return false;
    }
    return true;
}

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* reason) {
    QByteArray native;
    if (!NativePath(path, &native, reason)) return false;
    // Non-blocking, so that a FIFO without writer or a device answers at once; the kind is
    // taken from the open descriptor, so a swap of the entry after a check cannot fool us.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *reason = SystemReason(errno);
        return false;
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *reason = SystemReason(errno);
        return false;
    }
    if (!FitsRead(info, maxBytes, reason)) return false;
    // The size is only a hint: the file may grow meanwhile, and some file systems report 0.
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char chunk[kReadChunkBytes];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // EAGAIN as well: a file that would make us wait is no file to read whole.
        if (got < 0) {
            *reason = SystemReason(errno);
            return false;
        }
        if (got == 0) break;
        if (bytes.size() + got > maxBytes) {
            *reason = TooLarge(maxBytes);
            return false;
        }
        bytes.append(chunk, qsizetype(got));
    }
    *content = bytes;
    return true;
}

}  // namespace tavrik
