#include "shell/frame_script_runner.h"

#include "tavrik/common/atomic_file_writer.h"
#include "dtm/demo_dtm.h"
#include "shell/frame_script_input.h"
#include "shell/frame_widget_dump.h"
#include "views/near_names.h"
#include "tavrik/views/deferred_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>

namespace tavrik {

namespace {

// How long the file list may take to read a folder before a script gives up on an entry.
// Far beyond what a folder of 100 000 entries takes; only a list that never ends meets it.
constexpr int kListingTimeoutMs = 60000;
constexpr int kPollMs = 5;

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A person can act only on what is shown and enabled.
bool Reachable(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled();
}

QWidget* TextTarget(QWidget* widget) {
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
        qobject_cast<QPlainTextEdit*>(widget)) {
        return widget;
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable())
        return combo->lineEdit();
    return nullptr;
}

// True unless the widget is the file list and its rows are still coming. The list lives in
// the component's library, so it is known here by its class name and property only.
bool ListingComplete(const QAbstractItemView* view) {
    if (!view->inherits("tavrik::CFileList")) return true;
    return view->property("listingComplete").toBool();
}

void ClickKey(IFrameScriptInput& input, QWidget* target, const QKeyCombination& key) {
    Qt::Key code = key.key();
    // The platform delivers Shift+Tab as Backtab.
    if (code == Qt::Key_Tab && key.keyboardModifiers().testFlag(Qt::ShiftModifier))
        code = Qt::Key_Backtab;
    input.KeyClick(target, code, key.keyboardModifiers());
}

// One character of a text: a character (or surrogate pair) as a person's key makes it.
void TypeCharacter(IFrameScriptInput& input, QWidget* target, const QString& character) {
    const QChar c = character.at(0);
    if (character.size() == 1 && c.unicode() < 0x80) {
        input.KeyClick(target, static_cast<char>(c.unicode()));
        return;
    }
    // Outside ASCII there is no key code to press; the key event carries the character.
    const QPointer<QWidget> alive(target);
    input.SendTextKey(target, true, character);
    if (alive) input.SendTextKey(target, false, character);
}

// The text in the pieces TypeCharacter takes.
QStringList Characters(const QString& text) {
    QStringList characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        characters << text.mid(i, pair ? 2 : 1);
        if (pair) ++i;
    }
    return characters;
}

void Focus(QWidget* widget) {
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace

CFrameScriptRunner::CFrameScriptRunner(QMainWindow* frameWindow, CDemoDtm* dtm,
                                       std::function<QWidget*()> controlWindow,
                                       std::function<void()> settle)
    : m_frameWindow(frameWindow),
      m_dtm(dtm),
      m_controlWindow(std::move(controlWindow)),
      m_settle(std::move(settle)) {}

bool CFrameScriptRunner::Run(const QList<ScriptCommand>& commands, QString* error) {
    for (const ScriptCommand& command : commands) {
        if (!m_controlWindow()) return true;
        m_error.clear();
        if (!Execute(command)) {
            *error = QStringLiteral("%1: %2").arg(command.line).arg(m_error);
            return false;
        }
        m_settle();
    }
    return true;
}

bool CFrameScriptRunner::Fail(const QString& what) {
    m_error = what;
    return false;
}

bool CFrameScriptRunner::Execute(const ScriptCommand& command) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Type:
        case Kind::Clear:
        case Kind::Choose:
        case Kind::Pick:
        case Kind::Press:
        case Kind::Toolbar:
        case Kind::Key:
        case Kind::Select:
        case Kind::Tab:
        case Kind::ClickWidget: {
            QString reason;
            m_input = FrameScriptInput(&reason);
            if (!m_input) return Fail(reason);
            break;
        }
        default:
            break;
    }
    switch (command.kind) {
        case Kind::Type:
            return Type(command);
        case Kind::Clear:
            return Clear(command);
        case Kind::Choose:
            return Choose(command);
        case Kind::Folder:
            return Folder(command);
        case Kind::Pick:
            return Pick(command);
        case Kind::Press:
        case Kind::Toolbar:
            return Click(command);
        case Kind::Key:
            return Keys(command);
        case Kind::Answer:
            m_dtm->SetNextAnswer(command.number != 0);
            return true;
        case Kind::Update:
            return Update(command);
        case Kind::DtmInfo:
            m_dtm->SetAttributes(command.attributes);
            return true;
        case Kind::Resize:
            return Resize(command);
        case Kind::Wait:
            Wait(static_cast<int>(command.number));
            return true;
        case Kind::Dump:
            return Dump(command);
        case Kind::Screenshot:
            return Screenshot(command);
        case Kind::Select:
            return Select(command);
        case Kind::Tab:
            return Tab(command);
        case Kind::ClickWidget:
            return ClickWidget(command);
        case Kind::Function:
            return ChooseFunction(command);
    }
    return Fail(QStringLiteral("cannot be carried out"));
}

QWidget* CFrameScriptRunner::FindWidget(const QString& name) const {
    QWidget* control = m_controlWindow();
    if (!control) return nullptr;
    // Names may repeat in parts that are hidden (the frame's own toolbar area has tool
    // buttons too); the one a person sees wins.
    QWidget* found = nullptr;
    // A view or tab page not shown yet makes its controls when one is asked for.
    for (const bool built : {false, true}) {
        if (built) BuildDeferredViewsWithin(control);
        for (QWidget* widget : control->findChildren<QWidget*>(name)) {
            if (widget->window() != control->window()) continue;
            if (widget->isVisible()) return widget;
            if (!found) found = widget;
        }
        if (found) break;
    }
    return found;
}

QString CFrameScriptRunner::NearestWidgetName(const QString& name) const {
    QWidget* control = m_controlWindow();
    if (!control) return {};
    QStringList names;
    BuildDeferredViewsWithin(control);
    for (const QWidget* widget : control->findChildren<QWidget*>()) {
        const QString known = widget->objectName();
        // Qt names the parts it makes itself "qt_..."; no script names them.
        if (widget->window() == control->window() && !known.isEmpty() &&
            !known.startsWith(QLatin1String("qt_")))
            names << known;
    }
    names.removeDuplicates();
    // A control without a tag is named by its id.
    const QString byId = QStringLiteral("control") + name;
    bool number = false;
    name.toUInt(&number);
    if (number && names.contains(byId)) return byId;
    return CNearNames(names).Nearest(name);
}

QWidget* CFrameScriptRunner::RequireWidget(const QString& name) {
    QWidget* widget = FindWidget(name);
    if (widget) return widget;
    const QString nearest = NearestWidgetName(name);
    Fail(QStringLiteral("unknown widget %1").arg(Quoted(name)) +
         (nearest.isEmpty() ? QString()
                            : QStringLiteral("; did you mean %1?").arg(Quoted(nearest))));
    return nullptr;
}

bool CFrameScriptRunner::WentAway(const QString& name) {
    // The whole UI released (OK, Cancel) is the end of the run, not a fault of the line.
    if (!m_controlWindow()) return true;
    return Fail(QStringLiteral("the widget %1 went away while the command ran").arg(Quoted(name)));
}

QWidget* CFrameScriptRunner::FocusedWidget(QWidget* fallback) const {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == m_frameWindow ? focus : fallback;
}

bool WaitForFileListings(QWidget* window, int timeoutMs) {
    // The wait runs the event loop, which may take the window down.
    const QPointer<QWidget> alive(window);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (!alive) return true;
        bool complete = true;
        for (const QAbstractItemView* view : alive->findChildren<QAbstractItemView*>()) {
            if (view->window() == alive->window() && !ListingComplete(view)) complete = false;
        }
        if (complete) return true;
        if (deadline.hasExpired()) return false;
        RunEventsFor(kPollMs);
    }
}

bool SaveWindowPicture(QWidget* window, const QString& path, QString* reason) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !window->grab().save(&buffer, "PNG")) {
        *reason = QStringLiteral("the picture could not be encoded");
        return false;
    }
    return CAtomicFileWriter::Write(path, png, reason);
}

void CFrameScriptRunner::WaitForListings(int timeoutMs) const {
    WaitForFileListings(m_controlWindow(), timeoutMs);
    // The last rows are laid out and painted on the next turns.
    m_settle();
}

bool CFrameScriptRunner::Type(const ScriptCommand& command) {
    const QPointer<QWidget> widget = RequireWidget(command.item);
    if (!widget) return false;
    if (!Reachable(widget)) return true;
    QWidget* text = TextTarget(widget);
    QPointer<QWidget> receiver = text ? text : widget.data();
    Focus(receiver);
    if (!receiver) return WentAway(command.item);
    // The first key goes where the focus landed inside the widget (the first part of a
    // field of parts), else to the widget itself.
    if (QWidget* focus = FocusedWidget(nullptr); focus && receiver->isAncestorOf(focus))
        receiver = focus;
    // Typed at the end of what the field holds, as after a click behind the text.
    if (text) m_input->KeyClick(receiver, Qt::Key_End, Qt::NoModifier);
    for (const QString& character : Characters(command.text)) {
        if (!receiver) return WentAway(command.item);
        TypeCharacter(*m_input, receiver, character);
        // The next key goes where a person's next key would: to the widget with the focus,
        // which the field may have moved on (the IP address field does on a dot).
        receiver = FocusedWidget(receiver);
    }
    return true;
}

bool CFrameScriptRunner::Clear(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(command.item);
    if (!widget) return false;
    const QPointer<QWidget> target = TextTarget(widget);
    if (!target) return Fail(QStringLiteral("item %1 holds no text to clear").arg(command.item));
    if (!Reachable(widget)) return true;
    Focus(target);
    if (!target) return WentAway(command.item);
    m_input->KeyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (!target) return WentAway(command.item);
    m_input->KeyClick(target, Qt::Key_Backspace, Qt::NoModifier);
    return true;
}

bool CFrameScriptRunner::Choose(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(command.item);
    if (!widget) return false;
    const QPointer<QComboBox> combo = qobject_cast<QComboBox*>(widget);
    if (!combo) return Fail(QStringLiteral("item %1 is no drop-down list").arg(command.item));
    if (command.number >= combo->count()) {
        return Fail(QStringLiteral("item %1 has %2 entries, so there is no entry %3")
                        .arg(command.item)
                        .arg(combo->count())
                        .arg(command.number));
    }
    if (!Reachable(combo)) return true;
    // Opened, walked with the arrow keys and taken with Return: one choice, however far
    // the entry is from the current one.
    Focus(combo);
    if (!combo) return WentAway(command.item);
    combo->showPopup();
    const QPointer<QAbstractItemView> list = combo ? combo->view() : nullptr;
    // The settling runs the event loop: a reload of the files may take the box away.
    m_settle();
    const auto press = [&](Qt::Key key) {
        if (!combo || !list) return false;
        m_input->KeyClick(list, key, Qt::NoModifier);
        return true;
    };
    if (!press(Qt::Key_Home)) return WentAway(command.item);
    for (std::int64_t step = 0; step < command.number; ++step) {
        if (!press(Qt::Key_Down)) return WentAway(command.item);
    }
    if (!press(Qt::Key_Return)) return WentAway(command.item);
    return true;
}

bool CFrameScriptRunner::Folder(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(QStringLiteral("203"));
    if (!widget) return false;
    const QPointer<QComboBox> combo = qobject_cast<QComboBox*>(widget);
    if (!combo) return Fail(QStringLiteral("item 203 is no folder box"));
    if (!Reachable(combo)) return true;
    const QString folder = QDir::cleanPath(QFileInfo(command.text).absoluteFilePath());
    // The box lists the folders above the current one; any other folder is offered as one
    // more entry, the way a person would reach it by browsing, and then chosen.
    int index = combo->findData(folder);
    if (index < 0) {
        combo->addItem(folder, folder);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    if (!combo) return WentAway(QStringLiteral("203"));
    QMetaObject::invokeMethod(combo, "activated", Qt::DirectConnection, Q_ARG(int, index));
    return true;
}

bool CFrameScriptRunner::Pick(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(QStringLiteral("205"));
    if (!widget) return false;
    const QPointer<QAbstractItemView> list = qobject_cast<QAbstractItemView*>(widget);
    if (!list) return Fail(QStringLiteral("item 205 is no file list"));
    if (!Reachable(list)) return true;
    const QDeadlineTimer deadline(kListingTimeoutMs);
    // Persistent: the waits below run the event loop, and the list goes on adding rows.
    QPersistentModelIndex entry;
    for (;;) {
        if (!list) return WentAway(QStringLiteral("205"));
        if (QAbstractItemModel* model = list->model()) {
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < model->rowCount(root) && !entry.isValid(); ++row) {
                const QModelIndex index = model->index(row, 0, root);
                if (index.data(Qt::DisplayRole).toString() == command.text) entry = index;
            }
        }
        if (entry.isValid() || ListingComplete(list) || deadline.hasExpired()) break;
        RunEventsFor(kPollMs);
    }
    if (!entry.isValid()) {
        return Fail(QStringLiteral("the file list shows no entry %1").arg(Quoted(command.text)));
    }
    m_settle();
    if (!list) return WentAway(QStringLiteral("205"));
    if (!entry.isValid()) {
        return Fail(
            QStringLiteral("the entry %1 left the file list").arg(Quoted(command.text)));
    }
    list->scrollTo(entry);
    if (!ClickAt(*m_input, list->viewport(), list->visualRect(entry).center()))
        return WentAway(QStringLiteral("205"));
    return true;
}

bool CFrameScriptRunner::Click(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(command.item);
    if (!widget) return false;
    if (!widget->isVisible()) return true;
    // A disabled button ignores the click by itself.
    if (!ClickAt(*m_input, widget, widget->rect().center())) return WentAway(command.item);
    return true;
}

bool CFrameScriptRunner::ClickWidget(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(command.item);
    if (!widget) return false;
    if (!widget->isVisible()) return true;
    // On the box or the circle itself: a wide button's middle may lie past its text, where
    // it takes no click.
    QPoint point = widget->rect().center();
    QStyleOptionButton option;
    option.initFrom(widget);
    if (qobject_cast<QCheckBox*>(widget)) {
        point =
            widget->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, widget).center();
    } else if (qobject_cast<QRadioButton*>(widget)) {
        point = widget->style()
                    ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, widget)
                    .center();
    }
    // A disabled widget ignores the click by itself.
    if (!ClickAt(*m_input, widget, point)) return WentAway(command.item);
    return true;
}

bool CFrameScriptRunner::Keys(const ScriptCommand& command) {
    for (const QKeyCombination& key : command.keys) {
        QWidget* control = m_controlWindow();
        if (!control) return true;
        ClickKey(*m_input, FocusedWidget(control), key);
    }
    return true;
}

QTreeWidgetItem* CFrameScriptRunner::NavigationEntry(QTreeWidget* tree, const QString& path) {
    // The first entry with the label on each level, as a person reading down the tree finds it.
    QTreeWidgetItem* entry = nullptr;
    for (const QString& label : path.split(QLatin1Char('/'))) {
        QTreeWidgetItem* next = nullptr;
        const int count = entry ? entry->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* candidate = entry ? entry->child(i) : tree->topLevelItem(i);
            if (candidate->text(0) == label) next = candidate;
        }
        if (!next) return nullptr;
        entry = next;
    }
    return entry;
}

bool CFrameScriptRunner::Select(const ScriptCommand& command) {
    const QString name = QStringLiteral("navigationTree");
    const QPointer<QTreeWidget> tree = qobject_cast<QTreeWidget*>(FindWidget(name));
    if (!tree) return Fail(QStringLiteral("there is no navigation tree"));
    QTreeWidgetItem* entry = NavigationEntry(tree, command.text);
    if (!entry) {
        return Fail(
            QStringLiteral("the navigation tree shows no entry %1").arg(Quoted(command.text)));
    }
    if (!Reachable(tree)) return true;
    // Opens the entries above it, as a person would before clicking it.
    tree->scrollToItem(entry);
    m_settle();
    // The settling may have built the tree again: the entry is looked up once more, and
    // opened again should it be a new one.
    if (!tree) return WentAway(name);
    entry = NavigationEntry(tree, command.text);
    if (!entry) {
        return Fail(QStringLiteral("the navigation entry %1 went away while the command ran")
                        .arg(Quoted(command.text)));
    }
    tree->scrollToItem(entry);
    if (!ClickAt(*m_input, tree->viewport(), tree->visualItemRect(entry).center()))
        return WentAway(name);
    return true;
}

bool CFrameScriptRunner::Tab(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(command.item);
    if (!widget) return false;
    auto* bar = qobject_cast<QTabBar*>(widget);
    if (!bar) return Fail(QStringLiteral("%1 is no tab bar").arg(command.item));
    if (command.number >= bar->count()) {
        return Fail(QStringLiteral("%1 has %2 tabs, so there is no tab %3")
                        .arg(command.item)
                        .arg(bar->count())
                        .arg(command.number));
    }
    if (!Reachable(bar)) return true;
    if (!ClickAt(*m_input, bar, bar->tabRect(static_cast<int>(command.number)).center()))
        return WentAway(command.item);
    return true;
}

bool CFrameScriptRunner::Update(const ScriptCommand& command) {
    m_dtm->PushUpdate(static_cast<std::int32_t>(command.number), Variant(command.text));
    return true;
}

bool CFrameScriptRunner::Resize(const ScriptCommand& command) {
    const int menu = m_frameWindow->menuBar() ? m_frameWindow->menuBar()->sizeHint().height() : 0;
    m_frameWindow->resize(static_cast<int>(command.number),
                          static_cast<int>(command.secondNumber) + menu);
    return true;
}

void CFrameScriptRunner::Wait(int milliseconds) const {
    // Real time for timers and for input from outside, cut short when the UI goes away.
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && m_controlWindow())
        RunEventsFor(static_cast<int>(std::min<qint64>(kPollMs * 2, deadline.remainingTime())));
}

bool CFrameScriptRunner::Dump(const ScriptCommand& command) {
    WaitForListings(kListingTimeoutMs);
    QWidget* control = m_controlWindow();
    if (!control) return true;
    const QByteArray json =
        QJsonDocument(CFrameWidgetDump::Dump(control)).toJson(QJsonDocument::Indented);
    QString reason;
    if (!CAtomicFileWriter::Write(command.text, json, &reason))
        return Fail(QStringLiteral("cannot write the dump %1: %2").arg(command.text, reason));
    return true;
}

bool CFrameScriptRunner::Screenshot(const ScriptCommand& command) {
    WaitForListings(kListingTimeoutMs);
    if (!m_controlWindow()) return true;
    QString reason;
    if (!SaveWindowPicture(m_frameWindow, command.text, &reason))
        return Fail(QStringLiteral("cannot write the screenshot %1: %2").arg(command.text, reason));
    return true;
}

bool CFrameScriptRunner::ChooseFunction(const ScriptCommand& command) {
    if (!m_chooseFunction) return Fail(QStringLiteral("this program offers no functions"));
    QString reason;
    if (!m_chooseFunction(static_cast<FrameFunction>(command.number), &reason)) return Fail(reason);
    // The new component's views are laid out and its file list read before the next line.
    WaitForListings(kListingTimeoutMs);
    return true;
}

}  // namespace tavrik
