#include "dtm/json_lines_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace tavrik {

std::unique_ptr<QIODevice> CJsonLinesFile::Open(const QString& target, QString* error) {
    auto file = std::make_unique<QFile>();
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    const bool opened = target == QLatin1String("-")
                            ? file->open(stdout, mode)
                            : (file->setFileName(target), file->open(mode | QIODevice::Truncate));
    if (!opened) {
        if (error) *error = file->errorString();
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
