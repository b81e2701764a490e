#include "dtm/device_file_read.h"

#include "common/regular_file.h"
#include "dtm/device_file_description.h"

#include <QDateTime>
#include <QFileInfo>

#include <chrono>

namespace tavrik {

namespace {

// The last file read by path, and what it was when read: a second read of it (the preview's
// own and its frame's) is the first one again while it has not changed.
struct LastRead {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<CDeviceFileRead> read;
};

std::mutex g_lastMutex;
LastRead g_last;

}  // namespace

CDeviceFileRead::~CDeviceFileRead() {
    if (m_pending.valid()) m_pending.wait();
}

std::shared_ptr<CDeviceFileRead> CDeviceFileRead::Start(const QString& path,
                                                        CDeviceFileError* error) {
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    {
        const std::lock_guard<std::mutex> lock(g_lastMutex);
        if (g_last.read && g_last.path == absolute && g_last.size == info.size() &&
            g_last.modified == info.lastModified() && g_last.read->Name() == path) {
            return g_last.read;
        }
    }
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(path, kMaxDeviceFileBytes, &bytes, &reason)) {
        if (error) *error = CDeviceFileError{path, 0, reason};
        return nullptr;
    }
    std::shared_ptr<CDeviceFileRead> read = FromBytes(bytes, path);
    const std::lock_guard<std::mutex> lock(g_lastMutex);
    g_last = LastRead{absolute, info.size(), info.lastModified(), read};
    return read;
}

std::shared_ptr<CDeviceFileRead> CDeviceFileRead::FromBytes(const QByteArray& bytes,
                                                            const QString& name) {
    std::shared_ptr<CDeviceFileRead> read(new CDeviceFileRead(name));
    read->Begin(bytes);
    return read;
}

void CDeviceFileRead::Begin(const QByteArray& bytes) {
    m_bytes = bytes;
    // The sections of the identity alone; a file whose whole text does not read says so when
    // it is finished.
    CDeviceFile sections;
    if (ParseDeviceFileSections(bytes, m_name,
                                {QStringLiteral("FileInfo"), QStringLiteral("DeviceInfo"),
                                 QStringLiteral("DeviceComissioning")},
                                &sections, nullptr)) {
        ReadDeviceIdentity(sections, &m_identity);
    }
}

CDeviceFileRead::Outcome CDeviceFileRead::ReadWhole(const QByteArray& bytes, const QString& name) {
    Outcome outcome;
    auto file = std::make_shared<CDeviceFile>();
    CDeviceFileError problem;
    if (!ParseDeviceFile(bytes, name, file.get(), &problem)) {
        outcome.error = problem.Message();
        return outcome;
    }
    outcome.findings = CheckDeviceDescription(*file);
    outcome.file = std::move(file);
    return outcome;
}

void CDeviceFileRead::Continue() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_finished || m_pending.valid()) return;
    m_pending = std::async(std::launch::async, &CDeviceFileRead::ReadWhole, m_bytes, m_name);
    m_bytes = QByteArray();
}

bool CDeviceFileRead::IsDone() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished ||
           (m_pending.valid() &&
            m_pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

bool CDeviceFileRead::Finish(QString* error) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_finished) {
        // Not begun on a thread of its own: read here, at once.
        Outcome outcome = m_pending.valid() ? m_pending.get() : ReadWhole(m_bytes, m_name);
        m_bytes = QByteArray();
        m_finished = true;
        m_error = std::move(outcome.error);
        for (const CDeviceFileFinding& finding : outcome.findings) {
            if (finding.severity != CDeviceFileFinding::Severity::Error) continue;
            m_error = CDeviceFileError{m_name, finding.line, finding.text}.Message();
            break;
        }
        if (m_error.isEmpty()) {
            m_file = std::move(outcome.file);
            m_warnings = std::move(outcome.findings);
        }
    }
    if (!m_error.isEmpty()) {
        if (error) *error = m_error;
        return false;
    }
    return true;
}

const CDeviceDescription& CDeviceFileRead::Description() {
    Finish(nullptr);
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_description) {
        m_description.emplace();
        if (m_file) ToCheckedDescription(*m_file, &*m_description);
    }
    return *m_description;
}

CDeviceDescription CDeviceFileRead::TakeDescription() {
    Description();
    const std::lock_guard<std::mutex> lock(m_mutex);
    CDeviceDescription taken = std::move(*m_description);
    m_description.reset();
    return taken;
}

}  // namespace tavrik
