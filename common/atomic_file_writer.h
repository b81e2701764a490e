// Replaces a file whole or not at all, the way an editor saves: the content goes to a new
// file beside the target, reaches the disk, and only then is renamed over the target. A
// symbolic link at the path is written through (the file it resolves to is replaced, the
// link stays a link); a dangling link and anything that is not a regular file is refused
// without being opened, so that a FIFO or a device never blocks or receives the text.
#pragma once

#include "tavrik/common/private_export.h"

#include <QByteArray>
#include <QString>

namespace tavrik {

class TAVRIK_UI_PRIVATE_EXPORT CAtomicFileWriter {
public:
    // False with the reason ("No space left on device", "it is a folder") when the content
    // could not be written; whatever was at the path is then left byte for byte as it was,
    // and no temporary file stays behind. A new file gets the permissions any new file
    // gets (0666 less the umask), a replaced one keeps its own.
    static bool Write(const QString& path, const QByteArray& content, QString* reason);
    // The same rule for a file that is written as it goes (a trace): true when `path` holds
    // nothing, a regular file or a link to one, else false with the reason.
    static bool MayWrite(const QString& path, QString* reason);
};

}  // namespace tavrik
