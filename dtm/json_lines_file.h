// A file of JSON lines that says whether everything reached it: every line is written whole
// and flushed at once, and the first failure (a full disk, /dev/full, a reader that went) is
// kept; nothing is written after it, so that the file holds the lines from the first on,
// without holes. The call trace and the preview's event lines are written through it.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace tavrik {

class CJsonLinesFile {
public:
    // A file to create (or truncate), or "-" for standard output, opened unbuffered so that a
    // failing write shows at the line that failed; null with `error` set when it cannot be
    // opened. As with every file the programs write, only a regular file (or a link to one)
    // is replaced: anything else at the path (a folder, a FIFO, a device) is refused.
    static std::unique_ptr<QIODevice> Open(const QString& target, QString* error);
    // The value in compact JSON, a single value included (a string, a number, true).
    static QByteArray Encode(const QJsonValue& value);

    // `device` is open for writing.
    explicit CJsonLinesFile(std::unique_ptr<QIODevice> device);
    CJsonLinesFile(const CJsonLinesFile&) = delete;
    CJsonLinesFile& operator=(const CJsonLinesFile&) = delete;

    // The line and its line feed; nothing once closed or once a write has failed.
    void WriteLine(const QByteArray& line);
    // Closes the device (once). False when any line could not be written whole and flushed,
    // or the device not closed; `error` then says why.
    bool Close(QString* error);
    bool IsClosed() const { return m_closed; }

private:
    std::unique_ptr<QIODevice> m_device;
    bool m_closed = false;
    QString m_error;  // the first write that failed
};

}  // namespace tavrik
