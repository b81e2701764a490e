// The button, the image and the IP address control: their description and update steps,
// the enabled rules, the events they raise, the image's path and size rules on real picture
// files, and the address field's typing and value rules.
#include "tavrik/controls/button_control.h"
#include "tavrik/controls/image_control.h"
#include "tavrik/controls/ip_address_control.h"
#include "tavrik/controls/ip_address_field.h"
#include "tavrik/model/action_event.h"
#include "tavrik/model/indicator_state.h"
#include "tests/controls/controls_fixture.h"
#include "tests/support/fifo_watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <stdexcept>

namespace tavrik {
namespace {

using testing::ControlsTest;

// What an action event carried.
struct SentAction {
    // Starts at 0, whereas a button without an actionId sends -1, so a value that was not filled
    // in can be told from a missing id.
    int actionId = 0;
    int checkState = 0;
    QString tag;
};

// Records what the controls tell the controller. Events are sorted by type into m_actions and
// m_sent, and a test can have them come back failed by setting m_failure.
class ButtonImageIpTest : public ControlsTest {
protected:
    ButtonImageIpTest() {
        ON_CALL(m_controller, FireEvent(::testing::_))
            .WillByDefault(::testing::Invoke([this](CUIEventBase& event) {
                // The values are copied out at once, because the event is handed over by reference
                // for the duration of the call and the checks run after the control has returned
                // from it.
                if (auto* action = dynamic_cast<CActionEvent*>(&event))
                    m_actions.push_back(
                        {action->GetActionId(), action->GetCheckState(), action->GetTag()});
                if (auto* text = dynamic_cast<CTextDataSetEvent*>(&event))
                    m_sent.push_back({text->GetViewId(), text->GetControlId(), text->GetTag(),
                                      text->GetText(), text->IsValid()});
                // Runs after the recording, so a refused event is still seen by the test. The
                // condition is isNull, not isEmpty: an empty text that is not null would also mark
                // the event as failed.
                if (!m_failure.isNull()) event.SetFailed(m_failure);
                return true;
            }));
    }

    // A real window with the keyboard focus, for what moves the focus.
    void ShowActive() {
        QWidget* window = m_view.GetWindow();
        window->show();
        QApplication::setActiveWindow(window);
        window->activateWindow();
        // Ends this helper alone when the window does not become active. Tests that type check the
        // focused widget again before they send keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    std::vector<SentAction> m_actions;
};

// ---- button ---------------------------------------------------------------------------------

TEST_F(ButtonImageIpTest, ButtonFollowsItsDescriptionAndSendsItsActionWithItsTag) {
    // Also fixes the defaults: without a size in the description the button is 150 by 28 pixels,
    // and without an actionId the id is -1.
    const auto button = BuildAs<CFdtButtonControl>(QStringLiteral(
        "<FdtButtonControl controlId='4' tag='reset' label='Reset' tooltip='Starts over'>"
        "<Location x='5' y='7'/></FdtButtonControl>"));
    QPushButton* window = button->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(button->GetTypeName(), QStringLiteral("FdtButtonControl"));
    EXPECT_EQ(window->objectName(), QStringLiteral("reset"));
    EXPECT_EQ(window->text(), QStringLiteral("Reset"));
    EXPECT_EQ(window->geometry(), QRect(5, 7, 150, 28));
    EXPECT_EQ(m_view.ToolTip(window), QStringLiteral("Starts over"));
    EXPECT_EQ(button->GetActionId(), -1);

    // What comes back failed is not looked at: a button has no indicator.
    m_failure = QStringLiteral("refused");
    // The refusal set above reaches the button's event. The event is still sent with its tag, and
    // the indicator state stays Normal afterwards.
    QTest::mouseClick(window, Qt::LeftButton);
    ASSERT_EQ(m_actions.size(), 1u);
    EXPECT_EQ(m_actions[0].actionId, -1);
    EXPECT_EQ(m_actions[0].checkState, CActionEvent::kCheckStateNotCheckable);
    EXPECT_EQ(m_actions[0].tag, QStringLiteral("reset"));
    EXPECT_EQ(button->GetIndicatorState(), Normal);

    const auto numbered = BuildAs<CFdtButtonControl>(
        QStringLiteral("<FdtButtonControl actionId='12' controlId='5'/>"));
    // Without a tag the object name is made from the control id, and the event then carries an
    // empty tag rather than that made-up name.
    EXPECT_EQ(numbered->Window()->objectName(), QStringLiteral("control5"));
    QTest::mouseClick(numbered->Window(), Qt::LeftButton);
    ASSERT_EQ(m_actions.size(), 2u);
    EXPECT_EQ(m_actions[1].actionId, 12);
    EXPECT_EQ(m_actions[1].tag, QString());
}

TEST_F(ButtonImageIpTest, ButtonUpdateAppliesTooltipEnabledAndLabelOnly) {
    const auto button = BuildAs<CFdtButtonControl>(
        QStringLiteral("<FdtButtonControl tag='go' label='Go' tooltip='Runs'/>"));
    QPushButton* window = button->Window();
    // Each attribute here except the tag has an effect on some other kind of control. None may
    // touch the button, so even visible='0' leaves it shown. The missing tooltip, enabled and
    // label attributes leave it as it was.
    Apply(*button, QStringLiteral("<ControlData tag='go' available='0' semanticError='x' "
                                  "modified='1' value='v' visible='0'/>"));
    EXPECT_EQ(window->text(), QStringLiteral("Go"));
    EXPECT_EQ(m_view.ToolTip(window), QStringLiteral("Runs"));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(button->GetIndicatorState(), Normal);

    // An empty tooltip removes the tooltip, unlike a missing one, which kept "Runs" in the update
    // before.
    Apply(*button, QStringLiteral("<ControlData tag='go' tooltip='' label='Stop'/>"));
    EXPECT_FALSE(m_view.HasToolTip(window));
    EXPECT_EQ(window->text(), QStringLiteral("Stop"));

    // The enabled step fails after the tooltip step and before the label step.
    EXPECT_THROW(Apply(*button, QStringLiteral(
                                    "<ControlData tooltip='New' enabled='maybe' label='Never'/>")),
                 std::runtime_error);
    // The new tooltip together with the old label pins the order tooltip, enabled, label. An
    // update that fails halfway keeps the steps already taken; nothing is rolled back.
    EXPECT_EQ(m_view.ToolTip(window), QStringLiteral("New"));
    EXPECT_EQ(window->text(), QStringLiteral("Stop"));
}

TEST_F(ButtonImageIpTest, ControlDataMayEnableAButtonItsDescriptionDisabled) {
    struct Case {
        const char* description;  // the enabled attribute of the description, null: none
        const char* data;         // the enabled attribute of the data, null: no update
        bool editingAllowed;
        bool enabled;
    };
    // The permission to edit outranks the attributes: with "0" in the description and "1" in the
    // data the button is enabled if editing is allowed and disabled if not. With editing allowed,
    // the data win over the description in both directions.
    const Case cases[] = {
        {nullptr, nullptr, true, true},
        {nullptr, nullptr, false, false},
        {"0", nullptr, true, false},
        {"0", "1", true, true},
        {"0", "1", false, false},
        {"0", "true", true, true},
        {"1", "0", true, false},
        {"1", "false", true, false},
        // The description's "true" is no "1"; the update with the description itself then
        // reads it as control data do.
        {"true", nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.description ? c.description : "-") << " / "
                                          << (c.data ? c.data : "-") << " / " << c.editingAllowed);
        m_editingAllowed = c.editingAllowed;
        const QString enabled =
            c.description ? QStringLiteral(" enabled='%1'").arg(c.description) : QString();
        const auto button =
            BuildAs<CFdtButtonControl>(QStringLiteral("<FdtButtonControl%1/>").arg(enabled));
        // Without data the enabled rule is run by itself through RefreshEnabledState, which must
        // reach the same result from the stored flags as an update would.
        if (c.data)
            Apply(*button, QStringLiteral("<ControlData enabled='%1'/>").arg(c.data));
        else
            button->RefreshEnabledState();
        EXPECT_EQ(button->Window()->isEnabled(), c.enabled);
    }
}

TEST_F(ButtonImageIpTest, DisabledButtonTakesNoClicksAndABadDescriptionBuildsNothing) {
    const auto button =
        BuildAs<CFdtButtonControl>(QStringLiteral("<FdtButtonControl enabled='0'/>"));
    QTest::mouseClick(button->Window(), Qt::LeftButton);
    EXPECT_TRUE(m_actions.empty());

    // An unreadable flag raises an error instead of being taken as false. The window count at the
    // end of the test shows that the failed attempt left no window behind.
    EXPECT_THROW(Build(QStringLiteral("<FdtButtonControl enabled='yes'/>")), std::runtime_error);
    // The button without controller has nobody to tell.
    CFdtButtonControl alone(1, &m_view, nullptr);
    // Built by hand without a description or the factory, to reach the case of a null controller:
    // the click has to pass without raising an event and without a crash.
    alone.Create();
    QTest::mouseClick(alone.Window(), Qt::LeftButton);
    EXPECT_TRUE(m_actions.empty());
    alone.Destroy();
    // The one window left is that of the first, disabled button: the failed build added none and
    // Destroy took away that of the button without a controller.
    EXPECT_EQ(m_view.ChildWindowCount(), 1);
}

// ---- image ----------------------------------------------------------------------------------

class ImageControlTest : public ButtonImageIpTest {
protected:
    // Lays out the files the image tests name. The two pictures have different sizes, 20 by 10 and
    // 8 by 6, so the size of the window tells which one was loaded.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("pics")));
        ASSERT_TRUE(Picture(20, 10).save(Path("pics/logo.png"), "PNG"));
        ASSERT_TRUE(Picture(8, 6).save(Path("device.bmp"), "BMP"));
        // Text in a file with a picture's ending, so that loading has to fail on the content and
        // not on the name.
        QFile text(Path("notes.png"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // Points relative image paths to the temporary folder. The setting belongs to the class,
        // not to one control, so it holds for each image built until it is changed.
        CFdtImageControl::SetModuleDirectoryForTest(m_folder.path() + QLatin1Char('/'));
    }
    // Puts the class-wide setting back. Otherwise later tests in the same process would resolve
    // paths against a folder that has been deleted.
    void TearDown() override { CFdtImageControl::SetModuleDirectoryForTest(std::nullopt); }

    static QImage Picture(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    QString Path(const char* name) const { return m_folder.filePath(QString::fromUtf8(name)); }

    // Returns null when the description builds no control, which is how an image that cannot be
    // loaded shows itself. Otherwise ownership moves from the general pointer to one of the
    // concrete type, so that the tests reach the picture and size getters.
    std::unique_ptr<CFdtImageControl> Image(const QString& attributes) {
        std::unique_ptr<IFdtControl> control =
            Build(QStringLiteral("<FdtImageControl %1/>").arg(attributes));
        if (!control) return nullptr;
        auto* image = dynamic_cast<CFdtImageControl*>(control.release());
        EXPECT_NE(image, nullptr);
        return std::unique_ptr<CFdtImageControl>(image);
    }

    QTemporaryDir m_folder;
};

TEST_F(ImageControlTest, RelativePathsAreJoinedToTheModuleFolderAndAbsoluteOnesKept) {
    struct Case {
        const char* folder;
        const char* path;
        const char* resolved;  // empty: no file named
        bool fromFile;
    };
    // The folder counts with or without its trailing slash and the result has one slash between
    // the parts. With no folder known, a relative path resolves to nothing instead of being looked
    // for in the current directory.
    const Case cases[] = {
        {"/opt/dtm/", "pics/logo.bmp", "/opt/dtm/pics/logo.bmp", true},
        {"/opt/dtm", "pics/logo.bmp", "/opt/dtm/pics/logo.bmp", true},
        {"/opt/dtm/", "/srv/logo.bmp", "/srv/logo.bmp", true},
        // A colon makes no path absolute here, nor does a resource prefix name our resources.
        {"/opt/dtm/", "C:/logo.bmp", "/opt/dtm/C:/logo.bmp", true},
        {"/opt/dtm/", ":/tavrik/pictures/1", "/opt/dtm/:/tavrik/pictures/1", true},
        {"", "logo.bmp", "", true},
        {"/opt/dtm/", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.folder << " + " << c.path);
        // Has to come before SetImagePath, whose result is joined to the folder set here.
        CFdtImageControl::SetModuleDirectoryForTest(QString::fromUtf8(c.folder));
        // The control is never created, so the paths are worked out without a window and need not
        // exist on disk.
        CFdtImageControl image(1, &m_view, &m_controller);
        image.SetImagePath(QString::fromUtf8(c.path));
        EXPECT_EQ(image.GetImagePath(), QString::fromUtf8(c.resolved));
        // Tells whether a path was given, not whether it could be resolved: "logo.bmp" without a
        // folder still counts as from a file, although its resolved path is empty.
        EXPECT_EQ(image.IsFromFile(), c.fromFile);
    }
    // The library is linked into this program: its folder is the program's.
    CFdtImageControl::SetModuleDirectoryForTest(std::nullopt);
    CFdtImageControl image(1, &m_view, &m_controller);
    image.SetImagePath(QStringLiteral("logo.bmp"));
    EXPECT_EQ(image.GetImagePath(), QCoreApplication::applicationDirPath() + "/logo.bmp");
}

TEST_F(ImageControlTest, DescriptionLoadsFileOrNumberedPictureAtItsOwnOrTheGivenSize) {
    struct Case {
        QString attributes;
        QSize size;  // empty: no control
        // False when the description gives both a width and a height that are not zero. A zero in
        // either means the picture's own size, as in width='40' height='0', which ends at 20 by
        // 10.
        bool nativeSize = true;
    };
    // A path, when there is one, wins over the resource number, and a path that fails does not
    // fall back to it: 'missing.png' with resourceId='1' builds nothing. The number 65537 is
    // 0x10001, so its low 16 bits give picture 1 with 32 by 32 pixels.
    const Case cases[] = {
        {"imagePath='pics/logo.png'", {20, 10}},
        {"imagePath='" + Path("device.bmp") + "'", {8, 6}},
        {"imagePath='pics/logo.png' width='40' height='0'", {20, 10}},
        {"imagePath='pics/logo.png' width='40' height='30'", {40, 30}, false},
        {"imagePath='device.bmp' resourceId='3'", {8, 6}},
        {"resourceId='1'", {32, 32}},
        {"imagePath='' resourceId='2'", {48, 32}},
        {"resourceId='3'", {64, 64}},
        {"resourceId='3' width='16' height='8'", {16, 8}, false},
        // Only the low 16 bits name the picture.
        {"resourceId='65537'", {32, 32}},
        {"resourceId='0'", {}},
        {"resourceId='99'", {}},
        {"", {}},
        {"imagePath='missing.png'", {}},
        {"imagePath='missing.png' resourceId='1'", {}},
        {"imagePath='notes.png'", {}},
        {"imagePath='pics'", {}},
        {"imagePath='" + m_folder.path() + "'", {}},
        // Stretched beyond what any picture may decode into, or to a negative width.
        {"imagePath='pics/logo.png' width='100000' height='100000'", {}},
        {"imagePath='pics/logo.png' width='-1' height='5'", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        const std::unique_ptr<CFdtImageControl> image = Image(c.attributes);
        // An empty size stands for a description that must fail. The window count has to be back
        // at zero, which also needs the images of earlier rounds to have taken their windows with
        // them.
        if (c.size.isEmpty()) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(m_view.ChildWindowCount(), 0);
            continue;
        }
        ASSERT_NE(image, nullptr);
        ASSERT_NE(image->Window(), nullptr);
        // Picture, window and the stored numbers must agree. When the picture's own size is used,
        // the stored width and height are replaced by it: width='40' height='0' reads back as 20
        // and 10.
        EXPECT_EQ(image->Picture().size(), c.size);
        EXPECT_EQ(image->Window()->size(), c.size);
        EXPECT_EQ(image->GetSize(), c.size);
        EXPECT_EQ(QSize(image->GetWidth(), image->GetHeight()), c.size);
        EXPECT_EQ(image->IsNativeSize(), c.nativeSize);
    }
}

TEST_F(ImageControlTest, FifoIsRefusedWithoutWaiting) {
    const QString fifo = Path("picture.fifo");
    // Opening a FIFO for reading normally waits until something opens it for writing. A loader
    // that simply opened the path would hang the interface, so the control has to recognise that
    // this is no regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const testing::FifoWatchdog watchdog(fifo);
    EXPECT_EQ(Image("imagePath='picture.fifo'"), nullptr);
    // The refusal alone would not prove enough: the watchdog must not have seen a reader either,
    // which means the FIFO was turned down before it was opened.
    EXPECT_FALSE(watchdog.FoundReader());
}

TEST_F(ImageControlTest, DescriptionStepsNameAndPlaceTheImage) {
    const auto image = BuildAs<CFdtImageControl>(
        "<FdtImageControl imagePath='pics/logo.png' tag='logo' label='Maker' groupType='2'>"
        "<Location x='30' y='4' newRow='0' column='1'/></FdtImageControl>");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetTypeName(), QStringLiteral("FdtImageControl"));
    EXPECT_EQ(image->Window()->objectName(), QStringLiteral("logo"));
    // An image has no label window, so the label goes into the accessible name of the picture's
    // own window.
    EXPECT_EQ(image->Window()->accessibleName(), QStringLiteral("Maker"));
    EXPECT_EQ(image->GetPosition(), QPoint(30, 4));
    EXPECT_EQ(image->GetGroupType(), 2);
    EXPECT_FALSE(image->GetNewRow());
    EXPECT_EQ(image->GetColumn(), 1);
    // The same fallback as for the button: without a tag the window is called "control" followed
    // by its id.
    EXPECT_EQ(Image("imagePath='pics/logo.png' controlId='8'")->Window()->objectName(),
              QStringLiteral("control8"));
}

TEST_F(ImageControlTest, UpdateReloadsWhenItNamesASourceAndKeepsThePictureWhenThatFails) {
    const auto image = Image("imagePath='pics/logo.png' width='40' height='30'");
    ASSERT_NE(image, nullptr);
    QWidget* window = image->Window();

    // A source without a size: back to the picture's own size.
    Apply(*image, "<ControlData imagePath='device.bmp'/>");
    // The 40 by 30 from the description is not carried over to the new source. A size belongs to
    // the update that names the picture.
    EXPECT_EQ(window->size(), QSize(8, 6));
    EXPECT_TRUE(image->IsNativeSize());

    // Naming a resource replaces the file as the source, so the path stored by the update before
    // no longer takes part.
    Apply(*image, "<ControlData resourceId='2' width='12' height='12'/>");
    EXPECT_EQ(window->size(), QSize(12, 12));
    EXPECT_FALSE(image->IsFromFile());

    // A picture that does not load keeps the one shown; the new source and size stay stored.
    Apply(*image, "<ControlData imagePath='missing.png' width='5' height='7'/>");
    EXPECT_EQ(window->size(), QSize(12, 12));
    EXPECT_EQ(image->Picture().size(), QSize(12, 12));
    // From here on the stored path and size describe the last request, not the picture on screen.
    // Code that needs the visible size has to ask the window or the picture.
    EXPECT_EQ(image->GetImagePath(), Path("missing.png"));
    EXPECT_EQ(QSize(image->GetWidth(), image->GetHeight()), QSize(5, 7));

    // No source named: the size is stored, nothing is loaded.
    Apply(*image, "<ControlData width='3' height='3'/>");
    // A size alone does not stretch the picture that is shown, although the getters report the new
    // numbers.
    EXPECT_EQ(window->size(), QSize(12, 12));
    EXPECT_EQ(QSize(image->GetWidth(), image->GetHeight()), QSize(3, 3));
}

// The image swallows errors in its update, whereas a button lets them out as exceptions. The steps
// before the error still count, and those after it are left out.
TEST_F(ImageControlTest, UpdateErrorsEndSilentlyAfterTheStepsBefore) {
    const auto image = Image("imagePath='pics/logo.png'");
    ASSERT_NE(image, nullptr);
    QWidget* window = image->Window();
    struct Case {
        const char* data;
        bool enabled;
        QSize size;
    };
    // The rows run on one image, so each starts from what the row before left. The third expects
    // an enabled image after the second disabled it, because data without the attribute enable
    // again. The size stays 20 by 10 until the last row loads picture 1.
    const Case cases[] = {
        // The enabled step fails: nothing after it happens.
        {"<ControlData enabled='no' imagePath='device.bmp'/>", true, {20, 10}},
        // The size step fails after the enabled step.
        {"<ControlData enabled='0' width='abc' imagePath='device.bmp'/>", false, {20, 10}},
        {"<ControlData width='' imagePath='device.bmp'/>", true, {20, 10}},
        {"<ControlData resourceId='x'/>", true, {20, 10}},
        {"<ControlData semanticError='bad' available='0' resourceId='1'/>", true, {32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_NO_THROW(Apply(*image, QString::fromUtf8(c.data)));
        EXPECT_EQ(window->isEnabled(), c.enabled);
        EXPECT_EQ(window->size(), c.size);
        // The image shows no state: even semanticError and available='0' in the last row leave it
        // Normal.
        EXPECT_EQ(image->GetIndicatorState(), Normal);
    }
    m_editingAllowed = false;
    // The permission to edit is applied without new data and disables the image although the last
    // update had left it enabled.
    image->RefreshEnabledState();
    EXPECT_FALSE(window->isEnabled());
}

TEST_F(ImageControlTest, ClickRaisesItsActionOnlyWithAnActionId) {
    const auto silent = Image("imagePath='pics/logo.png' tag='logo'");
    QTest::mouseClick(silent->Window(), Qt::LeftButton);
    EXPECT_TRUE(m_actions.empty());

    const auto image = Image("imagePath='pics/logo.png' tag='logo' actionId='7'");
    QWidget* window = image->Window();
    QTest::mouseClick(window, Qt::RightButton);
    // A click counts if the button is released on the picture. It is 20 pixels wide, so the
    // release at x = 25 is outside and cancels the press made at x = 2.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(25, 2));
    EXPECT_TRUE(m_actions.empty());

    QTest::mouseClick(window, Qt::LeftButton);
    ASSERT_EQ(m_actions.size(), 1u);
    EXPECT_EQ(m_actions[0].actionId, 7);
    EXPECT_EQ(m_actions[0].checkState, CActionEvent::kCheckStateNotCheckable);
    // The image has the tag 'logo' but its event carries none, unlike that of a button, so a
    // receiver can tell images apart only by the action id.
    EXPECT_EQ(m_actions[0].tag, QString());

    // A disabled widget gets no mouse input, so the count stays at the one click from before.
    Apply(*image, "<ControlData enabled='0'/>");
    QTest::mouseClick(window, Qt::LeftButton);
    EXPECT_EQ(m_actions.size(), 1u);
}

// ---- IP address -----------------------------------------------------------------------------

class IPAddressControlTest : public ButtonImageIpTest {
protected:
    // Builds the address control that most tests here share, with extra attributes put in at %1.
    // The control id 6 and the view id 3, which is set after building, are what the tests look for
    // in the events.
    std::unique_ptr<CFdtIPAddressControl> Gateway(const QString& attributes = {}) {
        auto control = BuildAs<CFdtIPAddressControl>(
            QStringLiteral("<FdtIPAddressControl controlId='6' tag='gateway' label='Gateway' %1/>")
                .arg(attributes));
        control->SetViewId(3);
        return control;
    }
    // The parts' texts joined by '|'.
    static QString Parts(const CIPAddressField* field) {
        // Empty parts stay visible as nothing between two bars: after typing "192168" the result
        // is "192|168||".
        QStringList parts;
        for (int i = 0; i < CIPAddressField::kPartCount; ++i) parts << field->Part(i)->text();
        return parts.join(QLatin1Char('|'));
    }
    // Each character a key to whatever has the focus: '<' Left, '>' Right, '\b' Backspace,
    // '\t' Tab.
    static void Type(const QString& keys) {
        for (QChar c : keys) {
            // Asked again for each key, because a dot, a third digit or an arrow may have moved
            // the focus to another part in the meantime.
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            switch (c.unicode()) {
                case '<':
                    QTest::keyClick(target, Qt::Key_Left);
                    break;
                case '>':
                    QTest::keyClick(target, Qt::Key_Right);
                    break;
                case '\b':
                    QTest::keyClick(target, Qt::Key_Backspace);
                    break;
                case '\t':
                    QTest::keyClick(target, Qt::Key_Tab);
                    break;
                default:
                    QTest::keyClick(target, c.toLatin1());
                    break;
            }
        }
    }
};

TEST_F(IPAddressControlTest, WindowsAreLaidOutAndNamedAsTheTextControlsAre) {
    const auto control = Gateway();
    CIPAddressField* address = control->AddressWindow();
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(control->GetTypeName(), QStringLiteral("FdtIPAddressControl"));
    EXPECT_EQ(address->objectName(), QStringLiteral("gateway"));
    // The index of a part starts at 0, the number in its object name at 1, so Part(0) is
    // "gateway.1".
    for (int i = 0; i < CIPAddressField::kPartCount; ++i)
        EXPECT_EQ(address->Part(i)->objectName(), QStringLiteral("gateway.%1").arg(i + 1));
    EXPECT_EQ(control->LabelWindow()->objectName(), QStringLiteral("gateway.label"));
    EXPECT_EQ(control->LabelWindow()->text(), QStringLiteral("Gateway"));
    EXPECT_EQ(control->IndicatorWindow()->objectName(), QStringLiteral("gateway.indicator"));
    EXPECT_EQ(control->IndicatorWindow()->property(kIndicatorIconProperty).toInt(), 34);
    // The three windows stand in one row: the label takes x 0 to 160, the indicator 16 pixels more
    // up to 176, then a gap of 10, and the address starts at 186. With its width of 150 that makes
    // the total of 336; the height of 32 comes from the label.
    EXPECT_EQ(control->LabelWindow()->geometry(), QRect(0, 0, 160, 32));
    EXPECT_EQ(control->IndicatorWindow()->geometry(), QRect(160, 0, 16, 16));
    EXPECT_EQ(address->geometry(), QRect(186, 0, 150, 24));
    EXPECT_EQ(control->GetSize(), QSize(336, 32));
    EXPECT_EQ(control->GetAddressText(), QStringLiteral("0.0.0.0"));

    // A description may carry a first value.
    EXPECT_EQ(Gateway("value='10.1.2.3'")->GetAddressText(), QStringLiteral("10.1.2.3"));
}

TEST_F(IPAddressControlTest, ValueTextShowsFourNumbersOrNoAddressAtAll) {
    const auto control = Gateway();
    struct Case {
        const char* value;
        const char* shown;
        quint32 address;
    };
    const Case cases[] = {
        {"192.168.0.1", "192.168.0.1", 0xC0A80001},
        {"255.255.255.255", "255.255.255.255", 0xFFFFFFFF},
        {"010.0.0.1", "10.0.0.1", 0x0A000001},
        {"192.168.0", "0.0.0.0", 0},
        {"1.2.3.4.5", "0.0.0.0", 0},
        {"256.1.1.1", "0.0.0.0", 0},
        {"1..2.3", "0.0.0.0", 0},
        {".1.2.3", "0.0.0.0", 0},
        {"-1.2.3.4", "0.0.0.0", 0},
        {"1.2.3.4x", "0.0.0.0", 0},
        {"0x1.2.3.4", "0.0.0.0", 0},
        {"", "0.0.0.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Apply(*control, QStringLiteral("<ControlData value='%1'/>").arg(c.value));
        EXPECT_EQ(control->GetAddressText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(control->AddressWindow()->Address(), c.address);
        // The value as it came is what a change is measured against.
        EXPECT_EQ(control->GetLastValue(), QString::fromUtf8(c.value));
    }
    Apply(*control, "<ControlData/>");
    EXPECT_EQ(control->GetAddressText(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(control->GetLastValue(), QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(control->HasChanged());
}

// One rule in data and in typing: white space around an address is no part of it at either
// end, and a sign is none of its characters (the fields never take one).
TEST_F(IPAddressControlTest, DataAndTypingTreatWhiteSpaceAtBothEndsAndSignsAlike) {
    const auto control = Gateway();
    constexpr quint32 kNone = 0;
    constexpr quint32 kAddress = 0x01020304;
    struct Case {
        const char* text;
        // The address expected when the text arrives as control data. It may differ from the typed
        // one: with a sign the data are rejected as a whole, while typing just drops the key.
        quint32 asData;
        bool typed;  // also typed key by key
        quint32 asTyped;
    };
    // The row with a tab and line ends is not typed, because Type() would send '\t' as the Tab key
    // and move the focus instead of entering white space.
    const Case cases[] = {
        {"1.2.3.4", kAddress, true, kAddress},
        {" 1.2.3.4", kAddress, true, kAddress},
        {"1.2.3.4 ", kAddress, true, kAddress},
        {"  1.2.3.4  ", kAddress, true, kAddress},
        {"\t1.2.3.4\r\n", kAddress, false, 0},
        // A sign: no address as data; typed, the fields refuse the key.
        {"+1.2.3.4", kNone, true, kAddress},
        {"-1.2.3.4", kNone, true, kAddress},
        {"1.+2.3.4", kNone, true, kAddress},
        {"1.2.3.+4", kNone, true, kAddress},
        {" +1.2.3.4", kNone, true, kAddress},
        // White space inside is no address either.
        {"1. 2.3.4", kNone, false, 0},
        {"1.2.3 .4", kNone, false, 0},
        {"1.2.3.4 5", kNone, false, 0},
    };
    ShowActive();
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        // As character references, so that the attribute keeps its tabs and line ends.
        QString value = text.toHtmlEscaped();
        // The order matters: the markup escaping comes first. If it ran after these replacements,
        // it would escape the '&' of "&#9;" and the control would get the reference as text.
        value.replace(u'\t', QStringLiteral("&#9;"))
            .replace(u'\r', QStringLiteral("&#13;"))
            .replace(u'\n', QStringLiteral("&#10;"));
        Apply(*control, QStringLiteral("<ControlData value='%1'/>").arg(value));
        // Shows that the white space really arrived and that the value is kept untrimmed for
        // comparison, although the address is read without it.
        EXPECT_EQ(control->GetLastValue(), text);
        EXPECT_EQ(control->AddressWindow()->Address(), c.asData);
        if (!c.typed) continue;
        // Typing goes to a fresh field of its own, so the control's value from the data check
        // cannot influence the result.
        CIPAddressField field(m_view.GetWindow());
        field.setGeometry(0, 0, 150, 24);
        field.show();
        field.setFocus(Qt::TabFocusReason);
        // Focus given to the field as a whole must land in its first part, since Type() sends its
        // keys to whatever has the focus.
        ASSERT_EQ(QApplication::focusWidget(), field.Part(0));
        Type(text);
        EXPECT_EQ(field.Address(), c.asTyped);
    }
}

TEST_F(IPAddressControlTest, TypingMovesOnAtTheThirdDigitOrADotAndNeverPasses255) {
    struct Case {
        const char* keys;
        const char* parts;
        // Index of the part that has the focus after the last key, counted from 0.
        int focusedPart;
    };
    // "192168" shows the rule for three digits: 192 fills part 0 and moves on, 168 does the same
    // and leaves the focus in part 2. "300" is cut to 255 and moves on as well. In "2a5 7" the
    // letter is dropped and the space ends the part like a dot. In "10.2" with three Backspaces
    // the first deletes the 2, the second crosses over, and the third deletes the 0.
    const Case cases[] = {
        {"192168", "192|168||", 2},
        {"192.168.0.1", "192|168|0|1", 3},
        {"1.2.3.4", "1|2|3|4", 3},
        // A dot in an empty field, or in the last one, is no character of an address.
        {".1..", "1|||", 1},
        {"1.2.3.4.5", "1|2|3|45", 3},
        {"300", "255|||", 1},
        {"25", "25|||", 0},
        {"2a5 7", "25|7||", 1},
        // The third digit in the last field stays there, and a field takes no fourth.
        {"1.2.3.2556", "1|2|3|255", 3},
        // Backspace and the arrows cross into the neighbouring field at a field's edge.
        {"10.2\b\b\b", "1|||", 0},
        {"10.2<<", "10|2||", 0},
        {"10.2<<>", "10|2||", 1},
        {"12<<>>>9", "12|9||", 1},
        // Moving on selects the next field, so that typing replaces it.
        {"1.2<<\b\b3.7", "3|7||", 1},
    };
    ShowActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << QString::fromUtf8(c.keys).toStdString());
        CIPAddressField field(m_view.GetWindow());
        field.setGeometry(0, 0, 150, 24);
        field.show();
        field.setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), field.Part(0));
        Type(QString::fromUtf8(c.keys));
        EXPECT_EQ(Parts(&field), QString::fromUtf8(c.parts));
        EXPECT_EQ(field.PartIndex(QApplication::focusWidget()), c.focusedPart);
    }
}

TEST_F(IPAddressControlTest, FieldValueIsTheFirstPartAsHighestByte) {
    CIPAddressField field;
    // 0xC0A8000A splits into C0, A8, 00 and 0A, which are 192, 168, 0 and 10.
    field.SetAddress(0xC0A8000A);
    EXPECT_EQ(Parts(&field), QStringLiteral("192|168|0|10"));
    // An empty part counts as 0 in the address, so the second byte drops out and 0xC000000A
    // remains.
    field.Part(1)->clear();
    EXPECT_EQ(field.Address(), 0xC000000Au);
}

TEST_F(IPAddressControlTest, LeavingTheControlCommitsOnceWhenTheAddressDiffers) {
    const auto control = Gateway("value='10.0.0.1'");
    // A neighbour that can take the focus, so that there is somewhere to go when leaving the
    // control. It is created after the address parts and so follows them in Qt's tab order.
    QLineEdit after(m_view.GetWindow());
    after.move(0, 100);
    ShowActive();
    CIPAddressField* address = control->AddressWindow();

    address->Part(2)->setFocus(Qt::TabFocusReason);
    // Backspace and 7 change the third part from 0 to 7. The Tab then goes to the fourth part,
    // which is still inside the control, so no event may be sent yet.
    Type("\b7\t");
    EXPECT_EQ(QApplication::focusWidget(), address->Part(3));
    EXPECT_TRUE(m_sent.empty());
    Type("\t");
    EXPECT_EQ(QApplication::focusWidget(), &after);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].viewId, 3);
    EXPECT_EQ(m_sent[0].controlId, 6);
    EXPECT_EQ(m_sent[0].tag, QStringLiteral("gateway"));
    EXPECT_EQ(m_sent[0].text, QStringLiteral("10.0.7.1"));
    EXPECT_TRUE(m_sent[0].valid);
    // The sent address becomes the new last value. This is what keeps the next visit without
    // typing from sending it again.
    EXPECT_EQ(control->GetLastValue(), QStringLiteral("10.0.7.1"));

    // In and out again without typing: the same address.
    address->setFocus(Qt::TabFocusReason);
    after.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(m_sent.size(), 1u);

    // A value that reads differently from how it came counts as a change by itself.
    Apply(*control, "<ControlData value='010.0.0.1'/>");
    address->Part(1)->setFocus(Qt::TabFocusReason);
    after.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(m_sent.size(), 2u);
    EXPECT_EQ(m_sent[1].text, QStringLiteral("10.0.0.1"));
}

TEST_F(IPAddressControlTest, EventThatComesBackFailedShowsItsErrorAndKeepsTheTypedAddress) {
    const auto control = Gateway("value='10.0.0.1'");
    QLineEdit after(m_view.GetWindow());
    after.move(0, 100);
    ShowActive();
    // Set after the control has been built, so that it is the commit which comes back refused.
    m_failure = QStringLiteral("Address is taken");
    control->AddressWindow()->Part(3)->setFocus(Qt::TabFocusReason);
    Type("\b9");
    after.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(m_sent.size(), 1u);
    // The error replaces the indicator's state but not the input: the user sees why the address
    // was refused and can correct it from what was typed.
    EXPECT_EQ(control->GetIndicatorState(), Invalid);
    EXPECT_EQ(control->IndicatorWindow()->property(kIndicatorIconProperty).toInt(), 30);
    EXPECT_EQ(m_view.ToolTip(control->IndicatorWindow()), QStringLiteral("Address is taken"));
    EXPECT_EQ(control->GetAddressText(), QStringLiteral("10.0.0.9"));

    // Without a controller nothing is sent, and the last value stays.
    CFdtIPAddressControl alone(1, &m_view, nullptr, false);
    alone.Create();
    alone.SetAddressText(QStringLiteral("1.2.3.4"));
    alone.Commit();
    EXPECT_EQ(alone.GetLastValue(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(m_sent.size(), 1u);
}

TEST_F(IPAddressControlTest, IndicatorFollowsAvailabilityRefreshErrorAndModification) {
    struct Case {
        const char* attributes;
        int state;
        int icon;
        const char* tooltip;  // null: none
        // Whether the layout around the control switches on tooltips for the indicator's icons.
        // The message of a semantic error appears without it, the general texts for the other
        // states need it.
        bool iconTooltips = false;
    };
    // The rows with two attributes fix the order of precedence: not available beats modified,
    // refreshing beats an error, and an error beats modified.
    const Case cases[] = {
        {"available='0' modified='1'", NotAvailable, 29, nullptr},
        {"refreshing='1' semanticError='bad'", Refreshing, 16, nullptr},
        {"semanticError='bad' modified='1'", Invalid, 30, "bad"},
        {"semanticError=''", Invalid, 30, nullptr},
        {"modified='1'", Modified, 31, nullptr},
        {"modified='1'", Modified, 31, "This value is modified!", true},
        {"available='0'", NotAvailable, 29, "Value is not available!", true},
        {"", Normal, 34, nullptr, true},
    };
    // These numbers pick texts and have nothing to do with the icon numbers in the table: text 30
    // belongs to the modified state, whose icon is 31.
    m_texts.SetUiText(28, QStringLiteral("Value is not available!"));
    m_texts.SetUiText(30, QStringLiteral("This value is modified!"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The switch stands beside the control in the same document, not on the control. The
        // description is therefore wrapped in a layout, and the control's element is then picked
        // out of it by its path.
        const QString tooltips = c.iconTooltips ? QStringLiteral(
                                                      "<Layout><ApplicationArea "
                                                      "enableIconTooltip='1'/><V>%1</V></Layout>")
                                                : QStringLiteral("%1");
        std::unique_ptr<IFdtControl> built = CFdtControlFactory::Instance().CreateControl(
            Element(tooltips.arg("<FdtIPAddressControl tag='ip'/>"),
                    QStringLiteral("//FdtIPAddressControl")),
            &m_view, &m_controller, nullptr);
        // A view of the concrete type only; the general pointer above keeps the ownership for the
        // round.
        auto* control = dynamic_cast<CFdtIPAddressControl*>(built.get());
        ASSERT_NE(control, nullptr);
        Apply(*control,
              QStringLiteral("<ControlData tag='ip' value='1.2.3.4' %1/>").arg(c.attributes));
        EXPECT_EQ(control->GetIndicatorState(), c.state);
        EXPECT_EQ(control->IndicatorWindow()->property(kIndicatorIconProperty).toInt(), c.icon);
        if (c.tooltip)
            EXPECT_EQ(m_view.ToolTip(control->IndicatorWindow()), QString::fromUtf8(c.tooltip));
        else
            EXPECT_FALSE(m_view.HasToolTip(control->IndicatorWindow()));
    }
}

TEST_F(IPAddressControlTest, UpdateStepsAndTheEnabledRule) {
    const auto control = Gateway();
    CIPAddressField* address = control->AddressWindow();
    Apply(*control, "<ControlData label='Router' tooltip='Next hop' visible='0' enabled='0'/>");
    EXPECT_EQ(control->LabelWindow()->text(), QStringLiteral("Router"));
    EXPECT_EQ(m_view.ToolTip(control->LabelWindow()), QStringLiteral("Next hop"));
    EXPECT_FALSE(address->isEnabled());
    // Hiding covers the address, the label and the indicator together, as a label left alone would
    // point to nothing.
    for (QWidget* window :
         {static_cast<QWidget*>(address), static_cast<QWidget*>(control->LabelWindow()),
          static_cast<QWidget*>(control->IndicatorWindow())})
        EXPECT_TRUE(window->isHidden());

    // Missing visible and enabled attributes count as yes: the windows that the update before hid
    // and disabled come back, while the empty tooltip removes the old one.
    Apply(*control, "<ControlData tooltip=''/>");
    EXPECT_FALSE(address->isHidden());
    EXPECT_TRUE(address->isEnabled());
    EXPECT_FALSE(m_view.HasToolTip(control->LabelWindow()));
    m_editingAllowed = false;
    control->RefreshEnabledState();
    EXPECT_FALSE(address->isEnabled());
    m_editingAllowed = true;

    // A bad flag ends the update after the value was shown; the block on events is lifted.
    EXPECT_THROW(Apply(*control, "<ControlData value='1.2.3.4' enabled='on'/>"),
                 std::runtime_error);
    // The value step comes before the enabled step, so the new address is shown although the
    // update ended with an exception.
    EXPECT_EQ(control->GetAddressText(), QStringLiteral("1.2.3.4"));
    EXPECT_THROW(Apply(*control, "<ControlData visible='x'/>"), std::runtime_error);
    // While an update runs, the control sends no events. If the exceptions above had left that
    // block in place, this commit would be swallowed; that it gets through shows the block ends
    // with the update, even a failed one.
    control->SetAddressText(QStringLiteral("9.9.9.9"));
    control->Commit();
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].text, QStringLiteral("9.9.9.9"));

    // The description's disable holds against control data.
    const auto locked = Gateway("enabled='0'");
    // This is the opposite of the button's rule, where enabled='1' in the data does enable a
    // control that its description disabled.
    Apply(*locked, "<ControlData enabled='1'/>");
    EXPECT_FALSE(locked->AddressWindow()->isEnabled());
}

}  // namespace
}  // namespace tavrik
