// The real device files the tests read, by name, and the bytes of a file as they are on disk.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QLatin1String>
#include <QString>

#include <gtest/gtest.h>

namespace tavrik::testing {

// The path of `name` in the folder of real device files kept with the tests.
inline QString DevicePath(const char* name) {
    return QStringLiteral(TAVRIK_SOURCE_DIR "/tests/data/devices/") + QLatin1String(name);
}

// Every byte of the file at `path`; a file that does not open fails the test.
inline QByteArray Contents(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

}  // namespace tavrik::testing
