// A layout description and its control data made from a device's object dictionary, so that a
// DTM author sees a device's parameters in the library's own views and can start a layout of
// their own from it.
//
// Navigation: one entry per area of the dictionary (communication 1000h-1FFFh, manufacturer
// 2000h-5FFFh, device profile 6000h-9FFFh, and whatever lies beyond), whose view holds the
// area's plain variables; below it one entry per array or record, whose view holds its
// sub-indices. Every variable is a text control whose tag names its object and sub-index
// ("1018sub02"), with a validator from its data type and limits, read-only when it is "ro" or
// "const", and its unit when its name ends in one ("[ms]", "(mA)"); a BOOLEAN is a combo box.
#pragma once

#include "dtm/device_description.h"

#include <QString>

namespace tavrik {

struct DeviceLayout {
    QString layoutXml;
    QString controlDataXml;
    int views = 0;
    int controls = 0;
    // What the layout leaves out, in words for the person: the variables beyond the views and
    // controls a layout description builds, and what the device itself left out. Empty when
    // it shows everything.
    QString leftOut;
};

// The tag of a variable: its index and sub-index in hexadecimal, "1018sub02".
QString DeviceVariableTag(std::uint16_t index, std::uint8_t subIndex);

// Stops at the bounds of a layout description (views, control parts) before it writes what
// lies beyond them.
DeviceLayout MakeDeviceLayout(const CDeviceDescription& device);

}  // namespace tavrik
