#include "tavrik/common/atomic_file_writer.h"

#include "tavrik/common/regular_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik {

namespace {

constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
// Room for the dot, the random part and the suffix within the 255 bytes a name may have.
constexpr qsizetype kLongestTemporaryBase = 200;
constexpr int kNameAttempts = 100;

// The file that gets replaced: the path itself, or the regular file a link there resolves to.
struct Target {
    QByteArray path;
    bool exists = false;
    struct stat status = {};
};

bool Resolve(const QByteArray& path, Target* target, QString* reason) {
    struct stat found = {};
    if (::lstat(path.constData(), &found) != 0) {
        const int code = errno;
        if (code != ENOENT) {
            *reason = SystemReason(code);
            return false;
        }
        target->path = path;
        return true;
    }
    if (S_ISREG(found.st_mode)) {
        *target = {path, true, found};
        return true;
    }
    if (!S_ISLNK(found.st_mode)) {
        *reason = QStringLiteral("it is ") + FileKindName(found.st_mode);
        return false;
    }
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved) {
        // Creating the missing file would put it wherever the link points, maybe far
        // outside the folder the person chose.
        const int code = errno;
        if (code == ENOENT) {
            *reason = QStringLiteral("it is a symbolic link to nothing");
        } else {
            *reason = QStringLiteral("it is a symbolic link that cannot be followed: ") +
                      SystemReason(code);
        }
        return false;
    }
    const QByteArray resolvedPath(resolved);
    std::free(resolved);
    if (::lstat(resolvedPath.constData(), &found) != 0) {
        *reason = SystemReason(errno);
        return false;
    }
    if (!S_ISREG(found.st_mode)) {
        *reason = QStringLiteral("it is a symbolic link to ") + FileKindName(found.st_mode);
        return false;
    }
    *target = {resolvedPath, true, found};
    return true;
}

QByteArray RandomPart() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray part(8, '0');
    for (char& c : part) c = kAlphabet[QRandomGenerator::global()->bounded(36)];
    return part;
}

// The replacement keeps the permissions of the file it replaces, and its group where we may
// give it, so that a file shared with a group stays shared; its owner is whoever writes.
bool TakeOverAttributes(int fd, const struct stat& old, QString* reason) {
    const bool keptGroup = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    static_cast<void>(keptGroup);  // a group we are no member of is no reason to fail
    if (::fchmod(fd, old.st_mode & kPermissionBits) == 0) return true;
    *reason = SystemReason(errno);
    return false;
}

// A new, hidden file beside the target, so that the rename stays within one file system.
// A replaced file's permissions are set on it before any content arrives.
int CreateTemporary(const Target& target, QByteArray* name, QString* reason) {
    const qsizetype slash = target.path.lastIndexOf('/');
    const QByteArray folder = target.path.left(slash + 1);
    const QByteArray base = target.path.mid(slash + 1).left(kLongestTemporaryBase);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        *name = folder + '.' + base + '.' + RandomPart() + ".tmp";
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              target.exists ? S_IRUSR | S_IWUSR : 0666);
        if (fd >= 0) {
            if (!target.exists || TakeOverAttributes(fd, target.status, reason)) return fd;
            ::close(fd);
            ::unlink(name->constData());
            return -1;
        }
        if (errno != EEXIST) {
            *reason = SystemReason(errno);
            return -1;
        }
    }
    *reason = SystemReason(EEXIST);
    return -1;
}

bool WriteAll(int fd, const QByteArray& content, QString* reason) {
    const char* next = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            *reason = SystemReason(errno);
            return false;
        }
        if (written == 0) {
            // Never seen for a regular file; without the check the loop would never end.
            *reason = SystemReason(EIO);
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

// Makes the rename itself survive a crash; the file is replaced by then, so a failure
// here changes nothing for the caller.
void SyncFolder(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : file.left(slash + 1);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool CAtomicFileWriter::MayWrite(const QString& path, QString* reason) {
    QString ignored;
    Target target;
    return Resolve(QFile::encodeName(path), &target, reason ? reason : &ignored);
}

bool CAtomicFileWriter::Write(const QString& path, const QByteArray& content, QString* reason) {
    QString ignored;
    if (!reason) reason = &ignored;
    Target target;
    if (!Resolve(QFile::encodeName(path), &target, reason)) return false;

    QByteArray temporary;
    const int fd = CreateTemporary(target, &temporary, reason);
    if (fd < 0) return false;
    const auto discard = [&](int code) {
        *reason = SystemReason(code);
        ::unlink(temporary.constData());
        return false;
    };
    // A short write, a full disk or a file size limit shows here or, on file systems that
    // write back late, in fsync or close; each one keeps the target as it was.
    if (!WriteAll(fd, content, reason)) {
        ::close(fd);
        ::unlink(temporary.constData());
        return false;
    }
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return discard(code);
    }
    if (::close(fd) != 0) return discard(errno);
    if (::rename(temporary.constData(), target.path.constData()) != 0) return discard(errno);
    SyncFolder(target.path);
    return true;
}

}  // namespace tavrik
