// Reads the pictures a DTM names by path (device picture, maker logo). The path is the
// DTM's value and may name anything: only a regular file of bounded size is read, without
// ever waiting on what the path turns out to be, and a picture that would decode into more
// memory than a device picture ever needs is refused before it is allocated.
#pragma once

#include <QImage>
#include <QString>

namespace tavrik {

class CPictureFileReader {
public:
    // Far beyond any device picture or logo; a file larger than this is not read at all.
    static constexpr qint64 kMaxFileBytes = qint64(16) << 20;
    // The most a decoded picture may take, in MiB. QImageReader counts at least four bytes a
    // pixel whatever the format, so 4096 x 4096 pixels still pass and one row more does not.
    static constexpr int kAllocationLimitMb = 64;

    // The picture at `path`; a null image when the path names no regular file, the file is
    // larger than kMaxFileBytes or cannot be read, or it does not decode within the limit.
    // A path that starts with ':' names one of our own Qt resources.
    static QImage Read(const QString& path);
};

}  // namespace tavrik
