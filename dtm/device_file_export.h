// The EDS or DCF of a device read from its own file: that file as it was written, changed only
// where the format asks, so that nothing the file holds is lost and an export read again and
// exported again gives the same bytes.
//   EDS: the configured values (ParameterValue, Denotation, and a compact object's
//        [xxxxValue] and [xxxxDenotation]) and the commissioning ([DeviceComissioning]) left
//        out; everything else as written.
//   DCF: [DeviceComissioning] with the device's node id and bit rate (and its node name,
//        network number and network name where the file has them or the device has one of
//        its own), and every variable with a default or a value given its configured value
//        as ParameterValue, "$NODEID" worked out: the description's value where it has one
//        (what the file configured and what was set since), else the default the file
//        writes; the sub-indices of a compact object in its [xxxxValue] ("NrOfEntries",
//        "1=..."), each that has a value there or in the description.
// [FileInfo] FileName names the file written.
#pragma once

#include "dtm/device_file_description.h"
#include "dtm/device_file_writer.h"

#include <QByteArray>

namespace tavrik {

QByteArray ComposeDeviceExport(const CDeviceFile& source, const CDeviceDescription& device,
                               IDeviceFileWriter::Format format, const QString& fileName);

}  // namespace tavrik
