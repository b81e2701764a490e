/*
 * Reads a device file in stages, so that its identity is there at once while the full parse and
 * the check can run on another thread. The identity sections are parsed on creation; the whole
 * text is then parsed and checked by Continue in the background, or by Finish on the calling
 * thread if nothing was begun. Both ways end in Conclude, which settles the error, the file and
 * the warnings once. ReadBeforeCheck parses ahead, so that a description can be made before the
 * check has run. The mutex guards the state these steps share, while the background work gets its
 * input as arguments and touches no member.
 */
#include "dtm/device_file_read.h"

#include "common/regular_file.h"
#include "dtm/device_file_description.h"

#include <chrono>

namespace tavrik {

CDeviceFileRead::~CDeviceFileRead() {
    // The future is valid only between Continue and the get() in Finish; waiting on one without a
    // task is undefined.
    if (m_pending.valid()) m_pending.wait();
}

std::shared_ptr<CDeviceFileRead> CDeviceFileRead::Start(const QString& path,
                                                        CDeviceFileError* error) {
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(path, kMaxDeviceFileBytes, &bytes, &reason)) {
        if (error) *error = CDeviceFileError{path, 0, reason};
        return nullptr;
    }
    return FromBytes(bytes, path);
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

// Null on failure, with the message in `error`, which must not be null.
std::shared_ptr<const CDeviceFile> CDeviceFileRead::Parse(const QByteArray& bytes,
                                                          const QString& name, QString* error) {
    auto file = std::make_shared<CDeviceFile>();
    CDeviceFileError problem;
    if (ParseDeviceFile(bytes, name, file.get(), &problem)) return file;
    *error = problem.Message();
    return nullptr;
}

CDeviceFileRead::Outcome CDeviceFileRead::ReadWhole(const QByteArray& bytes, const QString& name) {
    Outcome outcome;
    const std::shared_ptr<const CDeviceFile> file = Parse(bytes, name, &outcome.error);
    return file ? Check(file) : outcome;
}

CDeviceFileRead::Outcome CDeviceFileRead::Check(const std::shared_ptr<const CDeviceFile>& file) {
    Outcome outcome;
    outcome.findings = CheckDeviceDescription(*file);
    outcome.file = file;
    return outcome;
}

// Begins at most one task; a call while one is pending or after the outcome is settled does
// nothing. A file already parsed by ReadBeforeCheck is only checked.
void CDeviceFileRead::Continue() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_finished || m_pending.valid()) return;
    if (m_read) {
        m_pending = std::async(std::launch::async, &CDeviceFileRead::Check, m_read);
        return;
    }
    m_pending = std::async(std::launch::async, &CDeviceFileRead::ReadWhole, m_bytes, m_name);
    m_bytes = QByteArray();
}

void CDeviceFileRead::ReadBeforeCheck() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_finished || m_pending.valid() || m_read) return;
    Outcome failed;
    m_read = Parse(m_bytes, m_name, &failed.error);
    // A text that does not parse settles the outcome here, so IsDone is true and Finish returns
    // false without another attempt.
    if (!m_read) return Conclude(std::move(failed));
    m_bytes = QByteArray();
}

bool CDeviceFileRead::IsDone() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A wait of zero seconds only polls the task.
    return m_finished ||
           (m_pending.valid() &&
            m_pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

bool CDeviceFileRead::Finish(QString* error) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_finished) {
        // Not begun on a thread of its own: read here, at once.
        Conclude(m_pending.valid() ? m_pending.get()
                 : m_read          ? Check(m_read)
                                   : ReadWhole(m_bytes, m_name));
    }
    if (!m_error.isEmpty()) {
        if (error) *error = m_error;
        return false;
    }
    return true;
}

// Called with the mutex held. The first finding of severity Error becomes the message and no file
// is kept: findings of warning, error, error report the second. Without one, the findings are kept
// as the warnings.
void CDeviceFileRead::Conclude(Outcome outcome) {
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

// Made on first use and kept; a file that failed gives an empty description unless one was made
// before its check. The reference holds until TakeDescription.
const CDeviceDescription& CDeviceFileRead::Description() {
    {
        // Read before its check: made from the file read, checked or not.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_description && m_read && m_error.isEmpty()) {
            m_description.emplace();
            ToCheckedDescription(*m_read, &*m_description);
        }
        if (m_description) return *m_description;
    }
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
    // A moved-from optional still holds a value; the reset lets a later Description build afresh
    // from the kept file.
    m_description.reset();
    return taken;
}

}  // namespace tavrik
