// A device file read as far as its user needs it: the device's identity at once, from the
// three sections that state it; the whole file's lines and the format's rules when asked,
// or on a thread of their own once the user has shown what it could; the device description
// once, when first asked. Each is done once and kept; whoever shows the same device hands the
// read on rather than reading the file again.
#pragma once

#include "dtm/device_description.h"
#include "dtm/device_file.h"
#include "dtm/device_file_checker.h"

#include <QString>

#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace tavrik {

class CDeviceFileRead {
public:
    // Reads the regular file at `path` (as ReadDeviceFile does) and the identity in it;
    // nullptr with the reason when the file cannot be read at all.
    static std::shared_ptr<CDeviceFileRead> Start(const QString& path, CDeviceFileError* error);
    // The same for bytes already read (never answered again); `name` goes into the messages.
    static std::shared_ptr<CDeviceFileRead> FromBytes(const QByteArray& bytes, const QString& name);

    ~CDeviceFileRead();
    CDeviceFileRead(const CDeviceFileRead&) = delete;
    CDeviceFileRead& operator=(const CDeviceFileRead&) = delete;

    const QString& Name() const { return m_name; }
    // What [FileInfo], [DeviceInfo] and [DeviceComissioning] state, without waiting for the
    // rest; the other parts of the description are empty.
    const CDeviceDescription& Identity() const { return m_identity; }

    // Goes on reading the whole file and checking it on a thread of its own (checking it
    // alone after ReadBeforeCheck); nothing when that has begun or is done.
    void Continue();
    // Reads the whole file here and now, without its check, for a user that makes the
    // description and more of it before the check is done (Continue then checks it on a
    // thread of its own, Finish here): File and Description answer at once. Nothing when a
    // read has begun or is done. Finish still tells whether the file breaks a rule that stops it.
    void ReadBeforeCheck();
    // Whether Finish would answer at once.
    bool IsDone();
    // The whole file read and checked: here and now unless Continue began it, else waiting
    // for it. False with "FILE:LINE: text" when the file does not read or its dictionary
    // cannot be read.
    bool Finish(QString* error);
    // After a Finish that succeeded: the file, and the rules it breaks that a reading works
    // around, in the order of their lines. The file also after a ReadBeforeCheck that read it,
    // before its check is known to pass.
    const std::shared_ptr<const CDeviceFile>& File() const { return m_finished ? m_file : m_read; }
    const QList<CDeviceFileFinding>& Warnings() const { return m_warnings; }
    // After a Finish that succeeded, or a ReadBeforeCheck: the device the file describes, made
    // at the first call (after ReadBeforeCheck, before the check is known to pass).
    const CDeviceDescription& Description();
    // The same for a user that goes on changing it: the one made, handed over (a later call
    // of either makes it again).
    CDeviceDescription TakeDescription();

private:
    explicit CDeviceFileRead(const QString& name) : m_name(name) {}
    void Begin(const QByteArray& bytes);

    struct Outcome {
        std::shared_ptr<const CDeviceFile> file;
        QList<CDeviceFileFinding> findings;
        QString error;
    };
    // The whole file's lines; nullptr with "FILE:LINE: text" when they do not read.
    static std::shared_ptr<const CDeviceFile> Parse(const QByteArray& bytes, const QString& name,
                                                    QString* error);
    static Outcome ReadWhole(const QByteArray& bytes, const QString& name);
    static Outcome Check(const std::shared_ptr<const CDeviceFile>& file);
    // Holding m_mutex: what the read and check came to, kept.
    void Conclude(Outcome outcome);

    QString m_name;
    QByteArray m_bytes;  // until the whole file is read
    CDeviceDescription m_identity;
    std::future<Outcome> m_pending;
    std::mutex m_mutex;
    bool m_finished = false;
    QString m_error;
    std::shared_ptr<const CDeviceFile> m_file;
    std::shared_ptr<const CDeviceFile> m_read;  // read before its check; kept while File() may be in use
    QList<CDeviceFileFinding> m_warnings;
    std::optional<CDeviceDescription> m_description;
};

}  // namespace tavrik
