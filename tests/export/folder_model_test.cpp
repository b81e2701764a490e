// The rows of the file list: a folder read in the background, filtered, sorted, added in
// batches and kept current by the watcher, on real folders.
#include "export/folder_model.h"
#include "export/folder_reader.h"

#include "tests/support/fifo_watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <memory>

namespace tavrik {
namespace {

constexpr int kListTimeoutMs = 10000;
constexpr int kBigFolderFiles = 20000;
const char* const kBigFolderSuffixes[] = {"eds", "dcf", "txt"};

void MakeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

::testing::AssertionResult CompletesEventually(const CFolderModel& model) {
    if (QTest::qWaitFor([&] { return model.IsListingComplete(); }, kListTimeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the listing did not complete";
}

::testing::AssertionResult ShowsEventually(const CFolderModel& model, const QStringList& names) {
    if (QTest::qWaitFor([&] { return model.IsListingComplete() && model.Names() == names; },
                        kListTimeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "shows [" << model.Names().join(", ").toStdString() << "], expected ["
           << names.join(", ").toStdString() << "]";
}

class FolderModelTest : public ::testing::Test {
protected:
    // One big folder for the whole suite: file0.eds, file1.dcf, file2.txt, file3.eds, ...
    static void SetUpTestSuite() {
        s_bigFolder = new QTemporaryDir;
        for (int i = 0; i < kBigFolderFiles; ++i) MakeFile(s_bigFolder->filePath(BigName(i)));
    }
    static void TearDownTestSuite() {
        delete s_bigFolder;
        s_bigFolder = nullptr;
    }
    static QString BigName(int i) {
        return QStringLiteral("file%1.%2").arg(i).arg(QLatin1String(kBigFolderSuffixes[i % 3]));
    }
    static QString BigFolder() { return QDir::cleanPath(s_bigFolder->path()); }

    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Root() const { return QDir::cleanPath(m_dir.path()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    static QTemporaryDir* s_bigFolder;
    QTemporaryDir m_dir;
    CFolderModel m_model;
};

QTemporaryDir* FolderModelTest::s_bigFolder = nullptr;

TEST_F(FolderModelTest, BigFolderListsEveryMatchingEntryInOrderAndInBatches) {
    QStringList expected;
    for (int i = 0; i < kBigFolderFiles; i += 3) expected << BigName(i);
    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    QSignalSpy complete(&m_model, &CFolderModel::ListingComplete);

    m_model.SetNameFilter(QStringLiteral("*.eds"));
    m_model.SetFolder(BigFolder());
    EXPECT_FALSE(m_model.IsListingComplete());
    ASSERT_TRUE(complete.wait(kListTimeoutMs));
    EXPECT_EQ(m_model.Names(), expected) << "numbers in names go by their value";
    EXPECT_EQ(complete.count(), 1);
    ASSERT_GT(inserted.count(), 1) << "all rows came in one turn";
    // The first batch is small, so rows show at once; the later ones grow with the list.
    for (const QList<QVariant>& batch : inserted) {
        const int first = batch.at(1).toInt();
        EXPECT_LE(batch.at(2).toInt() - first + 1, std::max(first, CFolderModel::kBatchRows));
    }
    EXPECT_EQ(m_model.ReadsStarted(), 1);
}

TEST_F(FolderModelTest, AFilterListingManyUnsortedEntriesHasThemSortedAsideThenListsThem) {
    // The read sorted only the *.eds third; every name is more than is sorted at once.
    static_assert(kBigFolderFiles > static_cast<int>(CFolderModel::kSortAtOnceRows));
    QStringList all;
    for (int i = 0; i < kBigFolderFiles; ++i) all << BigName(i);
    QSignalSpy complete(&m_model, &CFolderModel::ListingComplete);
    m_model.SetNameFilter(QStringLiteral("*.eds"));
    m_model.SetFolder(BigFolder());
    ASSERT_TRUE(complete.wait(kListTimeoutMs));
    const QStringList eds = m_model.Names();

    // A filter given while the sort runs drops it; its own rows are there at once.
    m_model.SetNameFilter(QString());
    EXPECT_FALSE(m_model.IsListingComplete());
    m_model.SetNameFilter(QStringLiteral("*.eds"));
    EXPECT_TRUE(m_model.IsListingComplete());
    EXPECT_EQ(m_model.Names(), eds);

    complete.clear();
    m_model.SetNameFilter(QString());
    EXPECT_FALSE(m_model.IsListingComplete());
    EXPECT_EQ(m_model.rowCount(), 0);
    // A sort order asked for meanwhile holds for the rows to come.
    m_model.sort(CFolderModel::kNameColumn, Qt::DescendingOrder);
    ASSERT_TRUE(complete.wait(kListTimeoutMs));
    std::reverse(all.begin(), all.end());
    EXPECT_EQ(m_model.Names(), all);
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(m_model.ReadsStarted(), 1) << "sorting is no read";
    // Now every entry is sorted: any filter lists at once.
    m_model.SetNameFilter(QStringLiteral("*.dcf"));
    EXPECT_TRUE(m_model.IsListingComplete());
    m_model.SetNameFilter(QString());
    EXPECT_TRUE(m_model.IsListingComplete());
}

TEST_F(FolderModelTest, SortsFoldersFirstThenNamesAsAPersonReadsThem) {
    for (const char* name : {"file10.eds", "file9.eds", "File2.eds", "b.eds", "A.eds", "x01.eds"})
        MakeFile(Path(QString::fromLatin1(name)));
    ASSERT_TRUE(QDir(Root()).mkpath("zeta"));
    ASSERT_TRUE(QDir(Root()).mkpath("Alpha"));
    m_model.SetFolder(Root());
    EXPECT_TRUE(ShowsEventually(m_model, {"Alpha", "zeta", "A.eds", "b.eds", "File2.eds",
                                          "file9.eds", "file10.eds", "x01.eds"}));
    m_model.sort(CFolderModel::kNameColumn, Qt::DescendingOrder);
    EXPECT_EQ(m_model.Names(), QStringList({"x01.eds", "file10.eds", "file9.eds", "File2.eds",
                                            "b.eds", "A.eds", "zeta", "Alpha"}));
}

TEST_F(FolderModelTest, SortedByTypeFoldersComeFirstThenEachKindInNameOrder) {
    for (const char* name : {"b.txt", "a.txt", "z.eds", "c.dcf", "d.eds"})
        MakeFile(Path(QString::fromLatin1(name)));
    ASSERT_TRUE(QDir(Root()).mkpath("y.txt"));
    m_model.SetFolder(Root());
    ASSERT_TRUE(CompletesEventually(m_model));
    m_model.sort(CFolderModel::kTypeColumn, Qt::AscendingOrder);
    // "DCF file", "EDS file", then what the MIME database calls text files.
    EXPECT_EQ(m_model.Names(), QStringList({"y.txt", "c.dcf", "d.eds", "z.eds", "a.txt", "b.txt"}));
    EXPECT_EQ(m_model.data(m_model.index(0, CFolderModel::kTypeColumn), Qt::DisplayRole), "Folder");
    EXPECT_EQ(m_model.data(m_model.index(1, CFolderModel::kTypeColumn), Qt::DisplayRole),
              "DCF file");
}

TEST_F(FolderModelTest, NamesKeepTheNaturalOrderOfTheirDigitsPunctuationAndCase) {
    // Zeros before a number, numbers against letters and signs, names equal but for case.
    const QStringList order = {"_x.eds",   "a-1.eds",   "a.1.eds",  "A.eds",     "a0.eds",
                               "a00.eds",  "a1.eds",    "A1B.eds",  "a1b.eds",   "a01x.eds",
                               "a007.eds", "a7b.eds",   "b.eds",    "File2.eds", "file9.eds",
                               "file10.eds", "v2.9.eds", "v2.10.eds", "x01.eds", "~x.eds"};
    for (auto name = order.crbegin(); name != order.crend(); ++name) MakeFile(Path(*name));
    m_model.SetFolder(Root());
    EXPECT_TRUE(ShowsEventually(m_model, order));
}

TEST_F(FolderModelTest, NewFilterFiltersWhatWasReadWithoutReadingAgain) {
    // The read sorts only what its filter lists; another filter sorts the rest as well.
    for (const char* name : {"a.eds", "b.dcf", "c.txt", "D.EDS", "n10.dcf", "n9.dcf"})
        MakeFile(Path(QString::fromLatin1(name)));
    ASSERT_TRUE(QDir(Root()).mkpath("sub"));
    m_model.SetNameFilter(QStringLiteral("*.eds"));
    m_model.SetFolder(Root());
    ASSERT_TRUE(ShowsEventually(m_model, {"sub", "a.eds", "D.EDS"}));
    // Made after the read: no filter shows it until the folder is read again.
    MakeFile(Path("late.dcf"));

    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"*.dcf", {"sub", "b.dcf", "n9.dcf", "n10.dcf"}},
        {"*.eds *.txt", {"sub", "a.eds", "c.txt", "D.EDS"}},
        {"?.dcf", {"sub", "b.dcf"}},
        {"n*", {"sub", "n9.dcf", "n10.dcf"}},
        {"*.eds", {"sub", "a.eds", "D.EDS"}},
        {"", {"sub", "a.eds", "b.dcf", "c.txt", "D.EDS", "n9.dcf", "n10.dcf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        m_model.SetNameFilter(QString::fromLatin1(c.filter));
        // At once, with every row in.
        EXPECT_TRUE(m_model.IsListingComplete());
        EXPECT_EQ(m_model.Names(), c.expected);
    }
    EXPECT_EQ(m_model.ReadsStarted(), 1);
    // The size and date of the files the first filter left out are read when shown.
    const int row = static_cast<int>(m_model.Names().indexOf("b.dcf"));
    EXPECT_FALSE(m_model.data(m_model.index(row, CFolderModel::kSizeColumn), Qt::DisplayRole)
                     .toString()
                     .isEmpty());
    EXPECT_FALSE(m_model.data(m_model.index(row, CFolderModel::kModifiedColumn), Qt::DisplayRole)
                     .toString()
                     .isEmpty());

    m_model.SetNameFilter(QStringLiteral("*.dcf"));
    m_model.Reload();
    EXPECT_TRUE(ShowsEventually(m_model, {"sub", "b.dcf", "late.dcf", "n9.dcf", "n10.dcf"}));
    EXPECT_EQ(m_model.ReadsStarted(), 2);
}

TEST_F(FolderModelTest, WatcherMergesCreatedAndRemovedEntries) {
    for (const char* name : {"b.eds", "d.eds"}) MakeFile(Path(QString::fromLatin1(name)));
    m_model.SetNameFilter(QStringLiteral("*.eds"));
    m_model.SetFolder(Root());
    ASSERT_TRUE(ShowsEventually(m_model, {"b.eds", "d.eds"}));
    // A merge keeps the rows that stayed, so the view keeps its current row and selection.
    const QPersistentModelIndex kept(m_model.index(1, 0));
    QSignalSpy reset(&m_model, &QAbstractItemModel::modelReset);

    MakeFile(Path("a.eds"));
    MakeFile(Path("c.eds"));
    MakeFile(Path("ignored.txt"));
    EXPECT_TRUE(ShowsEventually(m_model, {"a.eds", "b.eds", "c.eds", "d.eds"}));
    ASSERT_TRUE(QFile::remove(Path("b.eds")));
    ASSERT_TRUE(QDir(Root()).mkpath("new folder"));
    EXPECT_TRUE(ShowsEventually(m_model, {"new folder", "a.eds", "c.eds", "d.eds"}));

    EXPECT_EQ(reset.count(), 0);
    ASSERT_TRUE(kept.isValid());
    EXPECT_EQ(kept.data().toString(), "d.eds");
    EXPECT_EQ(kept.row(), 3);
    EXPECT_GE(m_model.ReadsStarted(), 2);
}

TEST_F(FolderModelTest, SpecialEntriesAndFoldersNeitherBlockNorAreRead) {
    // A FIFO without writer and a device block whoever opens them to read.
    MakeFile(Path("plain.eds"));
    const QString fifo = Path("pipe.eds");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, Path("to-pipe.eds")));
    // Making a device node needs privileges; a link to one is the same to the list.
    const QByteArray device = QFile::encodeName(Path("zero.eds"));
    if (::mknod(device.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
        ASSERT_TRUE(QFile::link("/dev/zero", Path("zero.eds")));
    }
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("dangling.eds")));
    ASSERT_TRUE(QFile::link(Path("plain.eds"), Path("to-plain.eds")));
    ASSERT_TRUE(QDir(Root()).mkpath("sub"));
    ASSERT_TRUE(QFile::link(Path("sub"), Path("to-sub")));
    MakeFile(Path(".hidden.eds"));

    const testing::FifoWatchdog watchdog(fifo);
    m_model.SetFolder(Root());
    EXPECT_TRUE(ShowsEventually(m_model, {"sub", "to-sub", "plain.eds", "to-plain.eds"}));
    for (int row = 0; row < m_model.rowCount(); ++row)
        for (int column = 0; column < m_model.columnCount(); ++column)
            m_model.data(m_model.index(row, column), Qt::DisplayRole);
    EXPECT_TRUE(m_model.IsFolderAt(1)) << "a link to a folder is a folder";

    // /proc holds files that block or never end when read, and folders that come and go.
    for (const char* folder : {"/proc", "/proc/self", "/dev"}) {
        SCOPED_TRACE(folder);
        m_model.SetFolder(QString::fromLatin1(folder));
        EXPECT_TRUE(CompletesEventually(m_model));
        EXPECT_FALSE(m_model.Names().isEmpty());
        m_model.SetNameFilter(QStringLiteral("*.eds"));
        m_model.SetNameFilter(QString());
    }
    EXPECT_FALSE(m_model.Names().contains("null")) << "devices are no files to export to";
    EXPECT_FALSE(watchdog.FoundReader()) << "an entry was opened to be read";
}

TEST_F(FolderModelTest, MissingAndUnreadableFoldersCompleteEmpty) {
    ASSERT_TRUE(QDir(Root()).mkpath("locked"));
    MakeFile(Path("locked/x.eds"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("locked")).constData(), 0), 0);
    MakeFile(Path("plain"));
    for (const QString& folder : {Path("missing"), Path("plain"), Path("locked")}) {
        SCOPED_TRACE(folder.toStdString());
        QSignalSpy complete(&m_model, &CFolderModel::ListingComplete);
        m_model.SetFolder(folder);
        EXPECT_TRUE(complete.count() == 1 || complete.wait(kListTimeoutMs));
        // Root reads every folder; the listing is then the folder's, not empty.
        if (::geteuid() != 0 || folder != Path("locked")) {
            EXPECT_EQ(m_model.rowCount(), 0);
        }
    }
    ::chmod(QFile::encodeName(Path("locked")).constData(), 0700);
}

TEST_F(FolderModelTest, DestroyedOrMovedOnWhileReadingABigFolder) {
    // The reader's thread may be anywhere in the folder when the model goes or moves on.
    for (int round = 0; round < 5; ++round) {
        auto model = std::make_unique<CFolderModel>();
        model->SetFolder(BigFolder());
        QTest::qWait(round);
        model->SetFolder(Root());
        model->SetFolder(BigFolder());
        QTest::qWait(round * 3);
        model.reset();
    }
    // Results of a dropped read never reach the rows of the next folder.
    MakeFile(Path("only.eds"));
    m_model.SetFolder(BigFolder());
    QTest::qWait(5);
    m_model.SetFolder(Root());
    EXPECT_TRUE(ShowsEventually(m_model, {"only.eds"}));
    QTest::qWait(50);
    EXPECT_EQ(m_model.Names(), QStringList{"only.eds"});
}

TEST(FolderReaderTest, StopsAtOnceWhenAsked) {
    const std::atomic<bool> stop = true;
    FolderEntries entries;
    EXPECT_FALSE(CFolderReader::ReadFolder(QStringLiteral("/"), CNameFilter(), stop, &entries));
    EXPECT_TRUE(entries.empty());
}

TEST(NameFilterTest, MatchesSuffixesAndPatternsRegardlessOfCase) {
    struct Case {
        const char* patterns;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.eds", "node.eds", true},
        {"*.eds", "NODE.EDS", true},
        {"*.EDS", "node.Eds", true},
        {"*.eds", "node.edsx", false},
        {"*.eds", "eds", false},
        {"*.eds", ".eds", true},
        {"*.eds;*.dcf", "node.DCF", true},
        {"*.eds *.dcf", "node.txt", false},
        {"n?de.*", "NODE.txt", true},
        {"", "anything", true},
        // Beyond ASCII, case goes by Unicode's folding: the Kelvin sign folds to k.
        {"*.k", "x.\u212A", true},
        {"*.\u00E9", "x.\u00C9", true},
        {"*.\u00E9", "x.e", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.patterns) + " / " + c.name);
        EXPECT_EQ(CNameFilter(QString::fromUtf8(c.patterns)).Matches(QString::fromUtf8(c.name)),
                  c.matches);
    }
}

}  // namespace
}  // namespace tavrik
