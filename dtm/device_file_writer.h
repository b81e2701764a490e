// Writes the device description file of a device: the EDS (electronic data sheet) or the
// DCF (device configuration file). The demo DTM hands its export requests to one.
#pragma once

#include <QString>

namespace tavrik {

class CDeviceProfile;

class IDeviceFileWriter {
public:
    enum class Format { Eds, Dcf };

    virtual ~IDeviceFileWriter() = default;
    // False with a message for the person when the file could not be written.
    virtual bool Write(const CDeviceProfile& device, Format format, const QString& path,
                       QString* error) = 0;
};

}  // namespace tavrik
