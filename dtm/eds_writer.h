// Writes the demo device's electronic data sheet (EDS) or device configuration file (DCF):
// the INI-style text of CANopen with the file and device information, the three object
// lists and one section per object and sub-index. A DCF adds the device's commissioning
// and the configured value of every variable.
#pragma once

#include "dtm/device_file_writer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tavrik {

class CEdsWriter final : public IDeviceFileWriter {
public:
    // The file is written whole or not at all (CAtomicFileWriter): a link to a regular file
    // is written through, anything else that is not a regular file is refused. On failure
    // `failure` says what failed, and whatever was at the path is left as it was.
    bool Write(const CDeviceProfile& device, Format format, const QString& path,
               DeviceFileWriteFailure* failure) override;

    // The text of the file; `fileName` and `now` go into its [FileInfo].
    static QByteArray Compose(const CDeviceProfile& device, Format format, const QString& fileName,
                              const QDateTime& now);
};

}  // namespace tavrik
