#include "dtm/json_lines_file.h"

#include "tavrik/common/regular_file.h"
#include "tavrik/common/atomic_file_writer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik {

namespace {

// Where the atomic writer would write, and nowhere else: nothing there, a regular file or a
// link to one. The open never waits (a FIFO put there after the check fails it at once), the
// kind is checked on the open descriptor, and only then is the file emptied.
int OpenRegularFile(const QString& path, QString* error) {
    if (!CAtomicFileWriter::MayWrite(path, error)) return -1;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = SystemReason(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("it is ") + FileKindName(info.st_mode);
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *error = SystemReason(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<QIODevice> CJsonLinesFile::Open(const QString& target, QString* error) {
    QString ignored;
    if (!error) error = &ignored;
    auto file = std::make_unique<QFile>();
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (target == QLatin1String("-")) {
        if (file->open(stdout, mode)) return file;
        *error = file->errorString();
        return nullptr;
    }
    const int fd = OpenRegularFile(target, error);
    if (fd < 0) return nullptr;
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        *error = file->errorString();
        ::close(fd);
        return nullptr;
    }
    return file;
}

QByteArray CJsonLinesFile::Encode(const QJsonValue& value) {
    // QJsonDocument only writes arrays and objects; a single value goes through a
    // one-element array whose brackets are cut off.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

CJsonLinesFile::CJsonLinesFile(std::unique_ptr<QIODevice> device) : m_device(std::move(device)) {}

void CJsonLinesFile::WriteLine(const QByteArray& line) {
    if (m_closed || !m_error.isEmpty() || !m_device) return;
    const QByteArray text = line + '\n';
    auto* file = qobject_cast<QFileDevice*>(m_device.get());
    if (m_device->write(text) != text.size() || (file && !file->flush())) {
        m_error = m_device->errorString();
        if (m_error.isEmpty()) m_error = QStringLiteral("the line was not written whole");
    }
}

bool CJsonLinesFile::Close(QString* error) {
    if (!m_closed && m_device) {
        m_closed = true;
        m_device->close();
        // A file system that writes back late reports a full disk only when the file closes.
        auto* file = qobject_cast<QFileDevice*>(m_device.get());
        if (file && file->error() != QFileDevice::NoError && m_error.isEmpty())
            m_error = file->errorString();
    }
    m_closed = true;
    if (error) *error = m_error;
    return m_error.isEmpty();
}

}  // namespace tavrik
