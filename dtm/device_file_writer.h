// Writes the device description file of a device: the EDS (electronic data sheet) or the
// DCF (device configuration file). The demo DTM hands its export requests to one.
#pragma once

#include <QString>

namespace tavrik {

class CDeviceProfile;

// What kept a file from being written, for the DTM to tell the person in its own words.
struct DeviceFileWriteFailure {
    enum class Kind {
        NoFileName,  // the path was empty
        System,      // the system did not write it: `reason` says why
    };
    Kind kind = Kind::System;
    // The file as the writer was given it.
    QString path;
    // The system's own words (QFile's, or the atomic writer's: "No space left on device",
    // "it is a folder"), passed on as they are; empty for any other kind.
    QString reason;
};

class IDeviceFileWriter {
public:
    enum class Format { Eds, Dcf };

    virtual ~IDeviceFileWriter() = default;
    // False with what failed in `failure` (which may be null) when the file could not be
    // written.
    virtual bool Write(const CDeviceProfile& device, Format format, const QString& path,
                       DeviceFileWriteFailure* failure) = 0;
};

}  // namespace tavrik
