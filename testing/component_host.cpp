/*
 * Drives a component's control from a test in the order a frame would. Start runs CreateControl,
 * which loads the library and gets the object's two working interfaces, then activates the control
 * in a container window and calls Init; Stop takes the same path back. In between, Type, Text and
 * Click look a widget up by object name under m_window, and the input goes out as Qt test events.
 * A failed step leaves its reason in the shared m_error, which a later success does not clear, so
 * Error() means something only after a failure.
 */
#include "tavrik/testing/component_host.h"

#include "tavrik/common/dtm_interfaces.h"
// The interfaces a frame creates and activates a control through: inline and abstract, so
// the harness calls the component through them without a symbol of the library's own.
#include "tavrik/host/component_interfaces.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSize>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <QXmlStreamWriter>

#include <dlfcn.h>

#include <utility>

namespace tavrik::testing {

namespace {

// The statuses a host meets on the way to an active control, by name.
QString DescribeHostStatus(HRESULT hr) {
    static const std::pair<HRESULT, const char*> kNames[] = {
        {S_FALSE, "S_FALSE"},
        {E_NOTIMPL, "E_NOTIMPL: not implemented"},
        {E_NOINTERFACE, "E_NOINTERFACE: the object has no such interface"},
        {E_POINTER, "E_POINTER: a pointer was null"},
        {E_FAIL, "E_FAIL: the call failed"},
        {E_UNEXPECTED, "E_UNEXPECTED: the call came at the wrong time"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY: out of memory"},
        {E_INVALIDARG, "E_INVALIDARG: an argument is not valid"},
        {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION: the class cannot be aggregated"},
        {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE: the library makes no such class"},
    };
    for (const auto& [status, name] : kNames)
        if (status == hr) return QString::fromLatin1(name);
    // A status outside the table is printed in decimal: 0x80070005 becomes "failure 2147942405".
    // S_OK is not in the table either, so a call that succeeded but left a null pointer reads
    // "success 0".
    return QStringLiteral("%1 %2")
        .arg(FAILED(hr) ? QStringLiteral("failure") : QStringLiteral("success"))
        .arg(static_cast<std::uint32_t>(hr));
}

// The function call a frame hands a user interface it opens, as the DTM's first function.
QString FunctionCallDocument(const QString& invokeId) {
    const QString callSchema = QStringLiteral("x-schema:DTMFunctionCallSchema.xml");
    const QString functionsSchema = QStringLiteral("x-schema:DTMFunctionsSchema.xml");
    QString text;
    QXmlStreamWriter writer(&text);
    // Both namespaces are declared before the first start element, so the writer puts them on the
    // FDT element: the call schema as the default, the functions schema under the prefix fdt.
    writer.writeDefaultNamespace(callSchema);
    writer.writeNamespace(functionsSchema, QStringLiteral("fdt"));
    writer.writeStartElement(callSchema, QStringLiteral("FDT"));
    writer.writeStartElement(callSchema, QStringLiteral("FunctionCall"));
    // This attribute belongs to the functions schema and is written as fdt:functionId, while
    // invokeId has no namespace and so no prefix.
    writer.writeAttribute(functionsSchema, QStringLiteral("functionId"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("invokeId"), invokeId);
    writer.writeEndElement();
    writer.writeEndElement();
    return text;
}

void EnsureApplication() {
    if (QApplication::instance()) return;
    // The platform has to be chosen before the QApplication is constructed, because Qt loads its
    // platform plugin there. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // Lives as long as the process: the components' widgets are made in it.
    static int argc = 1;
    // QApplication keeps referring to argc and argv after its constructor returns, so all three
    // are static; locals would dangle.
    static char name[] = "tavrik-component-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace

class ComponentHost::Private {
public:
    bool Fail(const QString& reason) {
        m_error = reason;
        return false;
    }
    // Names the step and the library along with the status. Like Fail it returns false, so a
    // caller can record the reason and leave in one statement.
    bool Failed(const char* step, HRESULT hr) {
        return Fail(QStringLiteral("%1 of %2 failed: %3")
                        .arg(QLatin1String(step), m_libraryPath, DescribeHostStatus(hr)));
    }
    bool CreateControl();

    QString m_libraryPath;
    QString m_clsid;
    // Mutable because the const Find, and Text through it, record why a lookup failed.
    mutable QString m_error;
    ComPtr<IUnknown> m_control;
    ComPtr<IInPlaceControl> m_inPlace;
    ComPtr<IDtmActiveXControl> m_dtmControl;
    // The top-level window the control is activated in; owns the control's window.
    std::unique_ptr<QWidget> m_container;
    // Turns null by itself when the control's window is deleted, so Find, Tags and ShowTab see
    // that no control is active instead of using a dangling pointer.
    QPointer<QWidget> m_window;
};

bool ComponentHost::Private::CreateControl() {
    // Kept loaded for the process: the library's widgets and statics may outlive the host.
    void* library = dlopen(m_libraryPath.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return Fail(QStringLiteral("the component library %1 does not load: %2")
                        .arg(m_libraryPath, QString::fromLocal8Bit(dlerror())));
    const auto getClassObject =
        reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject"));
    if (!getClassObject)
        return Fail(QStringLiteral("%1 exports no DllGetClassObject").arg(m_libraryPath));
    CLSID clsid;
    // The null identifier is well-formed text but names no class, so it is refused here together
    // with text that does not parse.
    if (!GUID::Parse(m_clsid, &clsid) || clsid.IsNull())
        return Fail(
            QStringLiteral("'%1' is not a class identifier in braced text form").arg(m_clsid));

    // The factory is needed for this one creation and is released on return; the control lives on
    // through the references the members hold.
    ComPtr<IClassFactory> factory;
    HRESULT hr = getClassObject(clsid, IClassFactory::Iid(), factory.ReleaseAndGetVoidAddress());
    // Here and in the steps below, a success status with a null pointer counts as a failure too,
    // so later code can use the pointers unchecked.
    if (FAILED(hr) || !factory) return Failed("DllGetClassObject", hr);
    hr = factory->CreateInstance(nullptr, IUnknown::Iid(), m_control.ReleaseAndGetVoidAddress());
    if (FAILED(hr) || !m_control) return Failed("CreateInstance", hr);
    hr = m_control->QueryInterface(IInPlaceControl::Iid(), m_inPlace.ReleaseAndGetVoidAddress());
    if (FAILED(hr) || !m_inPlace) return Failed("the query for IInPlaceControl", hr);
    hr = m_control->QueryInterface(IDtmActiveXControl::Iid(),
                                   m_dtmControl.ReleaseAndGetVoidAddress());
    if (FAILED(hr) || !m_dtmControl) return Failed("the query for IDtmActiveXControl", hr);
    return true;
}

ComponentHost::ComponentHost(QString libraryPath, QString clsid) : d(std::make_unique<Private>()) {
    EnsureApplication();
    d->m_libraryPath = std::move(libraryPath);
    d->m_clsid = std::move(clsid);
}

ComponentHost::~ComponentHost() {
    Stop();
}

bool ComponentHost::Start(IUnknown* dtm, const QString& invokeId, const QString& functionCall) {
    // m_control marks a started host. Stop resets it, after which the same host can create a new
    // control.
    if (d->m_control) return d->Fail(QStringLiteral("the control is started already"));
    if (!d->CreateControl()) return false;

    d->m_container = std::make_unique<QWidget>();
    d->m_container->setObjectName(QStringLiteral("componentHost"));
    QWidget* window = nullptr;
    HRESULT hr = d->m_inPlace->InPlaceActivate(d->m_container.get(), &window);
    if (FAILED(hr) || !window) return d->Failed("InPlaceActivate", hr);
    d->m_window = window;
    QSize extent;
    // A default QSize is invalid, so an extent the control leaves untouched is ignored and the
    // container keeps its own size. With an extent of 640 by 480, the container takes that size
    // and the window below fills it from (0, 0).
    if (SUCCEEDED(d->m_inPlace->GetExtent(&extent)) && extent.isValid())
        d->m_container->resize(extent);
    window->setGeometry(d->m_container->rect());
    d->m_container->show();
    d->m_container->activateWindow();
    // Qt gives keyboard focus to widgets of the active window, which Type depends on.
    if (!QTest::qWaitForWindowActive(d->m_container.get()))
        return d->Fail(QStringLiteral("the control's window never became active"));

    VARIANT_BOOL initialised = VARIANT_FALSE;
    hr = d->m_dtmControl->Init(
        invokeId, functionCall.isEmpty() ? FunctionCallDocument(invokeId) : functionCall, dtm,
        &initialised);
    if (FAILED(hr)) return d->Failed("Init", hr);
    // A successful status says only that the call went through; the control's own answer comes
    // back separately in the flag.
    if (initialised != VARIANT_TRUE)
        return d->Fail(
            QStringLiteral("Init answered false: the control did not register with the DTM"));
    // The views are laid out and painted on the next turns.
    QApplication::processEvents();
    return true;
}

bool ComponentHost::Stop() {
    if (!d->m_control) return true;
    VARIANT_BOOL agreed = VARIANT_TRUE;
    const HRESULT hr = d->m_dtmControl->PrepareToRelease(&agreed);
    bool stopped = true;
    // A failed or vetoed preparation is reported in the result but does not stop the teardown: the
    // control is deactivated and released in either case.
    if (FAILED(hr))
        stopped = d->Failed("PrepareToRelease", hr);
    else if (agreed != VARIANT_TRUE)
        stopped = d->Fail(QStringLiteral("PrepareToRelease answered false: the control vetoed"));
    if (d->m_window) d->m_inPlace->InPlaceDeactivate();
    // The references go before the container, so the control is released while the window it was
    // activated in still exists.
    d->m_dtmControl.Reset();
    d->m_inPlace.Reset();
    d->m_control.Reset();
    d->m_container.reset();
    return stopped;
}

const QString& ComponentHost::Error() const {
    return d->m_error;
}

QWidget* ComponentHost::Window() const {
    return d->m_window;
}

QWidget* ComponentHost::Find(const QString& tag) const {
    if (!d->m_window) {
        d->m_error = QStringLiteral("no control is active to find '%1' in").arg(tag);
        return nullptr;
    }
    QWidget* found = nullptr;
    // Several widgets may carry the same name, for example on different pages. The first visible
    // one wins; otherwise the first hidden one is returned, so callers that send input check
    // visibility themselves.
    for (QWidget* widget : d->m_window->findChildren<QWidget*>(tag)) {
        if (widget->isVisible()) return widget;
        if (!found) found = widget;
    }
    if (!found)
        d->m_error = QStringLiteral("the control has no widget '%1' (the controls of a view or "
                                    "tab page are made when it is first shown); it has: %2")
                         .arg(tag, Tags().join(QStringLiteral(", ")));
    return found;
}

QStringList ComponentHost::Tags() const {
    QStringList tags;
    if (!d->m_window) return tags;
    for (const QWidget* widget : d->m_window->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // Qt names its own inner widgets with the prefix qt_, which are no tags a test would use.
        // A name carried by several widgets is listed once.
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !tags.contains(name))
            tags << name;
    }
    tags.sort();
    return tags;
}

bool ComponentHost::Type(const QString& tag, const QString& text) {
    QWidget* widget = Find(tag);
    if (!widget) return false;
    QPointer<QWidget> field = widget;
    // Keys for an editable combo box go to its inner line edit. A combo box without one falls
    // through to the next test and is refused as no text field.
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        field = combo->lineEdit();
    else if (!qobject_cast<QLineEdit*>(widget))
        return d->Fail(QStringLiteral("'%1' is no text field but a %2")
                           .arg(tag, QLatin1String(widget->metaObject()->className())));
    if (!field->isVisible() || !field->isEnabled())
        return d->Fail(
            QStringLiteral("'%1' is not shown or not enabled, so it takes no keys").arg(tag));
    field->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    // Selecting everything and deleting it first makes the new text replace the old, and an empty
    // text leaves the field empty. Each key may run code of the control that destroys the field,
    // hence the checks of the QPointer between the steps.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (field) QTest::keyClick(field, Qt::Key_Backspace);
    if (field) QTest::keyClicks(field, text);
    if (!field) return d->Fail(QStringLiteral("'%1' went away while it was typed into").arg(tag));
    QTest::keyClick(field, Qt::Key_Return);
    return true;
}

QString ComponentHost::Text(const QString& tag) const {
    const QWidget* widget = Find(tag);
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (widget) {
        // A field of parts (the IP address field) shows its line edits' texts.
        if (const auto* edit = widget->findChild<const QLineEdit*>()) return edit->text();
    }
    // Empty in two cases: the tag was not found, and Find has set the error, or the widget is of a
    // kind not handled above, which leaves the error as it was.
    return QString();
}

bool ComponentHost::ShowTab(const QString& label) {
    if (!d->m_window)
        return d->Fail(QStringLiteral("no control is active to show '%1' in").arg(label));
    QStringList labels;
    for (QTabBar* bar : d->m_window->findChildren<QTabBar*>()) {
        if (!bar->isVisible()) continue;
        for (int index = 0; index < bar->count(); ++index) {
            // An ampersand in a tab's text marks its shortcut key, so "&General" is compared as
            // "General"; callers pass the label without it.
            const QString text = bar->tabText(index).remove(QLatin1Char('&'));
            if (text != label) {
                labels << text;
                continue;
            }
            // The first tab with a matching label decides: if it is disabled, the search ends here
            // and does not go on to another tab bar.
            if (!bar->isTabEnabled(index))
                return d->Fail(QStringLiteral("the tab '%1' is not enabled").arg(label));
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
            QApplication::processEvents();
            return true;
        }
    }
    return d->Fail(QStringLiteral("no tab shown is labelled '%1'; the tabs are: %2")
                       .arg(label, labels.join(QStringLiteral(", "))));
}

// Action buttons are found by a name built from the identifier: 7 clicks the widget "action7".
bool ComponentHost::Press(int actionId) {
    return Click(QStringLiteral("action%1").arg(actionId));
}

bool ComponentHost::Click(const QString& tag) {
    QWidget* widget = Find(tag);
    if (!widget) return false;
    // Find may return a hidden widget when no visible one has the tag, so this check is needed
    // even after a successful lookup.
    if (!widget->isVisible() || !widget->isEnabled())
        return d->Fail(
            QStringLiteral("'%1' is not shown or not enabled, so it takes no click").arg(tag));
    const QPointer<QWidget> target = widget;
    const QPoint middle = widget->rect().center();
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, middle);
    // A press that took the widget away gets no release.
    if (target) QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, middle);
    return true;
}

}  // namespace tavrik::testing
