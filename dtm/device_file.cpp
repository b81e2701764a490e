#include "dtm/device_file.h"

#include "common/regular_file.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace tavrik {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A byte that no line of text holds: a control character other than the tab. A carriage
// return counts only where it ends a line.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

QString Fold(const QString& text) { return text.toCaseFolded(); }

bool IsAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Whether two names are one without regard to case, as their foldings compare; plain ASCII
// without folding anything.
bool SameName(const QString& a, const QString& b) {
    if (a.size() == b.size()) {
        for (qsizetype i = 0; i < a.size(); ++i) {
            const char16_t ca = a.at(i).unicode();
            const char16_t cb = b.at(i).unicode();
            if (ca >= 0x80 || cb >= 0x80) return Fold(a) == Fold(b);
            // All before were ASCII, so the foldings differ here as well.
            if (AsciiLower(ca) != AsciiLower(cb)) return false;
        }
        return true;
    }
    if (IsAscii(a) && IsAscii(b)) return false;
    return Fold(a) == Fold(b);
}

// The folded text to look up, without an allocation for the names files use: plain ASCII,
// whose folding is its lower case, goes into `buffer`, which the answer then only refers to.
using FoldBuffer = QVarLengthArray<char16_t, 64>;
QString FoldedForLookUp(const QString& text, FoldBuffer* buffer) {
    bool upper = false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) return Fold(text);
        upper = upper || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }
    if (!upper) return text;
    buffer->resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) (*buffer)[i] = AsciiLower(text.at(i).unicode());
    return QString::fromRawData(reinterpret_cast<const QChar*>(buffer->constData()),
                                buffer->size());
}

qsizetype SkipBlanks(const QByteArray& text, qsizetype from, qsizetype to) {
    while (from < to && IsBlank(text.at(from))) ++from;
    return from;
}

qsizetype TrimEnd(const QByteArray& text, qsizetype from, qsizetype to) {
    while (to > from && IsBlank(text.at(to - 1))) --to;
    return to;
}

// Whether `text` can stand in one line of the file: no line break, no control character.
bool FitsOneLine(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 ? c != QLatin1Char('\t') : c.unicode() == 0x7F) return false;
    }
    return true;
}

const char* LineEndBytes(CDeviceFile::LineEnd end) {
    switch (end) {
    case CDeviceFile::LineEnd::Lf:
        return "\n";
    case CDeviceFile::LineEnd::CrLf:
        return "\r\n";
    case CDeviceFile::LineEnd::None:
        break;
    }
    return "";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The lines

QString CDeviceFileError::Message() const {
    if (line <= 0) return QStringLiteral("%1: %2").arg(file, text);
    return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(text);
}

QByteArray CDeviceFile::Bytes() const {
    qsizetype size = m_bom.size();
    for (const Section& section : m_sections) {
        for (const Line& line : section.lines) size += line.text.size() + 2;
    }
    QByteArray bytes;
    bytes.reserve(size);
    bytes += m_bom;
    for (const Section& section : m_sections) {
        for (const Line& line : section.lines) {
            bytes += line.text;
            bytes += LineEndBytes(line.end);
        }
    }
    return bytes;
}

QList<CDeviceFile::Line> CDeviceFile::Lines() const {
    QList<Line> lines;
    lines.reserve(LineCount());
    for (const Section& section : m_sections) lines += section.lines;
    return lines;
}

int CDeviceFile::LinesBefore(int section) const {
    int count = 0;
    for (int position = section; position > 0; position -= position & -position)
        count += m_lineTree[std::size_t(position) - 1];
    return count;
}

void CDeviceFile::CountLines(int section, int added) {
    const int size = int(m_lineTree.size());
    for (int position = section + 1; position <= size; position += position & -position)
        m_lineTree[std::size_t(position) - 1] += added;
}

void CDeviceFile::IndexKeys(int section) {
    Section& indexed = m_sections[section];
    indexed.keys.clear();
    if (indexed.lines.size() <= kScannedLines) return;
    // Backwards, so that of a key written twice the first entry is the one kept.
    for (int i = int(indexed.lines.size()) - 1; i > 0; --i) {
        const Line& line = indexed.lines.at(i);
        if (line.kind == LineKind::Entry) indexed.keys.insert(Fold(line.name), i);
    }
}

void CDeviceFile::AppendSection(Section section) {
    const int index = int(m_sections.size());
    // The tree's node at position p sums the counts of positions p - lowbit(p) + 1 to p.
    const int position = index + 1;
    m_lineTree.push_back(int(section.lines.size()) + LinesBefore(index) -
                         LinesBefore(position - (position & -position)));
    section.previous = m_last;
    section.next = -1;
    m_sections[m_last].next = index;
    m_last = index;
    m_sectionIndex[Fold(section.lines.first().name)].append(index);
    m_sections.append(std::move(section));
    IndexKeys(index);
}

int CDeviceFile::FindSection(const QString& section) const {
    FoldBuffer buffer;
    const auto it = m_sectionIndex.constFind(FoldedForLookUp(section, &buffer));
    return it == m_sectionIndex.cend() ? -1 : it->first();
}

int CDeviceFile::FindKey(int section, const QString& key) const {
    const QList<Line>& lines = m_sections.at(section).lines;
    if (lines.size() <= kScannedLines) {
        for (int i = 1; i < lines.size(); ++i) {
            if (lines.at(i).kind == LineKind::Entry && SameName(lines.at(i).name, key)) return i;
        }
        return -1;
    }
    const QHash<QString, int>& keys = m_sections.at(section).keys;
    FoldBuffer buffer;
    const auto it = keys.constFind(FoldedForLookUp(key, &buffer));
    return it == keys.cend() ? -1 : *it;
}

CDeviceFile::Line* CDeviceFile::LastLine() {
    QList<Line>& lines = m_sections[m_last].lines;
    return lines.isEmpty() ? nullptr : &lines.last();
}

QStringList CDeviceFile::SectionNames() const {
    QStringList names;
    for (int i = m_sections.at(0).next; i >= 0; i = m_sections.at(i).next)
        names << m_sections.at(i).lines.first().name;
    return names;
}

bool CDeviceFile::HasSection(const QString& section) const {
    return FindSection(section) >= 0;
}

int CDeviceFile::SectionLine(const QString& section) const {
    const int found = FindSection(section);
    return found < 0 ? 0 : LinesBefore(found) + 1;
}

QList<CDeviceFile::Entry> CDeviceFile::Entries(const QString& section) const {
    QList<Entry> entries;
    const int found = FindSection(section);
    if (found < 0) return entries;
    const int first = LinesBefore(found);
    const QList<Line>& lines = m_sections.at(found).lines;
    for (int i = 1; i < lines.size(); ++i) {
        const Line& line = lines.at(i);
        if (line.kind == LineKind::Entry)
            entries.append(Entry{line.name, line.value, first + i + 1});
    }
    return entries;
}

std::optional<QString> CDeviceFile::Value(const QString& section, const QString& key) const {
    const int found = FindSection(section);
    const int at = found < 0 ? -1 : FindKey(found, key);
    if (at < 0) return std::nullopt;
    return m_sections.at(found).lines.at(at).value;
}

int CDeviceFile::EntryLine(const QString& section, const QString& key) const {
    const int found = FindSection(section);
    const int at = found < 0 ? -1 : FindKey(found, key);
    return at < 0 ? 0 : LinesBefore(found) + at + 1;
}

QByteArray CDeviceFile::Encode(const QString& text) const {
    return m_utf8 ? text.toUtf8() : text.toLatin1();
}

CDeviceFile::LineEnd CDeviceFile::NewLineEnd() const {
    // Only the last line of a file can lack its end: the first line that has one says.
    for (int i = 0; i >= 0; i = m_sections.at(i).next) {
        for (const Line& line : m_sections.at(i).lines) {
            if (line.end != LineEnd::None) return line.end;
        }
    }
    return LineEnd::CrLf;
}

namespace {

bool IsLatin1(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

bool IsTrimmed(const QString& text) { return text == text.trimmed(); }

}  // namespace

bool CDeviceFile::AddSection(const QString& section) {
    if (FindSection(section) >= 0) return true;
    if (section.isEmpty() || !FitsOneLine(section) || !IsTrimmed(section) ||
        section.contains(QLatin1Char(']')) || (!m_utf8 && !IsLatin1(section))) {
        return false;
    }
    const LineEnd end = NewLineEnd();
    Line* last = LastLine();
    const bool openEnd = last && last->end == LineEnd::None;
    if (openEnd) last->end = end;
    if (last && last->kind != LineKind::Blank) {
        m_sections[m_last].lines.append(Line{LineKind::Blank, {}, end, {}, {}, 0, 0});
        CountLines(m_last, 1);
        if (m_sections[m_last].lines.size() == kScannedLines + 1) IndexKeys(m_last);
    }
    // A file that ended without a line end still does.
    const LineEnd headerEnd = openEnd ? LineEnd::None : end;
    Section added;
    added.lines.append(
        Line{LineKind::Section, '[' + Encode(section) + ']', headerEnd, section, {}, 0, 0});
    AppendSection(std::move(added));
    return true;
}

bool CDeviceFile::SetValue(const QString& section, const QString& key, const QString& value) {
    if (key.isEmpty() || !IsTrimmed(key) || key.contains(QLatin1Char('=')) ||
        key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('[')) ||
        !FitsOneLine(key) || !FitsOneLine(value) ||
        (!m_utf8 && (!IsLatin1(key) || !IsLatin1(value)))) {
        return false;
    }
    if (const int found = FindSection(section); found >= 0) {
        if (const int existing = FindKey(found, key); existing >= 0) {
            Line& line = m_sections[found].lines[existing];
            const QByteArray bytes = Encode(value);
            line.text = line.text.left(line.valueBegin) + bytes +
                        line.text.mid(line.valueBegin + line.valueLength);
            line.valueLength = bytes.size();
            line.value = value;
            return true;
        }
    }
    if (!AddSection(section)) return false;
    const int found = FindSection(section);
    const QByteArray keyBytes = Encode(key);
    const QByteArray valueBytes = Encode(value);
    Line line{LineKind::Entry, keyBytes + '=' + valueBytes, NewLineEnd(), key, value,
              keyBytes.size() + 1, valueBytes.size()};
    QList<Line>& lines = m_sections[found].lines;
    // After the section's last entry or comment, so that the blank lines before the next
    // section stay where they are; only blank lines move, and no key indexes one.
    qsizetype at = lines.size();
    while (at > 1 && lines.at(at - 1).kind == LineKind::Blank) --at;
    if (found == m_last && at == lines.size() && lines.last().end == LineEnd::None) {
        lines.last().end = line.end;
        line.end = LineEnd::None;
    }
    lines.insert(at, std::move(line));
    if (lines.size() == kScannedLines + 1)
        IndexKeys(found);
    else if (lines.size() > kScannedLines)
        m_sections[found].keys.insert(Fold(key), int(at));
    CountLines(found, 1);
    return true;
}

bool CDeviceFile::RemoveSection(const QString& section) {
    const int found = FindSection(section);
    if (found < 0) return false;
    Section& removed = m_sections[found];
    const bool last = found == m_last;
    const LineEnd lastEnd = removed.lines.last().end;
    const QString folded = Fold(removed.lines.first().name);
    CountLines(found, -int(removed.lines.size()));
    removed.lines = {};
    removed.keys = {};
    const int previous = removed.previous;
    const int next = removed.next;
    m_sections[previous].next = next;
    if (next >= 0) m_sections[next].previous = previous;
    if (last) m_last = previous;
    QList<Line>& before = m_sections[previous].lines;
    if (!before.isEmpty() && before.last().kind == LineKind::Blank) {
        before.removeLast();
        CountLines(previous, -1);
    }
    const auto named = m_sectionIndex.find(folded);
    named->removeFirst();
    if (named->isEmpty()) m_sectionIndex.erase(named);
    // The file still ends as it ended.
    if (last) {
        if (Line* line = LastLine()) line->end = lastEnd;
    }
    return true;
}

bool CDeviceFile::RemoveKey(const QString& section, const QString& key) {
    return RemoveEntries(section, key, false) > 0;
}

int CDeviceFile::RemoveKeys(const QString& section, const QString& key) {
    return RemoveEntries(section, key, true);
}

int CDeviceFile::RemoveEntries(const QString& section, const QString& key, bool every) {
    const int found = FindSection(section);
    const int first = found < 0 ? -1 : FindKey(found, key);
    if (first < 0) return 0;
    QList<Line>& lines = m_sections[found].lines;
    const LineEnd lastEnd = lines.last().end;
    qsizetype kept = first;
    for (qsizetype i = first + 1; i < lines.size(); ++i) {
        if (every && lines.at(i).kind == LineKind::Entry && SameName(lines.at(i).name, key))
            continue;
        lines[kept++] = std::move(lines[i]);
    }
    const int removed = int(lines.size() - kept);
    lines.resize(kept);
    // The file still ends as it ended.
    if (found == m_last) lines.last().end = lastEnd;
    IndexKeys(found);
    CountLines(found, -removed);
    return removed;
}

bool ParseDeviceFile(const QByteArray& bytes, const QString& name, CDeviceFile* file,
                     CDeviceFileError* error) {
    CDeviceFileError ignored;
    if (!error) error = &ignored;
    const auto fail = [&](int line, const QString& text) {
        *error = CDeviceFileError{name, line, text};
        return false;
    };
    CDeviceFile parsed;
    parsed.m_name = name;
    qsizetype pos = 0;
    if (bytes.startsWith(kUtf8Bom)) {
        parsed.m_bom = QByteArray(kUtf8Bom);
        pos = parsed.m_bom.size();
    }
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(QByteArrayView(bytes).sliced(pos));
        Q_UNUSED(decoded)
        parsed.m_utf8 = !utf8.hasError();
    }
    const auto decode = [&](const QByteArray& text, qsizetype from, qsizetype to) {
        const QByteArrayView part = QByteArrayView(text).sliced(from, to - from);
        return parsed.m_utf8 ? QString::fromUtf8(part) : QString::fromLatin1(part);
    };
    // The lines before the first header, then each section.
    bool lead = true;
    QList<CDeviceFile::Line> read;
    const auto flush = [&] {
        // Each section's list just as long as it is: most hold a few lines.
        CDeviceFile::Section section;
        section.lines.reserve(read.size());
        for (CDeviceFile::Line& line : read) section.lines.append(std::move(line));
        read.clear();
        if (lead) {
            parsed.m_sections[0].lines = std::move(section.lines);
            parsed.CountLines(0, int(parsed.m_sections[0].lines.size()));
            lead = false;
        } else {
            parsed.AppendSection(std::move(section));
        }
    };
    bool inSection = false;
    int number = 0;
    while (pos < bytes.size()) {
        if (++number > kMaxDeviceFileLines) {
            return fail(0, QStringLiteral("it has more than %1 lines").arg(kMaxDeviceFileLines));
        }
        const qsizetype newline = bytes.indexOf('\n', pos);
        CDeviceFile::Line line;
        qsizetype stop = newline < 0 ? bytes.size() : newline;
        if (newline < 0) {
            line.end = CDeviceFile::LineEnd::None;
        } else if (stop > pos && bytes.at(stop - 1) == '\r') {
            line.end = CDeviceFile::LineEnd::CrLf;
            --stop;
        } else {
            line.end = CDeviceFile::LineEnd::Lf;
        }
        line.text = bytes.mid(pos, stop - pos);
        pos = newline < 0 ? bytes.size() : newline + 1;

        const QByteArray& text = line.text;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (!IsControl(byte)) continue;
            return fail(number, byte == 0 ? QStringLiteral("NUL byte: this is no text file")
                                          : QStringLiteral("control byte 0x%1: this is no text file")
                                                .arg(byte, 2, 16, QLatin1Char('0')));
        }
        const qsizetype begin = SkipBlanks(text, 0, text.size());
        const qsizetype end = TrimEnd(text, begin, text.size());
        if (begin == end) {
            line.kind = CDeviceFile::LineKind::Blank;
        } else if (text.at(begin) == ';') {
            line.kind = CDeviceFile::LineKind::Comment;
        } else if (text.at(begin) == '[') {
            if (text.at(end - 1) != ']') {
                return fail(number, QStringLiteral("a section header must end with ']'"));
            }
            const qsizetype nameBegin = SkipBlanks(text, begin + 1, end - 1);
            const qsizetype nameEnd = TrimEnd(text, nameBegin, end - 1);
            if (nameBegin == nameEnd) return fail(number, QStringLiteral("section without a name"));
            line.kind = CDeviceFile::LineKind::Section;
            line.name = decode(text, nameBegin, nameEnd);
            inSection = true;
        } else {
            const qsizetype equals = text.indexOf('=', begin);
            if (equals < 0) {
                return fail(number, QStringLiteral("neither a section [name], an entry key=value "
                                                   "nor a comment ;text"));
            }
            const qsizetype keyEnd = TrimEnd(text, begin, equals);
            if (keyEnd == begin) return fail(number, QStringLiteral("entry without a key"));
            if (!inSection) {
                return fail(number, QStringLiteral("entry before the first section"));
            }
            line.kind = CDeviceFile::LineKind::Entry;
            line.name = decode(text, begin, keyEnd);
            line.valueBegin = SkipBlanks(text, equals + 1, text.size());
            line.valueLength = TrimEnd(text, line.valueBegin, text.size()) - line.valueBegin;
            line.value = decode(text, line.valueBegin, line.valueBegin + line.valueLength);
        }
        if (line.kind == CDeviceFile::LineKind::Section) flush();
        read.append(std::move(line));
    }
    flush();
    *file = std::move(parsed);
    return true;
}

bool ReadDeviceFile(const QString& path, CDeviceFile* file, CDeviceFileError* error) {
    QByteArray bytes;
    QString reason;
    if (!ReadRegularFile(path, kMaxDeviceFileBytes, &bytes, &reason)) {
        if (error) *error = CDeviceFileError{path, 0, reason};
        return false;
    }
    return ParseDeviceFile(bytes, path, file, error);
}

// ---------------------------------------------------------------------------------------------
// The rules

namespace {

// An integer as the format writes it (dtm/node_id_value.h): the one reading of numbers.
using Integer = DeviceInteger;

std::optional<Integer> ParseInteger(const QString& written) { return ParseDeviceInteger(written); }

std::optional<std::uint64_t> ParseUnsigned(const QString& text, std::uint64_t max) {
    const auto number = ParseInteger(text);
    if (!number || number->negative || number->magnitude > max) return std::nullopt;
    return number->magnitude;
}

enum class TypeKind { Boolean, Signed, Unsigned, Real, Other };

struct TypeInfo {
    std::uint16_t code;
    const char* name;
    TypeKind kind;
    int bits;
};

// The standard data types, with the range their values take.
constexpr TypeInfo kTypes[] = {
    {0x0001, "BOOLEAN", TypeKind::Boolean, 1},
    {0x0002, "INTEGER8", TypeKind::Signed, 8},
    {0x0003, "INTEGER16", TypeKind::Signed, 16},
    {0x0004, "INTEGER32", TypeKind::Signed, 32},
    {0x0005, "UNSIGNED8", TypeKind::Unsigned, 8},
    {0x0006, "UNSIGNED16", TypeKind::Unsigned, 16},
    {0x0007, "UNSIGNED32", TypeKind::Unsigned, 32},
    {0x0008, "REAL32", TypeKind::Real, 32},
    {0x0009, "VISIBLE_STRING", TypeKind::Other, 0},
    {0x000A, "OCTET_STRING", TypeKind::Other, 0},
    {0x000B, "UNICODE_STRING", TypeKind::Other, 0},
    {0x000C, "TIME_OF_DAY", TypeKind::Other, 0},
    {0x000D, "TIME_DIFFERENCE", TypeKind::Other, 0},
    {0x000F, "DOMAIN", TypeKind::Other, 0},
    {0x0010, "INTEGER24", TypeKind::Signed, 24},
    {0x0011, "REAL64", TypeKind::Real, 64},
    {0x0012, "INTEGER40", TypeKind::Signed, 40},
    {0x0013, "INTEGER48", TypeKind::Signed, 48},
    {0x0014, "INTEGER56", TypeKind::Signed, 56},
    {0x0015, "INTEGER64", TypeKind::Signed, 64},
    {0x0016, "UNSIGNED24", TypeKind::Unsigned, 24},
    {0x0018, "UNSIGNED40", TypeKind::Unsigned, 40},
    {0x0019, "UNSIGNED48", TypeKind::Unsigned, 48},
    {0x001A, "UNSIGNED56", TypeKind::Unsigned, 56},
    {0x001B, "UNSIGNED64", TypeKind::Unsigned, 64},
    {0x0020, "PDO_COMMUNICATION_PARAMETER", TypeKind::Other, 0},
    {0x0021, "PDO_MAPPING", TypeKind::Other, 0},
    {0x0022, "SDO_PARAMETER", TypeKind::Other, 0},
    {0x0023, "IDENTITY", TypeKind::Other, 0},
};

const TypeInfo* FindType(std::uint16_t code) {
    for (const TypeInfo& type : kTypes) {
        if (type.code == code) return &type;
    }
    return nullptr;
}

// Data types a file may define itself, as DEFTYPE or DEFSTRUCT objects at their index.
constexpr std::uint16_t kLastDefinableType = 0x025F;

std::uint64_t MaxOf(int bits) {
    return bits >= 64 ? std::numeric_limits<std::uint64_t>::max()
                      : (std::uint64_t(1) << bits) - 1;
}

// The number as the signed value it stands for in `type`; nullopt when it is outside the
// type's range. A hexadecimal number of a signed type is its bit pattern (0xFF is -1 for
// INTEGER8).
std::optional<Integer> InType(const Integer& number, const TypeInfo& type) {
    const std::uint64_t all = MaxOf(type.bits);
    switch (type.kind) {
    case TypeKind::Boolean:
    case TypeKind::Unsigned:
        if (number.negative || number.magnitude > all) return std::nullopt;
        return number;
    case TypeKind::Signed: {
        const std::uint64_t half = std::uint64_t(1) << (type.bits - 1);
        if (number.hex && !number.negative) {
            if (number.magnitude > all) return std::nullopt;
            if (number.magnitude < half) return number;
            return Integer{true, (all - number.magnitude) + 1, true};
        }
        if (number.negative ? number.magnitude > half : number.magnitude >= half)
            return std::nullopt;
        return number;
    }
    case TypeKind::Real:
    case TypeKind::Other:
        break;
    }
    return number;
}

bool Less(const Integer& a, const Integer& b) {
    if (a.negative != b.negative) return a.negative;
    return a.negative ? a.magnitude > b.magnitude : a.magnitude < b.magnitude;
}

QString RangeText(const TypeInfo& type) {
    if (type.kind == TypeKind::Signed) {
        const std::uint64_t half = std::uint64_t(1) << (type.bits - 1);
        return QStringLiteral("-%1 to %2").arg(half).arg(half - 1);
    }
    return QStringLiteral("0 to %1").arg(MaxOf(type.bits));
}

struct ObjectName {
    enum Kind { None, Object, Sub, Names, Values, Denotations };
    Kind kind = None;
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
};

ObjectName ParseObjectName(const QString& name) {
    static const QRegularExpression kPattern(
        QStringLiteral("^([0-9A-F]{4})(?:(SUB)([0-9A-F]{1,2})|(NAME|VALUE|DENOTATION))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kPattern.match(name);
    if (!match.hasMatch()) return {};
    ObjectName parsed;
    parsed.index = static_cast<std::uint16_t>(match.captured(1).toUInt(nullptr, 16));
    if (match.capturedLength(2) > 0) {
        parsed.kind = ObjectName::Sub;
        parsed.subIndex = static_cast<std::uint8_t>(match.captured(3).toUInt(nullptr, 16));
    } else if (match.capturedLength(4) > 0) {
        const QString suffix = match.captured(4).toLower();
        parsed.kind = suffix == QLatin1String("name")    ? ObjectName::Names
                      : suffix == QLatin1String("value") ? ObjectName::Values
                                                         : ObjectName::Denotations;
    } else {
        parsed.kind = ObjectName::Object;
    }
    return parsed;
}

QString SectionOf(std::uint16_t index) {
    return QString::number(index, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

const char* const kObjectLists[] = {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"};

constexpr std::uint8_t kNull = 0x0;
constexpr std::uint8_t kDomain = 0x2;
constexpr std::uint8_t kDefType = 0x5;
constexpr std::uint8_t kDefStruct = 0x6;

bool HasSubIndices(std::uint8_t objectType) {
    return objectType == DictionaryObject::kArray || objectType == DictionaryObject::kRecord ||
           objectType == kDefStruct;
}

const char* const kAccessTypes[] = {"ro", "wo", "rw", "rwr", "rww", "const"};

const char* const kFileInfoKeys[] = {
    "FileName",         "FileVersion",      "FileRevision", "EDSVersion",
    "Description",      "CreationTime",     "CreationDate", "CreatedBy",
    "ModificationTime", "ModificationDate", "ModifiedBy",
};
const char* const kDeviceInfoKeys[] = {
    "VendorName",         "ProductName",       "BaudRate_10",
    "BaudRate_20",        "BaudRate_50",       "BaudRate_125",
    "BaudRate_250",       "BaudRate_500",      "BaudRate_800",
    "BaudRate_1000",      "SimpleBootUpMaster", "SimpleBootUpSlave",
    "Granularity",        "DynamicChannelsSupported", "GroupMessaging",
    "NrOfRXPDO",          "NrOfTXPDO",         "LSS_Supported",
};
// The keys of [DeviceInfo] that answer yes (1) or no (0).
const char* const kDeviceInfoFlags[] = {
    "BaudRate_10",        "BaudRate_20",       "BaudRate_50",  "BaudRate_125",
    "BaudRate_250",       "BaudRate_500",      "BaudRate_800", "BaudRate_1000",
    "SimpleBootUpMaster", "SimpleBootUpSlave", "DynamicChannelsSupported",
    "GroupMessaging",     "LSS_Supported",
};

// What the rules need to know of the file, gathered in one pass over its sections.
struct Dictionary {
    // Object sections by index, and the sub-index sections of each index.
    std::map<std::uint16_t, QString> objects;
    std::map<std::uint16_t, std::map<std::uint8_t, QString>> subs;
    std::map<std::uint16_t, QString> names;
    std::map<std::uint16_t, QString> values;

    explicit Dictionary(const CDeviceFile& file) {
        for (const QString& section : file.SectionNames()) {
            const ObjectName name = ParseObjectName(section);
            switch (name.kind) {
            case ObjectName::Object:
                objects.emplace(name.index, section);
                break;
            case ObjectName::Sub:
                subs[name.index].emplace(name.subIndex, section);
                break;
            case ObjectName::Names:
                names.emplace(name.index, section);
                break;
            case ObjectName::Values:
                values.emplace(name.index, section);
                break;
            case ObjectName::Denotations:
            case ObjectName::None:
                break;
            }
        }
    }
};

class Checker {
public:
    explicit Checker(const CDeviceFile& file) : m_file(file), m_dictionary(file) {}

    QList<CDeviceFileFinding> Run() {
        for (const char* section : {"FileInfo", "DeviceInfo", "MandatoryObjects"}) {
            if (!m_file.HasSection(QString::fromLatin1(section)))
                Error(0, QStringLiteral("there is no section [%1]").arg(QLatin1String(section)));
        }
        MissingKeys(QStringLiteral("FileInfo"), kFileInfoKeys);
        MissingKeys(QStringLiteral("DeviceInfo"), kDeviceInfoKeys);
        for (const char* key : kDeviceInfoFlags) Flag(QStringLiteral("DeviceInfo"), key);
        for (const char* list : kObjectLists) ObjectList(QString::fromLatin1(list));
        for (const auto& [index, section] : m_dictionary.objects) {
            if (!m_listed.contains(index)) {
                Warning(m_file.SectionLine(section),
                        QStringLiteral("object %1 is in no object list").arg(SectionOf(index)));
            }
            Object(index, section);
        }
        for (const auto& [index, subs] : m_dictionary.subs) {
            if (m_dictionary.objects.count(index)) continue;
            for (const auto& [subIndex, section] : subs) {
                Warning(m_file.SectionLine(section),
                        QStringLiteral("[%1] has no object section [%2]")
                            .arg(section, SectionOf(index)));
            }
        }
        WrittenTwice();
        DummyUsage();
        Comments();
        Commissioning();
        std::stable_sort(m_findings.begin(), m_findings.end(),
                         [](const CDeviceFileFinding& a, const CDeviceFileFinding& b) {
                             return a.line < b.line;
                         });
        return m_findings;
    }

private:
    void Error(int line, const QString& text) {
        m_findings.append({CDeviceFileFinding::Severity::Error, line, text});
    }
    void Warning(int line, const QString& text) {
        m_findings.append({CDeviceFileFinding::Severity::Warning, line, text});
    }

    template <std::size_t N>
    void MissingKeys(const QString& section, const char* const (&keys)[N]) {
        if (!m_file.HasSection(section)) return;
        for (const char* key : keys) {
            if (m_file.EntryLine(section, QString::fromLatin1(key)) == 0) {
                Warning(m_file.SectionLine(section),
                        QStringLiteral("[%1] has no %2").arg(section, QLatin1String(key)));
            }
        }
    }

    // A key that, when present, is 0 or 1.
    void Flag(const QString& section, const char* key) {
        const QString name = QString::fromLatin1(key);
        const auto value = m_file.Value(section, name);
        if (!value || ParseUnsigned(*value, 1)) return;
        Warning(m_file.EntryLine(section, name),
                QStringLiteral("%1=%2 must be 0 or 1").arg(name, *value));
    }

    void ObjectList(const QString& list) {
        if (!m_file.HasSection(list)) return;
        const int header = m_file.SectionLine(list);
        const QString countKey = QStringLiteral("SupportedObjects");
        const auto countText = m_file.Value(list, countKey);
        if (!countText) {
            Error(header, QStringLiteral("[%1] has no SupportedObjects").arg(list));
            return;
        }
        const auto count = ParseUnsigned(*countText, 0xFFFF);
        if (!count) {
            Error(m_file.EntryLine(list, countKey),
                  QStringLiteral("SupportedObjects=%1 is no number of objects (0 to 65535)")
                      .arg(*countText));
            return;
        }
        for (std::uint64_t i = 1; i <= *count; ++i) {
            const QString key = QString::number(i);
            const auto value = m_file.Value(list, key);
            if (!value) {
                Error(header, QStringLiteral("[%1] has SupportedObjects=%2 but no entry %3")
                                  .arg(list, *countText, key));
                continue;
            }
            const int line = m_file.EntryLine(list, key);
            const auto index = ParseUnsigned(*value, 0xFFFF);
            if (!index || *index == 0) {
                Error(line, QStringLiteral("%1=%2 is no object index").arg(key, *value));
                continue;
            }
            const auto object = static_cast<std::uint16_t>(*index);
            if (m_listed.contains(object)) {
                Warning(line, QStringLiteral("object %1 is listed twice").arg(SectionOf(object)));
            }
            m_listed.insert(object);
            if (!m_dictionary.objects.count(object)) {
                Error(line, QStringLiteral("%1=%2 names an object without a section [%3]")
                                .arg(key, *value, SectionOf(object)));
            }
        }
        for (const CDeviceFile::Entry& entry : m_file.Entries(list)) {
            const auto number = ParseUnsigned(entry.key, 0xFFFF);
            if (number && *number > *count && QString::number(*number) == entry.key) {
                Warning(entry.line, QStringLiteral("%1=%2 is beyond SupportedObjects=%3")
                                        .arg(entry.key, entry.value, *countText));
            }
        }
    }

    // The object type the section states (absent: VAR), or nullopt after an error.
    std::optional<std::uint8_t> ObjectType(const QString& section) {
        const auto text = m_file.Value(section, QStringLiteral("ObjectType"));
        if (!text) return DictionaryObject::kVar;
        const auto code = ParseUnsigned(*text, 0xFF);
        if (!code || (*code != kNull && *code != kDomain && *code != kDefType &&
                      *code != kDefStruct && *code != DictionaryObject::kVar &&
                      *code != DictionaryObject::kArray && *code != DictionaryObject::kRecord)) {
            Error(m_file.EntryLine(section, QStringLiteral("ObjectType")),
                  QStringLiteral("ObjectType=%1 is no object type").arg(*text));
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(*code);
    }

    void Object(std::uint16_t index, const QString& section) {
        const int header = m_file.SectionLine(section);
        if (!m_file.Value(section, QStringLiteral("ParameterName")))
            Error(header, QStringLiteral("[%1] has no ParameterName").arg(section));
        const auto type = ObjectType(section);
        if (!type || *type == kNull) return;
        const auto subsIt = m_dictionary.subs.find(index);
        const std::size_t subCount = subsIt == m_dictionary.subs.end() ? 0 : subsIt->second.size();
        const auto compactText = m_file.Value(section, QStringLiteral("CompactSubObj"));
        std::uint64_t compact = 0;
        if (compactText) {
            const auto number = ParseUnsigned(*compactText, 0xFE);
            if (!number) {
                Error(m_file.EntryLine(section, QStringLiteral("CompactSubObj")),
                      QStringLiteral("CompactSubObj=%1 is no number of sub-indices (0 to 254)")
                          .arg(*compactText));
                return;
            }
            compact = *number;
        }
        if (!HasSubIndices(*type)) {
            if (subCount > 0) {
                Warning(header,
                        QStringLiteral("[%1] is no ARRAY or RECORD but has sub-index sections")
                            .arg(section));
            }
            Variable(section);
            return;
        }
        if (compact > 0) {
            if (subCount > 0) {
                Warning(header, QStringLiteral("[%1] has CompactSubObj and sub-index sections")
                                    .arg(section));
            }
            Variable(section);
            CompactTable(m_dictionary.names, index, compact);
            CompactTable(m_dictionary.values, index, compact);
            return;
        }
        const auto subNumberText = m_file.Value(section, QStringLiteral("SubNumber"));
        if (!subNumberText) {
            Warning(header, QStringLiteral("[%1] has no SubNumber").arg(section));
        } else {
            const int line = m_file.EntryLine(section, QStringLiteral("SubNumber"));
            const auto subNumber = ParseUnsigned(*subNumberText, 0xFF);
            if (!subNumber) {
                Error(line, QStringLiteral("SubNumber=%1 is no number of sub-indices (0 to 255)")
                                .arg(*subNumberText));
            } else if (*subNumber != subCount) {
                Warning(line, QStringLiteral("SubNumber=%1 but there are %2 sub-index sections")
                                  .arg(*subNumberText)
                                  .arg(subCount));
            }
        }
        if (subsIt == m_dictionary.subs.end()) return;
        for (const auto& [subIndex, subSection] : subsIt->second) {
            if (!m_file.Value(subSection, QStringLiteral("ParameterName"))) {
                Error(m_file.SectionLine(subSection),
                      QStringLiteral("[%1] has no ParameterName").arg(subSection));
            }
            const auto subType = ObjectType(subSection);
            if (subType && *subType != DictionaryObject::kVar && *subType != kDomain) {
                Error(m_file.EntryLine(subSection, QStringLiteral("ObjectType")),
                      QStringLiteral("a sub-index is a VAR, not ObjectType=%1")
                          .arg(*m_file.Value(subSection, QStringLiteral("ObjectType"))));
            }
            Variable(subSection);
        }
    }

    // [xxxxName] or [xxxxValue] of a compact object: NrOfEntries and one entry per sub-index.
    void CompactTable(const std::map<std::uint16_t, QString>& tables, std::uint16_t index,
                      std::uint64_t compact) {
        const auto it = tables.find(index);
        if (it == tables.end()) return;
        const QString& section = it->second;
        const QString countKey = QStringLiteral("NrOfEntries");
        const auto count = m_file.Value(section, countKey);
        int entries = 0;
        for (const CDeviceFile::Entry& entry : m_file.Entries(section)) {
            if (entry.key.compare(countKey, Qt::CaseInsensitive) == 0) continue;
            ++entries;
            const auto subIndex = ParseUnsigned(entry.key, 0xFE);
            if (!subIndex || *subIndex == 0 || *subIndex > compact) {
                Warning(entry.line, QStringLiteral("%1 is no sub-index of the compact object "
                                                   "(1 to %2)")
                                        .arg(entry.key)
                                        .arg(compact));
            }
        }
        if (!count) {
            Warning(m_file.SectionLine(section),
                    QStringLiteral("[%1] has no NrOfEntries").arg(section));
        } else if (ParseUnsigned(*count, 0xFE) != std::optional<std::uint64_t>(entries)) {
            Warning(m_file.EntryLine(section, countKey),
                    QStringLiteral("NrOfEntries=%1 but there are %2 entries")
                        .arg(*count)
                        .arg(entries));
        }
    }

    bool KnownType(std::uint16_t code) const {
        if (FindType(code)) return true;
        return code >= 0x0001 && code <= kLastDefinableType && m_dictionary.objects.count(code);
    }

    // The keys of one variable: an object of type VAR or one sub-index.
    void Variable(const QString& section) {
        const int header = m_file.SectionLine(section);
        const auto dataTypeText = m_file.Value(section, QStringLiteral("DataType"));
        const TypeInfo* type = nullptr;
        if (!dataTypeText) {
            Error(header, QStringLiteral("[%1] has no DataType").arg(section));
        } else {
            const int line = m_file.EntryLine(section, QStringLiteral("DataType"));
            const auto code = ParseUnsigned(*dataTypeText, 0xFFFF);
            if (!code) {
                Error(line, QStringLiteral("DataType=%1 is no data type number").arg(*dataTypeText));
            } else if (!KnownType(static_cast<std::uint16_t>(*code))) {
                Warning(line, QStringLiteral("DataType=%1 is no standard data type and the file "
                                             "does not define it")
                                  .arg(*dataTypeText));
            } else {
                type = FindType(static_cast<std::uint16_t>(*code));
            }
        }
        const auto access = m_file.Value(section, QStringLiteral("AccessType"));
        if (!access) {
            Error(header, QStringLiteral("[%1] has no AccessType").arg(section));
        } else if (std::none_of(std::begin(kAccessTypes), std::end(kAccessTypes),
                                [&](const char* known) {
                                    return access->compare(QLatin1String(known),
                                                           Qt::CaseInsensitive) == 0;
                                })) {
            Error(m_file.EntryLine(section, QStringLiteral("AccessType")),
                  QStringLiteral("AccessType=%1 is none of ro, wo, rw, rwr, rww, const")
                      .arg(*access));
        }
        if (!m_file.Value(section, QStringLiteral("PDOMapping")))
            Warning(header, QStringLiteral("[%1] has no PDOMapping").arg(section));
        else
            Flag(section, "PDOMapping");
        if (!type) return;
        std::optional<Integer> low, high, def;
        Value(section, "LowLimit", *type, &low);
        Value(section, "HighLimit", *type, &high);
        Value(section, "DefaultValue", *type, &def);
        Value(section, "ParameterValue", *type, nullptr);
        if (low && high && Less(*high, *low)) {
            Warning(m_file.EntryLine(section, QStringLiteral("HighLimit")),
                    QStringLiteral("HighLimit is below LowLimit"));
        }
        if (def && ((low && Less(*def, *low)) || (high && Less(*high, *def)))) {
            Warning(m_file.EntryLine(section, QStringLiteral("DefaultValue")),
                    QStringLiteral("DefaultValue is outside LowLimit to HighLimit"));
        }
    }

    // A value of the variable's type: a plain number within the type's range; one with
    // $NODEID within it for every node id. `plain` receives a plain integer's value.
    void Value(const QString& section, const char* key, const TypeInfo& type,
               std::optional<Integer>* plain) {
        const QString name = QString::fromLatin1(key);
        const auto text = m_file.Value(section, name);
        if (!text || text->isEmpty() || type.kind == TypeKind::Other) return;
        const int line = m_file.EntryLine(section, name);
        const auto outside = [&](const QString& what) {
            Error(line, QStringLiteral("%1=%2 %3 of %4 (%5)")
                            .arg(name, *text, what, QLatin1String(type.name), RangeText(type)));
        };
        if (type.kind == TypeKind::Real) {
            bool ok = false;
            (void)text->toDouble(&ok);
            if (!ok && !ParseInteger(*text)) {
                Error(line, QStringLiteral("%1=%2 is no number of %3")
                                .arg(name, *text, QLatin1String(type.name)));
            }
            return;
        }
        if (const CNodeIdValue withNode(*text); withNode.NamesNodeId()) {
            if (!withNode.Error().isEmpty()) {
                Error(line, QStringLiteral("%1=%2: %3").arg(name, *text, withNode.Error()));
                return;
            }
            for (int node = 1; node <= 127; ++node) {
                if (!InType(*withNode.ForNode(node), type)) {
                    outside(QStringLiteral("is for node id %1 outside the range").arg(node));
                    return;
                }
            }
            return;
        }
        const auto number = ParseInteger(*text);
        if (!number) {
            Error(line, QStringLiteral("%1=%2 is no number of %3")
                            .arg(name, *text, QLatin1String(type.name)));
            return;
        }
        const auto value = InType(*number, type);
        if (!value) {
            outside(QStringLiteral("is outside the range"));
            return;
        }
        if (plain) *plain = value;
    }

    // A section or a key written twice: look-ups see the first, so the second is lost.
    void WrittenTwice() {
        QSet<QString> sections;
        QSet<QString> keys;
        QString section;
        m_file.ForEachLine([&](int number, const CDeviceFile::Line& line) {
            if (line.kind == CDeviceFile::LineKind::Section) {
                section = line.name;
                keys.clear();
                if (Contains(&sections, line.name)) {
                    Warning(number, QStringLiteral("[%1] is written twice; what the second holds "
                                                   "is not read")
                                        .arg(line.name));
                }
                if (line.name.compare(QLatin1String("DeviceCommissioning"), Qt::CaseInsensitive) ==
                    0) {
                    Warning(number, QStringLiteral("[%1] is not read: the format spells it "
                                                   "[DeviceComissioning]")
                                        .arg(line.name));
                }
            } else if (line.kind == CDeviceFile::LineKind::Entry && Contains(&keys, line.name)) {
                Warning(number, QStringLiteral("%1 is written twice in [%2]; the first counts")
                                    .arg(line.name, section));
            }
        });
    }

    // Whether the set held `name` (without regard to case) before; it does afterwards.
    static bool Contains(QSet<QString>* names, const QString& name) {
        const QString folded = name.toCaseFolded();
        if (names->contains(folded)) return true;
        names->insert(folded);
        return false;
    }

    void DummyUsage() {
        static const QRegularExpression kDummy(QStringLiteral("^Dummy([0-9A-Fa-f]{4})$"));
        const QString section = QStringLiteral("DummyUsage");
        for (const CDeviceFile::Entry& entry : m_file.Entries(section)) {
            const auto match = kDummy.match(entry.key);
            if (!match.hasMatch() || !KnownType(std::uint16_t(match.captured(1).toUInt(nullptr, 16)))) {
                Warning(entry.line,
                        QStringLiteral("%1 is no DummyNNNN of a data type").arg(entry.key));
            } else if (!ParseUnsigned(entry.value, 1)) {
                Warning(entry.line,
                        QStringLiteral("%1=%2 must be 0 or 1").arg(entry.key, entry.value));
            }
        }
    }

    void Comments() {
        const QString section = QStringLiteral("Comments");
        if (!m_file.HasSection(section)) return;
        const auto lines = m_file.Value(section, QStringLiteral("Lines"));
        if (!lines) {
            Warning(m_file.SectionLine(section), QStringLiteral("[Comments] has no Lines"));
            return;
        }
        const auto count = ParseUnsigned(*lines, 0xFFFF);
        if (!count) {
            Warning(m_file.EntryLine(section, QStringLiteral("Lines")),
                    QStringLiteral("Lines=%1 is no number of lines (0 to 65535)").arg(*lines));
            return;
        }
        for (std::uint64_t i = 1; i <= *count; ++i) {
            if (!m_file.Value(section, QStringLiteral("Line%1").arg(i))) {
                Warning(m_file.SectionLine(section),
                        QStringLiteral("[Comments] has Lines=%1 but no Line%2").arg(*lines).arg(i));
            }
        }
    }

    void Commissioning() {
        const QString section = QStringLiteral("DeviceComissioning");
        const auto node = m_file.Value(section, QStringLiteral("NodeID"));
        if (node && !node->isEmpty()) {
            const auto id = ParseUnsigned(*node, 127);
            if (!id || *id == 0) {
                Error(m_file.EntryLine(section, QStringLiteral("NodeID")),
                      QStringLiteral("NodeID=%1 is no node id (1 to 127)").arg(*node));
            }
        }
        const auto rate = m_file.Value(section, QStringLiteral("Baudrate"));
        if (rate && !rate->isEmpty()) {
            const auto kbits = ParseUnsigned(*rate, 1000);
            if (!kbits || !CDeviceDescription::StandardBaudRates().contains(int(*kbits))) {
                Warning(m_file.EntryLine(section, QStringLiteral("Baudrate")),
                        QStringLiteral("Baudrate=%1 is no CANopen bit rate (kbit/s)").arg(*rate));
            }
        }
        Flag(section, "CANopenManager");
    }

    const CDeviceFile& m_file;
    Dictionary m_dictionary;
    QSet<std::uint16_t> m_listed;
    QList<CDeviceFileFinding> m_findings;
};

}  // namespace

QList<CDeviceFileFinding> CheckDeviceDescription(const CDeviceFile& file) {
    return Checker(file).Run();
}

// ---------------------------------------------------------------------------------------------
// The description

namespace {

std::uint32_t Unsigned32(const CDeviceFile& file, const QString& section, const char* key) {
    const auto text = file.Value(section, QString::fromLatin1(key));
    if (!text) return 0;
    return static_cast<std::uint32_t>(ParseUnsigned(*text, 0xFFFFFFFF).value_or(0));
}

QString Text(const CDeviceFile& file, const QString& section, const char* key) {
    return file.Value(section, QString::fromLatin1(key)).value_or(QString());
}

DictionaryEntry ReadEntry(const CDeviceFile& file, const QString& section) {
    DictionaryEntry entry;
    entry.name = Text(file, section, "ParameterName");
    entry.dataType = static_cast<std::uint16_t>(
        ParseUnsigned(Text(file, section, "DataType"), 0xFFFF).value_or(entry.dataType));
    entry.accessType = Text(file, section, "AccessType").toLower();
    entry.defaultValue = Text(file, section, "DefaultValue");
    entry.value = file.Value(section, QStringLiteral("ParameterValue"));
    entry.pdoMapping = ParseUnsigned(Text(file, section, "PDOMapping"), 1).value_or(0) == 1;
    entry.lowLimit = Text(file, section, "LowLimit");
    entry.highLimit = Text(file, section, "HighLimit");
    return entry;
}

}  // namespace

bool ToDescription(const CDeviceFile& file, CDeviceDescription* description, QString* error) {
    for (const CDeviceFileFinding& finding : CheckDeviceDescription(file)) {
        if (finding.severity != CDeviceFileFinding::Severity::Error) continue;
        if (error) *error = CDeviceFileError{file.Name(), finding.line, finding.text}.Message();
        return false;
    }
    CDeviceDescription d;
    const QString fileInfo = QStringLiteral("FileInfo");
    const QString deviceInfo = QStringLiteral("DeviceInfo");
    d.createdBy = Text(file, fileInfo, "CreatedBy");
    d.vendorName = Text(file, deviceInfo, "VendorName");
    d.vendorNumber = Unsigned32(file, deviceInfo, "VendorNumber");
    d.productName = Text(file, deviceInfo, "ProductName");
    d.productNumber = Unsigned32(file, deviceInfo, "ProductNumber");
    d.revisionNumber = Unsigned32(file, deviceInfo, "RevisionNumber");
    d.orderCode = Text(file, deviceInfo, "OrderCode");
    d.baudRates.clear();
    for (const int rate : CDeviceDescription::StandardBaudRates()) {
        const auto flag = file.Value(deviceInfo, QStringLiteral("BaudRate_%1").arg(rate));
        if (flag && ParseUnsigned(*flag, 1) == std::optional<std::uint64_t>(1)) d.baudRates << rate;
    }

    const QString comments = QStringLiteral("Comments");
    const std::uint64_t lines =
        ParseUnsigned(Text(file, comments, "Lines"), 0xFFFF).value_or(0);
    for (std::uint64_t i = 1; i <= lines; ++i) {
        if (const auto line = file.Value(comments, QStringLiteral("Line%1").arg(i)))
            d.comments << *line;
    }

    const QString commissioning = QStringLiteral("DeviceComissioning");
    if (const auto node = ParseUnsigned(Text(file, commissioning, "NodeID"), 127); node && *node)
        d.nodeId = int(*node);
    d.nodeName = Text(file, commissioning, "NodeName");
    if (const auto rate = ParseUnsigned(Text(file, commissioning, "Baudrate"), 1000);
        rate && CDeviceDescription::StandardBaudRates().contains(int(*rate))) {
        d.baudrate = int(*rate);
    }
    if (const auto net = ParseUnsigned(Text(file, commissioning, "NetNumber"), 0xFFFFFFFF))
        d.netNumber = static_cast<std::uint32_t>(*net);
    d.networkName = Text(file, commissioning, "NetworkName");

    const Dictionary dictionary(file);
    // Sub-indices of compact objects: made, and left out beyond the bound.
    int implied = 0;
    std::uint64_t impliedLeftOut = 0;
    for (const char* list : kObjectLists) {
        const QString section = QString::fromLatin1(list);
        const std::uint64_t count =
            ParseUnsigned(Text(file, section, "SupportedObjects"), 0xFFFF).value_or(0);
        for (std::uint64_t i = 1; i <= count; ++i) {
            const auto index = static_cast<std::uint16_t>(
                ParseUnsigned(Text(file, section, QByteArray::number(i).constData()), 0xFFFF)
                    .value_or(0));
            const QString objectSection = dictionary.objects.at(index);
            const std::uint8_t type = static_cast<std::uint8_t>(
                ParseUnsigned(Text(file, objectSection, "ObjectType"), 0xFF)
                    .value_or(DictionaryObject::kVar));
            DictionaryObject object;
            object.objectType = type == DictionaryObject::kArray ? DictionaryObject::kArray
                                : HasSubIndices(type)           ? DictionaryObject::kRecord
                                                                : DictionaryObject::kVar;
            object.entry = ReadEntry(file, objectSection);
            const std::uint64_t compact =
                ParseUnsigned(Text(file, objectSection, "CompactSubObj"), 0xFE).value_or(0);
            if (!object.HasSubIndices()) {
                // nothing more: a variable is its entry
            } else if (compact > 0) {
                // A compact object states its variables once; sub-index 0 holds their count,
                // and [xxxxName] and [xxxxValue] may name them and give their values.
                DictionaryEntry count;
                count.name = QStringLiteral("Highest sub-index supported");
                count.dataType = 0x0005;
                count.accessType = QStringLiteral("ro");
                count.defaultValue = QString::number(compact);
                object.subIndices[0] = count;
                const auto names = dictionary.names.find(index);
                const auto values = dictionary.values.find(index);
                const std::uint64_t made =
                    std::min<std::uint64_t>(compact, kMostImpliedSubIndices - implied);
                implied += int(made);
                impliedLeftOut += compact - made;
                for (std::uint64_t sub = 1; sub <= made; ++sub) {
                    DictionaryEntry entry = object.entry;
                    entry.value.reset();
                    const QString key = QString::number(sub);
                    entry.name = object.entry.name + key;
                    if (names != dictionary.names.end()) {
                        if (const auto name = file.Value(names->second, key)) entry.name = *name;
                    }
                    if (values != dictionary.values.end())
                        entry.value = file.Value(values->second, key);
                    object.subIndices[static_cast<std::uint8_t>(sub)] = entry;
                }
            } else if (const auto subs = dictionary.subs.find(index);
                       subs != dictionary.subs.end()) {
                for (const auto& [subIndex, subSection] : subs->second)
                    object.subIndices[subIndex] = ReadEntry(file, subSection);
            }
            d.objects[index] = object;
        }
    }
    if (impliedLeftOut > 0) {
        d.leftOut = QStringLiteral(
                        "%1 sub-indices of compact objects (CompactSubObj) are left "
                        "out: a description makes at most %2")
                        .arg(impliedLeftOut)
                        .arg(kMostImpliedSubIndices);
    }
    *description = std::move(d);
    return true;
}

std::optional<IntegerTypeRange> IntegerRangeOfType(std::uint16_t dataType) {
    const TypeInfo* type = FindType(dataType);
    if (!type || (type->kind != TypeKind::Signed && type->kind != TypeKind::Unsigned &&
                  type->kind != TypeKind::Boolean)) {
        return std::nullopt;
    }
    IntegerTypeRange range;
    range.isSigned = type->kind == TypeKind::Signed;
    range.bits = type->bits;
    if (range.isSigned) {
        const std::uint64_t half = std::uint64_t(1) << (type->bits - 1);
        range.minimum = QStringLiteral("-%1").arg(half);
        range.maximum = QString::number(half - 1);
    } else {
        range.minimum = QStringLiteral("0");
        range.maximum = QString::number(MaxOf(type->bits));
    }
    return range;
}

std::optional<QString> DecimalInType(const QString& written, std::uint16_t dataType) {
    const std::optional<Integer> number = ParseInteger(written);
    if (!number) return std::nullopt;
    return DecimalInType(*number, dataType);
}

std::optional<QString> DecimalInType(const DeviceInteger& number, std::uint16_t dataType) {
    const TypeInfo* type = FindType(dataType);
    if (!type || !IntegerRangeOfType(dataType)) return std::nullopt;
    const std::optional<Integer> value = InType(number, *type);
    if (!value) return std::nullopt;
    return (value->negative ? QStringLiteral("-") : QString()) + QString::number(value->magnitude);
}

bool IsObjectSectionName(const QString& name) {
    const ObjectName parsed = ParseObjectName(name);
    return parsed.kind == ObjectName::Object || parsed.kind == ObjectName::Sub;
}

bool IsCompactConfigurationSectionName(const QString& name) {
    const ObjectName parsed = ParseObjectName(name);
    return parsed.kind == ObjectName::Values || parsed.kind == ObjectName::Denotations;
}

int CompactSubIndices(const CDeviceFile& file, const QString& section) {
    if (ParseObjectName(section).kind != ObjectName::Object) return 0;
    const auto type = ParseUnsigned(Text(file, section, "ObjectType"), 0xFF);
    if (!type || !HasSubIndices(static_cast<std::uint8_t>(*type))) return 0;
    return int(ParseUnsigned(Text(file, section, "CompactSubObj"), 0xFE).value_or(0));
}

}  // namespace tavrik
