/// \file
/// Files named from outside (a script, a device profile, a layout description, a picture) are
/// read only when they are regular files of bounded size, and never so that the reader waits:
/// the open does not block, the kind is taken from the open descriptor, and a FIFO, a device
/// or a folder is refused at once.
#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace tavrik {

/// The bound of the texts read whole from outside: scripts and device profiles, as layout
/// descriptions and pictures.
inline constexpr qint64 kMaxOutsideFileBytes = qint64(16) << 20;

/// The system's words for an errno value ("No such file or directory").
TAVRIK_UI_EXPORT QString SystemReason(int code);

/// "a folder", "a named pipe", "a socket", "a device", else "not a regular file".
TAVRIK_UI_EXPORT QString FileKindName(mode_t mode);

/// The whole content of the regular file at `path` (a link to one is followed), at most
/// `maxBytes`. False with `reason` ("No such file or directory", "it is a named pipe", "it is
/// larger than 16 MiB") otherwise; nothing but a regular file is ever opened for long, and a
/// read that would wait fails.
TAVRIK_UI_EXPORT bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* content, QString* reason);

/// Whether ReadRegularFile would find a regular file of at most `maxBytes` at `path` that it
/// may read, asked of the file system alone (nothing is opened, so nothing waits): false with
/// the reason ReadRegularFile would give. What is there may still change before it is read.
TAVRIK_UI_EXPORT bool IsReadableRegularFile(const QString& path, qint64 maxBytes, QString* reason);

}  // namespace tavrik
