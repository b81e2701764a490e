// String helpers; every comparison is exact and case-sensitive, and a null string equals
// an empty one.
#pragma once

#include "tavrik/common/private_export.h"

#include <QString>
#include <QStringList>

namespace tavrik {

// Blanks are tab, line feed, carriage return and space.
QString TrimLeft(const QString& text);
QString TrimRight(const QString& text);
QString Trim(const QString& text);
bool Contains(const QString& text, const QString& part);
bool StartsWith(const QString& text, const QString& prefix);
bool EndsWith(const QString& text, const QString& suffix);
// Empty when start or count fall outside the text.
QString Substring(const QString& text, int start, int count);
// The text before the first occurrence of separator; the whole text when there is none.
QString TextBefore(const QString& text, const QString& separator);
QString ReplaceFirst(const QString& text, const QString& what, const QString& with);
QStringList Split(const QString& text, const QString& separator);
// Exactly one '/' between the two parts.
QString JoinPath(const QString& first, const QString& second);
// The part before the last '/'; the whole path when there is none. A file right below the
// root has "/" as its folder, not the empty text.
TAVRIK_UI_PRIVATE_EXPORT QString FolderOf(const QString& path);

// The decimal digits at the start of the text, 0 when there are none; never an error.
// A run of digits beyond the 32-bit range saturates at 4294967295.
quint32 ParseUnsigned(const QString& text);

// The C library's unsigned decimal reading: leading white space and one sign are taken,
// reading stops at the first character that is not a digit, a text without digits gives 0,
// a negative number wraps to its unsigned 32-bit value and one beyond the range gives the
// largest value. Never an error.
TAVRIK_UI_PRIVATE_EXPORT quint32 ParseLenientUnsigned(const QString& text);

}  // namespace tavrik
