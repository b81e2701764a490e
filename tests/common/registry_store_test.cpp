/*
 * Exercises a registry kept in an INI file: values are written under root, sub key and value name,
 * then read back through the same store, a second store or the free function ReadRegistryString.
 * The fixture gives each of its tests a file of its own, and a store made without a path works on
 * that file. The tests cover names that could collide, changes made by others, matching without
 * regard to case, removal, refused keys and files that cannot be used. The last test stands
 * outside the fixture because it needs the environment variable to be absent.
 */
#include "tavrik/common/registry_store.h"
#include "tests/common/qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/scoped_registry_file.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString kRoot = QStringLiteral("HKEY_CLASSES_ROOT");

// Every test works on its own file, named through TAVRIK_REGISTRY as the programs do.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_registry.IsValid()); }

    ::tavrik::testing::ScopedRegistryFile m_registry{QStringLiteral("sub/registry.ini")};
    // Both references point into m_registry, which must stay declared above them: members are
    // initialised in the order of their declaration.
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
    for (const Entry& e : entries)
        ASSERT_TRUE(store.WriteString(kRoot, S(e.subKey), S(e.valueName), S(e.value))) << e.value;

    // A second store on the same path, so the values have to be found by an object that did not
    // write them.
    const RegistryStore reader(m_file);
    for (const Entry& e : entries) {
        // Starts as a text that no entry holds. The entry with an empty value thus passes only if
        // the read really overwrites it with "".
        QString value = QStringLiteral("unset");
        EXPECT_TRUE(reader.ReadString(kRoot, S(e.subKey), S(e.valueName), &value)) << e.value;
        EXPECT_EQ(value, S(e.value));
    }
    QString value;
    // Near misses of the entries above: key a has values "b\c" and "b/c" but no "b"; key a\b has a
    // value "c" but no unnamed one; and a="x=y" was written under another root.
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
    // Reading here gives this process the chance to keep the old content, which the read after the
    // swap must then not answer with.
    EXPECT_EQ(ReadRegistryString(kRoot, S("Tavrik.UICtrl\\CLSID"), S("")), S("{OLD}"));

    // The other process's file replaces ours behind this process's back.
    const QString other = m_dir.filePath(QStringLiteral("other.ini"));
    ASSERT_TRUE(RegistryStore(other).WriteString(kRoot, S("Tavrik.UICtrl\\CLSID"), S(""),
                                                 S("{NEW-AND-LONGER}")));
    // QFile::copy does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(m_file));
    ASSERT_TRUE(QFile::copy(other, m_file));
    EXPECT_EQ(ReadRegistryString(kRoot, S("Tavrik.UICtrl\\CLSID"), S("")), S("{NEW-AND-LONGER}"));
}

TEST_F(RegistryStoreTest, NamesMatchInAnyCaseAndKeepTheirFirstSpelling) {
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(kRoot, S("CLSID\\{ABCD}"), S("AppID"), S("one")));
    // Root, key and value name all differ in case from the first write, yet this must replace
    // "one" instead of adding a neighbour. The lists below then show a single key, spelt as it was
    // first written.
    ASSERT_TRUE(
        store.WriteString(S("hkey_classes_root"), S("clsid\\{abcd}"), S("appid"), S("two")));
    QString value;
    EXPECT_TRUE(store.ReadString(kRoot, S("Clsid\\{AbCd}"), S("APPID"), &value));
    EXPECT_EQ(value, S("two"));
    EXPECT_EQ(store.SubKeys(kRoot, S("clsid")), QStringList{S("{ABCD}")});
    EXPECT_EQ(store.SubKeys(kRoot, QString()), QStringList{S("CLSID")});
}

TEST_F(RegistryStoreTest, RemovesAKeyWithItsSubKeysOnly) {
    RegistryStore store;
    // X\YZ begins with the same characters as X\Y but is its sibling. Removal that compared bare
    // text prefixes would take it away too.
    for (const char* key : {"X\\Y", "X\\Y\\Z", "X\\YZ", "X\\W"})
        ASSERT_TRUE(store.WriteString(kRoot, S(key), S(""), S(key)));
    ASSERT_TRUE(store.CreateKey(kRoot, S("X\\Y\\Programmable")));
    // Direct sub keys come sorted by name, not in the order of creation: Z was written before
    // Programmable. The key made by CreateKey is listed although it has no value.
    EXPECT_EQ(store.SubKeys(kRoot, S("X\\Y")), (QStringList{S("Programmable"), S("Z")}));

    EXPECT_TRUE(store.RemoveKey(kRoot, S("x\\y")));
    EXPECT_FALSE(store.KeyExists(kRoot, S("X\\Y")));
    EXPECT_FALSE(store.KeyExists(kRoot, S("X\\Y\\Z")));
    EXPECT_TRUE(store.KeyExists(kRoot, S("X\\YZ")));
    EXPECT_TRUE(store.KeyExists(kRoot, S("X")));  // created with its sub keys, stays
    EXPECT_EQ(store.SubKeys(kRoot, S("X")), (QStringList{S("W"), S("YZ")}));
    // Gone already: still a success.
    EXPECT_TRUE(store.RemoveKey(kRoot, S("X\\Y")));

    // Taking away a key's last value leaves the key itself in place, so existence cannot be
    // derived from values alone.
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
    // In turn: no root, an unknown root, a root with a key glued on, then a separator at the
    // start, at the end and doubled. Each of the last three would make a key part with an empty
    // name.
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
        EXPECT_TRUE(ReadRegistryString(S(c.root), S(c.subKey), S("v")).isEmpty());
    }
    // An empty sub key would mean the whole root, and removing that is refused.
    EXPECT_FALSE(store.RemoveKey(kRoot, QString()));
}

TEST_F(RegistryStoreTest, ReadRegistryStringAnswersWhatFitsTheBuffer) {
    RegistryStore store;
    const QString ie = QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer");
    const QString hklm = QStringLiteral("HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(store.WriteString(hklm, ie, S("Version"), S("11.0.9600.17843")));
    // The edge lies between these two: 254 characters come back whole, while 255 come back as an
    // empty text, not as a shortened one. Both writes succeed, so the limit belongs to
    // ReadRegistryString and not to the store.
    ASSERT_TRUE(store.WriteString(hklm, ie, S("Fits"), QString(254, u'x')));
    ASSERT_TRUE(store.WriteString(hklm, ie, S("TooLong"), QString(255, u'x')));

    EXPECT_EQ(ReadRegistryString(hklm, ie, S("Version")), S("11.0.9600.17843"));
    EXPECT_EQ(ReadRegistryString(hklm, ie, S("Fits")), QString(254, u'x'));
    EXPECT_EQ(ReadRegistryString(hklm, ie, S("TooLong")), QString());
    EXPECT_EQ(ReadRegistryString(hklm, ie, S("Missing")), QString());
    EXPECT_EQ(ReadRegistryString(hklm, S("SOFTWARE\\Nothing"), S("Version")), QString());
}

TEST_F(RegistryStoreTest, AStoreThatCannotBeWrittenOrReadFails) {
    // /proc does not let programs create folders, so neither the folder nor the file can come into
    // being, whatever rights the test runs with.
    RegistryStore unwritable(QStringLiteral("/proc/no-such-folder/registry.ini"));
    EXPECT_FALSE(unwritable.WriteString(kRoot, S("a"), S(""), S("x")));
    QString value;
    EXPECT_FALSE(unwritable.ReadString(kRoot, S("a"), S(""), &value));
    EXPECT_TRUE(unwritable.SubKeys(kRoot, QString()).isEmpty());

    // A folder where the file should be.
    RegistryStore folder(m_dir.path());
    EXPECT_FALSE(folder.WriteString(kRoot, S("a"), S(""), S("x")));
    EXPECT_FALSE(folder.ReadString(kRoot, S("a"), S(""), &value));
}

TEST(RegistryStoreDefault, LivesInTheUserConfigFolderWithoutTheVariable) {
    const QByteArray saved = qgetenv("TAVRIK_REGISTRY");
    // qgetenv gives an empty array both for an unset variable and for one set to nothing. This
    // flag tells them apart, so that the variable is put back only if it was there.
    const bool had = qEnvironmentVariableIsSet("TAVRIK_REGISTRY");
    qunsetenv("TAVRIK_REGISTRY");
    const QString path = RegistryStore::DefaultFilePath();
    if (had) qputenv("TAVRIK_REGISTRY", saved);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/tavrik/registry.ini"))) << path.toStdString();
}

}  // namespace
}  // namespace tavrik
