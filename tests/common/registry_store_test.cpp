/*
 * Tests the registry store on real files: names and values survive a round trip, QSettings and the
 * store read each other's files alike, and a change that fails or is dropped leaves the bytes
 * alone. The store's own write calls reach the file at once, while a Transaction gathers changes
 * from Begin on and puts them there at Commit. Tests therefore often check the file itself, by its
 * bytes, its inode or a second reader, and not only through the store that wrote it. In the file a
 * key is a group with its spelling under "path", and its values carry a leading "v".
 */
#include "tavrik/common/registry_store.h"
#include "tests/common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "tests/support/fifo_watchdog.h"
#include "tests/support/scoped_registry_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik {
namespace {

// Decodes UTF-8, so the bytes e2 82 ac become one euro sign. A NUL ends the text, which is why the
// value containing one is put together from a QChar instead.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString kRoot = QStringLiteral("HKEY_CLASSES_ROOT");

// The group of HKEY_CLASSES_ROOT\Compat in the file, as every store so far has named it.
const char kCompatGroup[] = "khkey_005fclasses_005froot_005ccompat";

// A file that cannot be opened answers a marker and not an empty array, so it is told apart from a
// file that is empty.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces the whole content and succeeds only when every byte was taken. The folder must exist
// already, since QFile does not make it.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Strings that need the format's quoting and escapes, each under its own value name.
const char* const kAwkwardValues[] = {
    "plain", " lead", "trail ", "a;b", "a,b", "a=b", "say \"hi\"", "back\\slash", "@at",
    "@@twice", "tab\there", "new\nline", "\x01" "1", "\xc3\xbc\xe2\x82\xac \xf0\x9f\x98\x80",
    "", "#hash", "[x]", "  ", "@String(x)", "a\\", "x\x7f",
};

// Every test works on its own file, named through TAVRIK_REGISTRY as the programs do.
class RegistryStoreTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without its file.
    void SetUp() override { ASSERT_TRUE(m_registry.IsValid()); }

    ::tavrik::testing::ScopedRegistryFile m_registry{QStringLiteral("sub/registry.ini")};
    // This and m_file refer into m_registry, which must stay declared before them, because members
    // are initialised in the order of their declaration.
    const QTemporaryDir& m_dir = m_registry.Folder();
    const QString& m_file = m_registry.Path();
};

TEST_F(RegistryStoreTest, NamesAndValuesOfAnyShapeRoundTripInTheirOwnPlace) {
    RegistryStore store;
    EXPECT_EQ(store.FilePath(), m_file);
    struct Entry {
        const char* subKey;
        const char* valueName;
        const char* value;
    };
    // Neighbours that a careless encoding would merge: "a\b" + "c" versus "a" + "b\c", '/'
    // against '\', and names with INI syntax in them.
    const Entry entries[] = {
        {"CLSID\\{0A1B}\\InprocServer32", "", "/usr/lib/libTavrik.so"},
        {"CLSID\\{0A1B}\\InprocServer32", "ThreadingModel", "Apartment"},
        {"CLSID\\{0A1B}", "ToolboxBitmap32", "%MODULE%, 102"},
        {"a\\b", "c", "key a\\b, value c"},
        {"a", "b\\c", "key a, value b\\c"},
        {"a/b", "c", "key a/b, value c"},
        {"a", "b/c", "key a, value b/c"},
        {"a", "x=y", "equals"},
        {"a", "[General]", "section"},
        {"a", ";comment", "semicolon"},
        {"a", "\xc3\xbc", "\xe2\x82\xac"},
        {"[x]\\=y", "", "brackets in the key"},
        {"values", "newlines", "a\nb=c\n[x]"},
        {"values", "blanks", "  padded  "},
        {"values", "at", "@Variant(x)"},
        {"values", "quotes", "say \"hi\"; ok"},
        {"values", "empty", ""},
    };
    // All entries are written before the first is read, so that two names falling on one place in
    // the file show up as a wrong value for the earlier one.
    for (const Entry& e : entries)
        ASSERT_TRUE(store.WriteString(kRoot, S(e.subKey), S(e.valueName), S(e.value))) << e.value;

    // A second store, given the path outright, can know the entries only from the file.
    const RegistryStore reader(m_file);
    for (const Entry& e : entries) {
        // Starts as something no entry holds, so the entry with an empty value proves that the
        // read really set it.
        QString value = QStringLiteral("unset");
        EXPECT_TRUE(reader.ReadString(kRoot, S(e.subKey), S(e.valueName), &value)) << e.value;
        EXPECT_EQ(value, S(e.value));
    }
    QString value;
    // None of these exists, though each is close to one that does: "b" is a sub key of "a" and not
    // a value, "a\b" has no unnamed value, and "x=y" was written under the other root.
    EXPECT_FALSE(reader.ReadString(kRoot, S("a"), S("b"), &value));
    EXPECT_FALSE(reader.ReadString(kRoot, S("a\\b"), S(""), &value));
    EXPECT_FALSE(reader.ReadString(S("HKEY_LOCAL_MACHINE"), S("a"), S("x=y"), &value));

    // On disk as soon as the write returns.
    QFile file(m_file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Apartment"));
}

TEST_F(RegistryStoreTest, SeesWhatAnotherProcessWroteMeanwhile) {
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(kRoot, S("Tavrik.UICtrl\\CLSID"), S(""), S("{OLD}")));
    // Reading once before the swap gives the process a chance to hold on to the old content; the
    // read after it must not answer from that.
    EXPECT_EQ(ReadRegistryString(kRoot, S("Tavrik.UICtrl\\CLSID"), S("")), S("{OLD}"));

    // The other process's file replaces ours behind this process's back.
    const QString other = m_dir.filePath(QStringLiteral("other.ini"));
    ASSERT_TRUE(RegistryStore(other).WriteString(kRoot, S("Tavrik.UICtrl\\CLSID"), S(""),
                                                 S("{NEW-AND-LONGER}")));
    // QFile::copy does not overwrite, so the old file has to go first.
    ASSERT_TRUE(QFile::remove(m_file));
    ASSERT_TRUE(QFile::copy(other, m_file));
    EXPECT_EQ(ReadRegistryString(kRoot, S("Tavrik.UICtrl\\CLSID"), S("")), S("{NEW-AND-LONGER}"));
}

TEST_F(RegistryStoreTest, NamesMatchInAnyCaseAndKeepTheirFirstSpelling) {
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(kRoot, S("CLSID\\{ABCD}"), S("AppID"), S("one")));
    // Root, key and value name all differ in case from the first write, yet this must replace
    // "one" and not add a second entry.
    ASSERT_TRUE(
        store.WriteString(S("hkey_classes_root"), S("clsid\\{abcd}"), S("appid"), S("two")));
    QString value;
    EXPECT_TRUE(store.ReadString(kRoot, S("Clsid\\{AbCd}"), S("APPID"), &value));
    EXPECT_EQ(value, S("two"));
    // One sub key in its first spelling: the second write neither renamed it nor added a twin.
    EXPECT_EQ(store.SubKeys(kRoot, S("clsid")), QStringList{S("{ABCD}")});
    EXPECT_EQ(store.SubKeys(kRoot, QString()), QStringList{S("CLSID")});
}

TEST_F(RegistryStoreTest, RemovesAKeyWithItsSubKeysOnly) {
    RegistryStore store;
    // "X\YZ" begins with the text "X\Y" but is its sibling. A removal that compared plain prefixes
    // would take it along.
    for (const char* key : {"X\\Y", "X\\Y\\Z", "X\\YZ", "X\\W"})
        ASSERT_TRUE(store.WriteString(kRoot, S(key), S(""), S(key)));
    ASSERT_TRUE(store.CreateKey(kRoot, S("X\\Y\\Programmable")));
    // Only the direct sub keys are listed, and in order of name: Programmable comes first although
    // it was made last.
    EXPECT_EQ(store.SubKeys(kRoot, S("X\\Y")), (QStringList{S("Programmable"), S("Z")}));

    EXPECT_TRUE(store.RemoveKey(kRoot, S("x\\y")));
    EXPECT_FALSE(store.KeyExists(kRoot, S("X\\Y")));
    EXPECT_FALSE(store.KeyExists(kRoot, S("X\\Y\\Z")));
    EXPECT_TRUE(store.KeyExists(kRoot, S("X\\YZ")));
    EXPECT_TRUE(store.KeyExists(kRoot, S("X")));  // created with its sub keys, stays
    EXPECT_EQ(store.SubKeys(kRoot, S("X")), (QStringList{S("W"), S("YZ")}));
    // Gone already: still a success.
    EXPECT_TRUE(store.RemoveKey(kRoot, S("X\\Y")));

    // Removing the only value of a key leaves the key itself in place, as the last check of this
    // test shows.
    EXPECT_TRUE(store.RemoveValue(kRoot, S("X\\W"), S("")));
    QString value;
    EXPECT_FALSE(store.ReadString(kRoot, S("X\\W"), S(""), &value));
    EXPECT_TRUE(store.KeyExists(kRoot, S("X\\W")));
}

TEST_F(RegistryStoreTest, RefusesKeysWithoutAShape) {
    RegistryStore store;
    struct Case {
        const char* root;
        const char* subKey;
    };
    // The roots are empty, unknown, or carry a path of their own. The sub keys have a backslash in
    // front, at the end, or doubled, each of which would mean a part with an empty name.
    const Case cases[] = {
        {"", "a"},
        {"HKEY_NOWHERE", "a"},
        {"HKEY_CLASSES_ROOT\\CLSID", "a"},
        {"HKEY_CLASSES_ROOT", "\\a"},
        {"HKEY_CLASSES_ROOT", "a\\"},
        {"HKEY_CLASSES_ROOT", "a\\\\b"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(store.WriteString(S(c.root), S(c.subKey), S("v"), S("x"))) << c.subKey;
        EXPECT_FALSE(store.CreateKey(S(c.root), S(c.subKey))) << c.subKey;
        // A read of such a key has no failure to report: it answers an empty string, as for a
        // missing value.
        EXPECT_TRUE(ReadRegistryString(S(c.root), S(c.subKey), S("v")).isEmpty());
    }
    // An empty sub key stands for the root itself. SubKeys accepts that, but RemoveKey refuses it,
    // or one call would empty the whole root.
    EXPECT_FALSE(store.RemoveKey(kRoot, QString()));
}

TEST_F(RegistryStoreTest, ReadRegistryStringAnswersWhatFitsTheBuffer) {
    RegistryStore store;
    const QString ie = QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer");
    const QString hklm = QStringLiteral("HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(store.WriteString(hklm, ie, S("Version"), S("11.0.9600.17843")));
    // 254 characters are the most that come back. One more gives an empty string and not the first
    // 254, so a caller never gets a value cut short.
    ASSERT_TRUE(store.WriteString(hklm, ie, S("Fits"), QString(254, u'x')));
    ASSERT_TRUE(store.WriteString(hklm, ie, S("TooLong"), QString(255, u'x')));

    EXPECT_EQ(ReadRegistryString(hklm, ie, S("Version")), S("11.0.9600.17843"));
    EXPECT_EQ(ReadRegistryString(hklm, ie, S("Fits")), QString(254, u'x'));
    EXPECT_EQ(ReadRegistryString(hklm, ie, S("TooLong")), QString());
    EXPECT_EQ(ReadRegistryString(hklm, ie, S("Missing")), QString());
    EXPECT_EQ(ReadRegistryString(hklm, S("SOFTWARE\\Nothing"), S("Version")), QString());
}

TEST_F(RegistryStoreTest, AStoreThatCannotBeWrittenOrReadFails) {
    // No folder can be made under /proc, not even by root, so this fails whoever runs the test.
    RegistryStore unwritable(QStringLiteral("/proc/no-such-folder/registry.ini"));
    EXPECT_FALSE(unwritable.WriteString(kRoot, S("a"), S(""), S("x")));
    QString value;
    // Reading from a store that does not exist is a plain "not found", and listing its keys gives
    // an empty list.
    EXPECT_FALSE(unwritable.ReadString(kRoot, S("a"), S(""), &value));
    EXPECT_TRUE(unwritable.SubKeys(kRoot, QString()).isEmpty());

    // A folder where the file should be.
    RegistryStore folder(m_dir.path());
    EXPECT_FALSE(folder.WriteString(kRoot, S("a"), S(""), S("x")));
    EXPECT_FALSE(folder.ReadString(kRoot, S("a"), S(""), &value));
}

TEST_F(RegistryStoreTest, ReadsTheStoresQSettingsWroteAndWritesWhatQSettingsReadsBack) {
    std::vector<QString> values;
    for (const char* value : kAwkwardValues) values.push_back(S(value));
    values.push_back(QString(QChar(0)) + S("1"));  // a NUL, followed by a digit
    // Index 0 gives "valuea". The 23 values used below end at "valuew"; more than 26 would run
    // past the letter z.
    const auto valueName = [](size_t i) { return QStringLiteral("value%1").arg(char('a' + i)); };

    // A store as earlier versions left it, written by QSettings itself.
    {
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        QSettings settings(m_file, QSettings::IniFormat);
        // The group name is all lower case, so the key's spelling can only come from this entry;
        // SubKeys answers "Compat" below because of it.
        settings.setValue(QString::fromLatin1(kCompatGroup) + S("/path"), S("HKEY_CLASSES_ROOT\\Compat"));
        for (size_t i = 0; i < values.size(); ++i)
            settings.setValue(QString::fromLatin1(kCompatGroup) + S("/v") + valueName(i), values[i]);
        // Forces the write now, so that the status checked next covers it too.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    RegistryStore store;
    EXPECT_TRUE(store.KeyExists(kRoot, S("compat")));
    EXPECT_EQ(store.SubKeys(kRoot, QString()), QStringList{S("Compat")});
    for (size_t i = 0; i < values.size(); ++i) {
        QString value;
        EXPECT_TRUE(store.ReadString(kRoot, S("Compat"), valueName(i), &value)) << i;
        EXPECT_EQ(value, values[i]) << i;
    }

    // Ours, read by QSettings: the same strings, also one QSettings itself would lose.
    values.push_back(QString(QChar(0xd800)) + S("a"));
    // Starts from no file, so that everything QSettings reads below was written by the store.
    ASSERT_TRUE(QFile::remove(m_file));
    RegistryStore::Transaction change = store.Begin();
    // The value added last is a lone high surrogate before a letter, which is no valid UTF-16 and
    // would not survive a trip through UTF-8.
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(change.WriteString(kRoot, S("Compat"), valueName(i), values[i]));
    ASSERT_TRUE(change.Commit()) << change.Reason().toStdString();
    QSettings settings(m_file, QSettings::IniFormat);
    ASSERT_EQ(settings.status(), QSettings::NoError);
    EXPECT_EQ(settings.value(QString::fromLatin1(kCompatGroup) + S("/path")).toString(),
              S("HKEY_CLASSES_ROOT\\Compat"));
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant value = settings.value(QString::fromLatin1(kCompatGroup) + S("/v") + valueName(i));
        // The type matters as much as the text: a comma written without quotes, as in a,b, would
        // make QSettings read a list of two strings.
        EXPECT_EQ(value.typeId(), QMetaType::QString) << i;
        EXPECT_EQ(value.toString(), values[i]) << i;
    }
}

// Entries written by hand: whatever QSettings reads as a string reads the same here, and
// what it reads as a list or another type is no value here.
TEST_F(RegistryStoreTest, ReadsHandWrittenValuesAsQSettingsDoes) {
    // No expected results stand here, since QSettings supplies them at run time. For example, a,b
    // is a list to it, so ReadString must answer false, while the same text in quotes is a string
    // and must be found.
    const char* const lines[] = {
        "  x  y  ",   "\" x \"  ",     "\"a\"b",        "a\\qb",          "\\x41\\x",
        "\\101\\08",  "x;comment",     "\"x;y\";z",     "@Foo",           "@Invalid()",
        "@String(abc)", "@ByteArray(abc)", "a,b",       "\"a,b\"",        "@@",
        "@",          "\\x00410",      "\\x12345",      "\ttab\t",        "@Size(1 2)",
        "\" a \" b ", "a  \\",         "\"x\ny\"",      "a\\\nb",         "a\\\r\nb",
        "@Variant(\\0\\0\\0\\x7f)",   "x\r",
    };
    // Written as raw bytes, because QSettings or the store would put its own quoting and escapes
    // around the values.
    QByteArray text = QByteArray("[") + kCompatGroup + "]\npath=HKEY_CLASSES_ROOT\\\\Compat\n";
    // The first entry becomes "vn0=  x  y  ": the "v" marks a value, and "n0" is the name
    // ReadString is asked for below.
    for (size_t i = 0; i < std::size(lines); ++i)
        text += "vn" + QByteArray::number(qulonglong(i)) + "=" + lines[i] + "\n";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    ASSERT_TRUE(WriteBytes(m_file, text));

    const QSettings settings(m_file, QSettings::IniFormat);
    const RegistryStore store;
    for (size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i]);
        const QString name = QStringLiteral("n%1").arg(i);
        const QVariant expected = settings.value(QString::fromLatin1(kCompatGroup) + S("/v") + name);
        QString value;
        const bool found = store.ReadString(kRoot, S("Compat"), name, &value);
        // Found must agree with QSettings both ways: a string missed and a list passed off as a
        // string each fail here.
        EXPECT_EQ(found, expected.typeId() == QMetaType::QString);
        if (found) {
            EXPECT_EQ(value, expected.toString());
        }
    }
}

TEST_F(RegistryStoreTest, KeepsEveryLineItDoesNotUseAsItWasWhereItWas) {
    // Mixes what a rewrite easily loses: a byte order mark, lines outside any group, one line
    // ending in CR LF, blanks after a closing quote, and a last line without a line end.
    const QByteArray before = QByteArray(
        "\xef\xbb\xbf; written by hand\n"
        "loose=outside any group\n"
        "a line without an equals sign\n"
        "[General]\n"
        "# not ours either\n"
        "size = 3 ; with a comment\r\n"
        "\n"
        "[") + kCompatGroup + "]\n"
        "path=HKEY_CLASSES_ROOT\\\\Compat\n"
        "; about the value\n"
        "vold=\"kept \"   \n"
        "vgone=x\n"
        "\n"
        "[khkey_005fclasses_005froot_005ccompat_005cbelow]\n"
        "; a comment in a key that goes\n"
        "path=HKEY_CLASSES_ROOT\\\\Compat\\\\Below\n"
        "\n"
        "[someone else's]\n"
        "k=v";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    ASSERT_TRUE(WriteBytes(m_file, before));

    RegistryStore store;
    // The four changes cover adding to an existing group, removing one line, removing a whole
    // group, and making a key whose group does not exist yet.
    RegistryStore::Transaction change = store.Begin();
    ASSERT_TRUE(change.IsOpen()) << change.Reason().toStdString();
    EXPECT_TRUE(change.WriteString(kRoot, S("Compat"), S("new"), S("added")));
    EXPECT_TRUE(change.RemoveValue(kRoot, S("Compat"), S("gone")));
    EXPECT_TRUE(change.RemoveKey(kRoot, S("Compat\\Below")));
    EXPECT_TRUE(change.WriteString(kRoot, S("Fresh"), S(""), S("a;b")));
    // Seen by the transaction, not yet by anyone else.
    EXPECT_TRUE(change.KeyExists(kRoot, S("Fresh")));
    EXPECT_FALSE(change.KeyExists(kRoot, S("Compat\\Below")));
    EXPECT_FALSE(store.KeyExists(kRoot, S("Fresh")));
    // The file is untouched up to Commit, although the transaction already answers with the
    // changes made.
    EXPECT_EQ(ReadBytes(m_file), before);
    ASSERT_TRUE(change.Commit()) << change.Reason().toStdString();

    // The new value follows the last one of its group, ahead of the blank line. The removed key
    // loses its header, its path and the blank line after it, but not the comment. "k=v" gains a
    // line end, since groups now follow it. The root had no group, so it gets one before Fresh.
    // The value a;b is quoted because a bare semicolon would start a comment.
    const QByteArray after = QByteArray(
        "\xef\xbb\xbf; written by hand\n"
        "loose=outside any group\n"
        "a line without an equals sign\n"
        "[General]\n"
        "# not ours either\n"
        "size = 3 ; with a comment\r\n"
        "\n"
        "[") + kCompatGroup + "]\n"
        "path=HKEY_CLASSES_ROOT\\\\Compat\n"
        "; about the value\n"
        "vold=\"kept \"   \n"
        "vnew=added\n"
        "\n"
        "; a comment in a key that goes\n"
        "[someone else's]\n"
        "k=v\n"
        "\n"
        "[khkey_005fclasses_005froot]\n"
        "path=HKEY_CLASSES_ROOT\n"
        "\n"
        "[khkey_005fclasses_005froot_005cfresh]\n"
        "path=HKEY_CLASSES_ROOT\\\\Fresh\n"
        "v=\"a;b\"\n";
    EXPECT_EQ(ReadBytes(m_file), after);
    QString value;
    // The blank inside the quotes belongs to the value; the three after the closing quote do not.
    EXPECT_TRUE(store.ReadString(kRoot, S("Compat"), S("old"), &value));
    EXPECT_EQ(value, S("kept "));
}

TEST_F(RegistryStoreTest, ATransactionDroppedOrWithoutChangesLeavesTheFileAlone) {
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(kRoot, S("Kept"), S(""), S("one")));
    const QByteArray before = ReadBytes(m_file);
    struct stat written {};
    // Keeps the inode number of the file as first written, for the comparison at the end.
    ASSERT_EQ(::stat(QFile::encodeName(m_file).constData(), &written), 0);
    {
        // The transaction goes out of scope without Commit, which must discard the accepted write.
        RegistryStore::Transaction change = store.Begin();
        ASSERT_TRUE(change.WriteString(kRoot, S("Kept"), S(""), S("two")));
    }
    EXPECT_EQ(ReadBytes(m_file), before);
    // Writing what is there already and removing what is not changes nothing: no new file.
    RegistryStore::Transaction change = store.Begin();
    // Each call succeeds because the wanted state already holds, not because something was
    // changed.
    EXPECT_TRUE(change.WriteString(kRoot, S("Kept"), S(""), S("one")));
    EXPECT_TRUE(change.RemoveKey(kRoot, S("Missing")));
    EXPECT_TRUE(change.Commit());
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(m_file).constData(), &now), 0);
    // A replacement file would have another inode, so an equal number shows that Commit succeeded
    // without making one. Comparing bytes could not tell, as the content would be the same.
    EXPECT_EQ(now.st_ino, written.st_ino);
    // A closed transaction refuses everything.
    EXPECT_FALSE(change.WriteString(kRoot, S("Kept"), S(""), S("three")));
    EXPECT_FALSE(change.Commit());
}

// Every failure leaves the store byte for byte as it was, with no file of ours beside it
// but the lock, and tells why.
TEST_F(RegistryStoreTest, AChangeThatFailsLeavesTheStoreAsItWasAndSaysWhy) {
    const QString folder = QFileInfo(m_file).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Over 3000 bytes, so that even the content already stored exceeds the 2048 bytes allowed in
    // the file size case.
    const QByteArray stored = QByteArray("; another component's entries\n[") + kCompatGroup +
                              "]\npath=HKEY_CLASSES_ROOT\\\\Compat\nv=" + QByteArray(3000, 'x') + "\n";
    const QString fifo = m_dir.filePath(S("store.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = m_dir.filePath(S("big.ini"));
    {
        // One byte over the limit is the smallest size that must be refused. Resizing reaches it
        // without writing the content.
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kMaxRegistryStoreBytes + 1));
    }
    using Undo = std::function<void()>;
    // An arrange function sets up its obstacle and returns the action that takes it away again;
    // the cases that need no setup return one that does nothing.
    const auto nothing = [] { return Undo([] {}); };
    // Each case names the store's path, its obstacle and a part of the reason expected. The last
    // two use the ordinary store file and fail only because of what arrange does.
    const struct {
        const char* name;
        QString path;
        std::function<Undo()> arrange;
        const char* says;
    } cases[] = {
        {"a FIFO", fifo, nothing, "it is a named pipe"},
        {"a folder", m_dir.path(), nothing, "it is a folder"},
        {"a device", S("/dev/zero"), nothing, "it is a device"},
        {"a store too large to read", big, nothing, "it is larger than 64 MiB"},
        {"a lock held by another process", m_file,
         [this] {
             // Another open file description is another holder, as another process is.
             const int fd = ::open(QFile::encodeName(m_file + S(".lock")).constData(),
                                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             EXPECT_EQ(::flock(fd, LOCK_EX), 0);
             // The lock belongs to this open file description, so closing its only descriptor
             // releases it.
             return Undo([fd] { ::close(fd); });
         },
         "is in use by another process"},
        {"a file size limit", m_file,
         [] {
             // As a program that ignores SIGXFSZ meets it: the write fails with EFBIG.
             std::signal(SIGXFSZ, SIG_IGN);
             struct rlimit saved {};
             ::getrlimit(RLIMIT_FSIZE, &saved);
             // Only the soft limit is lowered. An unprivileged process can raise that again up to
             // the hard limit, but could not restore a lowered hard limit.
             struct rlimit small = saved;
             small.rlim_cur = 2048;
             ::setrlimit(RLIMIT_FSIZE, &small);
             return Undo([saved] {
                 ::setrlimit(RLIMIT_FSIZE, &saved);
                 std::signal(SIGXFSZ, SIG_DFL);
             });
         },
         "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that no case depends on what the one before left.
        ASSERT_TRUE(WriteBytes(m_file, stored));
        // What is no store is not read here either.
        const bool comparable = QFileInfo(c.path).isFile() && c.path != big;
        // Reading the FIFO here would wait for a writer and /dev/zero has no end, so only ordinary
        // files are compared; the large one is checked by its size instead.
        const QByteArray before = comparable ? ReadBytes(c.path) : QByteArray();
        // Opening a FIFO for reading normally waits for a writer, so the watchdog is in place
        // before the store gets the path.
        const ::tavrik::testing::FifoWatchdog watchdog(fifo);
        const Undo undo = c.arrange();
        RegistryStore store(c.path);
        RegistryStore::Transaction change = store.Begin();
        // Commit is tried only after the write was accepted. Either may be the one to fail, since
        // the cases break at different points; what counts is that the two together do not
        // succeed.
        const bool written =
            change.WriteString(kRoot, S("Compat\\New"), S(""), QString(4000, u'y')) && change.Commit();
        // The obstacle goes before the checks, so that the lowered size limit does not also hit
        // the test's own output.
        undo();
        // The reason has to remain readable after the transaction has failed.
        const QString reason = change.Reason();
        EXPECT_FALSE(written);
        EXPECT_TRUE(reason.contains(QString::fromLatin1(c.says))) << reason.toStdString();
        EXPECT_TRUE(reason.contains(c.path)) << reason.toStdString();
        EXPECT_FALSE(watchdog.FoundReader());
        if (comparable) {
            EXPECT_EQ(ReadBytes(c.path), before);
        }
        EXPECT_EQ(QFileInfo(big).size(), kMaxRegistryStoreBytes + 1);
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // noticed. The lock may stay and is taken out of the list; it need not be there.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(S("registry.ini.lock"));
        EXPECT_EQ(left, QStringList{S("registry.ini")});
    }
    // Nothing is made beside a device either.
    EXPECT_FALSE(QFileInfo::exists(S("/dev/zero.lock")));
}

// Stands outside the fixture, because the fixture sets the very variable that has to be absent
// here.
TEST(RegistryStoreDefault, LivesInTheUserConfigFolderWithoutTheVariable) {
    const QByteArray saved = qgetenv("TAVRIK_REGISTRY");
    // Asked separately, since qgetenv answers an empty array both for a variable that is unset and
    // for one set to nothing.
    const bool had = qEnvironmentVariableIsSet("TAVRIK_REGISTRY");
    qunsetenv("TAVRIK_REGISTRY");
    const QString path = RegistryStore::DefaultFilePath();
    // Put back before the check, so that tests run later in this process find the environment as
    // it was, whatever the outcome.
    if (had) qputenv("TAVRIK_REGISTRY", saved);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/tavrik/registry.ini"))) << path.toStdString();
}

}  // namespace
}  // namespace tavrik
