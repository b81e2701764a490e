#include "dtm/device_file.h"

#include "common/regular_file.h"
#include "dtm/device_file_threads.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>

namespace tavrik {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Blank means space and tab alone; the parser trims names and values with this test, so other
// white space stays part of them.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A byte that no line of text holds: a control character other than the tab. A carriage
// return counts only where it ends a line.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// The index stores folded names and each look-up folds what it is asked for, so both sides have to
// go through this same function: "fileinfo" finds [FileInfo].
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

// Whether `name` folds to `folded` (a folding kept in a line), without folding it: plain
// ASCII compares as its lower case.
bool FoldsTo(const QString& name, const QString& folded) {
    if (name.size() != folded.size()) return !IsAscii(name) && Fold(name) == folded;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // Folding what follows leaves what came before as it is.
        if (c >= 0x80) return Fold(name) == folded;
        if (AsciiLower(c) != folded.at(i).unicode()) return false;
    }
    return true;
}

// The folding kept in a line: the name itself (shared, not copied) when folding leaves it as
// it is, as it does for most.
QString FoldedName(const QString& name) {
    FoldBuffer buffer;
    const QString folded = FoldedForLookUp(name, &buffer);
    if (folded.constData() == name.constData()) return name;
    return QString(folded.constData(), folded.size());
}

// Part of `whole` that shares its bytes, as copies of it do, rather than copying them: the
// lines of a file read are slices of the one text read, each keeping it alive. Bytes that
// are no QByteArray's own (fromRawData) are copied.
QByteArray SharedSlice(const QByteArray& whole, qsizetype from, qsizetype length) {
    QByteArray copy = whole;  // no bytes copied: one more reference to them
    QByteArray::DataPointer& shared = copy.data_ptr();
    if (!shared.d_ptr() || length == 0) return whole.mid(from, length);
    const auto header = shared.d_ptr();
    header->ref();  // the slice's own, as `copy` gives its back
    return QByteArray(QByteArray::DataPointer(header, shared.data() + from, length));
}

// The names and values that many lines of a file write alike (the keys of every object,
// "rw", "0x0007") are one text each, shared as copies of a QString are; a name with its
// folding.
class TextPool {
public:
    struct Name {
        QString text;
        QString folded;
    };

    explicit TextPool(bool utf8) : m_utf8(utf8) {}
    QString Value(QByteArrayView bytes) {
        return Pooled(&m_values, bytes, [this](QByteArrayView b) { return Decode(b); });
    }
    Name GetName(QByteArrayView bytes) {
        return Pooled(&m_names, bytes, [this](QByteArrayView b) { return Fresh(b); });
    }

private:
    static constexpr qsizetype kLongest = 24;
    // The one kept in `pool` for `bytes`, made by `make` the first time; a long one is made
    // each time, as few lines share it.
    template <typename T, typename Make>
    static T Pooled(QHash<QByteArrayView, T>* pool, QByteArrayView bytes, const Make& make) {
        if (bytes.size() > kLongest) return make(bytes);
        const auto found = pool->constFind(bytes);
        if (found != pool->cend()) return *found;
        T made = make(bytes);
        pool->insert(bytes, made);
        return made;
    }
    QString Decode(QByteArrayView bytes) const {
        return m_utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    }
    Name Fresh(QByteArrayView bytes) const {
        QString text = Decode(bytes);
        QString folded = FoldedName(text);
        return Name{std::move(text), std::move(folded)};
    }
    bool m_utf8;
    // The views point into the text being read, which outlives the pool.
    QHash<QByteArrayView, QString> m_values;
    QHash<QByteArrayView, Name> m_names;
};

// Gives the first position that is not blank, or `to` when there is none. Together with TrimEnd a
// run of blanks yields an empty range rather than a crossed one, which the parser uses to
// recognise blank lines, missing names and empty values.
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
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.unicode() < 0x80 && IsControl(uchar(c.unicode())); });
}

const char* LineEndBytes(CDeviceFile::LineEnd end) {
    switch (end) {
    case CDeviceFile::LineEnd::Lf:
        return "\n";
    case CDeviceFile::LineEnd::CrLf:
        return "\r\n";
    // A line without a line end is the last one of a file that stops in mid-line; it adds no
    // bytes.
    case CDeviceFile::LineEnd::None:
        break;
    }
    return "";
}

}  // namespace

QString CDeviceFileError::Message() const {
    // Line numbers start at 1, so 0 stands for a problem with the file as a whole, such as one
    // that cannot be read, and the message then carries no line.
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
        if (line.kind == LineKind::Entry) indexed.keys.insert(line.folded, i);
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
    m_sectionIndex[section.lines.first().folded].append(index);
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
            if (lines.at(i).kind == LineKind::Entry && FoldsTo(key, lines.at(i).folded)) return i;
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

// Writes in the encoding the file was found to have. Callers check IsLatin1 beforehand for a
// Latin-1 file, as characters above 0xFF have no byte there.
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
    // Works on UTF-16 units; characters outside the basic plane consist of surrogates above 0xFF
    // and so fail as well.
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
        m_sections[m_last].lines.append(Line{LineKind::Blank, {}, end, {}, {}, 0, 0, {}});
        CountLines(m_last, 1);
        if (m_sections[m_last].lines.size() == kScannedLines + 1) IndexKeys(m_last);
    }
    // A file that ended without a line end still does.
    const LineEnd headerEnd = openEnd ? LineEnd::None : end;
    Section added;
    added.lines.append(
        Line{LineKind::Section, '[' + Encode(section) + ']', headerEnd, section, {}, 0, 0,
             FoldedName(section)});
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
              keyBytes.size() + 1, valueBytes.size(), FoldedName(key)};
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
        m_sections[found].keys.insert(lines.at(at).folded, int(at));
    CountLines(found, 1);
    return true;
}

bool CDeviceFile::RemoveSection(const QString& section) {
    const int found = FindSection(section);
    if (found < 0) return false;
    Section& removed = m_sections[found];
    const bool last = found == m_last;
    const LineEnd lastEnd = removed.lines.last().end;
    const QString folded = removed.lines.first().folded;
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
    named->remove(0);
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
    const QString folded = lines.at(first).folded;
    qsizetype kept = first;
    for (qsizetype i = first + 1; i < lines.size(); ++i) {
        if (every && lines.at(i).kind == LineKind::Entry && lines.at(i).folded == folded)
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

// What one thread reads of a text: the lines from `from` to `to`, which begin a line; the
// first of `sections` holds the lines before the first header. `lines` counts the lines
// read; `error` (its line counted from the range's first) or `tooMany` stops the reading.
struct CDeviceFile::Piece {
    QList<Section> sections;
    int lines = 0;
    bool tooMany = false;
    std::optional<CDeviceFileError> error;
};

void CDeviceFile::ReadLines(const QByteArray& bytes, qsizetype from, qsizetype to, bool utf8,
                            const QString& name, Piece* piece) {
    TextPool pool(utf8);
    const auto fail = [&](int line, const QString& text) {
        piece->error = CDeviceFileError{name, line, text};
    };
    const auto part = [](const QByteArray& text, qsizetype begin, qsizetype end) {
        return QByteArrayView(text).sliced(begin, end - begin);
    };
    const auto setName = [&](Line* line, QByteArrayView bytes) {
        TextPool::Name pooled = pool.GetName(bytes);
        line->name = std::move(pooled.text);
        line->folded = std::move(pooled.folded);
    };
    QList<Line> read;
    const auto flush = [&] {
        // Each section's list just as long as it is: most hold a few lines.
        Section section;
        section.lines.reserve(read.size());
        for (Line& line : read) section.lines.append(std::move(line));
        read.clear();
        piece->sections.append(std::move(section));
    };
    // A range after the first begins with a section's header, which sets it.
    bool inSection = false;
    int& number = piece->lines;
    qsizetype pos = from;
    while (pos < to) {
        if (++number > kMaxDeviceFileLines) {
            piece->tooMany = true;
            return;
        }
        const qsizetype newline = bytes.indexOf('\n', pos);
        Line line;
        qsizetype stop = newline < 0 ? bytes.size() : newline;
        if (newline < 0) {
            line.end = LineEnd::None;
        } else if (stop > pos && bytes.at(stop - 1) == '\r') {
            line.end = LineEnd::CrLf;
            --stop;
        } else {
            line.end = LineEnd::Lf;
        }
        line.text = SharedSlice(bytes, pos, stop - pos);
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
            line.kind = LineKind::Blank;
        } else if (text.at(begin) == ';') {
            line.kind = LineKind::Comment;
        } else if (text.at(begin) == '[') {
            if (text.at(end - 1) != ']') {
                return fail(number, QStringLiteral("a section header must end with ']'"));
            }
            const qsizetype nameBegin = SkipBlanks(text, begin + 1, end - 1);
            const qsizetype nameEnd = TrimEnd(text, nameBegin, end - 1);
            if (nameBegin == nameEnd) return fail(number, QStringLiteral("section without a name"));
            line.kind = LineKind::Section;
            setName(&line, part(text, nameBegin, nameEnd));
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
            line.kind = LineKind::Entry;
            setName(&line, part(text, begin, keyEnd));
            line.valueBegin = SkipBlanks(text, equals + 1, text.size());
            line.valueLength = TrimEnd(text, line.valueBegin, text.size()) - line.valueBegin;
            line.value = pool.Value(part(text, line.valueBegin, line.valueBegin + line.valueLength));
        }
        if (line.kind == LineKind::Section) flush();
        read.append(std::move(line));
    }
    flush();
}

bool ParseDeviceFile(const QByteArray& bytes, const QString& name, CDeviceFile* file,
                     CDeviceFileError* error) {
    return ParseDeviceFile(bytes, name, file, error, 0);
}

bool ParseDeviceFile(const QByteArray& bytes, const QString& name, CDeviceFile* file,
                     CDeviceFileError* error, int threads) {
    CDeviceFileError ignored;
    if (!error) error = &ignored;
    CDeviceFile parsed;
    parsed.m_name = name;
    qsizetype pos = 0;
    if (bytes.startsWith(kUtf8Bom)) {
        parsed.m_bom = QByteArray(kUtf8Bom);
        pos = parsed.m_bom.size();
    }
    parsed.m_utf8 = QByteArrayView(bytes).sliced(pos).isValidUtf8();
    threads = DeviceFileRangeCount(bytes.size(), CDeviceFile::kBytesPerThread, threads);
    // Ranges of about the same size, each beginning with a section's header at the start of
    // a line.
    std::vector<qsizetype> cuts{pos};
    for (int i = 1; i < threads; ++i) {
        const qsizetype at = bytes.indexOf(
            "\n[", std::max(cuts.back(), pos + qsizetype(DeviceFileRangeStart(bytes.size() - pos, i, threads))));
        if (at < 0) break;
        cuts.push_back(at + 1);
    }
    cuts.push_back(bytes.size());
    const std::size_t count = cuts.size() - 1;
    std::vector<CDeviceFile::Piece> pieces(count);
    RunDeviceFileRanges(count, [&](std::size_t i) {
        if (i == 0) {
            CDeviceFile::ReadLines(bytes, cuts[0], cuts[1], parsed.m_utf8, name, &pieces[0]);
            return;
        }
        // Each range's lines share a copy of its own bytes: lines sharing the one text would
        // count their references to it on one cache line from every thread.
        const QByteArray range(bytes.constData() + cuts[i], cuts[i + 1] - cuts[i]);
        CDeviceFile::ReadLines(range, 0, range.size(), parsed.m_utf8, name, &pieces[i]);
    });
    // Joined in their order: the first range's error or its line beyond the bound, as one
    // reading from the start meets them.
    qsizetype lines = 0;
    qsizetype sections = 0;
    for (const CDeviceFile::Piece& piece : pieces) {
        if (piece.error && lines + piece.error->line <= kMaxDeviceFileLines) {
            *error = *piece.error;
            error->line += int(lines);
            return false;
        }
        lines += piece.lines;
        sections += piece.sections.size();
        if (piece.error || piece.tooMany || lines > kMaxDeviceFileLines) {
            *error = CDeviceFileError{
                name, 0, QStringLiteral("it has more than %1 lines").arg(kMaxDeviceFileLines)};
            return false;
        }
    }
    parsed.m_sections.reserve(sections);
    parsed.m_lineTree.reserve(std::size_t(sections));
    parsed.m_sectionIndex.reserve(sections);
    for (std::size_t i = 0; i < count; ++i) {
        QList<CDeviceFile::Section>& read = pieces[i].sections;
        // The lines before the first header; the other ranges have none.
        if (i == 0) {
            parsed.m_sections[0].lines = std::move(read[0].lines);
            parsed.CountLines(0, int(parsed.m_sections[0].lines.size()));
        }
        for (qsizetype s = 1; s < read.size(); ++s) parsed.AppendSection(std::move(read[s]));
    }
    *file = std::move(parsed);
    return true;
}

bool ParseDeviceFileSections(const QByteArray& bytes, const QString& name,
                             const QStringList& sections, CDeviceFile* file,
                             CDeviceFileError* error) {
    QByteArrayView rest(bytes);
    if (rest.startsWith(kUtf8Bom)) rest = rest.sliced(sizeof(kUtf8Bom) - 1);
    QByteArray chosen;
    QList<bool> seen(sections.size(), false);
    QList<qsizetype> lengths;
    for (const QString& section : sections) lengths << section.size();
    bool keeping = false;
    qsizetype pos = 0;
    while (pos < rest.size()) {
        const qsizetype newline = rest.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? rest.size() : newline + 1;
        const QByteArrayView line = rest.sliced(pos, next - pos);
        qsizetype begin = 0;
        while (begin < line.size() && IsBlank(line.at(begin))) ++begin;
        if (begin < line.size() && line.at(begin) == '[') {
            const qsizetype close = line.indexOf(']', begin);
            keeping = false;
            // A header of plain ASCII whose length is none of the names' is none of them:
            // most are told so without a text made of them.
            const QByteArrayView bytes =
                close > begin ? line.sliced(begin + 1, close - begin - 1).trimmed() : QByteArrayView();
            const bool other =
                bytes.isEmpty() ||
                (std::none_of(lengths.begin(), lengths.end(),
                              [&bytes](qsizetype length) { return length == bytes.size(); }) &&
                 std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }));
            if (!other) {
                const QString header = QString::fromUtf8(bytes).trimmed();
                for (qsizetype i = 0; i < sections.size(); ++i) {
                    if (seen.at(i) || !SameName(header, sections.at(i))) continue;
                    seen[i] = true;
                    keeping = true;
                }
            }
        }
        if (keeping) {
            chosen += line;
            if (newline < 0) chosen += '\n';
        }
        pos = next;
    }
    // Lines cut at their line ends are whole characters of a UTF-8 text; a file that is
    // none is read as Latin-1, and so is what is read of it, which a byte that no UTF-8
    // text holds in a comment of its own says.
    if (!rest.isValidUtf8() && chosen.isValidUtf8() && !chosen.isEmpty()) chosen += ";\xFF\n";
    return ParseDeviceFile(chosen, name, file, error);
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

}  // namespace tavrik
