// An EDS or DCF file as it was written: every line in its order, with its exact text and its
// line end, so that the bytes read come back unchanged and a later writer can change one value
// without touching the rest. On top of the lines: look-ups of sections and keys (both without
// regard to case, as the format reads them). The format's rules as a list of findings are in
// dtm/device_file_checker.h, the device description the file states in
// dtm/device_file_description.h.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <optional>
#include <vector>

namespace tavrik {

struct CDeviceFileError;

// The bounds of a device file read from outside: its size, as that of every text read whole,
// and its lines, each of which is kept with its parts (the largest real files have some
// ten thousand).
inline constexpr qint64 kMaxDeviceFileBytes = qint64(16) << 20;
inline constexpr int kMaxDeviceFileLines = 1000000;

class CDeviceFile {
public:
    enum class LineKind { Blank, Comment, Section, Entry };
    enum class LineEnd { None, Lf, CrLf };

    struct Line {
        LineKind kind = LineKind::Blank;
        // The line as written, without its line end.
        QByteArray text;
        LineEnd end = LineEnd::Lf;
        // A section's name, or an entry's key and value, without the blanks around them.
        QString name;
        QString value;
        // Where the value stands in `text` (bytes), so that a new value keeps the layout
        // around it: the blanks about '=' and after the value.
        qsizetype valueBegin = 0;
        qsizetype valueLength = 0;
        // `name` folded as the look-ups compare names (without regard to case), made once
        // when the line is read or made: names that many lines write are one text.
        QString folded;
    };

    struct Entry {
        QString key;
        QString value;
        int line = 0;  // 1-based
    };

    // Every line in its order, numbered from 1 by its place in this list: a list made anew
    // on each call (LineCount and ForEachLine make none).
    QList<Line> Lines() const;
    int LineCount() const { return LinesBefore(int(m_sections.size())); }
    // Calls visit(number, line) for every line in its order, without copying them.
    template <typename Visit>
    void ForEachLine(Visit visit) const {
        int number = 0;
        for (const Section& section : m_sections) {
            for (const Line& line : section.lines) visit(++number, line);
        }
    }
    bool IsEmpty() const { return LineCount() == 0 && m_bom.isEmpty(); }
    // The name the file's messages use: the path it was read from.
    const QString& Name() const { return m_name; }

    // Exactly the bytes that were read, with the changes made since.
    QByteArray Bytes() const;

    // The sections in the order they are written (a name written twice shows twice).
    QStringList SectionNames() const;
    bool HasSection(const QString& section) const;
    // The 1-based line of the section's header (the first section of that name), 0 if none.
    int SectionLine(const QString& section) const;
    // The entries of the first section of that name, in their order.
    QList<Entry> Entries(const QString& section) const;
    // The value of the first entry of `key` in the section.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    // The 1-based line of that entry, 0 if none.
    int EntryLine(const QString& section, const QString& key) const;

    // Changes the entry's value in place (the text around it stays), or adds the entry at
    // the end of the section, adding the section at the end of the file when it is missing.
    // Each section keeps its own lines, so a change costs what that section holds, never
    // what the file holds: a whole export of every value stays linear.
    // False, and nothing changes, for a key or value that the format cannot hold (a line
    // break, a control byte, a key with '=' or a blank key).
    bool SetValue(const QString& section, const QString& key, const QString& value);
    // Removes the first entry of `key` from the section; false when there is none.
    bool RemoveKey(const QString& section, const QString& key);
    // Removes every entry of `key` from the section (one written twice as well), in one
    // pass over the section; the number removed.
    int RemoveKeys(const QString& section, const QString& key);
    // Removes the first section of that name with its lines, and the blank line before it
    // (what AddSection put there); false when there is none.
    bool RemoveSection(const QString& section);
    // Adds an empty section at the end, after a blank line; nothing when it exists already.
    // False for a name the format cannot hold.
    bool AddSection(const QString& section);

private:
    friend bool ParseDeviceFile(const QByteArray&, const QString&, CDeviceFile*,
                                CDeviceFileError*, int);

    // A section's header and the lines up to the next one. The first of m_sections holds
    // the lines before the first header (blank lines and comments) and has no header.
    struct Section {
        QList<Line> lines;
        // Folded key -> index into `lines` of its first entry, only for a section of more
        // than kScannedLines lines: a few lines are looked through faster than hashed, and
        // a hash of its own for every small section would outweigh its lines.
        QHash<QString, int> keys;
        // The sections still in the file, in their order: a removed one is only unlinked,
        // so that the indices of the others stay.
        int previous = -1;
        int next = -1;
    };

    static constexpr int kScannedLines = 24;
    // A text of more than this many bytes is read in ranges, one thread each (at most
    // kMostDeviceFileThreads); the range of a small device's file costs less than a thread.
    static constexpr qsizetype kBytesPerThread = 256 * 1024;

    struct Piece;
    static void ReadLines(const QByteArray& bytes, qsizetype from, qsizetype to, bool utf8,
                          const QString& name, Piece* piece);

    int FindSection(const QString& section) const;       // index into m_sections, -1 when none
    int FindKey(int section, const QString& key) const;  // index into its lines, -1 when none
    void IndexKeys(int section);
    int RemoveEntries(const QString& section, const QString& key, bool every);
    void AppendSection(Section section);
    // The lines of the sections before `section`.
    int LinesBefore(int section) const;
    void CountLines(int section, int added);
    Line* LastLine();
    QByteArray Encode(const QString& text) const;
    LineEnd NewLineEnd() const;

    QString m_name;
    QByteArray m_bom;
    bool m_utf8 = true;
    QList<Section> m_sections{Section()};
    int m_last = 0;  // the last section still in the file
    // The line counts of the sections as a Fenwick tree (1-based), so that a line's number
    // is a sum of a few counts after lines were added or removed anywhere.
    std::vector<int> m_lineTree{0};
    // Folded name -> the sections of that name in their order; look-ups see the first. Most
    // names have one section, kept without a list of its own.
    QHash<QString, QVarLengthArray<int, 1>> m_sectionIndex;
};

// Why a device file was not read: the file, the line (0 when it is the whole file) and what
// is wrong.
struct CDeviceFileError {
    QString file;
    int line = 0;
    QString text;

    // "FILE:LINE: text", or "FILE: text" for the whole file.
    QString Message() const;
};

// Reads the regular file at `path` (at most kMaxDeviceFileBytes; a FIFO, a device or a folder
// is refused at once, without waiting). On failure `file` is left as it was.
bool ReadDeviceFile(const QString& path, CDeviceFile* file, CDeviceFileError* error);
// Splits `bytes` into lines; `name` goes into the messages. A line that is neither a section
// header, an entry, a comment nor blank, an entry before the first section, a control byte
// (binary data) or more than kMaxDeviceFileLines lines refuse the whole text, and `file` is
// left as it was.
bool ParseDeviceFile(const QByteArray& bytes, const QString& name, CDeviceFile* file,
                     CDeviceFileError* error);
// The same, read in ranges of lines on `threads` threads at once (one for 1, by the text's size
// for 0), each range beginning with a section's header: the lines, the names, the errors and
// their lines are those of one reading from the start.
bool ParseDeviceFile(const QByteArray& bytes, const QString& name, CDeviceFile* file,
                     CDeviceFileError* error, int threads);
// Only the first section of each of `sections` (without regard to case) out of `bytes`, as
// ParseDeviceFile would read them in the whole file: the same text, decoded as the whole file
// is; the other lines are only looked through for their headers. The lines are numbered as
// in the text read, not as in the whole file. False when one of those sections does not read.
bool ParseDeviceFileSections(const QByteArray& bytes, const QString& name,
                             const QStringList& sections, CDeviceFile* file,
                             CDeviceFileError* error);

}  // namespace tavrik
