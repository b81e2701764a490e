#include "tavrik/controls/image_control.h"

#include "tavrik/common/block_events.h"
#include "tavrik/common/module_path.h"
#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/picture_file_reader.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/model/action_event.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/value_conversion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextDocumentFragment>

namespace tavrik {

namespace {

std::optional<QString>& ModuleDirectoryForTest() {
    static std::optional<QString> directory;
    return directory;
}

// The component's folder as its controller knows it, else the library's own.
QString ModuleDirectory(const IUIController* controller) {
    if (const std::optional<QString>& forTest = ModuleDirectoryForTest()) return *forTest;
    if (controller) {
        QString folder = controller->GetComponentFolder();
        if (!folder.isEmpty()) {
            if (!folder.endsWith(u'/')) folder += u'/';
            return folder;
        }
    }
    // The address of a function of our own names the module this code was linked into.
    return GetModuleDirectory(reinterpret_cast<const void*>(&ModuleDirectoryForTest));
}

// A stretched picture is held decoded like any other, so it gets the reader's bound.
bool StretchFits(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    constexpr qint64 kBytesPerPixel = 4;
    return qint64(width) * height * kBytesPerPixel <= qint64(CPictureFileReader::kAllocationLimitMb)
                                                          << 20;
}

}  // namespace

// The picture window: it reports a left click that ends over the picture, and for an image
// that is a button Space and Enter.
class CImageWindow : public QLabel {
    Q_OBJECT

public:
    CImageWindow(CFdtImageControl* owner, QWidget* parent);

    // The control is going; no more callbacks.
    void DetachOwner() { m_owner = nullptr; }
    bool IsButton() const { return m_owner && m_owner->GetActionId() != -1; }
    // What a click does; false when it raised nothing.
    bool Click() { return m_owner && m_owner->OnClicked(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the window where the button went down, even if the pointer has
        // left it, so a press dragged off the picture arrives here and must fail the rect test.
        const bool overPicture =
            event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        // The click is ours only when it raised something; otherwise it goes on as usual.
        if (overPicture && Click()) {
            // Nothing of this object is touched once Click has fired, since a handler may have
            // taken the control down. OnClicked returns false only before it fires, so the
            // fall-through below still finds the window in place.
            event->accept();
            return;
        }
        QLabel::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const bool clicks = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
        // Click stands last because it fires the action; the other tests must have passed by then.
        // Repeats of a held key go on to QLabel, so holding Space acts once.
        if (clicks && !event->isAutoRepeat() && event->modifiers() == Qt::NoModifier && Click()) {
            event->accept();
            return;
        }
        QLabel::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        // The focus frame is drawn over the finished pixmap. The second painter may open only
        // after QLabel's own has ended, as a widget takes one painter at a time.
        if (!hasFocus()) return;
        QPainter painter(this);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

private:
    CFdtImageControl* m_owner;
};

namespace {

// A picture that is clicked is a button; one that only shows something is a graphic, and one
// of which nothing is said is no more than decoration.
class CImageWindowAccessible : public QAccessibleWidget {
public:
    explicit CImageWindowAccessible(CImageWindow* window) : QAccessibleWidget(window) {}

    QAccessible::Role role() const override {
        return Window()->IsButton() ? QAccessible::Button : QAccessible::Graphic;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (!Window()->IsButton() && text(QAccessible::Name).isEmpty()) state.invisible = true;
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (Window()->IsButton()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && Window()->IsButton()) {
            Window()->Click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    CImageWindow* Window() const { return static_cast<CImageWindow*>(widget()); }
};

QAccessibleInterface* ImageWindowAccessible(const QString& key, QObject* object) {
    // Qt asks the factories with the name of the object's class and then of its base classes; a
    // null answer lets it go on looking.
    if (key != QLatin1String(CImageWindow::staticMetaObject.className())) return nullptr;
    auto* window = qobject_cast<CImageWindow*>(object);
    return window ? new CImageWindowAccessible(window) : nullptr;
}

}  // namespace

CImageWindow::CImageWindow(CFdtImageControl* owner, QWidget* parent)
    : QLabel(parent), m_owner(owner) {
    // The static initialiser runs with the first window and not again, so one factory serves every
    // picture window of the process.
    static const bool installed = [] {
        QAccessible::installFactory(&ImageWindowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

CFdtImageControl::CFdtImageControl(int controlId, IApplicationView* parentView,
                                   IUIController* controller)
    : CFdtControlBase(controlId, parentView, controller, false) {}

CFdtImageControl::~CFdtImageControl() {
    if (m_window) m_window->DetachOwner();
    DestroyWindow(m_window);
}

void CFdtImageControl::Create() {
    QWidget* parent = ParentWindow();
    if (!parent || m_window) return;
    if (!LoadPicture()) return;
    m_window = new CImageWindow(this, parent);
    m_window->move(0, 0);
    // An id set before the window existed could not reach its focus policy, so the stored one is
    // applied again.
    SetActionId(m_actionId);
    ShowPicture();
    NameWindows();
    RefreshEnabledState();
    m_window->show();
}

void CFdtImageControl::Destroy() {
    if (m_window) m_window->DetachOwner();
    DestroyWindow(m_window);
}

void CFdtImageControl::SetLabel(const QString& label) {
    m_label = label;
    NameWindow();
}

void CFdtImageControl::SetActionId(int actionId) {
    m_actionId = actionId;
    if (m_window) m_window->setFocusPolicy(actionId != -1 ? Qt::StrongFocus : Qt::NoFocus);
    NameWindow();
}

void CFdtImageControl::NameWindow() {
    if (!m_window) return;
    // A view's tooltip is markup; the reader hears its words.
    QString name = m_window->toolTip();
    if (Qt::mightBeRichText(name)) name = QTextDocumentFragment::fromHtml(name).toPlainText();
    if (name.isEmpty()) name = m_label;
    m_window->setAccessibleName(name);
}

QString CFdtImageControl::GetTypeName() {
    return control_names::kImageControl;
}

void CFdtImageControl::Update(const XmlNode& data) {
    CBlockEvents block(BlockEventsFlag());
    try {
        SetRefreshing(false);
        ReadAvailable(data);
        ReadSemanticError(data);
        ReadRefreshing(data);
        ReadEnabled(data);
        RefreshEnabledState();
        ReadModified(data);
        const QString width(control_names::kWidth);
        const QString height(control_names::kHeight);
        SetSize(
            ParseInt32(data.HasAttribute(width) ? data.Attribute(width) : QStringLiteral("0")),
            ParseInt32(data.HasAttribute(height) ? data.Attribute(height) : QStringLiteral("0")));
        const QString imagePath(control_names::kImagePath);
        const QString resourceId(control_names::kResourceId);
        if (data.HasAttribute(imagePath))
            SetImagePath(data.Attribute(imagePath));
        else if (data.HasAttribute(resourceId))
            SetResourceId(static_cast<quint32>(ParseInt32(data.Attribute(resourceId))));
        else
            return;  // no source named: nothing to load
        if (LoadPicture()) ShowPicture();
    } catch (const std::exception&) {
        // The steps before the failing one stay done; nothing is reported.
    }
}

void CFdtImageControl::SetInputEditable(bool editable) {
    if (m_window) m_window->setEnabled(editable);
}

void CFdtImageControl::SetImagePath(const QString& path) {
    if (path.isEmpty()) {
        m_fromFile = false;
        m_imagePath.clear();
        return;
    }
    m_fromFile = true;
    if (StartsWith(path, QStringLiteral("/"))) {
        m_imagePath = path;
        return;
    }
    // Without a folder to start from a relative path names nothing: it must not become one
    // below the root, nor one below whatever folder the process happens to be in.
    const QString directory = ModuleDirectory(Controller());
    m_imagePath = directory.isEmpty() ? QString() : JoinPath(directory, path);
}

void CFdtImageControl::SetResourceId(quint32 number) {
    // Kept whole, so GetResourceId returns what was set; LoadPicture cuts it to 16 bits: 0x10007
    // loads picture 7.
    m_resourceId = number;
    SetImagePath(QString());
}

void CFdtImageControl::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
    // A flag of its own is needed because LoadPicture overwrites m_width and m_height with the
    // native size. Testing those for 0 later would stretch the next picture to the size of the one
    // before.
    m_useNativeSize = width == 0 || height == 0;
}

bool CFdtImageControl::LoadPicture() {
    // Everything that can fail works on this local. The members change after the last check, so a
    // failed load leaves the earlier picture whole.
    QImage picture;
    if (m_fromFile) {
        // SetImagePath leaves this empty when a relative path had no folder; the reader is not
        // asked for an empty name.
        if (m_imagePath.isEmpty()) return false;
        picture = CPictureFileReader::Read(m_imagePath);
    } else {
        picture = ReadPicture(m_resourceId & 0xFFFF);
    }
    if (picture.isNull()) return false;
    if (!m_useNativeSize) {
        if (!StretchFits(m_width, m_height)) return false;
        picture =
            picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (picture.isNull()) return false;
    }
    m_picture = std::move(picture);
    if (m_useNativeSize) {
        m_width = m_picture.width();
        m_height = m_picture.height();
    }
    return true;
}

bool CFdtImageControl::OnClicked() {
    IUIController* controller = Controller();
    if (!controller || m_actionId == -1 || EventsBlocked() || !IsInputEditable()) return false;
    const CWidgetCallback callback(*this);
    CActionEventImpl event(m_actionId);
    // Qt must never see an exception come out of an event handler.
    try {
        controller->FireEvent(event);
    } catch (...) {
    }
    return true;
}

QWidget* CFdtImageControl::Window() const {
    return m_window;
}

void CFdtImageControl::SetModuleDirectoryForTest(std::optional<QString> directory) {
    // Works on relative paths set from now on; one already joined to a folder in m_imagePath
    // stays.
    ModuleDirectoryForTest() = std::move(directory);
}

void CFdtImageControl::ShowPicture() {
    if (!m_window) return;
    m_window->setPixmap(QPixmap::fromImage(m_picture));
    m_window->resize(m_picture.size());
}

std::vector<QWidget*> CFdtImageControl::LayoutWindows() const {
    if (!m_window) return {};
    return {m_window.data()};
}

void CFdtImageControl::NameWindows() {
    if (m_window) m_window->setObjectName(WindowName());
    NameWindow();
}

}  // namespace tavrik

#include "image_control.moc"
