// Device files read as they were written: every byte comes back, a changed value keeps the
// layout around it, what is no such file is refused with its line, the format's rules are
// checked, and the device the file describes is read into the structured description.
#include "dtm/device_file.h"
#include "dtm/device_file_checker.h"
#include "dtm/device_file_description.h"
#include "dtm/device_layout.h"
#include "tests/common/qstring_printer.h"
#include "tests/dtm/device_file_helpers.h"
#include "tests/support/device_files.h"
#include "tests/support/fifo_watchdog.h"
#include "views/layout_description_checker.h"
#include "views/layout_description_format.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Severity = CDeviceFileFinding::Severity;

using testing::Contents;
using testing::DevicePath;

// Every text parsed here is called "t.eds", so the messages expected below start with that name;
// the tests that call ParseDeviceFile() themselves pass the same one.
CDeviceFile Parse(const QByteArray& text) {
    return testing::Parse(text, QStringLiteral("t.eds"));
}

// Takes a bare file name, which DevicePath() turns into the path of the test's own device file.
CDeviceFile Read(const char* name) {
    return testing::Read(DevicePath(name));
}

// Turns findings into lines such as "error 47: [1000] has no DataType". No findings give an empty
// string, so comparing with QString() asserts that nothing was found and prints every finding when
// that fails. The text is filled in last, so a percent sign in it is not taken for a place marker.
QString Describe(const QList<CDeviceFileFinding>& findings) {
    QStringList lines;
    for (const CDeviceFileFinding& finding : findings) {
        lines << QStringLiteral("%1 %2: %3")
                     .arg(finding.severity == Severity::Error ? "error" : "warning")
                     .arg(finding.line)
                     .arg(finding.text);
    }
    return lines.join(QLatin1Char('\n'));
}

// The files that must come back byte for byte and pass the rule check. Of these,
// canopen-sample.eds alone is expected to give warnings; a file added here must have none or be
// treated apart in the rule test.
const char* const kRealFiles[] = {"canopen-sample.eds", "canopennode-ds301.eds",
                                  "ros2-cia402-slave.eds"};

// Each text goes into a file that already holds a section and must be refused with the line at
// fault. A file refused as a whole, for its number of lines, has no line number after its name.
TEST(DeviceFileReaderTest, RefusesWhatIsNoDeviceFileNamingTheLineAndKeepsTheOldContent) {
    // The text with the NUL byte needs its length given, as a plain literal would end at that
    // byte: 4 bytes of "[A]" with its line feed, 5 of "Key=a", the NUL and "b" make 11. A carriage
    // return counts as part of a line end before a line feed and as a control byte elsewhere,
    // hence 0x0d in the fifth case.
    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {"[A]\nno equals sign\n", "t.eds:2: neither a section [name], an entry key=value"},
        {"; a comment first is fine\nKey=1\n[A]\n", "t.eds:2: entry before the first section"},
        {QByteArray("[A]\nKey=a\0b\n", 11), "t.eds:2: NUL byte"},
        {"[A]\r\nKey=1\r\nOther=\x01\r\n", "t.eds:3: control byte 0x01"},
        {"[A]\nKey=1\rOther=2\n", "t.eds:2: control byte 0x0d"},
        {"[A]\n[B\n", "t.eds:2: a section header must end with ']'"},
        {"[A]\n[B] trailing\n", "t.eds:2: a section header must end with ']'"},
        {"[ \t]\n", "t.eds:1: section without a name"},
        {"[A]\n  = 5\n", "t.eds:2: entry without a key"},
        {"[A]\nKey=1\n\x7f\n", "t.eds:3: control byte 0x7f"},
        {"[A]" + QByteArray(kMaxDeviceFileLines + 1, '\n'), "t.eds: it has more than 1000000 lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        // The target is filled first, since an empty one could not show whether a refused text had
        // cleared or partly replaced it.
        CDeviceFile file = Parse("[Kept]\nKey=1\n");
        CDeviceFileError error;
        EXPECT_FALSE(ParseDeviceFile(c.text, QStringLiteral("t.eds"), &file, &error));
        // The table gives only the start of each message, so the wording after it may change; file
        // name, line and kind of fault may not.
        EXPECT_THAT(error.Message().toStdString(), StartsWith(c.message));
        EXPECT_EQ(file.Bytes(), QByteArray("[Kept]\nKey=1\n")) << "nothing is half loaded";
        // The look-up is asked as well as the bytes: a parser that put the lines back but had
        // already rebuilt its index of sections and keys would pass the check above and fail here.
        EXPECT_EQ(file.Value(QStringLiteral("Kept"), QStringLiteral("Key")), QStringLiteral("1"));
    }
}

// Paths that must be turned down without reading them as text, and one at the size limit that must
// still be read. Each refusal starts with the path itself and leaves the target as it was.
TEST(DeviceFileReaderTest, RefusesAFifoAtOnceAFolderAMissingAndAnOversizedFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("device.eds"));
    // Nothing in this test opens the FIFO for writing, so a plain blocking open for reading would
    // wait without end. The reader has to find out what kind of file it is without such an open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath(QStringLiteral("big.eds"));
    const QString bound = dir.filePath(QStringLiteral("bound.eds"));
    // One byte over the limit and exactly the limit: the pair pins the comparison, so a reader
    // that refused a file of just the allowed size would fail on the second.
    for (const auto& [path, size] : {std::pair{big, kMaxDeviceFileBytes + 1},
                                     std::pair{bound, kMaxDeviceFileBytes}}) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // ftruncate() sets the length without writing data; the gap reads as zero bytes, which is
        // why the file at the limit fails later on a NUL byte and not on its size.
        ASSERT_EQ(::ftruncate(fd, size), 0) << "a sparse file of that size";
        ::close(fd);
    }
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {fifo, ": it is a named pipe"},
        {dir.path(), ": it is a folder"},
        {dir.filePath(QStringLiteral("nosuch.eds")), ": No such file or directory"},
        {big, ": it is larger than 16 MiB"},
        // The bound itself is read whole: its zero bytes are refused as text on line 1.
        {bound, ":1: NUL byte"},
    };
    // Set up before the loop because the FIFO is the first path read; it is asked at the end
    // whether a reader turned up.
    const testing::FifoWatchdog watchdog(fifo);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CDeviceFile file = Parse("[Kept]\n");
        CDeviceFileError error;
        EXPECT_FALSE(ReadDeviceFile(c.path, &file, &error));
        EXPECT_THAT(error.Message().toStdString(),
                    StartsWith((c.path + QLatin1String(c.message)).toStdString()));
        // The path is also kept apart from the message, so a caller can name the file without
        // cutting the text up.
        EXPECT_EQ(error.file, c.path);
        EXPECT_EQ(file.Bytes(), QByteArray("[Kept]\n"));
    }
    EXPECT_FALSE(watchdog.FoundReader()) << "the FIFO was waited on";
}

// Reads each file once through the parser and once as plain bytes, and compares the two, so a line
// end, blank or odd spacing lost in parsing shows up.
TEST(DeviceFileReaderTest, EveryRealFileComesBackByteForByte) {
    for (const char* name : kRealFiles) {
        SCOPED_TRACE(name);
        const CDeviceFile file = Read(name);
        const QByteArray bytes = Contents(DevicePath(name));
        EXPECT_EQ(file.Bytes(), bytes);
        // A last line without a line feed still counts: "a\nb" holds one line feed and two lines,
        // "a\nb\n" holds two of each.
        EXPECT_EQ(file.Lines().size(), bytes.count('\n') + (bytes.endsWith('\n') ? 0 : 1));
        // One CR LF anywhere makes CR LF the line end expected of both the first and the last
        // line, so a real file with mixed line ends does not fit this test; those are covered by
        // the next one.
        const auto crlf = bytes.count("\r\n") > 0 ? CDeviceFile::LineEnd::CrLf
                                                  : CDeviceFile::LineEnd::Lf;
        EXPECT_EQ(file.Lines().first().end, crlf);
        EXPECT_EQ(file.Lines().last().end, crlf) << "each of them ends with a line end";
    }
}

// Shows that names and values are handed out trimmed and decoded while the bytes keep everything:
// the byte order mark, the blanks around key, value and section name, and each line's own line
// end.
TEST(DeviceFileReaderTest, KeepsMixedLineEndsBlanksCommentsAndTheEncoding) {
    const QByteArray text =
        "\xEF\xBB\xBF[FileInfo]\r\n"
        "  Key  =  spaced value \t\n"
        "; comment\r\n"
        "\t\r\n"
        "Empty=\n"
        "[ Latin ]\n"
        "Name=M\xFC"
        "ller";
    // The byte 0xFC is not valid in UTF-8, so the text is taken as Latin-1 and the name reads as
    // "Müller", even though a UTF-8 byte order mark comes first. The mark must not become part of
    // the first section's name, nor be lost from Bytes().
    const CDeviceFile file = Parse(text);
    EXPECT_EQ(file.Bytes(), text);
    using Kind = CDeviceFile::LineKind;
    using End = CDeviceFile::LineEnd;
    // One row for each line of the text, in order. A comment and a blank line have neither name
    // nor value; the line holding a tab alone is blank; "Empty=" is an entry with an empty value.
    // End::None stands for the last line, which the text leaves open.
    const struct {
        Kind kind;
        End end;
        const char* name;
        QString value;
    } lines[] = {
        {Kind::Section, End::CrLf, "FileInfo", {}},
        {Kind::Entry, End::Lf, "Key", QStringLiteral("spaced value")},
        {Kind::Comment, End::CrLf, "", {}},
        {Kind::Blank, End::CrLf, "", {}},
        {Kind::Entry, End::Lf, "Empty", QString()},
        {Kind::Section, End::Lf, "Latin", {}},
        {Kind::Entry, End::None, "Name", QStringLiteral("M\u00fcller")},
    };
    const QList<CDeviceFile::Line> read = file.Lines();
    // These stop the test when the counts differ, since the loop reads both lists by the same
    // position.
    ASSERT_EQ(read.size(), std::size(lines));
    ASSERT_EQ(file.LineCount(), read.size());
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(i + 1);
        const CDeviceFile::Line& line = read.at(qsizetype(i));
        EXPECT_EQ(line.kind, lines[i].kind);
        EXPECT_EQ(line.end, lines[i].end);
        EXPECT_EQ(line.name, QLatin1String(lines[i].name));
        EXPECT_EQ(line.value, lines[i].value);
    }
    // As many lines as the bound allows, one key written many times (the first counts).
    const QByteArray most = "[A]\r\n" + QByteArray("k=1\n").repeated(kMaxDeviceFileLines - 1);
    const CDeviceFile largest = Parse(most);
    EXPECT_EQ(largest.LineCount(), kMaxDeviceFileLines);
    EXPECT_EQ(largest.Bytes(), most);
    EXPECT_EQ(largest.EntryLine(QStringLiteral("A"), QStringLiteral("k")), 2);
    // An empty text is a valid file with no lines, not an error, and it writes back as no bytes.
    EXPECT_EQ(Parse("").Bytes(), QByteArray());
    EXPECT_TRUE(Parse("").IsEmpty());
}

// Names are matched whatever their case, but are listed as the file writes them: [3010Sub0] is
// found as "3010sub0" and still appears with its capital S in SectionNames().
TEST(DeviceFileReaderTest, LooksUpSectionsAndKeysWithoutRegardToCase) {
    const CDeviceFile file = Read("canopen-sample.eds");
    EXPECT_EQ(file.Value(QStringLiteral("fileinfo"), QStringLiteral("CREATEDBY")),
              QStringLiteral("Christian Sandberg"));
    EXPECT_EQ(file.SectionLine(QStringLiteral("3010sub0")), 944) << "written [3010Sub0]";
    // The format spells this section with one "m" in "Comissioning". The look-up does not correct
    // spelling, so the name with two is not found in this file.
    EXPECT_EQ(file.EntryLine(QStringLiteral("DeviceComissioning"), QStringLiteral("nodeid")), 33);
    // A missing key gives a result that tests as false, which keeps it apart from a key that is
    // present with an empty value.
    EXPECT_FALSE(file.Value(QStringLiteral("DeviceInfo"), QStringLiteral("ProductName")));
    EXPECT_FALSE(file.HasSection(QStringLiteral("DeviceCommissioning")));
    // Entries come in file order and include "Lines", the count, so three comment lines give four
    // entries and the last comment is at position 3.
    const QList<CDeviceFile::Entry> entries = file.Entries(QStringLiteral("Comments"));
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.at(0).key, QStringLiteral("Lines"));
    EXPECT_EQ(entries.at(3).value, QStringLiteral("|-------------|"));
    EXPECT_EQ(entries.at(3).line, 52);
    const QStringList sections = file.SectionNames();
    EXPECT_EQ(sections.first(), QStringLiteral("FileInfo"));
    EXPECT_TRUE(sections.contains(QStringLiteral("3010Sub0")));
}

// Follows one small file through changes, additions and removals with the exact bytes after them,
// then through edits that must be refused, and ends with a real file and a Latin-1 one.
TEST(DeviceFileReaderTest, SetValueKeepsTheLayoutAndAddsWhereTheSectionEnds) {
    CDeviceFile file = Parse("[A]\r\nKey  =  old \r\n; note\r\n\r\n[B]\r\nx=1");
    // Only the value's own characters are replaced: the two blanks on each side of "=", the blank
    // after the value and the spelling "Key" stay, although the call says "KEY".
    EXPECT_TRUE(file.SetValue(QStringLiteral("a"), QStringLiteral("KEY"), QStringLiteral("new")));
    EXPECT_EQ(file.Bytes(), QByteArray("[A]\r\nKey  =  new \r\n; note\r\n\r\n[B]\r\nx=1"));
    // The new key goes after the comment that ends [A]'s text and before the blank line that sets
    // [B] apart, not directly behind that blank line.
    EXPECT_TRUE(file.SetValue(QStringLiteral("A"), QStringLiteral("Added"), QStringLiteral("2")));
    // "x=1" had no line end, so it must be given one before another line can follow; otherwise the
    // file would read "x=1y=3".
    EXPECT_TRUE(file.SetValue(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("3")));
    // [C] does not exist yet, so setting a value creates it at the end with a blank line before
    // it. An empty value is allowed and writes "z=".
    EXPECT_TRUE(file.SetValue(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("")));
    EXPECT_EQ(file.Bytes(), QByteArray("[A]\r\nKey  =  new \r\n; note\r\nAdded=2\r\n\r\n"
                                       "[B]\r\nx=1\r\ny=3\r\n\r\n[C]\r\nz="))
        << "new lines take the file's line end; the last line still has none";
    EXPECT_EQ(file.Value(QStringLiteral("B"), QStringLiteral("y")), QStringLiteral("3"));
    EXPECT_EQ(file.EntryLine(QStringLiteral("C"), QStringLiteral("z")), 11);

    // Removing the last line takes the line end of the line before it with it, so the file still
    // ends without one, as it did when it was read.
    EXPECT_TRUE(file.RemoveKey(QStringLiteral("C"), QStringLiteral("Z")));
    EXPECT_TRUE(file.RemoveKey(QStringLiteral("A"), QStringLiteral("Key")));
    // Removing a key that is no longer there is reported with false and changes nothing.
    EXPECT_FALSE(file.RemoveKey(QStringLiteral("A"), QStringLiteral("Key")));
    EXPECT_EQ(file.Bytes(), QByteArray("[A]\r\n; note\r\nAdded=2\r\n\r\n[B]\r\nx=1\r\ny=3\r\n"
                                       "\r\n[C]"));

    const QByteArray before = file.Bytes();
    // None of these would read back as the key and value that were set: a line feed would start a
    // new line, a control byte is refused on reading, "a=b" would split at its own "=", an empty
    // key is no entry, a leading blank would be trimmed away, and ";" would turn the line into a
    // comment.
    for (const auto& [key, value] : {std::pair{"k", "two\nlines"}, std::pair{"k", "nul\x01"},
                                     std::pair{"a=b", "v"}, std::pair{"", "v"},
                                     std::pair{" k", "v"}, std::pair{";k", "v"}}) {
        EXPECT_FALSE(file.SetValue(QStringLiteral("A"), QString::fromLatin1(key),
                                   QString::fromLatin1(value)))
            << key << "=" << value;
    }
    EXPECT_FALSE(file.AddSection(QStringLiteral("a]b")));
    // One comparison after all the refused edits is enough: had one of them written something, the
    // bytes would differ.
    EXPECT_EQ(file.Bytes(), before);

    // A changed value in a real file changes that line alone; a Latin-1 file stays Latin-1.
    CDeviceFile real = Read("ros2-cia402-slave.eds");
    // The expected bytes come from the disk, not from the parsed file, so the comparison does not
    // rest on the parser.
    QByteArray expected = Contents(DevicePath("ros2-cia402-slave.eds"));
    ASSERT_TRUE(real.SetValue(QStringLiteral("DeviceInfo"), QStringLiteral("ProductName"),
                              QStringLiteral("iPOS 2")));
    // The line end is part of the pattern, so it matches the whole value and not the start of a
    // longer one. If the line were not there, expected would stay as it is and the next check
    // would fail.
    expected.replace("ProductName=iPOS\r\n", "ProductName=iPOS 2\r\n");
    EXPECT_EQ(real.Bytes(), expected);
    // 0xFC makes this file Latin-1. "Ä" is the single byte 0xC4 in it and can be written; the euro
    // sign has no Latin-1 byte, so that edit is refused and the earlier one stays. Writing "Ä" as
    // two UTF-8 bytes would mix encodings in one file.
    CDeviceFile latin = Parse("[A]\nName=M\xFCller\n");
    EXPECT_TRUE(latin.SetValue(QStringLiteral("A"), QStringLiteral("Name"), QStringLiteral("\u00c4")));
    EXPECT_FALSE(latin.SetValue(QStringLiteral("A"), QStringLiteral("Name"), QStringLiteral("\u20ac")));
    EXPECT_EQ(latin.Bytes(), QByteArray("[A]\nName=\xC4\n"));
}

// After any edit the file answers as the same bytes read anew do: sections, their lines,
// every key's line and value, and the lines themselves.
void ExpectAsRead(const CDeviceFile& edited) {
    // The edited object keeps its index from edit to edit, while this one builds it from nothing.
    // Any line number or look-up that an edit failed to bring up to date differs between the two.
    const CDeviceFile read = Parse(edited.Bytes());
    // A failed ASSERT leaves this helper only, and the calling test goes on. It stops here because
    // the loops below walk both files by the same names and positions.
    ASSERT_EQ(edited.SectionNames(), read.SectionNames());
    ASSERT_EQ(edited.LineCount(), read.LineCount());
    for (const QString& section : read.SectionNames()) {
        SCOPED_TRACE(section.toStdString());
        EXPECT_EQ(edited.SectionLine(section), read.SectionLine(section));
        // A key written twice is listed twice here, each time with its own line, whereas
        // EntryLine() and Value() answer for the first. Checking both finds an edit that moved the
        // list but not the first entry the look-up points to.
        const QList<CDeviceFile::Entry> entries = read.Entries(section);
        const QList<CDeviceFile::Entry> editedEntries = edited.Entries(section);
        ASSERT_EQ(editedEntries.size(), entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(editedEntries.at(i).line, entries.at(i).line)
                << entries.at(i).key.toStdString();
            EXPECT_EQ(edited.EntryLine(section, entries.at(i).key),
                      read.EntryLine(section, entries.at(i).key));
            EXPECT_EQ(edited.Value(section, entries.at(i).key),
                      read.Value(section, entries.at(i).key));
        }
    }
    // The numbers handed to the callback must run 1, 2, 3 without a gap. The count checked after
    // the loop catches lines left out at the end, which the callback alone could not notice.
    int number = 0;
    edited.ForEachLine([&](int line, const CDeviceFile::Line&) { EXPECT_EQ(line, ++number); });
    EXPECT_EQ(number, read.LineCount());
}

TEST(DeviceFileReaderTest, EditsAnywhereKeepEveryLookUpAsAFreshReadOfTheBytes) {
    // [Big] holds more lines than a section looks through one by one: its keys are hashed.
    QByteArray big = "[Big]\n";
    // With i % 25, the keys b0 to b4 are written twice: b3 holds 3 and later 28, b4 holds 4 and
    // later 29. The steps below depend on those repeats.
    for (int i = 0; i < 30; ++i)
        big += "b" + QByteArray::number(i % 25) + "=" + QByteArray::number(i) + "\n";
    // [A] and [a] are two sections of one name, and the last line has no line end. Both matter to
    // the steps below.
    CDeviceFile file =
        Parse("; lead\n\n[A]\nk=1\nk=2\nx=0\n\n[B]\ny=1\n\n" + big + "\n[a]\nk=3\n\n[C]\nz=1");
    ExpectAsRead(file);
    // The steps are applied in order to one file and build on each other: the key added to [D]
    // needs the step before it, and the second [a] counts only once [A] is gone. A step put in
    // between can change what the later ones and the final bytes expect.
    const struct {
        const char* step;
        std::function<bool(CDeviceFile&)> edit;
    } steps[] = {
        {"a key added to the first section",
         [](CDeviceFile& f) { return f.SetValue("A", "new", "n"); }},
        {"a section added after one without a line end",
         [](CDeviceFile& f) { return f.AddSection("D"); }},
        {"a key added to the section added",
         [](CDeviceFile& f) { return f.SetValue("D", "w", "4"); }},
        {"a key written twice removed twice at once",
         [](CDeviceFile& f) { return f.RemoveKeys("A", "K") == 2; }},
        {"keys of a hashed section removed and added",
         [](CDeviceFile& f) {
             // Both b3 lines go, so setting b3 again adds a new line. b4 must still answer with
             // its first value 4, not 29, and setting it changes that first line.
             return f.RemoveKeys("big", "B3") == 2 && f.Value("Big", "b4") == "4" &&
                    f.SetValue("Big", "b3", "x") && f.SetValue("Big", "b4", "y");
         }},
        {"the hashed section removed", [](CDeviceFile& f) { return f.RemoveSection("Big"); }},
        {"the first of two sections of one name removed: the second counts",
         [](CDeviceFile& f) { return f.RemoveSection("A") && f.Value("A", "k") == "3"; }},
        {"the second removed as well",
         [](CDeviceFile& f) { return f.RemoveSection("a") && !f.HasSection("A"); }},
        {"the section between removed sections changed",
         [](CDeviceFile& f) { return f.SetValue("B", "y2", "5") && f.SetValue("B", "y", "6"); }},
        {"the last section removed", [](CDeviceFile& f) { return f.RemoveSection("D"); }},
        {"the last line removed", [](CDeviceFile& f) { return f.RemoveKey("C", "z"); }},
        {"a section added after all that",
         [](CDeviceFile& f) { return f.SetValue("E", "e", "7"); }},
    };
    // The comparison with a fresh read runs after every step, so the step named in the trace is
    // the one that left the index wrong, not a later one that happened to use it.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // A step that fails ends the test, because the ones after it would run on a file they were
        // not written for.
        ASSERT_TRUE(step.edit(file));
        ExpectAsRead(file);
    }
    // There is no blank line between [B] and [C]: the lines of a section run up to the next
    // header, so removing [Big] took the blank line that closed it as well as the one before it,
    // and removing [a] took the one before [C].
    EXPECT_EQ(file.Bytes(), QByteArray("; lead\n[B]\ny=6\ny2=5\n[C]\n\n[E]\ne=7"))
        << "the blank line before each removed section goes with it; the end stays open";
    // Removing what is not there answers with 0 or false; both sections named A are gone by now.
    EXPECT_EQ(file.RemoveKeys("B", "none"), 0);
    EXPECT_FALSE(file.RemoveSection("A"));
}

// Every line as read, with its number, and what the look-ups answer for each section and key.
QStringList Dump(const CDeviceFile& file) {
    // The dump makes two files comparable in one check and shows the first difference as readable
    // text.
    QStringList lines;
    file.ForEachLine([&](int number, const CDeviceFile::Line& line) {
        // Besides kind, line end and decoded parts, it records the folded name and where the value
        // lies within the line, on which later edits depend. The raw text is written as hex so
        // that blanks, control bytes and bytes of another encoding show.
        lines << QStringLiteral("%1 %2 %3 [%4|%5|%6] %7+%8 %9")
                     .arg(number)
                     .arg(int(line.kind))
                     .arg(int(line.end))
                     .arg(line.name, line.value, line.folded)
                     .arg(line.valueBegin)
                     .arg(line.valueLength)
                     .arg(QString::fromLatin1(line.text.toHex()));
    });
    for (const QString& section : file.SectionNames()) {
        lines << QStringLiteral("%1 at %2").arg(section).arg(file.SectionLine(section));
        for (const CDeviceFile::Entry& entry : file.Entries(section))
            lines << QStringLiteral("%1 at %2 of %3").arg(entry.key).arg(entry.line).arg(
                         file.EntryLine(section, entry.key));
    }
    return lines;
}

TEST(DeviceFileReaderTest, ReadInRangesOnThreadsReadsAsOneReadingFromTheStart) {
    // Sections enough for each range to begin with several; names written alike in every
    // range (pooled apart), one section of its name in two ranges, a hashed section.
    const auto sections = [](const QByteArray& end, int count) {
        // A comment and a blank line come first, then five lines for each numbered section:
        // header, three entries and a blank line. The line numbers expected in the cases follow
        // from this.
        QByteArray text = "; lead" + end + end;
        for (int i = 0; i < count; ++i) {
            text += "[" + QByteArray::number(0x2000 + i, 16) + "]" + end +
                    "ParameterName=P " + QByteArray::number(i) + end + "  DataType = 0x0007 " +
                    end + "AccessType=rw" + end + end;
            // With a count of 40, [Twice] comes after sections 3 and 37, far enough apart to fall
            // into different ranges. The first, with k=3, must still be the one that counts after
            // the ranges are joined.
            if (i == 3 || i == count - 3) text += "[Twice]" + end + "k=" + QByteArray::number(i) + end;
        }
        text += "[Big]" + end;
        for (int i = 0; i < 30; ++i) text += "b" + QByteArray::number(i) + "=" + QByteArray::number(i) + end;
        return text;
    };
    const QByteArray lf = sections("\n", 40);
    const QByteArray late = sections("\n", 40).replace("[2025]", "[2025");
    const QByteArray early = QByteArray(late).replace("[2002]", "[2002]\nno equals");
    // Header, half of the allowed lines, second header and half less two make exactly
    // kMaxDeviceFileLines. The header in the middle is where the text can be divided, and neither
    // half is too long alone, so the limit has to be checked on the sum.
    QByteArray bound = "[A]\n" + QByteArray(kMaxDeviceFileLines / 2, '\n') + "[B]\n" +
                       QByteArray(kMaxDeviceFileLines / 2 - 2, '\n');
    // A null error means that the text must be read. Where a text has too many lines and a bad one
    // beyond the limit, the number of lines is what must be reported, as it is when reading from
    // the start.
    const struct {
        const char* what;
        QByteArray text;
        const char* error;
    } cases[] = {
        {"line feeds", lf, nullptr},
        {"CR LF, a byte order mark and no line end at the end",
         "\xEF\xBB\xBF" + sections("\r\n", 40) + "last=1", nullptr},
        {"Latin-1: a byte no UTF-8 text holds in the last range",
         sections("\n", 40) + "[Z]\nname=\xE9t\xE9\n", nullptr},
        {"an error in a later range, on its line of the whole file", late,
         "t.eds:190: a section header must end with ']'"},
        {"of two errors in two ranges, the first", early, "t.eds:14: neither a section"},
        {"an entry before the first section", "a=1\n" + lf, "t.eds:1: entry before the first section"},
        {"as many lines as may be, in two ranges", bound, nullptr},
        {"one more", bound + "\n", "t.eds: it has more than 1000000 lines"},
        {"one more, and an error beyond it", bound + "\n[x\n", "t.eds: it has more than 1000000 lines"},
        {"an error on the last line that may be", bound.left(bound.size() - 1) + "x\n",
         "t.eds:1000000: neither a section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Different numbers of threads put the borders between ranges at different places in the
        // same text; what is read must not depend on them.
        for (const int threads : {2, 4, 7}) {
            SCOPED_TRACE(threads);
            CDeviceFile one;
            CDeviceFileError oneError;
            // Reading with one thread is the reference: the same text, name and outcome are then
            // expected of the reading in ranges.
            const bool oneRead = ParseDeviceFile(c.text, QStringLiteral("t.eds"), &one, &oneError, 1);
            CDeviceFile ranged;
            CDeviceFileError error;
            const bool read = ParseDeviceFile(c.text, QStringLiteral("t.eds"), &ranged, &error, threads);
            ASSERT_EQ(read, oneRead);
            if (!read) {
                ASSERT_TRUE(c.error);
                EXPECT_THAT(error.Message().toStdString(), StartsWith(c.error));
                // The table fixes the start of the message; this fixes the rest, including the
                // line, to what a reading from the start says.
                EXPECT_EQ(error.Message(), oneError.Message());
                continue;
            }
            ASSERT_FALSE(c.error) << oneError.Message().toStdString();
            EXPECT_EQ(ranged.Bytes(), c.text);
            EXPECT_EQ(ranged.LineCount(), one.LineCount());
            // The texts at the line limit are left at the checks above: dumping them would build a
            // string for each of a million lines, once per file and thread count.
            if (c.text.size() > 100000) continue;
            EXPECT_EQ(Dump(ranged), Dump(one));
            // Edits after the join go where they go in a file read at once.
            for (CDeviceFile* file : {&ranged, &one}) {
                // These reach a section found in two ranges, the last numbered section (0x2000 +
                // 39 is 0x2027) and one not there yet. They show that the joined index can be
                // edited, not just read.
                ASSERT_TRUE(file->SetValue("twice", "k", "new"));
                ASSERT_TRUE(file->SetValue("2027", "added", "1"));
                ASSERT_TRUE(file->SetValue("New", "n", "1"));
            }
            EXPECT_EQ(ranged.Bytes(), one.Bytes());
            ExpectAsRead(ranged);
        }
    }
}

// A small description that breaks no rule, for the broken copies below.
const QByteArray kValid =
    "[FileInfo]\n"
    "FileName=t.eds\nFileVersion=1\nFileRevision=0\nEDSVersion=4.0\nDescription=t\n"
    "CreationTime=12:00PM\nCreationDate=01-01-2024\nCreatedBy=t\n"
    "ModificationTime=12:00PM\nModificationDate=01-01-2024\nModifiedBy=t\n"
    "\n[DeviceInfo]\n"
    "VendorName=V\nProductName=P\nBaudRate_10=0\nBaudRate_20=0\nBaudRate_50=0\n"
    "BaudRate_125=1\nBaudRate_250=1\nBaudRate_500=0\nBaudRate_800=0\nBaudRate_1000=1\n"
    "SimpleBootUpMaster=0\nSimpleBootUpSlave=1\nGranularity=8\nDynamicChannelsSupported=0\n"
    "GroupMessaging=0\nNrOfRXPDO=0\nNrOfTXPDO=0\nLSS_Supported=0\n"
    "\n[DeviceComissioning]\nNodeID=5\nBaudrate=125\n"
    "\n[Comments]\nLines=1\nLine1=one\n"
    "\n[MandatoryObjects]\nSupportedObjects=2\n1=0x1000\n2=0x1018\n"
    "\n[1000]\nParameterName=Device type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n"
    "DefaultValue=0\nPDOMapping=0\n"
    "\n[1018]\nParameterName=Identity\nObjectType=0x9\nSubNumber=2\n"
    "\n[1018sub0]\nParameterName=Highest sub-index supported\nDataType=0x0005\n"
    "AccessType=const\nDefaultValue=1\nPDOMapping=0\n"
    "\n[1018sub1]\nParameterName=Vendor-ID\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n"
    "DefaultValue=$NODEID+0x180\nPDOMapping=0\n"
    "\n[ManufacturerObjects]\nSupportedObjects=2\n1=0x2000\n2=0x2001\n"
    "\n[2000]\nParameterName=Offset\nDataType=0x0002\nAccessType=rw\nLowLimit=-10\n"
    "HighLimit=0x7F\nDefaultValue=0xFF\nPDOMapping=1\n"
    "\n[2001]\nParameterName=Channel\nObjectType=0x8\nCompactSubObj=2\nDataType=0x0006\n"
    "AccessType=rw\nDefaultValue=0\nPDOMapping=0\n"
    "\n[2001Name]\nNrOfEntries=2\n1=Left\n2=Right\n";

TEST(DeviceDescriptionCheckTest, ASmallValidFileAndTheRealFilesHaveNoErrors) {
    // The broken copies below rely on this: since the unchanged text gives no finding, what they
    // report comes from their change. It also shows that DefaultValue=0xFF of an INTEGER8 is read
    // as -1, which lies between -10 and 0x7F; as 255 it would be an error.
    EXPECT_EQ(Describe(CheckDeviceDescription(Parse(kValid))), QString());
    // canopennode-ds301.eds and ros2-cia402-slave.eds break no rule. canopen-sample.eds is a
    // test file of its project that breaks some on purpose; each is a warning, for a reason.
    const struct {
        // Each pattern covers a whole line of Describe(), from severity to the end of the text.
        // All start with "warning", so an error in the sample file would match none of them and
        // fail the test.
        const char* pattern;
        const char* reason;
    } sampleWarnings[] = {
        {"^warning 1: \\[FileInfo\\] has no FileVersion, FileRevision, Description or ModifiedBy$",
         "four keys of [FileInfo] are left out"},
        {"^warning 11: \\[DeviceInfo\\] has no ProductName$", "it names no product"},
        {"^warning 77: SubNumber=5 but there are 4 sub-index sections$",
         "[1018sub3] is left out for testing, the file says"},
        {"^warning 121: SubNumber=9 but there are 6 sub-index sections$",
         "1003h leaves out sub-indices as well"},
        {"^warning [0-9]+: object (1[4-9A]0[0-3]|200[0-6]|2020|30[0-5][0-9]) is in no object list$",
         "the PDOs and the manufacturer objects are in no list"},
        {"^warning 836: 1=0x2000 is beyond SupportedObjects=0$",
         "[ManufacturerObjects] says it lists none, then lists one"},
        {"^warning 891: DataType=0x40 is no standard data type and the file does not define it$",
         "2020h is of a complex type the file does not define"},
        {"^warning 907: \\[3003\\] has no SubNumber$", "an ARRAY without its sub-indices"},
        {"^warning 990: SubNumber=0x7 but there are 3 sub-index sections$",
         "3050h has three of seven sub-indices"},
    };
    for (const char* name : kRealFiles) {
        SCOPED_TRACE(name);
        const QList<CDeviceFileFinding> findings = CheckDeviceDescription(Read(name));
        if (QLatin1String(name) != QLatin1String("canopen-sample.eds")) {
            EXPECT_EQ(Describe(findings), QString());
            continue;
        }
        // Counts how often each expected warning was met. The check goes both ways: a finding that
        // fits no pattern fails, and so does a pattern that no finding fits, which would mean a
        // rule had stopped working.
        std::vector<int> seen(std::size(sampleWarnings));
        for (const CDeviceFileFinding& finding : findings) {
            // Described one at a time, so that the anchors of the pattern stand for the start and
            // end of this finding.
            const QString line = Describe({finding});
            const auto known = std::find_if(
                std::begin(sampleWarnings), std::end(sampleWarnings), [&](const auto& warning) {
                    return QRegularExpression(QLatin1String(warning.pattern)).match(line).hasMatch();
                });
            EXPECT_NE(known, std::end(sampleWarnings)) << line.toStdString();
            if (known != std::end(sampleWarnings)) ++seen[known - std::begin(sampleWarnings)];
        }
        for (std::size_t i = 0; i < std::size(sampleWarnings); ++i)
            EXPECT_GT(seen[i], 0) << sampleWarnings[i].reason;
    }
}

// Each case makes one change to a fresh copy of the valid text and looks for one finding with the
// right severity, line and wording. Where the key itself is at fault the line is the entry's;
// where something is missing it is the section's header, the entry that gives the count, or 0 for
// the file.
TEST(DeviceDescriptionCheckTest, BrokenCopiesAreCaughtOnTheirLine) {
    const QString none;
    using Change = std::function<void(CDeviceFile&)>;
    // SetValue() also creates what is missing, so a case can add a key, such as ParameterValue, or
    // a whole section, such as [DummyUsage], as well as change a value.
    const auto set = [](const char* section, const char* key, const char* value) -> Change {
        return [=](CDeviceFile& file) {
            ASSERT_TRUE(file.SetValue(QLatin1String(section), QLatin1String(key),
                                      QLatin1String(value)));
        };
    };
    // The ASSERT makes sure that the key was there to remove; a misspelt case would otherwise run
    // on the unchanged text. It needs a function without a result, which is why Change returns
    // void.
    const auto remove = [](const char* section, const char* key) -> Change {
        return [=](CDeviceFile& file) {
            ASSERT_TRUE(file.RemoveKey(QLatin1String(section), QLatin1String(key)));
        };
    };
    // The numbers sit at the edges. SupportedObjects=65535 with entries 1 and 2 lacks 3 to 65535:
    // entry 3 is named and 65532 more are counted. $NODEID+0xFFFFFF81 fits an UNSIGNED32 for low
    // node ids, but with 127 it gives 0x100000000, one too many.
    const struct {
        const char* what;
        Change change;
        Severity severity;
        // Where the finding is: the entry, the section's header (no key) or the file (none).
        const char* section;
        const char* key;
        // A part of the finding's text that is enough to tell the rule; the full sentence may say
        // more.
        const char* text;
    } cases[] = {
        {"missing section",
         [](CDeviceFile& file) {
             // Renames the header in the bytes and parses them anew. The entries stay in the file
             // under a name the checker does not know.
             file = Parse(file.Bytes().replace("[MandatoryObjects]", "[Mandatory]"));
         },
         Severity::Warning, nullptr, nullptr, "there is no section [MandatoryObjects]"},
        {"no file information", [](CDeviceFile& file) { file.RemoveSection(QStringLiteral("FileInfo")); },
         Severity::Warning, nullptr, nullptr, "there is no section [FileInfo]"},
        {"no object at all",
         [](CDeviceFile& file) {
             file = Parse("[FileInfo]\nFileName=t.eds\n[DeviceInfo]\nVendorName=V\n");
         },
         Severity::Error, nullptr, nullptr, "it describes no object"},
        {"missing identity key", remove("DeviceInfo", "ProductName"), Severity::Warning,
         "DeviceInfo", nullptr, "[DeviceInfo] has no ProductName"},
        {"missing data type", remove("1000", "DataType"), Severity::Error, "1000", nullptr,
         "[1000] has no DataType"},
        {"missing access type", remove("1018sub1", "AccessType"), Severity::Error, "1018sub1",
         nullptr, "[1018sub1] has no AccessType"},
        {"missing name", remove("2001", "ParameterName"), Severity::Warning, "2001", nullptr,
         "[2001] has no ParameterName"},
        {"list count too high", set("MandatoryObjects", "SupportedObjects", "3"),
         Severity::Warning, "MandatoryObjects", "SupportedObjects",
         "[MandatoryObjects] has SupportedObjects=3 but no entry 3"},
        {"list count far too high", set("MandatoryObjects", "SupportedObjects", "65535"),
         Severity::Warning, "MandatoryObjects", "SupportedObjects",
         "SupportedObjects=65535 but no entry 3 and 65532 more are missing"},
        {"list count no number", set("MandatoryObjects", "SupportedObjects", "many"),
         Severity::Warning, "MandatoryObjects", "SupportedObjects",
         "SupportedObjects=many is no number of objects"},
        {"list count too low", set("ManufacturerObjects", "SupportedObjects", "1"),
         Severity::Warning, "ManufacturerObjects", "2", "2=0x2001 is beyond SupportedObjects=1"},
        {"listed object without section", set("MandatoryObjects", "2", "0x1001"), Severity::Warning,
         "MandatoryObjects", "2", "names an object without a section [1001]"},
        {"object in no list", set("MandatoryObjects", "2", "0x1000"), Severity::Warning, "1018",
         nullptr, "object 1018 is in no object list"},
        {"list entry no index", set("MandatoryObjects", "2", "x1018"), Severity::Warning,
         "MandatoryObjects", "2", "2=x1018 is no object index"},
        {"unknown data type", set("2000", "DataType", "0x0040"), Severity::Warning, "2000",
         "DataType", "DataType=0x0040 is no standard data type"},
        {"data type no number", set("2000", "DataType", "INTEGER8"), Severity::Error, "2000",
         "DataType", "DataType=INTEGER8 is no data type number"},
        {"bad access type", set("1000", "AccessType", "rx"), Severity::Error, "1000",
         "AccessType", "AccessType=rx is none of ro, wo, rw, rwr, rww, const"},
        {"bad object type", set("1000", "ObjectType", "0x3"), Severity::Error, "1000",
         "ObjectType", "ObjectType=0x3 is no object type"},
        {"signed limit above range", set("2000", "HighLimit", "128"), Severity::Error, "2000",
         "HighLimit", "HighLimit=128 is outside the range of INTEGER8 (-128 to 127)"},
        {"signed limit below range", set("2000", "LowLimit", "-129"), Severity::Error, "2000",
         "LowLimit", "LowLimit=-129 is outside the range of INTEGER8"},
        {"signed hex beyond its bits", set("2000", "LowLimit", "0x100"), Severity::Error, "2000",
         "LowLimit", "LowLimit=0x100 is outside the range of INTEGER8"},
        // 0x80 is the bit pattern of -128, so it is below the low limit -10.
        {"signed hex is its bit pattern", set("2000", "HighLimit", "0x80"), Severity::Warning,
         "2000", "HighLimit", "HighLimit is below LowLimit"},
        {"default beyond limits", set("2000", "DefaultValue", "-11"), Severity::Warning, "2000",
         "DefaultValue", "DefaultValue is outside LowLimit to HighLimit"},
        {"unsigned above range", set("1000", "DefaultValue", "4294967296"), Severity::Error,
         "1000", "DefaultValue", "DefaultValue=4294967296 is outside the range of UNSIGNED32"},
        {"unsigned negative", set("1018sub0", "DefaultValue", "-1"), Severity::Error, "1018sub0",
         "DefaultValue", "DefaultValue=-1 is outside the range of UNSIGNED8 (0 to 255)"},
        {"no number", set("1018sub0", "DefaultValue", "12abc"), Severity::Error, "1018sub0",
         "DefaultValue", "DefaultValue=12abc is no number of UNSIGNED8"},
        {"configured value out of range", set("1018sub0", "ParameterValue", "0x1FF"),
         Severity::Error, "1018sub0", "ParameterValue", "ParameterValue=0x1FF is outside"},
        {"node id sum beyond the type",
         set("1018sub1", "DefaultValue", "$NODEID+0xFFFFFF81"), Severity::Error, "1018sub1",
         "DefaultValue", "is for node id 127 outside the range of UNSIGNED32"},
        {"sub number wrong", set("1018", "SubNumber", "3"), Severity::Warning, "1018",
         "SubNumber", "SubNumber=3 but there are 2 sub-index sections"},
        {"compact names count wrong", set("2001Name", "NrOfEntries", "3"), Severity::Warning,
         "2001Name", "NrOfEntries", "NrOfEntries=3 but there are 2 entries"},
        {"compact name beyond", set("2001Name", "3", "Extra"), Severity::Warning, "2001Name",
         "3", "3 is no sub-index of the compact object (1 to 2)"},
        {"compact too many", set("2001", "CompactSubObj", "255"), Severity::Error, "2001",
         "CompactSubObj", "CompactSubObj=255 is no number of sub-indices"},
        {"comment line missing", set("Comments", "Lines", "2"), Severity::Warning, "Comments",
         nullptr, "[Comments] has Lines=2 but no Line2"},
        {"node id out of range", set("DeviceComissioning", "NodeID", "128"), Severity::Error,
         "DeviceComissioning", "NodeID", "NodeID=128 is no node id (1 to 127)"},
        {"bit rate unknown", set("DeviceComissioning", "Baudrate", "300"), Severity::Warning,
         "DeviceComissioning", "Baudrate", "Baudrate=300 is no CANopen bit rate"},
        {"flag not 0 or 1", set("DeviceInfo", "BaudRate_250", "yes"), Severity::Warning,
         "DeviceInfo", "BaudRate_250", "BaudRate_250=yes must be 0 or 1"},
        {"dummy usage", set("DummyUsage", "Dummy0005", "2"), Severity::Warning, "DummyUsage",
         "Dummy0005", "Dummy0005=2 must be 0 or 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDeviceFile file = Parse(kValid);
        c.change(file);
        const int line = !c.section ? 0
                         : c.key    ? file.EntryLine(QLatin1String(c.section), QLatin1String(c.key))
                                    : file.SectionLine(QLatin1String(c.section));
        // A case that names a section must have a real line; otherwise a misspelt name could be
        // mistaken for a finding about the whole file.
        ASSERT_TRUE(!c.section || line > 0);
        const QList<CDeviceFileFinding> findings = CheckDeviceDescription(file);
        // One matching finding is enough, as a change may rightly cause others: renaming
        // [MandatoryObjects] also leaves its objects without a list.
        const bool found = std::any_of(findings.begin(), findings.end(), [&](const auto& f) {
            return f.severity == c.severity && f.line == line &&
                   f.text.contains(QLatin1String(c.text));
        });
        EXPECT_TRUE(found) << "expected on line " << line << ": " << c.text << "\nfound:\n"
                           << Describe(findings).toStdString();
    }
    // What is written twice: the first counts, the second is said on its own line.
    const struct {
        // The bytes to replace and what takes their place; SetValue() cannot write these cases, as
        // it changes an existing key instead of adding a second one.
        QByteArray from;
        QByteArray to;
        int line;
        const char* text;
    } twice[] = {
        {"[1018]\n", "[1000]\nParameterName=Again\n\n[1018]\n", 55,
         "[1000] is written twice; what the second holds is not read"},
        {"Device type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n",
         "Device type\nObjectType=0x7\nDataType=0x0007\nACCESSTYPE=rw\nAccessType=ro\n", 52,
         "AccessType is written twice in [1000]; the first counts"},
        {"[DeviceComissioning]", "[DeviceCommissioning]", 34,
         "[DeviceCommissioning] is not read: the format spells it [DeviceComissioning]"},
    };
    for (const auto& c : twice) {
        SCOPED_TRACE(c.text);
        QByteArray text = kValid;
        // replace() changes every match, so a pattern found twice would change more than the case
        // describes, and one not found would change nothing.
        ASSERT_EQ(text.count(c.from), 1);
        const QList<CDeviceFileFinding> findings =
            CheckDeviceDescription(Parse(text.replace(c.from, c.to)));
        // Looks for the finding among any others, with its severity and line, as the change may
        // lead to further warnings.
        EXPECT_THAT(Describe(findings).toStdString(),
                    HasSubstr(QStringLiteral("warning %1: %2").arg(c.line).arg(c.text).toStdString()));
    }

    // A data type the file defines itself at its index is known.
    CDeviceFile defined = Parse(kValid);
    ASSERT_TRUE(defined.SetValue(QStringLiteral("2000"), QStringLiteral("DataType"),
                                 QStringLiteral("0x0040")));
    // SubNumber=0 fits an object that has no sub-index sections, so the definition itself gives no
    // warning.
    for (const auto& [key, value] : {std::pair{"ParameterName", "Own type"},
                                     std::pair{"ObjectType", "0x6"}, std::pair{"SubNumber", "0"}})
        ASSERT_TRUE(defined.SetValue(QStringLiteral("0040"), QLatin1String(key), QLatin1String(value)));
    // The new object must be in a list as well, or the check would rightly warn that 0040 is in
    // none. The section is created by this call.
    ASSERT_TRUE(defined.SetValue(QStringLiteral("OptionalObjects"), QStringLiteral("SupportedObjects"),
                                 QStringLiteral("1")));
    ASSERT_TRUE(defined.SetValue(QStringLiteral("OptionalObjects"), QStringLiteral("1"),
                                 QStringLiteral("0x0040")));
    EXPECT_EQ(Describe(CheckDeviceDescription(defined)), QString());
}

// Reads each real file into the structured description and checks single values that show how it
// was read: numbers written in hex, keys left out or empty, compact objects and defaults that
// depend on the node id.
TEST(DeviceDescriptionReadTest, RealFilesGiveTheirDevice) {
    CDeviceDescription sample;
    QString error;
    ASSERT_TRUE(ToDescription(Read("canopen-sample.eds"), &sample, &error)) << error.toStdString();
    EXPECT_EQ(sample.vendorName, QStringLiteral("Vendor Name"));
    EXPECT_EQ(sample.vendorNumber, 1u);
    EXPECT_EQ(sample.createdBy, QStringLiteral("Christian Sandberg"));
    EXPECT_EQ(sample.baudRates, (QList<int>{125, 250, 500, 1000}));
    // Three, although [Comments] has four entries: the count in "Lines" is not itself a comment.
    EXPECT_EQ(sample.comments.size(), 3);
    EXPECT_EQ(sample.nodeId, 0x10) << "NodeID=0x10 of [DeviceComissioning]";
    EXPECT_EQ(sample.baudrate, 500);
    EXPECT_EQ(sample.nodeName, QStringLiteral("Some name"));
    EXPECT_EQ(sample.objects.size(), 40u) << "the objects of the three lists and of none";
    const DictionaryObject& identity = sample.objects.at(0x1018);
    EXPECT_EQ(identity.objectType, DictionaryObject::kRecord);
    EXPECT_EQ(identity.subIndices.size(), 4u) << "sub-index 3 is left out";
    EXPECT_EQ(identity.subIndices.at(0).value, QStringLiteral("4")) << "ParameterValue";
    EXPECT_EQ(identity.subIndices.at(0).accessType, QStringLiteral("const"));
    // A sub-index without a ParameterValue has no value at all, which differs from one whose value
    // is empty. What DefaultValue says is kept apart, in defaultValue.
    EXPECT_FALSE(identity.subIndices.at(2).value.has_value());
    EXPECT_EQ(sample.objects.at(0x1001).entry.pdoMapping, true);

    // Objects outside its lists: the compact ones and a $NODEID default.
    const CDeviceDescription& more = sample;
    // The default stays an expression in the text of the file and is not worked out for this
    // file's node id, so it still holds when the node id changes.
    EXPECT_EQ(more.objects.at(0x1400).subIndices.at(1).defaultValue,
              QStringLiteral("$NODEID+512"));
    EXPECT_EQ(more.objects.at(0x1400).subIndices.at(1).accessType, QStringLiteral("rw"))
        << "written RW";
    // This object writes no sub-index sections; CompactSubObj=3 stands for three alike. Sub-index
    // 0 is made in addition, of type 0x0005 (UNSIGNED8), with the number of sub-indices as its
    // default, which gives four.
    const DictionaryObject& sensors = more.objects.at(0x3004);
    EXPECT_EQ(sensors.objectType, DictionaryObject::kArray);
    ASSERT_EQ(sensors.subIndices.size(), 4u) << "sub-index 0 and CompactSubObj=3";
    EXPECT_EQ(sensors.subIndices.at(0).defaultValue, QStringLiteral("3"));
    EXPECT_EQ(sensors.subIndices.at(0).dataType, 0x0005);
    EXPECT_EQ(sensors.subIndices.at(2).name, QStringLiteral("Sensor Status 2")) << "[3004Name]";
    EXPECT_EQ(sensors.subIndices.at(3).dataType, 0x0006);
    EXPECT_EQ(sensors.subIndices.at(3).defaultValue, QStringLiteral("3"));
    // 24 compact sub-indices and sub-index 0. With no names in the file, the last is called "Valve
    // 1 % Open" followed by 24.
    EXPECT_EQ(more.objects.at(0x3006).subIndices.size(), 25u);
    EXPECT_EQ(more.objects.at(0x3006).subIndices.at(24).name, QStringLiteral("Valve 1 % Open24"))
        << "without [3006Name]: the object's name and the sub-index";

    CDeviceDescription node;
    ASSERT_TRUE(ToDescription(Read("canopennode-ds301.eds"), &node, &error)) << error.toStdString();
    EXPECT_EQ(node.productName, QStringLiteral("New Product"));
    // A key that is there but empty reads as 0 and does not make the file unreadable.
    EXPECT_EQ(node.vendorNumber, 0u) << "VendorNumber= is empty";
    EXPECT_EQ(node.baudRates, CDeviceDescription::StandardBaudRates());
    // Without the section, the node id stays what a new description starts with, so the comparison
    // is with that and not with a fixed number.
    EXPECT_EQ(node.nodeId, CDeviceDescription().nodeId) << "no [DeviceComissioning]";
    EXPECT_EQ(node.objects.size(), 3u + 30u);
    EXPECT_EQ(node.objects.at(0x1003).subIndices.size(), 17u);
    EXPECT_EQ(node.objects.at(0x1014).entry.defaultValue, QStringLiteral("$NODEID+0x80"));

    CDeviceDescription drive;
    ASSERT_TRUE(ToDescription(Read("ros2-cia402-slave.eds"), &drive, &error)) << error.toStdString();
    EXPECT_EQ(drive.vendorNumber, 0x1A3u);
    EXPECT_EQ(drive.productName, QStringLiteral("iPOS"));
    EXPECT_EQ(drive.objects.size(), 3u + 102u + 84u);
}

// A few bytes an object may imply 254 variables: the bounds hold before they are made.
TEST(DeviceDescriptionReadTest, CompactObjectsAreMadeOnlyWithinTheBoundsAndTheRestIsNamed) {
    // 100 arrays of 254 sub-indices ask for 25400, which is more than kMostImpliedSubIndices; the
    // checks below need the bound to be passed before the last array.
    constexpr int kArrays = 100;
    QByteArray text = kValid;
    QByteArray list = "[ManufacturerObjects]\nSupportedObjects=" + QByteArray::number(2 + kArrays) +
                      "\n1=0x2000\n2=0x2001\n";
    QByteArray arrays;
    for (int i = 0; i < kArrays; ++i) {
        // Indices run from 0x3000 to 0x3063, written in capitals and used for both the list entry
        // and the section header, so that each listed object has its section.
        const QByteArray index = QByteArray::number(0x3000 + i, 16).toUpper();
        // Entries 1 and 2 are 0x2000 and 0x2001 from the valid text, so the arrays go on from 3
        // and end at 102, the number in SupportedObjects.
        list += QByteArray::number(3 + i) + "=0x" + index + "\n";
        arrays +=
            "\n[" + index + "]\nParameterName=Wide\nObjectType=0x8\nCompactSubObj=254\n" +
            (i % 2 ? "DataType=0x0001\nDefaultValue=0\n" : "DataType=0x0005\nDefaultValue=1\n") +
            "AccessType=rw\nPDOMapping=0\n";
    }
    // Replaces the whole list, count included; the text given must match the one in kValid
    // exactly.
    text.replace("[ManufacturerObjects]\nSupportedObjects=2\n1=0x2000\n2=0x2001\n", list);
    CDeviceDescription device;
    QString error;
    ASSERT_TRUE(ToDescription(Parse(text + arrays), &device, &error)) << error.toStdString();
    // The four objects of the valid text and all the arrays: the bound leaves out sub-indices, not
    // objects.
    ASSERT_EQ(device.objects.size(), 4u + kArrays);

    // 2001h's two first, then the arrays in their order up to the bound; each keeps sub-index 0.
    int made = 0;
    for (const auto& [index, object] : device.objects) {
        // Starts at 0x2001 because 0x2000 has no sub-indices, which would count as -1 here, and
        // those of 0x1018 are written in the file, not implied. Sub-index 0 of each is taken off,
        // as it does not count towards the bound.
        if (index >= 0x2001) made += int(object.subIndices.size()) - 1;
    }
    EXPECT_EQ(made, kMostImpliedSubIndices);
    // The first array is made whole, 254 sub-indices and sub-index 0; the last is left with
    // sub-index 0 alone.
    EXPECT_EQ(device.objects.at(0x3000).subIndices.size(), 255u);
    EXPECT_EQ(device.objects.at(0x3000 + kArrays - 1).subIndices.size(), 1u);
    // What was asked for, 2 of 0x2001 and 100 times 254, less what was made. The description must
    // name exactly this number, so that a user can see that something is missing.
    const int leftOut = 2 + kArrays * 254 - kMostImpliedSubIndices;
    EXPECT_TRUE(
        device.leftOut.startsWith(QStringLiteral("%1 sub-indices of compact objects").arg(leftOut)))
        << device.leftOut.toStdString();

    // The layout stops at the views and control parts a description builds (a BOOLEAN is a
    // combo box with two choices), says what it left out, and loads without an error.
    const DeviceLayout layout = MakeDeviceLayout(device);
    EXPECT_LE(layout.views, layout_format::kMostViews);
    EXPECT_LT(layout.controls, layout_format::kMostControlParts);
    // The layout has to hand on what the description left out as well as its own; otherwise the
    // first would go unseen by someone who looks only at the layout.
    EXPECT_TRUE(layout.leftOut.contains(QStringLiteral("are left out of the layout")) &&
                layout.leftOut.contains(device.leftOut))
        << layout.leftOut.toStdString();
    const auto findings = CLayoutDescriptionChecker().CheckLayout(layout.layoutXml);
    // Warnings are allowed here; an error would mean that cutting the layout short had left it
    // broken.
    EXPECT_FALSE(CLayoutDescriptionChecker::HasError(findings));
    // The built-in device must fit as a whole, so the notice about things left out does not appear
    // for it.
    EXPECT_TRUE(MakeDeviceLayout(CDeviceDescription::BuiltIn()).leftOut.isEmpty());
}

TEST(DeviceDescriptionReadTest, AFileWithAnErrorLeavesTheDescriptionAlone) {
    // Starts from the built-in device, as an empty description would not show whether a failed
    // read had changed it.
    CDeviceDescription description = CDeviceDescription::BuiltIn();
    const std::size_t objects = description.objects.size();
    QString error;
    CDeviceFile file = Parse(kValid);
    ASSERT_TRUE(file.RemoveKey(QStringLiteral("1000"), QStringLiteral("DataType")));
    EXPECT_FALSE(ToDescription(file, &description, &error));
    // The error carries the file name given to the parser and the line of the [1000] header, 47 in
    // the valid text, because the missing key has no line of its own.
    EXPECT_EQ(error, QStringLiteral("t.eds:47: [1000] has no DataType"));
    EXPECT_EQ(description.objects.size(), objects);
    EXPECT_EQ(description.productName, CDeviceDescription::BuiltIn().productName);

    // Reads into the same object, which still holds the built-in device: four objects afterwards
    // show that a successful read replaces what was there and does not add to it.
    ASSERT_TRUE(ToDescription(Parse(kValid), &description, &error)) << error.toStdString();
    EXPECT_EQ(description.objects.size(), 4u);
    EXPECT_EQ(description.nodeId, 5);
    EXPECT_EQ(description.baudrate, 125);
    // The name comes from [2001Name], where entry 2 is "Right", and not from the object's own name
    // with a number added.
    EXPECT_EQ(description.objects.at(0x2001).subIndices.at(2).name, QStringLiteral("Right"));
    EXPECT_EQ(description.objects.at(0x2000).entry.dataType, 0x0002);
}

}  // namespace
}  // namespace tavrik
