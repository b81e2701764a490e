#include "tavrik/common/registry_store.h"

#include "tavrik/common/atomic_file_writer.h"
#include "tavrik/common/regular_file.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik {

namespace {

Q_LOGGING_CATEGORY(lcRegistry, "tavrik.registry")

constexpr const char* kRootKeys[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                     "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

// How long a change waits for another process to finish its own.
constexpr int kLockPatienceMs = 5000;
constexpr int kLockRetryMs = 20;

// ---- keys and their groups -----------------------------------------------------------------

// The path of a key as its names: the canonical root first, then the sub key's names.
// Nothing when the root is not a predefined one or the sub key has an empty name in it.
std::optional<QStringList> KeyNames(const QString& rootKey, const QString& subKey) {
    QStringList names;
    for (const char* root : kRootKeys)
        if (rootKey.compare(QLatin1String(root), Qt::CaseInsensitive) == 0)
            names.append(QLatin1String(root));
    if (names.isEmpty()) return std::nullopt;
    if (subKey.isEmpty()) return names;
    for (const QString& name : subKey.split(u'\\')) {
        if (name.isEmpty()) return std::nullopt;
        names.append(name);
    }
    return names;
}

bool IsPlainNameCharacter(char16_t u) {
    return (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-';
}

// Only lower-case ASCII letters, digits, '.' and '-' stand for themselves; every other
// UTF-16 unit becomes '_' and four hex digits. The INI syntax gives '/', '\', '=', '[', ';'
// and '%' meanings of their own: none of them reaches the file, so no name can step out of
// its key or into another. As '_' starts only the five-character form, the encoding of a
// key's path starts with the encoding of every key above it.
QByteArray Encode(const QString& text) {
    static const char kHex[] = "0123456789abcdef";
    QByteArray encoded;
    encoded.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (IsPlainNameCharacter(u)) {
            encoded.append(char(u));
            continue;
        }
        encoded.append('_');
        for (int shift = 12; shift >= 0; shift -= 4) encoded.append(kHex[(u >> shift) & 0xf]);
    }
    return encoded;
}

QString Fold(const QString& text) {
    return text.toCaseFolded();
}

// Each key is one INI group; inside it, the entry "path" holds the key's path as first
// written, and every value is an entry named 'v' + the encoded value name.
const QByteArray kPathEntry = QByteArrayLiteral("path");
const QByteArray kEncodedSeparator = Encode(QStringLiteral("\\"));

QByteArray GroupOf(const QStringList& names) {
    return 'k' + Encode(Fold(names.join(u'\\')));
}

QByteArray EntryOf(const QString& valueName) {
    return 'v' + Encode(Fold(valueName));
}

bool IsOurGroup(QByteArrayView name) {
    if (name.isEmpty() || name.front() != 'k') return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) {
        return IsPlainNameCharacter(char16_t(c)) || c == '_';
    });
}

// ---- values as the INI format of QSettings writes strings ----------------------------------

bool IsHexDigit(char16_t u) {
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The character a backslash and `c` stand for, or 0 when `c` is no single-character escape.
char SimpleEscape(char c) {
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"': return '"';
    case '?': return '?';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return 0;
    }
}

// A string as its entry's value text: '@' and NUL marked as QSettings marks them, quoted when
// it holds ';', ',' or '=' or starts or ends with a blank, escaped where a character would
// otherwise mean something or get lost (control characters, a lone surrogate).
QByteArray EscapeValue(const QString& value) {
    QString text = value;
    if (value.contains(QChar::Null))
        text = QStringLiteral("@String(") + value + u')';
    else if (value.startsWith(u'@'))
        text = u'@' + value;
    QByteArray out;
    out.reserve(text.size() + 2);
    bool quote = false;
    // After a numeric escape a hex digit would be read as part of it.
    bool escapeHexDigit = false;
    const auto numeric = [&](char16_t u) {
        out += "\\x" + QByteArray::number(u, 16);
        escapeHexDigit = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == ';' || u == ',' || u == '=') quote = true;
        if (escapeHexDigit && IsHexDigit(u)) {
            out += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (u) {
        case 0: out += "\\0"; escapeHexDigit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (u < 0x20) {
                numeric(u);
            } else if (u < 0x80) {
                out += char(u);
            } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                       text[i + 1].isLowSurrogate()) {
                out += QStringView(text).sliced(i, 2).toUtf8();
                ++i;
            } else if (QChar::isSurrogate(u)) {
                numeric(u);
            } else {
                out += QStringView(text).sliced(i, 1).toUtf8();
            }
        }
    }
    if (quote || out.startsWith(' ') || out.endsWith(' ')) return '"' + out + '"';
    return out;
}

// The text an entry's value stands for: quotes joined, escapes resolved, blanks around an
// unquoted text dropped. Nothing for a list (an unquoted ','), which is no string.
std::optional<QString> UnescapeText(QByteArrayView s) {
    QString result;
    bool quoted = false;
    bool inQuotes = false;
    qsizetype keep = 0;  // trailing blanks before this length are the text's own
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto skipBlanks = [&] {
        while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    skipBlanks();
    while (i < n) {
        const char c = s[i];
        if (c == '\\') {
            if (++i >= n) return result;
            const char e = s[i++];
            if (const char simple = SimpleEscape(e)) {
                result += QLatin1Char(simple);
            } else if (e == 'x') {
                if (i >= n) return result;
                if (IsHexDigit(char16_t(uchar(s[i])))) {
                    char16_t code = 0;
                    while (i < n && IsHexDigit(char16_t(uchar(s[i]))))
                        code = char16_t((code << 4) + HexValue(s[i++]));
                    result += QChar(code);
                }
            } else if (e >= '0' && e <= '7') {
                char16_t code = char16_t(e - '0');
                while (i < n && s[i] >= '0' && s[i] <= '7') code = char16_t((code << 3) + (s[i++] - '0'));
                result += QChar(code);
            } else if (e == '\n' || e == '\r') {
                // A line continued on the next one.
                if (i < n && (s[i] == '\n' || s[i] == '\r') && s[i] != e) ++i;
            }
            // Any other character after a backslash is dropped with it.
            keep = result.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                keep = result.size();
            }
        } else if (c == ',' && !inQuotes) {
            return std::nullopt;
        } else {
            qsizetype j = i + 1;
            while (j < n && s[j] != '\\' && s[j] != '"' && s[j] != ',') ++j;
            result += QString::fromUtf8(s.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted)
        while (result.size() > keep && (result.back() == u' ' || result.back() == u'\t'))
            result.chop(1);
    return result;
}

// The string an entry's value holds; nothing when it is a list or a value of another type
// ("@ByteArray(...)", "@Rect(...)", "@Invalid()", ...): only strings are values here.
std::optional<QString> StringOfValue(QByteArrayView valueText) {
    std::optional<QString> text = UnescapeText(valueText);
    if (!text || !text->startsWith(u'@')) return text;
    if (text->startsWith(QLatin1String("@@"))) return text->sliced(1);
    if (text->endsWith(u')')) {
        if (text->startsWith(QLatin1String("@String("))) return text->sliced(8).chopped(1);
        static const char* const kOtherTypes[] = {"@ByteArray(", "@Variant(", "@DateTime(",
                                                  "@Rect(",      "@Size(",    "@Point("};
        for (const char* tag : kOtherTypes)
            if (text->startsWith(QLatin1String(tag))) return std::nullopt;
        if (*text == QLatin1String("@Invalid()")) return std::nullopt;
    }
    return text;
}

// ---- the file as lines ------------------------------------------------------------------------

enum class LineKind { Blank, Comment, Header, Entry, Other };

struct Line {
    QByteArray raw;  // as in the file, with its line end
    LineKind kind = LineKind::Other;
    // Within raw: an entry's key without the blanks around it, and its value text up to a
    // comment; a header's group name.
    qsizetype keyBegin = 0;
    qsizetype keyLength = 0;
    qsizetype valueBegin = 0;
    qsizetype valueLength = 0;

    QByteArrayView Key() const { return QByteArrayView(raw).sliced(keyBegin, keyLength); }
    QByteArrayView Value() const { return QByteArrayView(raw).sliced(valueBegin, valueLength); }
};

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

qsizetype EndOfPhysicalLine(QByteArrayView text, qsizetype i) {
    while (i < text.size() && !IsLineEnd(text[i])) ++i;
    return i;
}

qsizetype AfterLineEnd(QByteArrayView text, qsizetype i) {
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    return i;
}

// Reads the line that starts at `from` into `line` (raw left empty) and returns where the
// next one starts. A line goes on past a line end inside quotes or after a backslash, and
// stops at an unquoted ';', after which the rest of the line is a comment: the lines
// QSettings reads as one are one here too. `skip` bytes at its start (a byte order mark)
// are not looked at.
qsizetype ScanLine(QByteArrayView text, qsizetype from, qsizetype skip, Line* line) {
    const qsizetype n = text.size();
    qsizetype i = from + skip;
    while (i < n && IsBlank(text[i])) ++i;
    const qsizetype begin = i;
    if (i >= n || IsLineEnd(text[i])) {
        line->kind = LineKind::Blank;
        return AfterLineEnd(text, i);
    }
    if (text[i] == ';' || text[i] == '#') {
        line->kind = LineKind::Comment;
        return AfterLineEnd(text, EndOfPhysicalLine(text, i));
    }
    bool inQuotes = false;
    qsizetype equals = -1;
    qsizetype end = -1;
    while (i < n) {
        const char c = text[i];
        if (c == '\\') {
            if (++i < n) {
                const char escaped = text[i++];
                if (i < n && IsLineEnd(escaped) && IsLineEnd(text[i]) && text[i] != escaped) ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
            ++i;
        } else if (inQuotes) {
            ++i;
        } else if (c == '=') {
            if (equals < 0) equals = i;
            ++i;
        } else if (IsLineEnd(c)) {
            break;
        } else if (c == ';') {
            end = i;
            i = EndOfPhysicalLine(text, i);
            break;
        } else {
            ++i;
        }
    }
    if (end < 0) end = i;
    const qsizetype next = AfterLineEnd(text, i);
    if (text[begin] == '[') {
        line->kind = LineKind::Header;
        qsizetype close = begin + 1;
        while (close < end && text[close] != ']') ++close;
        qsizetype nameBegin = begin + 1;
        while (nameBegin < close && IsBlank(text[nameBegin])) ++nameBegin;
        while (close > nameBegin && IsBlank(text[close - 1])) --close;
        line->keyBegin = nameBegin - from;
        line->keyLength = close - nameBegin;
    } else if (equals >= 0) {
        line->kind = LineKind::Entry;
        qsizetype keyEnd = equals;
        while (keyEnd > begin && IsBlank(text[keyEnd - 1])) --keyEnd;
        line->keyBegin = begin - from;
        line->keyLength = keyEnd - begin;
        line->valueBegin = equals + 1 - from;
        line->valueLength = end - equals - 1;
    } else {
        line->kind = LineKind::Other;
    }
    return next;
}

Line EntryLine(const QByteArray& key, const QByteArray& valueText, const char* lineEnd) {
    Line line;
    line.raw = key + '=' + valueText + lineEnd;
    line.kind = LineKind::Entry;
    line.keyLength = key.size();
    line.valueBegin = key.size() + 1;
    line.valueLength = valueText.size();
    return line;
}

// The store's file as it was read, with the changes made since. Each group header starts a
// section that runs to the next; our groups are indexed by name, so that a change costs the
// size of its group, and the file is read and written in one pass each.
class IniText {
public:
    static IniText Parse(const QByteArray& text) {
        IniText ini;
        ini.m_source = text;
        ini.m_sections.emplace_back();  // what comes before the first header
        const QByteArrayView view(ini.m_source);
        const qsizetype skip = view.startsWith("\xef\xbb\xbf") ? 3 : 0;
        for (qsizetype at = 0; at < view.size();) {
            Line line;
            const qsizetype next = ScanLine(view, at, at == 0 ? skip : 0, &line);
            // The lines share the text read; only a changed line holds its own.
            line.raw = QByteArray::fromRawData(ini.m_source.constData() + at, next - at);
            at = next;
            if (line.kind != LineKind::Header) {
                ini.m_sections.back().lines.push_back(std::move(line));
                continue;
            }
            Section section;
            if (IsOurGroup(line.Key())) section.group = line.Key().toByteArray();
            section.header = std::move(line);
            ini.m_sections.push_back(std::move(section));
            if (!ini.m_sections.back().group.isEmpty())
                ini.m_groups[ini.m_sections.back().group].push_back(ini.m_sections.size() - 1);
        }
        return ini;
    }

    QByteArray Text() const {
        QByteArray out;
        out.reserve(m_source.size() + 4096);
        const auto put = [&out](const QByteArray& raw) {
            if (!out.isEmpty() && !IsLineEnd(out.back())) out += '\n';
            out += raw;
        };
        for (const Section& section : m_sections) {
            if (section.removed) {
                // A removed key takes its header and entries along; comments and lines that
                // mean nothing to anyone stay.
                for (const Line& line : section.lines)
                    if (line.kind == LineKind::Comment || line.kind == LineKind::Other)
                        put(line.raw);
                continue;
            }
            if (section.added && !out.isEmpty() && !out.endsWith("\n\n") && !out.endsWith("\n\r\n"))
                put(QByteArrayLiteral("\n"));
            if (!section.header.raw.isEmpty()) put(section.header.raw);
            for (const Line& line : section.lines) put(line.raw);
        }
        return out;
    }

    // The entry that counts (the last one of that key in the group), or null.
    const Line* Find(const QByteArray& group, QByteArrayView key) const {
        return const_cast<IniText*>(this)->FindEntry(group, key);
    }

    // False when the entry held that value text already.
    bool Set(const QByteArray& group, const QByteArray& key, const QByteArray& valueText) {
        if (Line* found = FindEntry(group, key)) {
            if (found->Value() == valueText) return false;
            *found = EntryLine(key, valueText, found->raw.endsWith("\r\n") ? "\r\n" : "\n");
            return true;
        }
        std::vector<qsizetype>& sections = m_groups[group];
        if (sections.empty()) {
            Section section;
            section.group = group;
            section.added = true;
            section.header.raw = '[' + group + "]\n";
            section.header.kind = LineKind::Header;
            m_sections.push_back(std::move(section));
            sections.push_back(m_sections.size() - 1);
        }
        // After the group's last entry, before any blank line or comment that leads to the
        // next group.
        std::vector<Line>& lines = m_sections[sections.back()].lines;
        auto at = std::find_if(lines.rbegin(), lines.rend(),
                               [](const Line& line) { return line.kind == LineKind::Entry; });
        lines.insert(at.base(), EntryLine(key, valueText, "\n"));
        return true;
    }

    // False when there was no such entry.
    bool Remove(const QByteArray& group, QByteArrayView key) {
        const auto found = m_groups.constFind(group);
        if (found == m_groups.constEnd()) return false;
        bool removed = false;
        for (qsizetype index : *found) {
            std::vector<Line>& lines = m_sections[index].lines;
            const auto gone = std::remove_if(lines.begin(), lines.end(), [&](const Line& line) {
                return line.kind == LineKind::Entry && line.Key() == key;
            });
            removed = removed || gone != lines.end();
            lines.erase(gone, lines.end());
        }
        return removed;
    }

    // False when there was no such group.
    bool RemoveGroup(const QByteArray& group) {
        const auto found = m_groups.constFind(group);
        if (found == m_groups.constEnd()) return false;
        for (qsizetype index : *found) m_sections[index].removed = true;
        m_groups.erase(found);
        return true;
    }

    // Our groups whose names start with `prefix`.
    QList<QByteArray> GroupsFrom(const QByteArray& prefix) const {
        QList<QByteArray> groups;
        for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it)
            if (it.key().startsWith(prefix)) groups.append(it.key());
        return groups;
    }

private:
    struct Section {
        Line header;       // empty before the first header
        QByteArray group;  // the name of one of our groups, else empty
        std::vector<Line> lines;
        bool removed = false;
        bool added = false;
    };

    Line* FindEntry(const QByteArray& group, QByteArrayView key) {
        const auto found = m_groups.constFind(group);
        if (found == m_groups.constEnd()) return nullptr;
        for (auto index = found->rbegin(); index != found->rend(); ++index) {
            std::vector<Line>& lines = m_sections[*index].lines;
            for (auto line = lines.rbegin(); line != lines.rend(); ++line)
                if (line->kind == LineKind::Entry && line->Key() == key) return &*line;
        }
        return nullptr;
    }

    QByteArray m_source;
    std::vector<Section> m_sections;
    QHash<QByteArray, std::vector<qsizetype>> m_groups;
};

// ---- the registry in an INI text -----------------------------------------------------------------

std::optional<QString> ReadValue(const IniText& ini, const QStringList& names,
                                 const QString& valueName) {
    const Line* entry = ini.Find(GroupOf(names), EntryOf(valueName));
    if (!entry) return std::nullopt;
    return StringOfValue(entry->Value());
}

bool HasKey(const IniText& ini, const QStringList& names) {
    return names.size() == 1 || ini.Find(GroupOf(names), kPathEntry);
}

// Creates the key and every key above it; a key keeps its first spelling. False when all
// of them existed.
bool EnsureKey(IniText& ini, const QStringList& names) {
    bool changed = false;
    for (qsizetype n = 1; n <= names.size(); ++n) {
        const QStringList upTo = names.first(n);
        const QByteArray group = GroupOf(upTo);
        if (!ini.Find(group, kPathEntry))
            changed = ini.Set(group, kPathEntry, EscapeValue(upTo.join(u'\\'))) || changed;
    }
    return changed;
}

// False when nothing was there to remove.
bool RemoveKeyAndBelow(IniText& ini, const QStringList& names) {
    const QByteArray group = GroupOf(names);
    bool changed = ini.RemoveGroup(group);
    for (const QByteArray& below : ini.GroupsFrom(group + kEncodedSeparator))
        changed = ini.RemoveGroup(below) || changed;
    return changed;
}

QStringList SubKeysOf(const IniText& ini, const QStringList& names) {
    const QByteArray prefix = GroupOf(names) + kEncodedSeparator;
    QStringList found;
    QSet<QString> seen;
    for (const QByteArray& group : ini.GroupsFrom(prefix)) {
        if (QByteArrayView(group).sliced(prefix.size()).contains(kEncodedSeparator)) continue;
        const Line* pathEntry = ini.Find(group, kPathEntry);
        const std::optional<QString> path = pathEntry ? StringOfValue(pathEntry->Value()) : std::nullopt;
        if (!path || path->isEmpty()) continue;
        const QString name = path->section(u'\\', -1);
        if (seen.contains(Fold(name))) continue;
        seen.insert(Fold(name));
        found.append(name);
    }
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return found;
}

// ---- the file ---------------------------------------------------------------------------------------

enum class StoreFile { Read, Missing, Failed };

// What is at `path`, asked of the file system without opening anything: Missing when
// nothing is, Failed with the reason when it is no regular file.
StoreFile LookAt(const QString& path, QString* reason) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0')) {
        *reason = SystemReason(ENOENT);
        return StoreFile::Failed;
    }
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        if (errno == ENOENT) return StoreFile::Missing;
        *reason = SystemReason(errno);
        return StoreFile::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = QStringLiteral("it is ") + FileKindName(info.st_mode);
        return StoreFile::Failed;
    }
    return StoreFile::Read;
}

StoreFile ReadStoreFile(const QString& path, QByteArray* text, QString* reason) {
    const StoreFile found = LookAt(path, reason);
    if (found != StoreFile::Read) return found;
    return ReadRegularFile(path, kMaxRegistryStoreBytes, text, reason) ? StoreFile::Read
                                                                       : StoreFile::Failed;
}

QString CannotRead(const QString& path, const QString& reason) {
    return QStringLiteral("cannot read the registry store %1: %2").arg(path, reason);
}

QString CannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("cannot write the registry store %1: %2").arg(path, reason);
}

// The store for a look at it, without the lock: a change replaces the file by a rename, so
// what is read is the store before or after it. Nothing when there is no store or it
// cannot be read; the latter is told.
std::optional<IniText> ReadForLookup(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    QByteArray text;
    QString reason;
    switch (ReadStoreFile(path, &text, &reason)) {
    case StoreFile::Read: return IniText::Parse(text);
    case StoreFile::Missing: return std::nullopt;
    case StoreFile::Failed: break;
    }
    qCWarning(lcRegistry).noquote() << CannotRead(path, reason);
    return std::nullopt;
}

// An exclusive lock on "<store>.lock" for as long as it lives. The lock goes with the
// process, so one that dies leaves the store free; the file itself stays.
class StoreLock {
public:
    StoreLock() = default;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() { Release(); }

    void Release() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    bool Take(const QString& storePath, QString* reason) {
        const QString lockPath = storePath + QStringLiteral(".lock");
        const QByteArray native = QFile::encodeName(lockPath);
        m_fd = ::open(native.constData(),
                      O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_fd < 0) {
            *reason = QStringLiteral("cannot lock the registry store %1: %2: %3")
                          .arg(storePath, lockPath, SystemReason(errno));
            return false;
        }
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            *reason = QStringLiteral("cannot lock the registry store %1: %2 is %3")
                          .arg(storePath, lockPath, FileKindName(info.st_mode));
            return false;
        }
        const QDeadlineTimer patience(kLockPatienceMs);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return true;
            const int code = errno;
            if (code == EINTR) continue;
            if (code != EWOULDBLOCK) {
                *reason = QStringLiteral("cannot lock the registry store %1: %2")
                              .arg(storePath, SystemReason(code));
                return false;
            }
            if (patience.hasExpired()) {
                *reason = QStringLiteral("the registry store %1 is in use by another process")
                              .arg(storePath);
                return false;
            }
            QThread::msleep(kLockRetryMs);
        }
    }

private:
    int m_fd = -1;
};

}  // namespace

// ---- transactions ---------------------------------------------------------------------------------

struct RegistryStore::Transaction::Private {
    QString path;
    StoreLock lock;
    IniText ini;
    bool open = false;
    bool changed = false;
    QString reason;

    bool Fail(const QString& why) {
        reason = why;
        open = false;
        qCWarning(lcRegistry).noquote() << why;
        return false;
    }

    void Open() {
        if (path.isEmpty()) {
            Fail(QStringLiteral("no registry store is named"));
            return;
        }
        QString why;
        // Refused before the lock file beside it is made: nothing is made beside a device.
        if (LookAt(path, &why) == StoreFile::Failed) {
            Fail(CannotRead(path, why));
            return;
        }
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            Fail(QStringLiteral("cannot make the folder %1 of the registry store").arg(folder));
            return;
        }
        if (!lock.Take(path, &why)) {
            Fail(why);
            return;
        }
        QByteArray text;
        if (ReadStoreFile(path, &text, &why) == StoreFile::Failed) {
            Fail(CannotRead(path, why));
            return;
        }
        ini = IniText::Parse(text);
        open = true;
    }
};

RegistryStore::Transaction::Transaction(std::unique_ptr<Private> d) : d(std::move(d)) {}
RegistryStore::Transaction::Transaction(Transaction&& other) noexcept = default;
RegistryStore::Transaction& RegistryStore::Transaction::operator=(Transaction&& other) noexcept =
    default;
RegistryStore::Transaction::~Transaction() = default;

bool RegistryStore::Transaction::IsOpen() const {
    return d && d->open;
}

const QString& RegistryStore::Transaction::Reason() const {
    static const QString kMoved = QStringLiteral("the registry transaction was moved away");
    return d ? d->reason : kMoved;
}

bool RegistryStore::Transaction::CreateKey(const QString& rootKey, const QString& subKey) {
    const auto names = KeyNames(rootKey, subKey);
    if (!names || !IsOpen()) return false;
    d->changed = EnsureKey(d->ini, *names) || d->changed;
    return true;
}

bool RegistryStore::Transaction::WriteString(const QString& rootKey, const QString& subKey,
                                             const QString& valueName, const QString& value) {
    const auto names = KeyNames(rootKey, subKey);
    if (!names || !IsOpen()) return false;
    d->changed = EnsureKey(d->ini, *names) || d->changed;
    d->changed = d->ini.Set(GroupOf(*names), EntryOf(valueName), EscapeValue(value)) || d->changed;
    return true;
}

bool RegistryStore::Transaction::RemoveValue(const QString& rootKey, const QString& subKey,
                                             const QString& valueName) {
    const auto names = KeyNames(rootKey, subKey);
    if (!names || !IsOpen()) return false;
    d->changed = d->ini.Remove(GroupOf(*names), EntryOf(valueName)) || d->changed;
    return true;
}

bool RegistryStore::Transaction::RemoveKey(const QString& rootKey, const QString& subKey) {
    const auto names = KeyNames(rootKey, subKey);
    // A predefined root cannot be removed.
    if (!names || subKey.isEmpty() || !IsOpen()) return false;
    d->changed = RemoveKeyAndBelow(d->ini, *names) || d->changed;
    return true;
}

bool RegistryStore::Transaction::ReadString(const QString& rootKey, const QString& subKey,
                                            const QString& valueName, QString* value) const {
    const auto names = KeyNames(rootKey, subKey);
    if (!names || !IsOpen()) return false;
    const std::optional<QString> found = ReadValue(d->ini, *names, valueName);
    if (found && value) *value = *found;
    return found.has_value();
}

bool RegistryStore::Transaction::KeyExists(const QString& rootKey, const QString& subKey) const {
    const auto names = KeyNames(rootKey, subKey);
    return names && IsOpen() && HasKey(d->ini, *names);
}

QStringList RegistryStore::Transaction::SubKeys(const QString& rootKey,
                                                const QString& subKey) const {
    const auto names = KeyNames(rootKey, subKey);
    if (!names || !IsOpen()) return {};
    return SubKeysOf(d->ini, *names);
}

bool RegistryStore::Transaction::Commit() {
    if (!IsOpen()) return false;
    d->open = false;
    if (!d->changed) {
        d->lock.Release();
        return true;
    }
    const QByteArray text = d->ini.Text();
    // A store that could not be read back is not written.
    if (text.size() > kMaxRegistryStoreBytes)
        return d->Fail(CannotWrite(d->path, QStringLiteral("it would be larger than %1 MiB")
                                                .arg(kMaxRegistryStoreBytes >> 20)));
    QString why;
    const bool written = CAtomicFileWriter::Write(d->path, text, &why);
    d->lock.Release();
    return written || d->Fail(CannotWrite(d->path, why));
}

// ---- the store ------------------------------------------------------------------------------------

QString RegistryStore::DefaultFilePath() {
    const QString fromEnvironment = qEnvironmentVariable("TAVRIK_REGISTRY");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tavrik/registry.ini");
}

RegistryStore::RegistryStore() : m_filePath(DefaultFilePath()) {}

RegistryStore::RegistryStore(const QString& filePath) : m_filePath(filePath) {}

RegistryStore::Transaction RegistryStore::Begin() {
    auto d = std::make_unique<Transaction::Private>();
    d->path = m_filePath;
    d->Open();
    return Transaction(std::move(d));
}

bool RegistryStore::CreateKey(const QString& rootKey, const QString& subKey) {
    if (!KeyNames(rootKey, subKey)) return false;
    Transaction change = Begin();
    return change.CreateKey(rootKey, subKey) && change.Commit();
}

bool RegistryStore::WriteString(const QString& rootKey, const QString& subKey,
                                const QString& valueName, const QString& value) {
    if (!KeyNames(rootKey, subKey)) return false;
    Transaction change = Begin();
    return change.WriteString(rootKey, subKey, valueName, value) && change.Commit();
}

bool RegistryStore::RemoveValue(const QString& rootKey, const QString& subKey,
                                const QString& valueName) {
    if (!KeyNames(rootKey, subKey)) return false;
    // Nothing to remove from a store that does not exist, and no reason to make its folder.
    QString ignored;
    if (LookAt(m_filePath, &ignored) == StoreFile::Missing) return true;
    Transaction change = Begin();
    return change.RemoveValue(rootKey, subKey, valueName) && change.Commit();
}

bool RegistryStore::RemoveKey(const QString& rootKey, const QString& subKey) {
    if (!KeyNames(rootKey, subKey) || subKey.isEmpty()) return false;
    QString ignored;
    if (LookAt(m_filePath, &ignored) == StoreFile::Missing) return true;
    Transaction change = Begin();
    return change.RemoveKey(rootKey, subKey) && change.Commit();
}

bool RegistryStore::ReadString(const QString& rootKey, const QString& subKey,
                               const QString& valueName, QString* value) const {
    const auto names = KeyNames(rootKey, subKey);
    if (!names) return false;
    const std::optional<IniText> ini = ReadForLookup(m_filePath);
    if (!ini) return false;
    const std::optional<QString> found = ReadValue(*ini, *names, valueName);
    if (found && value) *value = *found;
    return found.has_value();
}

bool RegistryStore::KeyExists(const QString& rootKey, const QString& subKey) const {
    const auto names = KeyNames(rootKey, subKey);
    if (!names) return false;
    if (subKey.isEmpty()) return true;  // the predefined roots always exist
    const std::optional<IniText> ini = ReadForLookup(m_filePath);
    return ini && HasKey(*ini, *names);
}

QStringList RegistryStore::SubKeys(const QString& rootKey, const QString& subKey) const {
    const auto names = KeyNames(rootKey, subKey);
    if (!names) return {};
    const std::optional<IniText> ini = ReadForLookup(m_filePath);
    if (!ini) return {};
    return SubKeysOf(*ini, *names);
}

QString ReadRegistryString(const QString& rootKey, const QString& subKey,
                           const QString& valueName) {
    // The value is read into a buffer of 255 characters, the terminator included.
    constexpr qsizetype kBufferCharacters = 255;
    QString value;
    if (!RegistryStore().ReadString(rootKey, subKey, valueName, &value)) return {};
    if (value.size() >= kBufferCharacters) return {};
    return value;
}

}  // namespace tavrik
