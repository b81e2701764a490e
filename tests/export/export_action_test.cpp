// The export dialog as the link builds it (real controller, splitter, action area and file
// browse view) with files in a temporary folder: the OK button's checks in their order, the
// overwrite question, the export itself, the enabled state at start, the help, and the
// keyboard: the start in the file name, Return there as OK, and the focus after a refusal.
#include "tavrik/controller/action_area_impl.h"
#include "tavrik/controller/fdt_splitter_window.h"
#include "tavrik/controller/ui_controller.h"
#include "export/edit_model.h"
#include "export/file_browse_view.h"
#include "export/file_list.h"
#include "tavrik/model/action_event.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_dtm.h"
#include "tests/support/fake_text_resource.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace tavrik {
namespace {

using testing::FakeDtm;
using testing::FakeTextResource;

// Decoding as UTF-8 lets a literal spell a non-ASCII character as escaped bytes: "\xc3\xa4"
// becomes one character, so the file name tests see one letter and not two.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Open hands this id to the model and the fake DTM gets it back in CloseUI. kClose below is built
// from it at start-up, so it has to stay defined before kClose.
const QString kInvokeId = S("invoke-9");
// MakeFile writes this text and ContentOf reads it back, so an unchanged value shows that the
// dialog's checks left the file alone.
const QString kContent = S("old content");

// What the DTM received during one action, in a form that reads as the dialog's story.
QString Describe(const FakeDtm::Call& call) {
    const QVariantMap& args = call.args;
    // The number goes in first and fills %1; the two-argument form then fills %2 and %3 in one
    // pass, so a "%" inside the title cannot be taken for a placeholder. A refusal reads "message
    // 0 <TITLE_EXCLAMATION>: <MESSAGE_INVALID_PATH>".
    if (call.operation == u"ShowMessage")
        return QStringLiteral("message %1 %2: %3")
            .arg(args.value(S("type")).toInt())
            .arg(args.value(S("title")).toString(), args.value(S("message")).toString());
    if (call.operation == u"AskQuestion")
        return QStringLiteral("question %1: %2")
            .arg(args.value(S("title")).toString(), args.value(S("message")).toString());
    if (call.operation == u"CloseUI") return "close " + args.value(S("invokeId")).toString();
    // The prefix covers both ExportEds and ExportDcf, and the operation name stays in the text so
    // that a test can tell which format was asked for.
    if (call.operation.startsWith(u"Export"))
        return call.operation + " " + args.value(S("path")).toString();
    // A call without a wording of its own still gets a line, so an unexpected request to the DTM
    // breaks the comparison with the expected story instead of vanishing from it.
    return call.interfaceName + "." + call.operation;
}

// The expected line for a refusal. It relies on SetUp giving each text key itself in angle
// brackets as its text, and on type 0 for the message.
QString Refused(const char* key) {
    return QStringLiteral("message 0 <TITLE_EXCLAMATION>: <%1>").arg(S(key));
}
const QString kQuestion = S("question <TITLE_QUESTION>: <QUESTION_MESSAGE_FILE_EXIST>");
const QString kClose = "close " + kInvokeId;

// The pieces the link wires together when it starts the dialog.
struct Dialog {
    // The splitter and the action area are created inside the window before the controller gets
    // their addresses. The access and private dialog flags are set here too, ahead of the model,
    // which Open connects afterwards, so the views are created with both flags in place.
    Dialog(bool accessGranted, bool privateDialog) {
        window.resize(900, 700);
        splitter.Create(&window);
        actionArea.Create(&window);
        actionArea.SetController(&controller);
        controller.SetSplitter(&splitter);
        controller.SetActionArea(&actionArea);
        controller.SetAccessGranted(accessGranted);
        controller.SetPrivateDialogEnabled(privateDialog);
    }
    // Shutdown runs while the members still exist. After it they go in reverse order: model,
    // controller, action area, splitter, window.
    ~Dialog() { controller.Shutdown(); }

    // Declared first so that it is destroyed last, after the splitter and the action area that
    // were created in it.
    QWidget window;
    CFdtSplitterWindow splitter;
    CActionArea actionArea;
    CUIController controller;
    CEditModel model;
};

class ExportActionTest : public ::testing::Test {
public:
    // Public, so that the case tables can prepare files through the fixture.
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, so no test works with
        // paths below a folder that was not created.
        ASSERT_TRUE(m_dir.isValid());
        // Each key is its own text in angle brackets, which lets the expected stories name the key
        // and stay independent of any real wording.
        for (const char* key :
             {"TITLE_EXCLAMATION", "TITLE_QUESTION", "QUESTION_MESSAGE_FILE_EXIST",
              "MESSAGE_INVALID_PATH", "MESSAGE_INVALID_FILE_NAME_CHARS", "MESSAGE_FILE_READONLY",
              "MESSAGE_FILE_UNWRITABLE", "MESSAGE_INVALID_FOLDER", "ACTION_LABEL_HELP",
              "ACTION_LABEL_OK", "ACTION_LABEL_CANCEL"}) {
            m_texts.SetText(S(key), QStringLiteral("<%1>").arg(S(key)));
        }
        // Tests that go straight to Open need a DTM, and its suggested path needs the temporary
        // folder, so this comes after the folder check.
        NewDtm();
    }

    void TearDown() override {
        // The dialog goes before the locks are released. The descriptors are plain integers and
        // would stay open without the explicit Unlock.
        m_dialog.reset();
        Unlock();
    }

    // A DTM that suggests the temporary folder for a device that is not communicating.
    void NewDtm() {
        // A dialog that is already open was initialised with the previous fake. Tests therefore
        // call NewDtm, set up the behaviour they want, and then Open.
        m_dtm = FakeDtm::Create();
        // The suggested folder is what a bare name is completed with: typing "x.eds" exports to
        // the temporary folder's x.eds.
        m_dtm->defaultPath = Root() + "/suggested.eds";
        m_dtm->dtmInformation = S("<DTMInfo tag='T' state='Aborted'/>");
    }

    // As the link starts the dialog; a dialog opened before is closed first.
    void Open(bool accessGranted = true, bool privateDialog = false) {
        // Without this line the new dialog would be built first and the old one destroyed only by
        // the assignment, so two would exist at once.
        m_dialog.reset();
        m_dialog = std::make_unique<Dialog>(accessGranted, privateDialog);
        // The model receives the fake as a plain IUnknown and has to query for the other
        // interfaces, which is what lets SetMissing and SetQueryError take one away.
        m_dialog->model.Initialize(&m_dialog->controller, &m_texts, ComPtr<IUnknown>(m_dtm.Get()),
                                   kInvokeId, S("Tavrik.UICtrl"));
        m_dialog->controller.SetEditModel(&m_dialog->model);
        m_dialog->model.CreateViews();
        // What the dialog asks the DTM while it starts is dropped, so the recorded calls belong to
        // the test's own action.
        m_dtm->ClearCalls();
    }
    CUIController& Controller() { return m_dialog->controller; }

    CFileBrowseView* View() {
        // Gives null when the controller has no view under this id, as after RemoveView, or when
        // the view is of another type.
        return dynamic_cast<CFileBrowseView*>(Controller().GetView(CEditModel::kFileBrowseViewId));
    }
    template <class T>
    T* ViewItem(const char* name) {
        if (!View() || !View()->GetWindow()) return nullptr;
        // Controls are found by widget type and object name together. A null result, also without
        // a view, lets the caller report a missing control instead of crashing.
        return View()->GetWindow()->findChild<T*>(S(name));
    }
    QLineEdit* FileName() { return ViewItem<QLineEdit>("207"); }
    QComboBox* Formats() { return ViewItem<QComboBox>("210"); }
    QPushButton* Button(int actionId) {
        return m_dialog->actionArea.GetWindow()->findChild<QPushButton*>(
            QStringLiteral("action%1").arg(actionId));
    }

    // Types the name and presses OK; answers what the DTM was asked meanwhile.
    QStringList PressOk(const QString& typed) {
        // Clearing here lets one open dialog serve several presses, each with a story of its own.
        m_dtm->ClearCalls();
        // The text matches no expected story, so a missing control shows up as a readable mismatch
        // and not as a null access.
        if (!FileName() || !Button(CEditModel::kActionOk)) return {S("no dialog")};
        FileName()->setText(typed);
        // Qt ignores click() on a disabled button, so a disabled OK gives an empty story. The
        // calls are read directly after this line, so the action has to finish within the click.
        Button(CEditModel::kActionOk)->click();
        QStringList story;
        for (const FakeDtm::Call& call : m_dtm->Calls()) story << Describe(call);
        return story;
    }

    // Cleaned so that the expected paths compare equal as text, without doubled separators or dot
    // segments.
    QString Root() const { return QDir::cleanPath(m_dir.path()); }
    QString PathOf(const QString& name) const { return Root() + "/" + name; }
    // The text with "%1" standing for the temporary folder.
    QString InRoot(const QString& text) const {
        // Uses replace and not arg, because many of the lines have no "%1" and arg would print a
        // warning for each of those. The copy keeps the table entry unchanged.
        return QString(text).replace(QStringLiteral("%1"), Root());
    }
    void ClearFolder() {
        // Closes the previous case's lock or socket before its file is removed.
        Unlock();
        QDir root(Root());
        // Hidden brings in names that start with a dot. System is needed for FIFOs, sockets and
        // links whose target is missing; without it they would stay behind and the next case could
        // not create its own x.eds.
        for (const QFileInfo& entry : root.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries |
                                                         QDir::Hidden | QDir::System)) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }
    void MakeFile(const QString& name) {
        QFile file(PathOf(name));
        // A failed ASSERT leaves just this helper. The test is marked as failed but its body goes
        // on, which holds for the other helpers with ASSERT as well.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kContent.toUtf8());
    }
    QString ContentOf(const QString& name) const {
        QFile file(PathOf(name));
        // A missing file and a folder of that name both read as "(none)", because neither can be
        // opened for reading. A file without write permission still gives its content.
        if (!file.open(QIODevice::ReadOnly)) return S("(none)");
        return QString::fromUtf8(file.readAll());
    }
    // Holds an exclusive lock on the file, as another program writing it would.
    void LockFile(const QString& name) {
        MakeFile(name);
        // A flock lock belongs to this one opening of the file. Another open of the same file
        // conflicts with it even inside the same process, so the test needs no second program. The
        // descriptor has to stay open for as long as the lock should last.
        m_lockFd = ::open(QFile::encodeName(PathOf(name)).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(m_lockFd, 0);
        // LOCK_NB turns an unexpected conflict into a failed assertion instead of a test that
        // hangs.
        ASSERT_EQ(::flock(m_lockFd, LOCK_EX | LOCK_NB), 0);
    }
    // Holds a record lock on part of the file, as a program using lockf or fcntl does.
    void LockRecord(const QString& name, bool useLockf) {
        // The file has to be written and closed before the lock is taken: a process loses its
        // record locks on a file as soon as it closes any descriptor for it.
        MakeFile(name);
        // Opened for writing too, since a write lock needs a writable descriptor. Unlike flock, a
        // lock of this kind belongs to the process, so another plain F_SETLK from this same
        // process would not conflict with it.
        m_lockFd = ::open(QFile::encodeName(PathOf(name)).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(m_lockFd, 0);
        if (useLockf) {
            // From the start of the file to its end, however far it grows.
            ASSERT_EQ(::lockf(m_lockFd, F_TLOCK, 0), 0);
            return;
        }
        struct flock record {};
        record.l_type = F_WRLCK;
        record.l_whence = SEEK_SET;
        // Start 2 and length 3 lock bytes 2 to 4 of the 11 in kContent. The first and the last
        // byte stay free, so looking at just one end of the file would miss the lock.
        record.l_start = 2;
        record.l_len = 3;
        ASSERT_EQ(::fcntl(m_lockFd, F_SETLK, &record), 0);
    }
    // Closing the descriptor releases a lock of either kind. The value -1 stands for nothing open,
    // so a repeated call does no harm. A socket's file stays in the folder until ClearFolder
    // removes it.
    void Unlock() {
        if (m_lockFd >= 0) ::close(m_lockFd);
        m_lockFd = -1;
        if (m_socketFd >= 0) ::close(m_socketFd);
        m_socketFd = -1;
    }
    // The target is stored as given and need not exist. A relative one such as "real.eds" is
    // looked up in the folder of the link.
    void Link(const QString& name, const QString& target) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(PathOf(name)).constData()),
                  0);
    }
    void MakeSocket(const QString& name) {
        m_socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(m_socketFd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(PathOf(name));
        // The strict comparison leaves room for the closing zero byte, which the zeroed address
        // already holds. Socket paths have a small fixed limit, so a very long temporary path
        // fails here instead of overrunning the array.
        ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
        std::copy(path.begin(), path.end(), address.sun_path);
        // bind is what creates the socket's entry in the folder; nothing needs to listen on it.
        ASSERT_EQ(::bind(m_socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }

    // The first member and so the last destroyed: the folder is removed after everything that uses
    // it is gone.
    QTemporaryDir m_dir;
    // The model gets the address of this object, so it is declared before m_dialog and outlives
    // it.
    FakeTextResource m_texts;
    ComPtr<FakeDtm> m_dtm;
    std::unique_ptr<Dialog> m_dialog;
    // One descriptor serves both lock helpers, so a case can hold one lock at a time.
    int m_lockFd = -1;
    int m_socketFd = -1;
};

TEST_F(ExportActionTest, ChecksRunInOrderAndARefusalLeavesTheDialogAsItWas) {
    struct Case {
        const char* name;
        std::function<void(ExportActionTest&)> setUp;
        QString typed;
        // Matters just in the cases whose story contains the question.
        bool answerYes;
        // The complete story in order, with "%1" for the temporary folder.
        QStringList expected;
        QString content;  // of file "x.eds" afterwards
    };
    const auto none = [](ExportActionTest&) {};
    const auto existing = [](ExportActionTest& t) { t.MakeFile(S("x.eds")); };
    // Write permission is taken away but reading stays, so ContentOf can still compare the
    // content. ClearFolder can remove the file as well, because that depends on the permissions of
    // the folder.
    const auto readOnly = [](ExportActionTest& t) {
        t.MakeFile(S("x.eds"));
        QFile::setPermissions(t.PathOf(S("x.eds")), QFile::ReadOwner | QFile::ReadOther);
    };
    // Several rows break two rules at once, and the message shows which check came first. "a::b
    // c.eds" is a shell path and has a blank, and the answer is the path message;
    // "/no/such/folder/x y.eds" has a missing folder and a blank, and the answer is the name
    // message.
    const Case cases[] = {
        {"a shell path is refused before the name is looked at",
         none,
         S("a::b c.eds"),
         true,
         {Refused("MESSAGE_INVALID_PATH")},
         S("(none)")},
        {"the name before the existence",
         existing,
         S("x y.eds"),
         true,
         {Refused("MESSAGE_INVALID_FILE_NAME_CHARS")},
         kContent},
        {"the name before the folder",
         none,
         S("/no/such/folder/x y.eds"),
         true,
         {Refused("MESSAGE_INVALID_FILE_NAME_CHARS")},
         S("(none)")},
        {"an existing file: asked, then written",
         existing,
         S("x.eds"),
         true,
         {kQuestion, "ExportEds " + S("%1/x.eds"), kClose},
         kContent},
        {"an existing file and no: nothing written, no message",
         existing,
         S("x.eds"),
         false,
         {kQuestion},
         kContent},
        {"read-only: first the question",
         readOnly,
         S("x.eds"),
         true,
         {kQuestion, Refused("MESSAGE_FILE_READONLY")},
         kContent},
        {"read-only and no: the question only", readOnly, S("x.eds"), false, {kQuestion}, kContent},
        {"a folder of that name cannot be opened as a file",
         [](ExportActionTest& t) { ASSERT_TRUE(QDir(t.Root()).mkdir(S("x.eds"))); },
         S("x.eds"),
         true,
         {kQuestion, Refused("MESSAGE_FILE_UNWRITABLE")},
         S("(none)")},
        {"a file another program holds",
         [](ExportActionTest& t) { t.LockFile(S("x.eds")); },
         S("x.eds"),
         true,
         {kQuestion, Refused("MESSAGE_FILE_UNWRITABLE")},
         kContent},
        {"a file with a record lock (lockf)",
         [](ExportActionTest& t) { t.LockRecord(S("x.eds"), true); },
         S("x.eds"),
         true,
         {kQuestion, Refused("MESSAGE_FILE_UNWRITABLE")},
         kContent},
        {"a file with a record lock on a few bytes (fcntl)",
         [](ExportActionTest& t) { t.LockRecord(S("x.eds"), false); },
         S("x.eds"),
         true,
         {kQuestion, Refused("MESSAGE_FILE_UNWRITABLE")},
         kContent},
        {"a folder that does not exist",
         none,
         S("%1/missing/x.eds"),
         true,
         {Refused("MESSAGE_INVALID_FOLDER")},
         S("(none)")},
        {"a file where the folder should be",
         existing,
         S("%1/x.eds/y.eds"),
         true,
         {Refused("MESSAGE_INVALID_FOLDER")},
         kContent},
        {"a new file", none, S("x.eds"), true, {"ExportEds " + S("%1/x.eds"), kClose}, S("(none)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFolder();
        // The folder is prepared before the dialog opens, and the DTM is new for each case, so
        // neither calls nor answers carry over.
        c.setUp(*this);
        NewDtm();
        m_dtm->questionAnswer = c.answerYes;
        Open();

        const QString typed = InRoot(c.typed);
        QStringList expected;
        for (const QString& line : c.expected) expected << InRoot(line);
        // Compares whole lists, so an extra call, a missing one or a different order fails as well
        // as a wrong message.
        EXPECT_EQ(PressOk(typed), expected);
        // The DTM writes the file; the checks never touch it.
        EXPECT_EQ(ContentOf(S("x.eds")), c.content);
        // Without a close the dialog is still in use, and the typed text has to be there for the
        // user to correct.
        if (!expected.contains(kClose)) {
            ASSERT_NE(FileName(), nullptr);
            EXPECT_EQ(FileName()->text(), typed);
        }
    }
}

// The export replaces a regular file or creates one where nothing is. Whatever else lstat
// finds at the path is asked about first, and after a yes only a link to a regular file is
// written through; the checks never create, open or change what is there.
TEST_F(ExportActionTest, TargetsThatAreLinksOrSpecialFiles) {
    struct Case {
        const char* name;
        std::function<void(ExportActionTest&)> setUp;
        bool answerYes;
        // Whether a yes leads to the export; after a no the story ends with the question whatever
        // this says.
        bool exported;
    };
    const Case cases[] = {
        {"a link to a missing file, outside the folder",
         [](ExportActionTest& t) { t.Link(S("x.eds"), t.PathOf(S("elsewhere/new.eds"))); }, true,
         false},
        {"a link to a missing file, and no",
         [](ExportActionTest& t) { t.Link(S("x.eds"), t.PathOf(S("elsewhere/new.eds"))); }, false,
         false},
        {"a link to a regular file is written through",
         [](ExportActionTest& t) {
             t.MakeFile(S("real.eds"));
             t.Link(S("x.eds"), S("real.eds"));
         },
         true, true},
        {"a FIFO without a reader",
         [](ExportActionTest& t) {
             // Opening a FIFO for writing waits until a reader comes, so a check that simply
             // opened the path would hang here.
             ASSERT_EQ(::mkfifo(QFile::encodeName(t.PathOf(S("x.eds"))).constData(), 0666), 0);
         },
         true, false},
        {"a link to a FIFO",
         [](ExportActionTest& t) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(t.PathOf(S("pipe"))).constData(), 0666), 0);
             t.Link(S("x.eds"), S("pipe"));
         },
         true, false},
        {"a link to a device", [](ExportActionTest& t) { t.Link(S("x.eds"), S("/dev/null")); },
         true, false},
        {"a socket", [](ExportActionTest& t) { t.MakeSocket(S("x.eds")); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFolder();
        // The folder of the missing link target exists on purpose: a check that opened the link
        // with permission to create would succeed in making new.eds there, and the last
        // expectation of the loop would notice it.
        ASSERT_TRUE(QDir(Root()).mkdir(S("elsewhere")));
        c.setUp(*this);
        // lstat looks at the entry itself; stat would follow the link and fail where the target is
        // missing. The assertion also catches a case whose preparation failed, as an ASSERT inside
        // the lambda ends just the lambda.
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(PathOf(S("x.eds"))).constData(), &before), 0);
        NewDtm();
        m_dtm->questionAnswer = c.answerYes;
        Open();

        QStringList expected{kQuestion};
        if (c.answerYes && c.exported) expected << InRoot(S("ExportEds %1/x.eds")) << kClose;
        if (c.answerYes && !c.exported) expected << Refused("MESSAGE_FILE_UNWRITABLE");
        EXPECT_EQ(PressOk(S("x.eds")), expected);

        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(PathOf(S("x.eds"))).constData(), &after), 0);
        // The same inode means the entry was not replaced by a new one. The mode holds the file
        // type as well as the permissions, so both are covered by the next line.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_TRUE(QDir(PathOf(S("elsewhere"))).isEmpty());
    }
}

// The field takes 32 767 characters; a pasted name of that length gets the name rule's answer
// like any other, and one the file system cannot hold goes to the DTM, whose writer reports it.
TEST_F(ExportActionTest, NamesAsLongAsTheFieldTakes) {
    // 32,763 letters and the four characters of ".eds" make 32,767, the full length of the field.
    const QString longName = QString(32763, QLatin1Char('a')) + S(".eds");
    EXPECT_TRUE(CEditModel::IsValidFileName(longName));
    // In both of these names the fault comes after a very long valid run: a blank as the last
    // character, and a second dot two characters from the end. The rule has to read the whole name
    // to refuse them.
    EXPECT_FALSE(CEditModel::IsValidFileName(QString(32766, QLatin1Char('a')) + S(" ")));
    EXPECT_FALSE(CEditModel::IsValidFileName(QString(16383, QLatin1Char('a')) + S(".") +
                                             QString(16383, QLatin1Char('b')) + S(".c")));

    Open();
    ASSERT_NE(FileName(), nullptr);
    // setText cuts the text at maxLength, so with a smaller limit the next lines would test a
    // shorter name than they claim.
    ASSERT_GE(FileName()->maxLength(), longName.size());
    EXPECT_EQ(PressOk(longName), (QStringList{"ExportEds " + PathOf(longName), kClose}));
    // The same dialog can be used again although it asked to be closed, because the fake DTM just
    // records CloseUI.
    EXPECT_EQ(PressOk(QString(32760, QLatin1Char('a')) + S("!.eds")),
              QStringList{Refused("MESSAGE_INVALID_FILE_NAME_CHARS")});
}

TEST_F(ExportActionTest, FileNamesAllowOnlyAsciiLettersDigitsDashAndUnderscore) {
    struct Case {
        const char* typed;
        bool dcf;
        const char* exported;  // null: refused for its characters
    };
    // A name without an extension gets the one of the chosen format, while "x.txt" keeps its own.
    // The format list and not the extension decides between ExportEds and ExportDcf, as "A1.x" and
    // "x.txt" show.
    const Case cases[] = {
        {"device", false, "ExportEds %1/device.eds"},
        {"device", true, "ExportDcf %1/device.dcf"},
        {"-_.eds", false, "ExportEds %1/-_.eds"},
        {"A1.x", false, "ExportEds %1/A1.x"},
        {"x.txt", true, "ExportDcf %1/x.txt"},
        {"my file.eds", false, nullptr},
        {"a.b.eds", false, nullptr},
        {".eds", false, nullptr},
        {"x..eds", false, nullptr},
        {"ger\xc3\xa4t.eds", false, nullptr},
        {"a:b.eds", false, nullptr},
        {"a[1].eds", false, nullptr},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (!Formats()) FAIL() << "no format list";
        Formats()->setCurrentIndex(c.dcf ? 1 : 0);
        const QStringList expected = c.exported
                                         ? QStringList{S(c.exported).arg(Root()), kClose}
                                         : QStringList{Refused("MESSAGE_INVALID_FILE_NAME_CHARS")};
        EXPECT_EQ(PressOk(S(c.typed)), expected);
    }
}

// The characters between '9' and '_' in ASCII: a class read as the range "9-_" would let
// them in.
TEST_F(ExportActionTest, FileNameRuleCharacterByCharacter) {
    struct Case {
        const char* name;
        bool valid;
    };
    // A valid name has at most one dot, with at least one allowed character on each side: "a.b"
    // passes, while "a.", ".a" and "a.b.c" do not.
    const Case cases[] = {
        {"-", true},         {"_", true},     {"a", true},         {"Z", true},      {"0", true},
        {"9", true},         {"a.b", true},   {"a-b_c.d-_", true}, {":", false},     {";", false},
        {"<", false},        {"@", false},    {"[", false},        {"\\", false},    {"]", false},
        {"^", false},        {"`", false},    {"{", false},        {" ", false},     {"", false},
        {".", false},        {"a.", false},   {".a", false},       {"a.b.c", false}, {"a/b", false},
        {"\xc3\xa4", false}, {"a\nb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CEditModel::IsValidFileName(S(c.name)), c.valid);
    }
    // Checked apart from the table because S reads up to the first zero byte and would turn this
    // name into an empty one.
    EXPECT_FALSE(CEditModel::IsValidFileName(QString(QChar(0)) + "a"));
}

TEST_F(ExportActionTest, WhatTheDtmLacksOrFails) {
    struct Case {
        const char* name;
        std::function<void(FakeDtm&)> setUp;
        const char* typed;
        QStringList expected;
    };
    // An interface the DTM lacks and a query that fails are different things. Without
    // IDtmUiMessages the action goes on and can still write a new file; when the query for it
    // returns E_FAIL, the action ends before the export.
    const Case cases[] = {
        {"no IDtmUiMessages: a refusal shows nothing",
         [](FakeDtm& dtm) { dtm.SetMissing(IDtmUiMessages::Iid()); },
         "x y.eds",
         {}},
        {"no IDtmUiMessages: an existing file counts as no",
         [](FakeDtm& dtm) { dtm.SetMissing(IDtmUiMessages::Iid()); },
         "old.eds",
         {}},
        {"no IDtmUiMessages: a new file is written",
         [](FakeDtm& dtm) { dtm.SetMissing(IDtmUiMessages::Iid()); },
         "new.eds",
         {S("ExportEds %1/new.eds"), kClose}},
        {"no IDtmFileExport: the dialog is closed all the same",
         [](FakeDtm& dtm) { dtm.SetMissing(IDtmFileExport::Iid()); },
         "%1/new.eds",
         {kClose}},
        {"the export answers false: closed all the same",
         [](FakeDtm& dtm) { dtm.exportAnswer = false; },
         "new.eds",
         {S("ExportEds %1/new.eds"), kClose}},
        {"the export fails: the dialog stays",
         [](FakeDtm& dtm) { dtm.SetBehavior(S("ExportEds"), FakeDtm::Behavior::Fail); },
         "new.eds",
         {S("ExportEds %1/new.eds")}},
        {"the export throws: the dialog stays",
         [](FakeDtm& dtm) { dtm.SetBehavior(S("ExportEds"), FakeDtm::Behavior::Throw); },
         "new.eds",
         {S("ExportEds %1/new.eds")}},
        {"the question fails: nothing written",
         [](FakeDtm& dtm) { dtm.SetBehavior(S("AskQuestion"), FakeDtm::Behavior::Fail); },
         "old.eds",
         {kQuestion}},
        {"the IDtmUiMessages query fails: the action ends",
         [](FakeDtm& dtm) { dtm.SetQueryError(IDtmUiMessages::Iid(), E_FAIL); },
         "new.eds",
         {}},
    };
    // One file serves all cases, since none of them changes or removes it.
    MakeFile(S("old.eds"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDtm();
        // Set before Open, so the missing or failing part is already in force while the dialog
        // starts.
        c.setUp(*m_dtm);
        Open();
        QStringList expected;
        for (const QString& line : c.expected) expected << InRoot(line);
        EXPECT_EQ(PressOk(InRoot(S(c.typed))), expected);
    }
}

TEST_F(ExportActionTest, AnEmptyNameOrAnotherActiveViewDoesNothing) {
    Open();
    EXPECT_TRUE(PressOk(QString()).isEmpty());

    // With the view gone from the controller the action has no path to work with.
    FileName()->setText(S("x.eds"));
    // The name is typed before this line because FileName() finds nothing once the view is gone.
    // PressOk would then answer "no dialog", so the event is fired at the controller directly.
    Controller().RemoveView(CEditModel::kFileBrowseViewId);
    CActionEventImpl ok(CEditModel::kActionOk);
    // FireEvent still answers true although the action did nothing, so the proof is in the empty
    // call list that follows.
    EXPECT_TRUE(Controller().FireEvent(ok));
    EXPECT_TRUE(m_dtm->Calls().empty());
}

// A dialog opened on a device in communication, or by a DTM that refused access, starts with
// the view's controls and OK disabled; the updates then keep them current.
TEST_F(ExportActionTest, EditingFollowsAccessAndTheCommunicationStateFromTheStart) {
    struct Case {
        const char* state;
        bool access;
        bool editable;
    };
    const Case cases[] = {
        {"Aborted", true, true}, {"Online", true, false},   {"CommunicationSet", true, false},
        {"", true, true},        {"Aborted", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.state << " " << c.access);
        NewDtm();
        // Replaces the state NewDtm set. An empty state counts as not communicating, so the
        // controls start enabled for it.
        m_dtm->dtmInformation = QStringLiteral("<DTMInfo tag='T' state='%1'/>").arg(S(c.state));
        Open(c.access);
        ASSERT_NE(Button(CEditModel::kActionOk), nullptr);
        ASSERT_NE(FileName(), nullptr);
        EXPECT_EQ(Button(CEditModel::kActionOk)->isEnabled(), c.editable);
        EXPECT_EQ(FileName()->isEnabled(), c.editable);
        EXPECT_EQ(Formats()->isEnabled(), c.editable);
        EXPECT_TRUE(Button(CEditModel::kActionCancel)->isEnabled());

        // A disabled OK cannot start the export.
        if (!c.editable) {
            EXPECT_TRUE(PressOk(S("x.eds")).isEmpty());
        }

        // The update moves each case to the other side: an editable dialog starts communicating,
        // while the others get the state 'x', which does not count as communication.
        const char* next = c.editable ? "<DTMInfo state='GoingOnline'/>" : "<DTMInfo state='x'/>";
        Controller().DispatchUpdateUI(1, S(next));
        // Enabled after the update just where the dialog started disabled and access was granted.
        // "Online" with access becomes editable; "Aborted" without access stays disabled, because
        // no state makes up for the refused access.
        EXPECT_EQ(Button(CEditModel::kActionOk)->isEnabled(), !c.editable && c.access);
        EXPECT_EQ(FileName()->isEnabled(), !c.editable && c.access);
    }
}

TEST_F(ExportActionTest, HelpFollowsThePrivateDialogFlagAndF1InTheViewOpensIt) {
    Open(true, true);
    QPushButton* help = Button(CEditModel::kActionHelp);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isEnabled());
    help->click();
    ASSERT_NE(FileName(), nullptr);
    QTest::keyClick(FileName(), Qt::Key_F1);
    // Two entries, one for the click and one for F1, show that both ways lead to the same request.
    EXPECT_EQ(m_dtm->CallNames(),
              (QStringList{S("IDtmUiHelp.OpenHelp"), S("IDtmUiHelp.OpenHelp")}));

    // The value '1' switches the help on, while the word 'true' switches it off. An update without
    // the attribute, like the next one, leaves the button as it was.
    Controller().DispatchUpdateUI(1, S("<DTMInfo isPrivateDialogEnabled='true'/>"));
    EXPECT_FALSE(help->isEnabled());
    Controller().DispatchUpdateUI(1, S("<DTMInfo state='Aborted'/>"));
    EXPECT_FALSE(help->isEnabled());
    Controller().DispatchUpdateUI(1, S("<DTMInfo isPrivateDialogEnabled='1'/>"));
    EXPECT_TRUE(help->isEnabled());
}

TEST_F(ExportActionTest, TheDialogStartsInTheFileNameWhereReturnPressesOk) {
    Open();
    ASSERT_NE(FileName(), nullptr);
    // Asks the window which child has its focus. This works even when the window is not active,
    // where hasFocus() on the field would be false.
    EXPECT_EQ(m_dialog->window.focusWidget(), FileName());
    QPushButton* ok = Button(CEditModel::kActionOk);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault()) << "shown and read out as what Return presses";
    EXPECT_FALSE(Button(CEditModel::kActionCancel)->isDefault());

    FileName()->setText(S("device"));
    QTest::keyClick(FileName(), Qt::Key_Return);
    const QStringList exported{"ExportEds " + PathOf(S("device.eds")), kClose};
    QStringList story;
    // Return need not act within the key press, so the events are processed until the story fits
    // or two seconds have passed. The story is rebuilt on each try and printed if it does not fit
    // in time.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            story.clear();
            for (const FakeDtm::Call& call : m_dtm->Calls()) story << Describe(call);
            return story == exported;
        },
        2000))
        << story.join(S("; ")).toStdString();

    // With OK disabled Return does nothing either.
    Open(false);
    FileName()->setText(S("device"));
    QTest::keyClick(FileName(), Qt::Key_Return);
    // That nothing happens cannot be waited for as a condition, so a fixed time gives a delayed
    // press the chance to show up.
    QTest::qWait(300);
    EXPECT_TRUE(m_dtm->Calls().empty());
}

// After a refusal the user corrects the path where it went wrong: the name typed, or the
// folder box when the folder came from there. Pressed from OK, as a user who tabbed there.
TEST_F(ExportActionTest, AfterARefusalTheFocusIsOnTheFieldToCorrect) {
    struct Case {
        const char* name;
        // Chosen through the file list, not typed, so the pairs of rows show the same fault coming
        // from either field: the name is "207" and the folder box "203".
        const char* folder;  // below the temporary folder; "" for the folder itself
        const char* typed;
        const char* focus;
    };
    const Case cases[] = {
        {"a shell path typed", "", "a::b.eds", "207"},
        {"a shell path chosen as the folder", "a::b", "x.eds", "203"},
        {"a name with a blank", "", "x y.eds", "207"},
        {"a read-only file, after the yes", "", "locked.eds", "207"},
        {"a folder typed that is not there", "", "missing/x.eds", "207"},
        {"a folder chosen that went away", "gone", "x.eds", "203"},
    };
    ASSERT_TRUE(QDir(Root()).mkpath(S("a::b")));
    ASSERT_TRUE(QDir(Root()).mkpath(S("gone")));
    MakeFile(S("locked.eds"));
    QFile::setPermissions(PathOf(S("locked.eds")), QFile::ReadOwner | QFile::ReadOther);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDtm();
        m_dtm->questionAnswer = true;
        Open();
        auto* list = ViewItem<CFileList>("205");
        ASSERT_NE(list, nullptr);
        list->SetCurrentFolder(PathOf(S(c.folder)));
        // The folder has to exist while it is chosen and be gone when OK is pressed. It is created
        // once before the loop, so just one row can use it.
        if (S(c.folder) == u"gone") {
            ASSERT_TRUE(QDir(PathOf(S("gone"))).removeRecursively());
        }
        // A click() from code does not move the focus. With OK focused beforehand, finding the
        // focus on a field afterwards shows that the refusal put it there.
        Button(CEditModel::kActionOk)->setFocus();
        const QStringList story = PressOk(S(c.typed));
        ASSERT_FALSE(story.isEmpty());
        // Looks at the last line because the read-only case asks its question first. A story that
        // ended otherwise would mean that there was no refusal to test.
        ASSERT_TRUE(story.last().startsWith(S("message"))) << story.last().toStdString();
        QWidget* focus = m_dialog->window.focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : S("nothing"), S(c.focus));
    }
}

}  // namespace
}  // namespace tavrik
