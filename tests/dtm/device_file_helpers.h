// A device file read or parsed, and the device it describes, each failing the test with the
// reader's own words where that does not work.
#pragma once

#include "dtm/device_file.h"
#include "dtm/device_file_description.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace tavrik::testing {

// The file at `path` as the reader reads it.
inline CDeviceFile Read(const QString& path) {
    CDeviceFile file;
    CDeviceFileError error;
    EXPECT_TRUE(ReadDeviceFile(path, &file, &error)) << error.Message().toStdString();
    return file;
}

// `bytes` read as the file `name`.
inline CDeviceFile Parse(const QByteArray& bytes, const QString& name) {
    CDeviceFile file;
    CDeviceFileError error;
    EXPECT_TRUE(ParseDeviceFile(bytes, name, &file, &error)) << error.Message().toStdString();
    return file;
}

// The device `file` describes.
inline CDeviceDescription Describe(const CDeviceFile& file) {
    CDeviceDescription device;
    QString error;
    EXPECT_TRUE(ToDescription(file, &device, &error)) << error.toStdString();
    return device;
}

}  // namespace tavrik::testing
