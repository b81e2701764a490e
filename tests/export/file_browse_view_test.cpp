// The file browse view: start state, format and file name, full path, toolbar (its images
// sharp at every scale), layout and the enabled state.
#include "export/file_browse_view.h"
#include "tavrik/controller/action_area.h"
#include "export/file_list.h"
#include "export/folder_combo.h"
#include "export/folder_model.h"
#include "tests/support/fake_dtm.h"
#include "tests/support/fake_text_resource.h"
#include "tests/support/mock_ui_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace tavrik {
namespace {

using testing::FakeDtm;
using testing::FakeTextResource;
using testing::MockUIController;
using ::testing::NiceMock;
using ::testing::Return;

// Upper bound for QTest::qWaitFor, which runs the event loop and returns as soon as its condition
// holds. A passing test therefore doesn't spend these five seconds; only a failing one does.
constexpr int kListTimeoutMs = 5000;

// Used through NiceMock, so calls without an expectation pass silently and the bool methods then
// return false. The tests set expectations on EnableButton only, with action id 3.
class MockActionArea : public IActionArea {
public:
    MOCK_METHOD(void, EnableButton, (int actionId, bool enable), (override));
    MOCK_METHOD(void, EnableAllButtons, (bool enable), (override));
    MOCK_METHOD(bool, AddButtonAt,
                (int actionId, const QString& text, int alignment, const QRect& rect), (override));
    MOCK_METHOD(bool, AddButton, (int actionId, const QString& text, int alignment), (override));
    MOCK_METHOD(bool, RemoveButton, (int actionId), (override));
    MOCK_METHOD(bool, SetLogoFromFile, (const QString& path), (override));
    MOCK_METHOD(bool, SetCaption, (const QString& text, const QFont& font, const QColor& colour),
                (override));
    MOCK_METHOD(void, RemoveAllButtons, (), (override));
    MOCK_METHOD(bool, SetButtonText, (const QString& text, int actionId), (override));
};

// The view is handed this one interface. Single tests make the fake's other interfaces missing or
// failing by their Iid, and have to do so before CreateView to affect what the view finds.
ComPtr<IDtmUiServices> ServicesOf(const ComPtr<FakeDtm>& dtm) {
    return QueryOptional<IDtmUiServices>(dtm.Get());
}

class FileBrowseViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* key : {"CAPTION_SEARCH_IN", "CAPTION_FILE_NAME", "CAPTION_EXPORT_FORMAT",
                                "FILTER_EDS_FORMAT", "FILTER_DCF_FORMAT", "TIP_UPPER_FOLDER",
                                "TIP_CREATE_FOLDER", "TIP_FILE_FULLNAME", "TIP_SELECT_FORMAT",
                                "MESSAGE_TITLE_WARNING", "MESSAGE_FOLDER_NOT_CREATED"}) {
            // Each text contains its own key, so an expectation such as "text of TIP_UPPER_FOLDER"
            // shows which key the view asked for, and a mixed-up key fails the comparison.
            m_texts.SetText(QString::fromLatin1(key), QStringLiteral("text of ") + key);
        }
        m_dtm = FakeDtm::Create();
        // The file itself is not created. Only its folder has to exist for the view to start
        // there.
        m_dtm->defaultPath = Root() + "/suggested.eds";
        // These are defaults without a call count. A test that needs another answer sets a newer
        // ON_CALL or EXPECT_CALL, which takes precedence over these.
        ON_CALL(m_controller, IsEditingAllowed()).WillByDefault(Return(true));
        ON_CALL(m_controller, GetActionArea()).WillByDefault(Return(&m_actionArea));
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(900, 700);
        m_parent->show();
    }

    // Text resource and controller are set before Create, so they are in place while the window is
    // built. Tests with case tables call this once per case: the new view replaces the one in
    // m_view, and Item then searches the new window only. A failed ASSERT leaves just this helper,
    // not the calling test.
    void CreateView(const ComPtr<IDtmUiServices>& services) {
        m_view = std::make_unique<CFileBrowseView>(services);
        m_view->SetTextResource(&m_texts);
        m_view->SetController(&m_controller);
        ASSERT_NE(m_view->Create(m_parent.get()), nullptr);
        m_view->GetWindow()->show();
    }
    void CreateView() { CreateView(ServicesOf(m_dtm)); }

    // Searches all descendants of the view's window by object name. The result is null when the
    // name is unknown or the widget is not a T, so tests assert on it before they rely on it.
    template <class T = QWidget>
    T* Item(const char* name) const {
        return m_view->GetWindow()->findChild<T*>(QString::fromLatin1(name));
    }
    CFileList* List() const { return Item<CFileList>("205"); }
    QLineEdit* FileName() const { return Item<QLineEdit>("207"); }
    QComboBox* Formats() const { return Item<QComboBox>("210"); }

    // Cleaned, so it has no trailing slash: a path is built by appending "/name", and the result
    // compares equal to the cleaned paths the list reports.
    QString Root() const { return QDir::cleanPath(m_dir.path()); }
    // A name ending in a slash becomes a folder, any other an empty file. A file inside a
    // subfolder needs that folder earlier in the list, because opening a file doesn't create its
    // parents.
    void MakeFiles(const QStringList& names) {
        for (const QString& name : names) {
            if (name.endsWith(QLatin1Char('/'))) {
                ASSERT_TRUE(QDir(Root()).mkpath(name));
                continue;
            }
            QFile file(Root() + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QTemporaryDir m_dir;
    FakeTextResource m_texts;
    ComPtr<FakeDtm> m_dtm;
    NiceMock<MockUIController> m_controller;
    NiceMock<MockActionArea> m_actionArea;
    std::unique_ptr<QWidget> m_parent;
    // Declared last, so it is destroyed first, while the parent widget, the mocks and the text
    // resource whose addresses it was given still exist.
    std::unique_ptr<CFileBrowseView> m_view;
};

TEST_F(FileBrowseViewTest, StartsInTheSuggestedFolderShowingEdsFilesAndFolders) {
    MakeFiles({"one.eds", "two.dcf", "sub/", "readme.txt"});
    CreateView();

    EXPECT_EQ(Item<QLabel>("202")->text(), "text of CAPTION_SEARCH_IN");
    EXPECT_EQ(Item<QLabel>("206")->text(), "text of CAPTION_FILE_NAME");
    EXPECT_EQ(Item<QLabel>("209")->text(), "text of CAPTION_EXPORT_FORMAT");

    ASSERT_NE(List(), nullptr);
    ASSERT_NE(Item<CFolderCombo>("203"), nullptr);
    EXPECT_EQ(Item<CFolderCombo>("203")->GetFileList(), List());
    EXPECT_TRUE(List()->EntersFoldersOnActivation());
    EXPECT_EQ(List()->GetCurrentFolder(), Root());
    EXPECT_EQ(List()->GetNameFilter(), "*.eds");
    // Folders come first and pass the name filter, so "sub" is listed although it doesn't match
    // "*.eds". "two.dcf" and "readme.txt" are filtered out.
    const QStringList shown{"sub", "one.eds"};
    // The folder's content arrives through the event loop some time after Create, so the names
    // have to be waited for. On failure the message prints what the list showed instead.
    EXPECT_TRUE(QTest::qWaitFor([&] { return List()->VisibleNames() == shown; }, kListTimeoutMs))
        << List()->VisibleNames().join(", ").toStdString();

    ASSERT_EQ(Formats()->count(), 2);
    EXPECT_EQ(Formats()->itemText(0), "text of FILTER_EDS_FORMAT");
    EXPECT_EQ(Formats()->itemText(1), "text of FILTER_DCF_FORMAT");
    EXPECT_EQ(Formats()->currentIndex(), 0);
    EXPECT_TRUE(m_view->IsEdsFormat());

    EXPECT_THAT(FileName()->toolTip().toStdString(), ::testing::HasSubstr("TIP_FILE_FULLNAME"));
    EXPECT_THAT(Formats()->toolTip().toStdString(), ::testing::HasSubstr("TIP_SELECT_FORMAT"));
    auto* toolbar = Item<QToolBar>("213");
    ASSERT_NE(toolbar, nullptr);
    // The toolbar has to cover item 212 exactly; that item marks its place in the layout.
    EXPECT_EQ(toolbar->geometry(), Item("212")->geometry());
    EXPECT_EQ(toolbar->iconSize(), QSize(16, 16));
    for (const auto& [name, tip] : {std::pair{"tool11", "text of TIP_UPPER_FOLDER"},
                                    std::pair{"tool12", "text of TIP_CREATE_FOLDER"}}) {
        auto* button = Item<QToolButton>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isEnabled()) << name;
        EXPECT_EQ(button->defaultAction()->toolTip(), tip);
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
}

TEST_F(FileBrowseViewTest, StartsInTheFolderOfTheSuggestedPath) {
    MakeFiles({"sub/"});
    struct Case {
        const char* name;
        QString defaultPath;
        QString folder;
    };
    // Cutting "/x.eds" at its last slash leaves nothing and "//x.eds" leaves "/"; both must give
    // the root. A path ending in a slash has no file part, so the folder is "sub" itself and not
    // its parent.
    const Case cases[] = {
        {"a file right below the root", "/x.eds", "/"},
        {"a file below the root, doubled slash", "//x.eds", "/"},
        {"a file in a folder", Root() + "/sub/x.eds", Root() + "/sub"},
        {"a folder with a trailing slash", Root() + "/sub/", Root() + "/sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dtm = FakeDtm::Create();
        m_dtm->defaultPath = c.defaultPath;
        CreateView();
        EXPECT_EQ(List()->GetCurrentFolder(), c.folder);
        // The combo's first entry has to agree with the list's folder right after creation,
        // without the user touching either.
        EXPECT_EQ(Item<CFolderCombo>("203")->Folders().value(0), c.folder);
    }
}

TEST_F(FileBrowseViewTest, StartsAtHomeWhenThereIsNoUsableSuggestion) {
    MakeFiles({"afile"});
    struct Case {
        const char* name;
        QString defaultPath;
        FakeDtm::Behavior behavior;
        bool withServices;
    };
    // The last two cases suggest a folder that does exist, so ending up at home shows that the
    // failed call's path is not used, and that an exception from the call doesn't escape from
    // Create.
    const Case cases[] = {
        {"no services", {}, FakeDtm::Behavior::Normal, false},
        {"empty suggestion", {}, FakeDtm::Behavior::Normal, true},
        {"no folder part", "suggested.eds", FakeDtm::Behavior::Normal, true},
        {"folder missing", Root() + "/missing/x.eds", FakeDtm::Behavior::Normal, true},
        {"folder is a file", Root() + "/afile/x.eds", FakeDtm::Behavior::Normal, true},
        {"call fails", Root() + "/x.eds", FakeDtm::Behavior::Fail, true},
        {"call throws", Root() + "/x.eds", FakeDtm::Behavior::Throw, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dtm = FakeDtm::Create();
        m_dtm->defaultPath = c.defaultPath;
        m_dtm->SetBehavior("GetDefaultPath", c.behavior);
        CreateView(c.withServices ? ServicesOf(m_dtm) : nullptr);
        EXPECT_EQ(List()->GetCurrentFolder(), QDir::cleanPath(QDir::homePath()));
    }
}

TEST_F(FileBrowseViewTest, ChangingTheFormatAdaptsTheFileNameAndTheFilter) {
    CreateView();
    struct Case {
        const char* typed;
        int from;
        int to;
        const char* expected;
    };
    // Only the last suffix of the file part is replaced: "a.b.eds" becomes "a.b.dcf". The dot in
    // "out.d/report" belongs to a folder, so ".dcf" is appended. "x." gets no second dot, and an
    // empty name stays empty rather than turning into ".dcf".
    const Case cases[] = {
        {"device", 0, 1, "device.dcf"},
        {"report.eds", 0, 1, "report.dcf"},
        {"a.b.eds", 0, 1, "a.b.dcf"},
        {"", 0, 1, ""},
        {"x.dcf", 1, 0, "x.eds"},
        {"x.", 0, 1, "x.dcf"},
        {"out.d/report", 0, 1, "out.d/report.dcf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The starting format is set before the name, because switching the format rewrites
        // whatever name is in the field. In the other order the typed text could be changed before
        // the switch under test.
        Formats()->setCurrentIndex(c.from);
        FileName()->setText(QString::fromLatin1(c.typed));
        Formats()->setCurrentIndex(c.to);
        EXPECT_EQ(FileName()->text(), c.expected);
        EXPECT_EQ(m_view->IsEdsFormat(), c.to == 0);
        EXPECT_EQ(List()->GetNameFilter(), c.to == 0 ? "*.eds" : "*.dcf");
    }
}

TEST_F(FileBrowseViewTest, ChangingTheFormatFiltersTheListWithoutReadingAgain) {
    MakeFiles({"one.eds", "two.dcf", "sub/"});
    CreateView();
    const auto* model = qobject_cast<const CFolderModel*>(List()->model());
    ASSERT_NE(model, nullptr);
    // The first read has to be finished before the reads are counted; otherwise one still under
    // way could blur the comparison below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->IsListingComplete(); }, kListTimeoutMs));
    EXPECT_EQ(List()->VisibleNames(), QStringList({"sub", "one.eds"}));
    const int reads = model->ReadsStarted();
    Formats()->setCurrentIndex(1);
    // Checked without waiting: the model already holds every name, so a new filter takes effect at
    // once. A second read would show as a higher count or as an incomplete listing.
    EXPECT_EQ(List()->VisibleNames(), QStringList({"sub", "two.dcf"}));
    EXPECT_TRUE(List()->IsListingComplete());
    EXPECT_EQ(model->ReadsStarted(), reads);
}

TEST(FileBrowseViewPathTest, ComposesFolderNameAndExtension) {
    struct Case {
        const char* folder;
        const char* name;
        const char* extension;
        const char* expected;
    };
    // An absolute name ignores the folder, and a relative one may lead into a subfolder. An
    // existing extension is kept even if it isn't the format's: "x.txt" with "eds" stays "x.txt".
    // An empty folder gives "./", an empty name gives an empty path, a folder ending in a slash
    // gets no second one, and colons are ordinary characters.
    const Case cases[] = {
        {"/work", "/out/x.eds", "eds", "/out/x.eds"},
        {"/work", "sub/x.eds", "eds", "/work/sub/x.eds"},
        {"/work", "x.txt", "eds", "/work/x.txt"},
        {"/work", "device", "dcf", "/work/device.dcf"},
        {"/work/", "device", "eds", "/work/device.eds"},
        {"", "x.eds", "eds", "./x.eds"},
        {"", "x", "eds", "./x.eds"},
        {"/work", "", "eds", ""},
        {"/", "x", "eds", "/x.eds"},
        {"/work", "out.d/x", "eds", "/work/out.d/x.eds"},
        {"/work", "a::b", "eds", "/work/a::b.eds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(CFileBrowseView::ComposeFullPath(QString::fromLatin1(c.folder),
                                                   QString::fromLatin1(c.name),
                                                   QString::fromLatin1(c.extension)),
                  c.expected);
    }
}

TEST_F(FileBrowseViewTest, FullPathUsesTheListsFolderAndTheChosenFormat) {
    CreateView();
    EXPECT_EQ(m_view->GetFullPath(), "");
    FileName()->setText("device");
    EXPECT_EQ(m_view->GetFullPath(), Root() + "/device.eds");
    // The switch also rewrites the field from "device" to "device.dcf", so the path is composed
    // from a name that already has its extension.
    Formats()->setCurrentIndex(1);
    EXPECT_EQ(m_view->GetFullPath(), Root() + "/device.dcf");
    List()->SetCurrentFolder("/");
    EXPECT_EQ(m_view->GetFullPath(), "/device.dcf");
}

TEST_F(FileBrowseViewTest, ChoosingAFileReplacesTheNameAndAFolderLeavesIt) {
    CreateView();
    FileName()->setText("typed");
    // The signal is emitted directly, so neither entry has to exist on disk. The second argument
    // tells a folder from a file.
    emit List()->ItemChosen("sub", true);
    EXPECT_EQ(FileName()->text(), "typed");
    emit List()->ItemChosen("odd name #1.eds", false);
    EXPECT_EQ(FileName()->text(), "odd name #1.eds");
}

TEST_F(FileBrowseViewTest, MovingOntoAFileWithTheArrowsNamesItAndOntoAFolderLeavesTheName) {
    MakeFiles({"sub/", "a.eds", "b.eds", "c.dcf"});
    CreateView();
    // Key events reach the list as they would for a user only if its window is active and the list
    // has the focus.
    QApplication::setActiveWindow(m_parent.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_parent.get()));
    FileName()->setText("typed");
    List()->setFocus();
    // Once filled, the list makes its first row current by itself. That row is "sub", and the
    // typed name must survive this as well as any later move onto a folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->currentIndex().isValid(); }, kListTimeoutMs));
    EXPECT_EQ(FileName()->text(), "typed") << "the list's own first row is no choice";
    const struct {
        Qt::Key key;
        const char* name;
    } moves[] = {
        {Qt::Key_Down, "a.eds"}, {Qt::Key_Down, "b.eds"}, {Qt::Key_Home, "b.eds"},
        {Qt::Key_End, "b.eds"},  {Qt::Key_Up, "a.eds"},
    };
    for (const auto& move : moves) {
        QTest::keyClick(List(), move.key);
        EXPECT_EQ(FileName()->text(), move.name) << List()->currentIndex().data().toString().toStdString();
    }
    // A name keeps to the format's rules: a new format changes its extension as before.
    Formats()->setCurrentIndex(1);
    EXPECT_EQ(FileName()->text(), "a.dcf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return List()->VisibleNames() == QStringList({"sub", "c.dcf"}); },
                                kListTimeoutMs));
    QTest::keyClick(List(), Qt::Key_End);
    EXPECT_EQ(FileName()->text(), "c.dcf");
}

TEST_F(FileBrowseViewTest, ToolbarImagesAreDrawnForTheScreensPixelsAtEveryScale) {
    CreateView();
    for (const char* name : {"tool11", "tool12"}) {
        SCOPED_TRACE(name);
        auto* button = Item<QToolButton>(name);
        ASSERT_NE(button, nullptr);
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(ratio);
            const QPixmap pixmap = button->icon().pixmap(QSize(16, 16), ratio);
            // At ratio 1.5 the 16 x 16 icon must come as 24 x 24 device pixels marked with ratio
            // 1.5, so it still covers 16 x 16 logical pixels.
            EXPECT_EQ(pixmap.size(), QSize(16, 16) * ratio) << "device pixels, not blown up";
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
        }
    }
}

// The buttons as they show on a screen at 200 %: the image's own 32 x 32 pixels are on the
// screen wherever it is opaque. Where this program's screen is not at 200 %, it runs this
// test again on one.
TEST_F(FileBrowseViewTest, ToolbarImagesAreSharpOnAScreenAt200Percent) {
    // Qt reads the scale factor when the application starts, so it can't be changed in this
    // process. The test starts its own program with QT_SCALE_FACTOR=2 and a filter that selects
    // just this test, and takes the child's result as its own.
    if (qApp->devicePixelRatio() != 2.0) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        child.setProcessEnvironment(environment);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QString::fromLatin1(test->test_suite_name()),
                              QString::fromLatin1(test->name()))});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough: a filter that matches nothing also ends with 0. The
        // summary line proves that the one test did run.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
        return;
    }
    CreateView();
    for (const char* name : {"tool11", "tool12"}) {
        SCOPED_TRACE(name);
        auto* button = Item<QToolButton>(name);
        ASSERT_NE(button, nullptr);
        // Both images are converted to the same format, so that pixels can be compared by value.
        const QImage sharp = button->icon().pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(
            QImage::Format_ARGB32);
        ASSERT_EQ(sharp.size(), QSize(32, 32));
        const QImage screen = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(screen.size(), button->size() * 2);
        // Tells whether the icon lies in the grabbed picture with its top left corner at this
        // offset. Only fully opaque pixels count, since translucent ones are blended with the
        // button's background.
        const auto paintedAt = [&](int left, int top) {
            for (int y = 0; y < sharp.height(); ++y)
                for (int x = 0; x < sharp.width(); ++x) {
                    const QRgb pixel = sharp.pixel(x, y);
                    if (qAlpha(pixel) == 255 && screen.pixel(left + x, top + y) != pixel)
                        return false;
                }
            return true;
        };
        // The style decides where in the button the icon is drawn, so every offset at which it
        // fits is tried. In a grab 46 pixels wide, for example, left would run from 0 to 14.
        bool found = false;
        for (int top = 0; !found && top + sharp.height() <= screen.height(); ++top)
            for (int left = 0; !found && left + sharp.width() <= screen.width(); ++left)
                found = paintedAt(left, top);
        EXPECT_TRUE(found) << "the button shows a picture blown up from fewer pixels";
    }
}

TEST_F(FileBrowseViewTest, UpperFolderButtonMovesUpOneFolder) {
    MakeFiles({"sub/"});
    CreateView();
    List()->SetCurrentFolder(Root() + "/sub");
    QTest::mouseClick(Item<QToolButton>("tool11"), Qt::LeftButton);
    EXPECT_EQ(List()->GetCurrentFolder(), Root());
    EXPECT_EQ(Item<CFolderCombo>("203")->Folders().value(0), Root());
}

TEST_F(FileBrowseViewTest, CreateFolderButtonWarnsThroughTheDtmWhenItFails) {
    struct Case {
        const char* name;
        bool folderExists;
        bool messagesMissing;
        int messages;
    };
    const Case cases[] = {
        {"created", true, false, 0},
        {"folder gone", false, false, 1},
        {"folder gone, no messages interface", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root may ignore permissions, so a vanished folder is what makes creating fail.
        const QString folder = Root() + "/" + c.name;
        // Each case has a folder of its own, so a "New Folder" made by one case can't satisfy or
        // disturb the check of the next.
        ASSERT_TRUE(QDir(Root()).mkpath(c.name));
        m_dtm = FakeDtm::Create();
        m_dtm->SetMissing(IDtmUiMessages::Iid(), c.messagesMissing);
        CreateView();
        List()->SetCurrentFolder(folder);
        // The folder is removed only after the list has moved into it, so the view still points at
        // it when the button is clicked.
        if (!c.folderExists) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }

        QTest::mouseClick(Item<QToolButton>("tool12"), Qt::LeftButton);

        EXPECT_EQ(QFileInfo(folder + "/New Folder").isDir(), c.folderExists);
        const auto shown = m_dtm->CallsOf("ShowMessage");
        ASSERT_EQ(static_cast<int>(shown.size()), c.messages);
        // Without a message there is no first entry to look at.
        if (c.messages == 0) continue;
        EXPECT_EQ(shown[0].args.value("type").toInt(), 0);
        EXPECT_EQ(shown[0].args.value("title").toString(), "text of MESSAGE_TITLE_WARNING");
        EXPECT_EQ(shown[0].args.value("message").toString(), "text of MESSAGE_FOLDER_NOT_CREATED");
    }
}

TEST_F(FileBrowseViewTest, NarrowerViewShrinksListNameAndFormatOnly) {
    CreateView();
    QWidget* window = m_view->GetWindow();
    const char* const names[] = {"202", "203", "205", "206", "207", "209", "210", "212", "213"};
    std::map<std::string, QRect> before;
    for (const char* name : names) before[name] = Item(name)->geometry();

    const int dx = -120;
    const int dy = -60;
    window->resize(window->width() + dx, window->height() + dy);

    struct Expected {
        const char* name;
        QRect rect;
    };
    // Shifts the top edge by my and the bottom by my + dh, so the height changes by dh alone. For
    // "207" this moves the field up by 60 and pulls its right edge in by 120, with its height
    // unchanged. The name has to be in the names list above, or the map would supply an empty
    // rectangle.
    const auto shrunk = [&](const char* name, int dw, int dh, int my) {
        return before[name].adjusted(0, my, dw, my + dh);
    };
    const Expected expected[] = {
        {"202", before["202"]},
        {"203", before["203"]},
        {"212", before["212"]},
        {"213", before["213"]},
        {"205", shrunk("205", dx, dy, 0)},
        {"206", shrunk("206", 0, 0, dy)},
        {"207", shrunk("207", dx, 0, dy)},
        {"209", shrunk("209", 0, 0, dy)},
        {"210", shrunk("210", dx, 0, dy)},
    };
    // The geometry is read straight after the resize, with no event loop run in between, so the
    // layout has to be adapted within the resize itself.
    for (const Expected& e : expected) {
        EXPECT_EQ(Item(e.name)->geometry(), e.rect) << e.name;
    }
}

TEST_F(FileBrowseViewTest, EnabledStateFollowsEditingPermission) {
    CreateView();
    List()->SetCurrentFolder(Root());
    // Going from false to true and back covers both directions of the change, not just the first
    // disabling.
    for (const bool allowed : {false, true, false}) {
        SCOPED_TRACE(allowed);
        // Each round adds a newer expectation, and the newest matching one answers, so the view
        // sees this round's value.
        EXPECT_CALL(m_controller, IsEditingAllowed()).WillRepeatedly(Return(allowed));
        EXPECT_CALL(m_actionArea, EnableButton(3, allowed));
        m_view->OnUserLevelChanged();
        ::testing::Mock::VerifyAndClearExpectations(&m_actionArea);
        for (const char* name : {"203", "205", "207", "210", "tool11", "tool12"}) {
            EXPECT_EQ(Item(name)->isEnabled(), allowed) << name;
        }
        // Without the right to edit no folder is made, by the button or by its action.
        const QString made = Root() + "/New Folder";
        // The folder made in the allowed round would otherwise still be there in the last one and
        // look as if it had been created without permission.
        ASSERT_TRUE(!QFileInfo::exists(made) || QDir(made).removeRecursively());
        QTest::mouseClick(Item<QToolButton>("tool12"), Qt::LeftButton);
        // Emitting the signal gets past the disabled button and action, so the slot behind it has
        // to check the permission itself.
        emit Item<QToolButton>("tool12")->defaultAction()->triggered(false);
        EXPECT_EQ(QFileInfo(made).isDir(), allowed);
    }
}

TEST_F(FileBrowseViewTest, ActivationAppliesTheEnabledState) {
    CreateView();
    EXPECT_TRUE(FileName()->isEnabled()) << "nothing is applied before activation";
    // The permission is withdrawn only after creation, so the disabled fields below can only come
    // from Activate asking again.
    ON_CALL(m_controller, IsEditingAllowed()).WillByDefault(Return(false));
    EXPECT_CALL(m_actionArea, EnableButton(3, false));
    m_view->Activate();
    EXPECT_TRUE(m_view->IsActive());
    EXPECT_FALSE(FileName()->isEnabled());
    EXPECT_FALSE(List()->isEnabled());
}

TEST_F(FileBrowseViewTest, WithoutControllerOrActionAreaNothingBreaks) {
    CreateView();
    ON_CALL(m_controller, GetActionArea()).WillByDefault(Return(nullptr));
    ON_CALL(m_controller, IsEditingAllowed()).WillByDefault(Return(false));
    m_view->OnUserLevelChanged();
    // With no action area there is no button to switch, but the view's own fields must still
    // follow the permission.
    EXPECT_FALSE(FileName()->isEnabled());
    m_view->SetController(nullptr);
    m_view->OnUserLevelChanged();
    m_view->Activate();
    // Once the controller is gone, neither a change of user level nor activation may enable the
    // fields again.
    EXPECT_FALSE(FileName()->isEnabled());
}

TEST_F(FileBrowseViewTest, FailingInterfaceQueriesLeaveThemOut) {
    // With the export interface failing, the suggestion from SetUp is out of reach although its
    // folder exists, so the view starts at home. With the messages interface failing, the folder
    // that can't be created below is not reported.
    m_dtm->SetQueryError(IDtmUiMessages::Iid(), E_FAIL);
    m_dtm->SetQueryError(IDtmFileExport::Iid(), E_UNEXPECTED);
    CreateView();
    EXPECT_EQ(List()->GetCurrentFolder(), QDir::cleanPath(QDir::homePath()));
    List()->SetCurrentFolder(Root() + "/missing");
    QTest::mouseClick(Item<QToolButton>("tool12"), Qt::LeftButton);
    EXPECT_TRUE(m_dtm->CallsOf("ShowMessage").empty());
}

TEST_F(FileBrowseViewTest, TheToolButtonsAreFlatWithNoBoxAroundThem) {
    CreateView();
    auto* toolbar = Item<QToolBar>("213");
    ASSERT_NE(toolbar, nullptr);
    for (const char* name : {"tool11", "tool12"}) {
        auto* button = Item<QToolButton>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->autoRaise()) << name;
    }
    // Nothing drawn under the toolbar puts a frame around the buttons.
    for (auto* frame : m_view->GetWindow()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
        if (!frame->isVisible() || !frame->geometry().intersects(toolbar->geometry())) continue;
        EXPECT_EQ(frame->frameShape(), QFrame::NoFrame) << frame->objectName().toStdString();
    }
}

}  // namespace
}  // namespace tavrik
