// The rules of the EDS and DCF format as findings on the lines of a device file: what leaves
// its object dictionary unreadable, and what a reader works around.
#pragma once

#include "dtm/device_file.h"

#include <QList>
#include <QString>

namespace tavrik {

struct CDeviceFileFinding {
    // An error leaves the dictionary unreadable or wrong; a warning is a broken rule that a
    // reader can work around (a count that does not match, a key that is missing but has
    // a plain meaning when absent).
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    int line = 0;  // 1-based; 0 for the whole file
    QString text;
};

// The rules of the format that `file` breaks, in the order of their lines.
QList<CDeviceFileFinding> CheckDeviceDescription(const CDeviceFile& file);

// "FILE:LINE: warning: text" ("FILE: error: text" for the whole file), as the checks of
// layout descriptions tell theirs.
QString DeviceFileFindingMessage(const QString& file, const CDeviceFileFinding& finding);

}  // namespace tavrik
