#include "frame/frame_script_runner.h"

#include "dtm/demo_dtm.h"
#include "frame/frame_widget_dump.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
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

void ClickKey(QWidget* target, const QKeyCombination& key) {
    Qt::Key code = key.key();
    // The platform delivers Shift+Tab as Backtab.
    if (code == Qt::Key_Tab && key.keyboardModifiers().testFlag(Qt::ShiftModifier))
        code = Qt::Key_Backtab;
    QTest::keyClick(target, code, key.keyboardModifiers());
}

void TypeText(QWidget* target, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            QTest::keyClick(target, static_cast<char>(c.unicode()));
            continue;
        }
        // Outside ASCII there is no key code to press; the key event carries the character.
        QString character(c);
        if (c.isHighSurrogate() && i + 1 < text.size()) character += text.at(++i);
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, character, Qt::NoModifier);
    }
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
    }
    return Fail(QStringLiteral("cannot be carried out"));
}

QWidget* CFrameScriptRunner::FindWidget(const QString& name) const {
    QWidget* control = m_controlWindow();
    if (!control) return nullptr;
    // Names may repeat in parts that are hidden (the frame's own toolbar area has tool
    // buttons too); the one a person sees wins.
    QWidget* found = nullptr;
    for (QWidget* widget : control->findChildren<QWidget*>(name)) {
        if (widget->window() != control->window()) continue;
        if (widget->isVisible()) return widget;
        if (!found) found = widget;
    }
    return found;
}

QWidget* CFrameScriptRunner::RequireWidget(const QString& name) {
    QWidget* widget = FindWidget(name);
    if (!widget) Fail(QStringLiteral("unknown widget %1").arg(Quoted(name)));
    return widget;
}

bool WaitForFileListings(const QWidget* window, int timeoutMs) {
    if (!window) return true;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        bool complete = true;
        for (const QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            if (view->window() == window->window() && !ListingComplete(view)) complete = false;
        }
        if (complete) return true;
        if (deadline.hasExpired()) return false;
        QTest::qWait(kPollMs);
    }
}

void CFrameScriptRunner::WaitForListings(int timeoutMs) const {
    QWidget* control = m_controlWindow();
    if (!control) return;
    WaitForFileListings(control, timeoutMs);
    // The last rows are laid out and painted on the next turns.
    m_settle();
}

bool CFrameScriptRunner::Type(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(command.item);
    if (!widget) return false;
    if (!Reachable(widget)) return true;
    QWidget* target = TextTarget(widget);
    Focus(target ? target : widget);
    // Typed at the end of what the field holds, as after a click behind the text.
    if (target) QTest::keyClick(target, Qt::Key_End);
    TypeText(target ? target : widget, command.text);
    return true;
}

bool CFrameScriptRunner::Clear(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(command.item);
    if (!widget) return false;
    QWidget* target = TextTarget(widget);
    if (!target) return Fail(QStringLiteral("item %1 holds no text to clear").arg(command.item));
    if (!Reachable(widget)) return true;
    Focus(target);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Backspace);
    return true;
}

bool CFrameScriptRunner::Choose(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(command.item);
    if (!widget) return false;
    auto* combo = qobject_cast<QComboBox*>(widget);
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
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    m_settle();
    QTest::keyClick(list, Qt::Key_Home);
    for (std::int64_t step = 0; step < command.number; ++step) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    return true;
}

bool CFrameScriptRunner::Folder(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(QStringLiteral("203"));
    if (!widget) return false;
    auto* combo = qobject_cast<QComboBox*>(widget);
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
    QMetaObject::invokeMethod(combo, "activated", Qt::DirectConnection, Q_ARG(int, index));
    return true;
}

bool CFrameScriptRunner::Pick(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(QStringLiteral("205"));
    if (!widget) return false;
    auto* list = qobject_cast<QAbstractItemView*>(widget);
    if (!list) return Fail(QStringLiteral("item 205 is no file list"));
    if (!Reachable(list)) return true;
    const QDeadlineTimer deadline(kListingTimeoutMs);
    QModelIndex entry;
    for (;;) {
        if (QAbstractItemModel* model = list->model()) {
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < model->rowCount(root) && !entry.isValid(); ++row) {
                const QModelIndex index = model->index(row, 0, root);
                if (index.data(Qt::DisplayRole).toString() == command.text) entry = index;
            }
        }
        if (entry.isValid() || ListingComplete(list) || deadline.hasExpired()) break;
        QTest::qWait(kPollMs);
    }
    if (!entry.isValid()) {
        return Fail(QStringLiteral("the file list shows no entry %1").arg(Quoted(command.text)));
    }
    m_settle();
    list->scrollTo(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(entry).center());
    return true;
}

bool CFrameScriptRunner::Click(const ScriptCommand& command) {
    QWidget* widget = RequireWidget(command.item);
    if (!widget) return false;
    if (!widget->isVisible()) return true;
    // A disabled button ignores the click by itself.
    QTest::mouseClick(widget, Qt::LeftButton);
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
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
    return true;
}

bool CFrameScriptRunner::Keys(const ScriptCommand& command) {
    for (const QKeyCombination& key : command.keys) {
        QWidget* control = m_controlWindow();
        if (!control) return true;
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != m_frameWindow) target = control;
        ClickKey(target, key);
    }
    return true;
}

bool CFrameScriptRunner::Select(const ScriptCommand& command) {
    auto* tree = qobject_cast<QTreeWidget*>(FindWidget(QStringLiteral("navigationTree")));
    if (!tree) return Fail(QStringLiteral("there is no navigation tree"));
    // The first entry with the label on each level, as a person reading down the tree finds it.
    QTreeWidgetItem* entry = nullptr;
    for (const QString& label : command.text.split(QLatin1Char('/'))) {
        QTreeWidgetItem* next = nullptr;
        const int count = entry ? entry->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* candidate = entry ? entry->child(i) : tree->topLevelItem(i);
            if (candidate->text(0) == label) next = candidate;
        }
        if (!next) {
            return Fail(
                QStringLiteral("the navigation tree shows no entry %1").arg(Quoted(command.text)));
        }
        entry = next;
    }
    if (!Reachable(tree)) return true;
    // Opens the entries above it, as a person would before clicking it.
    tree->scrollToItem(entry);
    m_settle();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(entry).center());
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
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->tabRect(static_cast<int>(command.number)).center());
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
        QTest::qWait(static_cast<int>(std::min<qint64>(kPollMs * 2, deadline.remainingTime())));
}

bool CFrameScriptRunner::Dump(const ScriptCommand& command) {
    WaitForListings(kListingTimeoutMs);
    const QByteArray json =
        QJsonDocument(CFrameWidgetDump::Dump(m_controlWindow())).toJson(QJsonDocument::Indented);
    QSaveFile file(command.text);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        return Fail(
            QStringLiteral("cannot write the dump %1: %2").arg(command.text, file.errorString()));
    }
    return true;
}

bool CFrameScriptRunner::Screenshot(const ScriptCommand& command) {
    WaitForListings(kListingTimeoutMs);
    const QPixmap picture = m_frameWindow->grab();
    if (!picture.save(command.text, "PNG"))
        return Fail(QStringLiteral("cannot write the screenshot %1").arg(command.text));
    return true;
}

}  // namespace tavrik
