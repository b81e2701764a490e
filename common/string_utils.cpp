/*
 * Stateless text helpers: each result depends on the arguments alone, and the inputs are left
 * unchanged. Trimming, searching and cutting lean on QString, while the two number readers walk
 * the digits themselves, so that overflow ends in a fixed value. Trim is the only one built from
 * others here.
 */
#include "tavrik/common/string_utils.h"

namespace tavrik {

namespace {

bool IsBlank(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

}  // namespace

QString TrimLeft(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    return text.mid(start);
}

QString TrimRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return text.left(end);
}

QString Trim(const QString& text) {
    return TrimLeft(TrimRight(text));
}

bool Contains(const QString& text, const QString& part) {
    return text.contains(part, Qt::CaseSensitive);
}

bool StartsWith(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseSensitive);
}

bool EndsWith(const QString& text, const QString& suffix) {
    return text.endsWith(suffix, Qt::CaseSensitive);
}

QString Substring(const QString& text, int start, int count) {
    if (start < 0 || count < 0 || start > text.size()) return {};
    // Comparing with what is left after start avoids a sum of two ints that could overflow; the
    // check above keeps the difference from going negative.
    if (static_cast<qsizetype>(count) > text.size() - start) return {};
    return text.mid(start, count);
}

QString TextBefore(const QString& text, const QString& separator) {
    // An empty separator would be found at 0 and cut everything away.
    if (separator.isEmpty()) return text;
    const qsizetype at = text.indexOf(separator, 0, Qt::CaseSensitive);
    return at < 0 ? text : text.left(at);
}

QString ReplaceFirst(const QString& text, const QString& what, const QString& with) {
    // An empty pattern would match before the first character; it replaces nothing.
    if (what.isEmpty()) return text;
    const qsizetype at = text.indexOf(what, 0, Qt::CaseSensitive);
    if (at < 0) return text;
    QString result = text;
    result.replace(at, what.size(), with);
    return result;
}

QStringList Split(const QString& text, const QString& separator) {
    // Empty pieces count: "a..b" has three.
    if (separator.isEmpty()) return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString JoinPath(const QString& first, const QString& second) {
    const bool firstEnds = first.endsWith(u'/');
    const bool secondStarts = second.startsWith(u'/');
    // Only one slash is dropped: "a/" and "/b" give "a/b", but "a//" and "/b" give "a//b".
    if (firstEnds && secondStarts) return first + second.mid(1);
    if (firstEnds || secondStarts) return first + second;
    return first + u'/' + second;
}

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return path;
    if (slash == 0) return QStringLiteral("/");
    // A trailing slash counts as the last one: "a/b/" gives "a/b".
    return path.left(slash);
}

quint32 ParseUnsigned(const QString& text) {
    constexpr quint64 kMax = 4294967295u;
    quint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so value is at most kMax before the next step and the 64-bit
        // product cannot overflow; "4294967296" returns 4294967295.
        if (value > kMax) return static_cast<quint32>(kMax);
    }
    return static_cast<quint32>(value);
}

quint32 ParseLenientUnsigned(const QString& text) {
    constexpr quint64 kMax = 0xFFFFFFFFu;
    // isspace in the C locale.
    const auto isCSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && isCSpace(text.at(i).unicode())) ++i;
    bool negative = false;
    // One sign at most: in "+-5" the digit loop stops at '-' and the result is 0.
    if (i < size && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    quint64 value = 0;
    for (; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') break;
        value = value * 10 + (c - u'0');
        // Out of range the C library answers the largest value, whatever the sign.
        if (value > kMax) return static_cast<quint32>(kMax);
    }
    // The 64-bit negation is cut to its low 32 bits: "-1" gives 4294967295, "-4294967295" gives 1.
    return static_cast<quint32>(negative ? (0 - value) & kMax : value);
}

}  // namespace tavrik
