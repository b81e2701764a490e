// The file list, the folder box and the anchor layout of the file browse view.
#include "export/file_browse_layout.h"
#include "export/file_list.h"
#include "export/folder_combo.h"
#include "export/folder_model.h"

#include "tests/support/fifo_watchdog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tavrik {
namespace {

using namespace std::chrono_literals;

// Drives the list, the folder box and the layout through real widgets in a shown window, over real
// entries in a temporary folder. Most tests make entries, point the list at their folder and then
// wait, because rows come from a background read and arrive through the event loop. The list holds
// the current folder; the box, once linked, shows that folder's chain and moves the list through
// it. The chain, icon and placement tests need no folder and check static functions against
// expected values.
constexpr int kListTimeoutMs = 5000;

using testing::FifoWatchdog;

// The list reads folders in the background; wait until it shows `names`.
::testing::AssertionResult ShowsEventually(const CFileList& list, const QStringList& names) {
    // Polls while running the event loop, without which the rows read in the background would not
    // arrive. The whole list is compared, so order counts and an extra entry fails. An empty
    // `names` can match before a read has ended and then proves little.
    if (QTest::qWaitFor([&] { return list.VisibleNames() == names; }, kListTimeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "shows [" << list.VisibleNames().join(", ").toStdString() << "], expected ["
           << names.join(", ").toStdString() << "]";
}

// Gives each test its own folder and window. The box is not linked to the list here, so a test
// that needs the link calls SetFileList itself.
class FileWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(m_dir.isValid());
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        m_list = new CFileList(m_window.get());
        m_list->setGeometry(0, 40, 600, 360);
        m_combo = new CFolderCombo(m_window.get());
        m_combo->setGeometry(0, 0, 300, 30);
        m_window->show();
    }

    // Joins without cleaning, so a path such as "sub/../sub/" reaches the list as written.
    QString Path(const QString& relative) const { return m_dir.filePath(relative); }
    // Cleaned, since the list reports its current folder in clean form and the tests compare the
    // two as strings.
    QString Root() const { return QDir::cleanPath(m_dir.path()); }

    // A name ending in a slash becomes a folder, along with any missing parents; any other name
    // becomes an empty file, whose folder must come earlier in `files`. A failed ASSERT leaves
    // only this helper, and the calling test runs on.
    void MakeFiles(const QStringList& files) {
        for (const QString& name : files) {
            if (name.endsWith(QLatin1Char('/'))) {
                ASSERT_TRUE(QDir(m_dir.path()).mkpath(name)) << name.toStdString();
                continue;
            }
            QFile file(Path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        }
    }

    // Clicks (or double-clicks) the row that shows `name`.
    void ClickRow(const QString& name, bool twice) {
        // Rows may still be on their way. Giving up here also keeps a missing name from turning
        // into row -1 below.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return m_list->VisibleNames().contains(name); }, kListTimeoutMs));
        const int row = static_cast<int>(m_list->VisibleNames().indexOf(name));
        const QModelIndex index = m_list->model()->index(row, 0, m_list->rootIndex());
        // A row outside the visible part would have its centre outside the viewport, and the click
        // would miss it.
        m_list->scrollTo(index);
        const QPoint centre = m_list->visualRect(index).center();
        // Item views take mouse input on their viewport, and visualRect is in viewport coordinates
        // too.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, centre);
        if (twice) QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, centre);
    }

    QTemporaryDir m_dir;
    // Owns the list and the box as child widgets, so the raw pointers below must not be deleted.
    // Declared after m_dir, it is destroyed first, and the widgets are gone before the folder is
    // removed.
    std::unique_ptr<QWidget> m_window;
    CFileList* m_list = nullptr;
    CFolderCombo* m_combo = nullptr;
};

TEST_F(FileWidgetsTest, ListsFoldersFirstAndFiltersFilesOnly) {
    // The folder "zeta.eds" matches some filters and "alpha" matches none but the empty one, yet
    // both must show in every case. The brackets and the hash sign check that such characters in a
    // name do no harm.
    MakeFiles({"b.eds", "a.dcf", "zeta.eds/", "alpha/", "c.eds", "notes.txt", "odd [1] #x.eds"});
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"*.eds", {"alpha", "zeta.eds", "b.eds", "c.eds", "odd [1] #x.eds"}},
        {"*.dcf", {"alpha", "zeta.eds", "a.dcf"}},
        {"*.eds;*.txt", {"alpha", "zeta.eds", "b.eds", "c.eds", "notes.txt", "odd [1] #x.eds"}},
        {"", {"alpha", "zeta.eds", "a.dcf", "b.eds", "c.eds", "notes.txt", "odd [1] #x.eds"}},
    };
    m_list->SetCurrentFolder(Root());
    // One list runs through all cases. Neighbouring cases expect different names, so rows left
    // from the case before cannot pass for the new ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        m_list->SetNameFilter(QString::fromLatin1(c.filter));
        m_list->Refresh();
        EXPECT_TRUE(ShowsEventually(*m_list, c.expected));
    }
}

TEST_F(FileWidgetsTest, ListingNeverOpensTheEntries) {
    // A FIFO without writer blocks whoever opens it to read its head; its name passes the
    // filter, and a link to it too.
    MakeFiles({"sub/", "device.eds", "README", "notes.txt"});
    const QString fifo = Path("x.eds");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, Path("link.eds")));
    // Each call of standardIcon makes a new icon, so they are compared by their pixels.
    const auto pixels = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage folderIcon = pixels(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    const QImage fileIcon = pixels(QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    // If the style drew both icons alike, the icon checks below could not tell a folder from a
    // file.
    ASSERT_FALSE(folderIcon == fileIcon);

    // Started before the listing, so that an open during the read is noticed as well as one during
    // painting.
    const FifoWatchdog watchdog(fifo);
    // With no filter to leave out a name, only the kind of entry can keep the FIFO and its link
    // off the list.
    m_list->SetNameFilter(QString());
    m_list->SetCurrentFolder(Root());
    // The FIFO and the link to it are no files to export to, and are not listed.
    ASSERT_TRUE(ShowsEventually(*m_list, {"sub", "device.eds", "notes.txt", "README"}));
    const QAbstractItemModel* model = m_list->model();
    ASSERT_EQ(model->columnCount(), 4) << "name, size, type and date";

    // The type by the name alone, as the MIME database words it, or by the extension where
    // it knows none.
    const QString plainText = QMimeDatabase().mimeTypeForName("text/plain").comment();
    const struct {
        const char* name;
        const QImage& icon;
        bool size;
        QString type;
    } rows[] = {
        {"sub", folderIcon, false, "Folder"},
        {"device.eds", fileIcon, true, "EDS file"},
        {"notes.txt", fileIcon, true, plainText},
        {"README", fileIcon, true, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QModelIndex index =
            model->index(static_cast<int>(m_list->VisibleNames().indexOf(row.name)), 0);
        // A name that is not listed gives row -1 and so an invalid index.
        ASSERT_TRUE(index.isValid());
        // Every column's data, as a view asks for it when painting.
        for (int column = 0; column < model->columnCount(); ++column)
            for (int role : {Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole})
                model->data(index.siblingAtColumn(column), role);
        EXPECT_TRUE(pixels(model->data(index, Qt::DecorationRole).value<QIcon>()) == row.icon);
        // The files are empty, yet a size of zero must still show as text; only the folder's cell
        // stays blank.
        EXPECT_EQ(!index.siblingAtColumn(CFolderModel::kSizeColumn).data().toString().isEmpty(),
                  row.size);
        const QString type = index.siblingAtColumn(CFolderModel::kTypeColumn).data().toString();
        EXPECT_FALSE(type.isEmpty());
        if (!row.type.isEmpty()) {
            EXPECT_EQ(type.toStdString(), row.type.toStdString());
        }
        EXPECT_FALSE(
            index.siblingAtColumn(CFolderModel::kModifiedColumn).data().toString().isEmpty());
    }
    // Renders the list before returning, so whatever painting asks of the model has happened when
    // the watchdog is asked.
    m_list->grab();  // and paints
    EXPECT_FALSE(watchdog.FoundReader()) << "an entry was opened to be read";
}

TEST_F(FileWidgetsTest, ListingCompleteFollowsEveryNewListing) {
    MakeFiles({"a.eds", "sub/"});
    QSignalSpy complete(m_list, &CFileList::ListingComplete);
    m_list->SetCurrentFolder(Root());
    // Holds even for a tiny folder, because the result is taken in only once the event loop runs.
    EXPECT_FALSE(m_list->IsListingComplete());
    ASSERT_TRUE(complete.wait(kListTimeoutMs));
    EXPECT_TRUE(m_list->IsListingComplete());
    EXPECT_TRUE(m_list->property("listingComplete").toBool()) << "what the frame asks";
    EXPECT_EQ(m_list->VisibleNames(), QStringList({"sub", "a.eds"}));

    m_list->Refresh();
    EXPECT_FALSE(m_list->IsListingComplete());
    ASSERT_TRUE(complete.wait(kListTimeoutMs));
    m_list->SetCurrentFolder(Path("missing"));
    // A missing folder completes within the call, without the event loop. Its signal is the third,
    // after those of the first listing and the refresh.
    EXPECT_TRUE(m_list->IsListingComplete()) << "nothing to read";
    EXPECT_EQ(complete.count(), 3);
}

TEST_F(FileWidgetsTest, CurrentFolderIsCleanAbsoluteAndEmptyMeansHome) {
    MakeFiles({"sub/"});
    QSignalSpy changed(m_list, &CFileList::CurrentFolderChanged);
    m_list->SetCurrentFolder(Path("sub/../sub/"));
    EXPECT_EQ(m_list->GetCurrentFolder(), Root() + "/sub");
    // The same folder in another spelling is no change, so the count stays at the one signal from
    // the first call.
    m_list->SetCurrentFolder(Root() + "/sub");
    EXPECT_EQ(changed.count(), 1);
    m_list->SetCurrentFolder(QString());
    EXPECT_EQ(m_list->GetCurrentFolder(), QDir::cleanPath(QDir::homePath()));
}

TEST_F(FileWidgetsTest, MissingFolderListsNothingAndRefusesNewFolders) {
    MakeFiles({"gone/", "gone/x.eds"});
    m_list->SetCurrentFolder(Path("gone"));
    ASSERT_TRUE(ShowsEventually(*m_list, {"x.eds"}));
    ASSERT_TRUE(QDir(Path("gone")).removeRecursively());
    m_list->Refresh();
    // No waiting here: the refresh itself drops the old rows once the folder is gone.
    EXPECT_TRUE(m_list->VisibleNames().isEmpty());
    EXPECT_FALSE(m_list->CreateFolder());
    m_list->SetCurrentFolder(Path("never/there"));
    // The path is kept although nothing exists there.
    EXPECT_EQ(m_list->GetCurrentFolder(), Root() + "/never/there");
    EXPECT_TRUE(m_list->VisibleNames().isEmpty());
    EXPECT_FALSE(m_list->CreateFolder());
    // A file where a folder is expected is no folder either.
    MakeFiles({"plain.eds"});
    m_list->SetCurrentFolder(Path("plain.eds"));
    EXPECT_FALSE(m_list->CreateFolder());
}

TEST_F(FileWidgetsTest, CreateFolderTakesTheFirstFreeName) {
    // A file, and a dangling link, already hold two of the names.
    MakeFiles({"New Folder (2)"});
    // QFile::exists reports false for a dangling link, but mkdir still fails on its name. The free
    // names are therefore "New Folder" and then "New Folder (4)".
    ASSERT_TRUE(QFile::link(Path("nowhere"), Path("New Folder (3)")));
    m_list->SetCurrentFolder(Root());
    EXPECT_TRUE(m_list->CreateFolder());
    EXPECT_TRUE(m_list->CreateFolder());
    EXPECT_TRUE(QFileInfo(Path("New Folder")).isDir());
    EXPECT_TRUE(QFileInfo(Path("New Folder (4)")).isDir());
    EXPECT_TRUE(QFileInfo(Path("New Folder (2)")).isFile());
    m_list->SetNameFilter(QStringLiteral("*.eds"));
    m_list->Refresh();
    EXPECT_TRUE(ShowsEventually(*m_list, {"New Folder", "New Folder (4)"}));
}

TEST_F(FileWidgetsTest, ClicksReportTheItemAndActivationEntersFoldersOnlyWhenAsked) {
    MakeFiles({"sub/", "x.eds"});
    m_list->SetCurrentFolder(Root());
    QSignalSpy chosen(m_list, &CFileList::ItemChosen);

    ClickRow("x.eds", false);
    ASSERT_GE(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toString(), "x.eds");
    EXPECT_FALSE(chosen.last().at(1).toBool());

    ClickRow("sub", false);
    EXPECT_EQ(chosen.last().at(0).toString(), "sub");
    EXPECT_TRUE(chosen.last().at(1).toBool());

    ClickRow("sub", true);
    // Gives a delayed entry into the folder time to happen; without the wait the next check could
    // pass too early.
    QTest::qWait(50);
    EXPECT_EQ(m_list->GetCurrentFolder(), Root()) << "entering is off by default";

    m_list->SetEntersFoldersOnActivation(true);
    ClickRow("sub", true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_list->GetCurrentFolder() == Root() + "/sub"; },
                                kListTimeoutMs));
}

TEST(FolderModelIconTest, DrawsAsTheStylesIconsAtTheSizesARowShows) {
    // The list reads only some of the style's pictures; drawn, it shows the same pixels,
    // 24 pixels (150 %) scaled from the same picture.
    const struct {
        QStyle::StandardPixmap style;
        QIcon ours;
    } icons[] = {{QStyle::SP_DirIcon, CFolderModel::FolderIcon()},
                 {QStyle::SP_FileIcon, CFolderModel::FileIcon()}};
    for (const auto& icon : icons) {
        const QIcon expected = QApplication::style()->standardIcon(icon.style);
        for (const int size : {16, 24, 32}) {
            SCOPED_TRACE(::testing::Message() << icon.style << " at " << size);
            EXPECT_TRUE(icon.ours.pixmap(size, size).toImage() ==
                        expected.pixmap(size, size).toImage());
        }
    }
}

TEST(FolderComboChainTest, RunsFromTheFolderUpToTheRoot) {
    struct Case {
        const char* folder;
        QStringList expected;
    };
    // Repeated and trailing slashes vanish before the chain is built, and an empty folder gives an
    // empty chain, not "/".
    const Case cases[] = {
        {"/a/b/c", {"/a/b/c", "/a/b", "/a", "/"}},
        {"/a/b/", {"/a/b", "/a", "/"}},
        {"/", {"/"}},
        {"//a//b", {"/a/b", "/a", "/"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(CFolderCombo::FolderChain(QString::fromLatin1(c.folder)), c.expected);
    }
}

TEST_F(FileWidgetsTest, FolderComboFollowsAndMovesTheLinkedList) {
    MakeFiles({"a/b/"});
    m_list->SetCurrentFolder(Path("a/b"));
    // The list already has its folder, so linking must fill the box without a change signal.
    m_combo->SetFileList(m_list);
    EXPECT_EQ(m_combo->Folders(), CFolderCombo::FolderChain(Root() + "/a/b"));
    EXPECT_EQ(m_combo->currentIndex(), 0);

    m_combo->UpOneFolder();
    EXPECT_EQ(m_list->GetCurrentFolder(), Root() + "/a");
    EXPECT_EQ(m_combo->Folders().value(0), Root() + "/a");

    // The user picks the entry two levels up.
    emit m_combo->activated(2);
    // From Root()/a the entries are 0 for that folder, 1 for Root() and 2 for the parent of
    // Root().
    EXPECT_EQ(m_list->GetCurrentFolder(), QFileInfo(Root()).path());

    m_list->SetCurrentFolder(QStringLiteral("/"));
    m_combo->UpOneFolder();
    EXPECT_EQ(m_list->GetCurrentFolder(), "/");

    m_combo->SetFileList(nullptr);
    m_combo->UpOneFolder();
    m_list->SetCurrentFolder(Root());
    EXPECT_TRUE(m_combo->Folders().isEmpty()) << "an unlinked box no longer follows";
}

TEST(FileBrowseLayoutPlaceTest, KeepsTheDistancesToTheAnchoredEdges) {
    using L = CFileBrowseLayout;
    const QRect client(0, 0, 400, 300);
    const QRect item(10, 20, 100, 50);  // 290 from the right, 230 from the bottom
    struct Case {
        const char* name;
        unsigned anchors;
        QRect newClient;
        QRect expected;
    };
    // Anchoring both edges stretches the item: 500 wide gives 500 - 10 - 290 = 200. When the
    // margins need more than there is, as in 200 - 10 - 290 = -100, the size stops at 0. The right
    // edge alone moves it, to 500 - 290 - 100 = 110, and the bottom alone puts the top at 350 -
    // 230 - 50 = 70.
    const Case cases[] = {
        {"none", 0, QRect(0, 0, 300, 200), item},
        {"all, narrower", L::kAnchorLeft | L::kAnchorRight | L::kAnchorTop | L::kAnchorBottom,
         QRect(0, 0, 300, 200), QRect(10, 20, 0, 0)},
        {"all, wider", L::kAnchorLeft | L::kAnchorRight | L::kAnchorTop | L::kAnchorBottom,
         QRect(0, 0, 500, 400), QRect(10, 20, 200, 150)},
        {"right only", L::kAnchorRight, QRect(0, 0, 500, 300), QRect(110, 20, 100, 50)},
        {"left and bottom", L::kAnchorLeft | L::kAnchorBottom, QRect(0, 0, 500, 350),
         QRect(10, 70, 100, 50)},
        {"moved client", L::kAnchorLeft | L::kAnchorTop, QRect(5, 7, 400, 300),
         QRect(15, 27, 100, 50)},
        {"smaller than the margins", L::kAnchorLeft | L::kAnchorRight, QRect(0, 0, 200, 300),
         QRect(10, 20, 0, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFileBrowseLayout::Place(item, client, c.newClient, c.anchors), c.expected);
    }
}

TEST(FileBrowseLayoutTest, FollowsTheClientsResizesAfterRecording) {
    QWidget client;
    client.resize(400, 300);
    auto* stretched = new QLabel(&client);
    // The object name is the decimal form of the id given to AddItem, which is how the layout
    // finds the child.
    stretched->setObjectName("205");
    stretched->setGeometry(10, 20, 380, 200);
    auto* fixed = new QLabel(&client);
    fixed->setObjectName("202");
    fixed->setGeometry(10, 5, 50, 10);
    auto* unregistered = new QLabel(&client);
    unregistered->setObjectName("209");
    unregistered->setGeometry(10, 250, 50, 10);

    CFileBrowseLayout layout;
    layout.AddItem(205, CFileBrowseLayout::kAnchorLeft | CFileBrowseLayout::kAnchorRight |
                            CFileBrowseLayout::kAnchorTop | CFileBrowseLayout::kAnchorBottom);
    layout.AddItem(205, 0);  // the first registration stands
    layout.AddItem(202, 0);
    layout.AddItem(999, CFileBrowseLayout::kAnchorRight);  // no such child
    // Takes the present geometry as the baseline, so the children must be in place and the client
    // at its first size by now.
    layout.Record(&client);
    client.show();  // a hidden widget gets its resize events only when shown

    client.resize(300, 250);
    // The margins were 10 on the right and 80 at the bottom, so 300 - 10 - 10 = 280 and 250 - 20 -
    // 80 = 150.
    EXPECT_EQ(stretched->geometry(), QRect(10, 20, 280, 150));
    EXPECT_EQ(fixed->geometry(), QRect(10, 5, 50, 10));
    EXPECT_EQ(unregistered->geometry(), QRect(10, 250, 50, 10));

    // An item that went away is skipped.
    delete stretched;
    // Id 205 is still registered, so this pass meets an item whose label no longer exists.
    client.resize(350, 250);
    EXPECT_EQ(fixed->geometry(), QRect(10, 5, 50, 10));
}

TEST_F(FileWidgetsTest, TheNameColumnHoldsADeviceFileNameBesideItsIconInAnyFont) {
    const QString name = QStringLiteral("DEMO-IO16-NODE-12.dcf");
    // Both sizes are set on the same list, so the column must be widened again when the font
    // changes, not just sized once.
    for (int points : {9, 14}) {
        SCOPED_TRACE(points);
        QFont font = m_list->font();
        font.setPointSize(points);
        m_list->setFont(font);
        const int icon = m_list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_list);
        // Measured with the font in use rather than a fixed width; the 8 pixels leave room around
        // icon and text.
        EXPECT_GT(m_list->header()->sectionSize(0),
                  QFontMetrics(font).horizontalAdvance(name) + icon + 8);
    }
}

}  // namespace
}  // namespace tavrik
