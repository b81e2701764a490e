#include "tavrik/views/application_view_base.h"

#include "tavrik/views/view_object_names.h"

#include "tavrik/common/registry_store.h"
#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/field_accessibility.h"
#include "tavrik/model/indicator_state.h"
#include "tavrik/model/value_conversion.h"
#include "tavrik/resources/dialog_template.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolTip>
#include <QVariant>
#include <QWheelEvent>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tavrik {
namespace {

constexpr int kToolTipMaxWidth = 300;
constexpr int kScrollLineStep = 16;
constexpr int kWheelStep = 120;
// Room kept beside a field scrolled into sight: the layouts' margin.
constexpr int kSightMargin = 8;

constexpr const char* kScrollerProperty = "tavrikViewPanelScroller";

// A field the keyboard reaches (Tab, Shift+Tab, a mnemonic) is scrolled into sight in every view
// panel around it, innermost first, as a scroll area does on Tab: on a screen too small for a
// view the keyboard reaches every control. A click or a focus set by code (a place restored)
// scrolls nothing. One filter on the application for all panels.
class KeyboardFocusFollower : public QObject {
public:
    static void Install() {
        static QPointer<KeyboardFocusFollower> follower;
        if (follower || !qApp) return;
        follower = new KeyboardFocusFollower(qApp);
        qApp->installEventFilter(follower);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// Scrolls the panel in place the way a dialog with scroll bars does: the content (every
// child) moves, the two bars stay at the edges. It also catches F1 for the view, since key
// presses a child leaves alone travel up to the panel. It lives as the panel's child, so it
// goes with the panel; the view clears the help handler when it goes first.
class ViewPanelScroller : public QObject {
public:
    explicit ViewPanelScroller(QWidget* panel) : QObject(panel), m_panel(panel) {
        panel->installEventFilter(this);
        panel->setProperty(kScrollerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
        KeyboardFocusFollower::Install();
    }
    ~ViewPanelScroller() override {
        // The panel outlives its children for a moment as it goes.
        if (m_panel) m_panel->setProperty(kScrollerProperty, QVariant());
    }

    void SetHelpHandler(std::function<void()> handler) { m_help = std::move(handler); }
    void SetControls(const CApplicationViewCommon::ControlMap* controls) { m_controls = controls; }

    // Scrolls the control the keyboard moved into, a descendant of the panel, into sight.
    void FollowKeyboardFocus(QWidget* now) {
        if (!now || !m_panel || !m_horizontal || !m_vertical || !m_panel->isAncestorOf(now)) return;
        if (m_horizontal->isHidden() && m_vertical->isHidden()) return;
        const QRect field(now->mapTo(m_panel, QPoint(0, 0)), now->size());
        // The whole control where there is room for it, its label above all; the field itself
        // where there is not.
        const QRect control = ControlHolding(now) | field;
        m_horizontal->setValue(m_offset.x() + ScrollIntoSight(control.left(), control.right(),
                                                              field.left(), field.right(),
                                                              m_viewport.width()));
        m_vertical->setValue(m_offset.y() + ScrollIntoSight(control.top(), control.bottom(),
                                                            field.top(), field.bottom(),
                                                            m_viewport.height()));
    }

    void SetScrollSize(int width, int height) {
        ScrollTo(QPoint(0, 0));
        m_scrollSize = QSize(std::max(0, width), std::max(0, height));
        EnsureBars();
        UpdateBars();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_panel) return false;
        switch (event->type()) {
            case QEvent::Resize:
                UpdateBars();
                break;
            case QEvent::KeyPress:
                return OnKey(static_cast<QKeyEvent*>(event));
            case QEvent::Wheel:
                return OnWheel(static_cast<QWheelEvent*>(event));
            default:
                break;
        }
        return false;
    }

private:
    bool OnKey(QKeyEvent* event) {
        if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
            if (!m_help) return false;
            // The handler may end up deleting the panel (and this filter with it).
            auto help = m_help;
            help();
            return true;
        }
        QScrollBar* bar = ActiveBar(Qt::Vertical);
        if (!bar) return false;
        switch (event->key()) {
            case Qt::Key_PageUp:
                bar->triggerAction(QAbstractSlider::SliderPageStepSub);
                return true;
            case Qt::Key_PageDown:
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                return true;
            default:
                return false;
        }
    }

    bool OnWheel(QWheelEvent* event) {
        const QPoint delta = event->angleDelta();
        const bool horizontal = delta.x() != 0 && delta.y() == 0;
        QScrollBar* bar = ActiveBar(horizontal ? Qt::Horizontal : Qt::Vertical);
        if (!bar) return false;
        // One line per 120 units; finer wheels add up until a full step is reached.
        m_wheelRemainder += horizontal ? delta.x() : delta.y();
        const int steps = m_wheelRemainder / kWheelStep;
        m_wheelRemainder -= steps * kWheelStep;
        bar->setValue(bar->value() - steps * bar->singleStep());
        return true;
    }

    // The rectangle of the control one of whose windows holds `widget`; empty for none.
    QRect ControlHolding(QWidget* widget) const {
        if (!m_controls) return QRect();
        QWidget* window = widget;
        while (window->parentWidget() != m_panel) window = window->parentWidget();
        const QRect held = window->geometry();
        for (const auto& [id, control] : *m_controls) {
            auto* item = dynamic_cast<ILayoutItem*>(control.get());
            if (!item) continue;
            const QRect whole(item->GetPosition(), item->GetSize());
            if (whole.contains(held)) return whole;
        }
        return QRect();
    }

    // How far to scroll so that [first, last] (view coordinates; the view shows 0 to
    // `extent` - 1) comes into sight with the layouts' margin around it where there is room,
    // its start before its end; when the field [fieldFirst, fieldLast] inside it would stay
    // out of sight, so far that the field comes into sight.
    static int ScrollIntoSight(int first, int last, int fieldFirst, int fieldLast, int extent) {
        const int scroll = ScrollIntoSight(first, last, extent);
        if (fieldFirst - scroll >= 0 && fieldLast - scroll < extent) return scroll;
        return ScrollIntoSight(fieldFirst, fieldLast, extent);
    }

    static int ScrollIntoSight(int first, int last, int extent) {
        const int margin = std::min(kSightMargin, std::max(0, (extent - (last - first + 1)) / 2));
        if (first - margin < 0) return first - margin;
        if (last + margin >= extent) return std::min(last + margin - extent + 1, first - margin);
        return 0;
    }

    QScrollBar* ActiveBar(Qt::Orientation orientation) const {
        QScrollBar* bar = orientation == Qt::Horizontal ? m_horizontal.data() : m_vertical.data();
        return bar && !bar->isHidden() ? bar : nullptr;
    }

    void EnsureBars() {
        if (!m_horizontal) m_horizontal = MakeBar(Qt::Horizontal, kViewHorizontalScrollBarName);
        if (!m_vertical) m_vertical = MakeBar(Qt::Vertical, kViewVerticalScrollBarName);
    }

    QScrollBar* MakeBar(Qt::Orientation orientation, QLatin1String name) {
        auto* bar = new QScrollBar(orientation, m_panel);
        bar->setObjectName(name);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(kScrollLineStep);
        bar->hide();
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { SyncFromBars(); });
        return bar;
    }

    void UpdateBars() {
        if (!m_horizontal || !m_vertical || !m_panel) return;
        const QSize client = m_panel->size();
        const int extent =
            m_panel->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_vertical);
        bool needH = m_scrollSize.width() > client.width();
        bool needV = m_scrollSize.height() > client.height();
        // A bar takes room from the other direction and may make that one necessary too.
        if (needH && !needV) needV = m_scrollSize.height() > client.height() - extent;
        if (needV && !needH) needH = m_scrollSize.width() > client.width() - extent;
        const int viewWidth = std::max(0, client.width() - (needV ? extent : 0));
        const int viewHeight = std::max(0, client.height() - (needH ? extent : 0));
        {
            const QSignalBlocker blockH(m_horizontal);
            const QSignalBlocker blockV(m_vertical);
            m_horizontal->setRange(0, needH ? m_scrollSize.width() - viewWidth : 0);
            m_horizontal->setPageStep(std::max(1, viewWidth));
            m_vertical->setRange(0, needV ? m_scrollSize.height() - viewHeight : 0);
            m_vertical->setPageStep(std::max(1, viewHeight));
            m_horizontal->setVisible(needH);
            m_vertical->setVisible(needV);
        }
        m_viewport = QSize(viewWidth, viewHeight);
        m_extent = extent;
        // Shrinking the panel may have cut the range below the offset.
        ScrollTo(QPoint(m_horizontal->value(), m_vertical->value()));
        PlaceBars();
    }

    void PlaceBars() {
        if (!m_horizontal || !m_vertical) return;
        m_horizontal->setGeometry(0, m_viewport.height(), m_viewport.width(), m_extent);
        m_vertical->setGeometry(m_viewport.width(), 0, m_extent, m_viewport.height());
        // Raising a widget walks every sibling of each of its ancestors, the other views
        // among them; a bar that is hidden or already above the content stays where it is.
        for (QScrollBar* bar : {m_horizontal.data(), m_vertical.data()}) {
            if (!bar->isHidden() && !IsAboveContent(bar)) bar->raise();
        }
    }

    // Whether no widget but the other bar comes after `bar` among the panel's children.
    bool IsAboveContent(const QScrollBar* bar) const {
        const QObjectList& children = m_panel->children();
        for (qsizetype i = children.size() - 1; i >= 0; --i) {
            const QObject* child = children.at(i);
            if (child == bar) return true;
            if (child != m_horizontal && child != m_vertical && child->isWidgetType()) return false;
        }
        return false;
    }

    void SyncFromBars() { ScrollTo(QPoint(m_horizontal->value(), m_vertical->value())); }

    void ScrollTo(const QPoint& offset) {
        if (!m_panel || offset == m_offset) return;
        const QPoint delta = m_offset - offset;
        m_offset = offset;
        // QWidget::scroll does nothing while the panel is hidden, and an inactive view is
        // hidden when its layout runs, so the content is moved by hand.
        for (QObject* child : m_panel->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget->isWindow() || widget == m_horizontal || widget == m_vertical)
                continue;
            widget->move(widget->pos() + delta);
        }
        m_panel->update();
        if (m_horizontal && m_vertical) {
            const QSignalBlocker blockH(m_horizontal);
            const QSignalBlocker blockV(m_vertical);
            m_horizontal->setValue(offset.x());
            m_vertical->setValue(offset.y());
        }
    }

    QWidget* m_panel;
    QPointer<QScrollBar> m_horizontal;
    QPointer<QScrollBar> m_vertical;
    QSize m_scrollSize;
    QSize m_viewport;
    int m_extent = 0;
    QPoint m_offset;
    int m_wheelRemainder = 0;
    std::function<void()> m_help;
    const CApplicationViewCommon::ControlMap* m_controls = nullptr;
};

bool KeyboardFocusFollower::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
    switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            break;
        default:
            return false;
    }
    auto* focus = static_cast<QWidget*>(watched);
    for (QWidget* panel = focus->parentWidget(); panel; panel = panel->parentWidget()) {
        const QVariant scroller = panel->property(kScrollerProperty);
        if (!scroller.isValid()) continue;
        if (auto* follow = dynamic_cast<ViewPanelScroller*>(scroller.value<QObject*>()))
            follow->FollowKeyboardFocus(focus);
    }
    return false;
}

ViewPanelScroller* FindScroller(QWidget* panel) {
    if (!panel) return nullptr;
    for (QObject* child : panel->children()) {
        if (auto* scroller = dynamic_cast<ViewPanelScroller*>(child)) return scroller;
    }
    return nullptr;
}

// The views waiting for their controls: the panel each keeps them in, and the order in which
// they were told, which is the order of the description.
struct DeferredEntry {
    QPointer<QWidget> panel;
    quint64 order = 0;
};

std::unordered_map<IDeferredView*, DeferredEntry>& DeferredViews() {
    static std::unordered_map<IDeferredView*, DeferredEntry> views;
    return views;
}

int ViewIndicatorCode(int controlState) {
    switch (controlState) {
        case Refreshing:
            return 1;
        case NotAvailable:
            return 5;
        case Invalid:
            return 4;
        case Modified:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

QWidget* CApplicationViewCommon::CreateViewPanel(int templateId, QWidget* parent) {
    // The lists and edits of a template and of a view's code keep the interface they get
    // first, so the factory goes in before them.
    InstallFieldAccessibility();
    QWidget* panel = CreateDialogFromTemplate(templateId, parent);
    if (!panel) return nullptr;
    new ViewPanelScroller(panel);
    return panel;
}

void CApplicationViewCommon::SetViewPanelScrollSize(QWidget* panel, int width, int height) {
    if (ViewPanelScroller* scroller = FindScroller(panel)) scroller->SetScrollSize(width, height);
}

void CApplicationViewCommon::SetViewPanelHelpHandler(QWidget* panel, std::function<void()> handler) {
    if (ViewPanelScroller* scroller = FindScroller(panel))
        scroller->SetHelpHandler(std::move(handler));
}

void CApplicationViewCommon::SetViewPanelControls(QWidget* panel, const ControlMap* controls) {
    if (ViewPanelScroller* scroller = FindScroller(panel)) scroller->SetControls(controls);
}

quint32 CApplicationViewCommon::ReadBrowserMajorVersion() {
    const QString version = ReadRegistryString(
        QStringLiteral("HKEY_LOCAL_MACHINE"),
        QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer"), QStringLiteral("Version"));
    try {
        return ParseUInt32(TextBefore(version, QStringLiteral(".")), 10);
    } catch (const std::exception&) {
        return 0;
    }
}

QString CApplicationViewCommon::ToolTipMarkup(const QString& text) {
    // Always rich text, escaped: a DTM text that looks like markup must show as written.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    const QFontMetrics metrics(QToolTip::font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest <= kToolTipMaxWidth)
        return QStringLiteral("<p style=\"white-space:nowrap\">%1</p>").arg(escaped);
    return QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
        .arg(kToolTipMaxWidth)
        .arg(escaped);
}

void CApplicationViewCommon::ApplyControlData(const QString& controlDataXml, const ControlMap& controls) {
    const XmlDocumentPtr document = LoadXmlDocument(controlDataXml);
    if (!document) return;
    std::vector<XmlNode> elements;
    try {
        elements = document->SelectNodes(QStringLiteral("//ControlData"));
    } catch (const std::exception&) {
        return;
    }
    // The first element of each tag, in document order. Tags are compared as values, never
    // spliced into an expression: any character of a tag, an apostrophe included, still
    // finds its element.
    const QString tagName = QStringLiteral("tag");
    QHash<QString, XmlNode> firstByTag;
    firstByTag.reserve(static_cast<qsizetype>(elements.size()));
    for (const XmlNode& element : elements) {
        if (!element.HasAttribute(tagName)) continue;
        const QString tag = element.Attribute(tagName);
        if (!firstByTag.contains(tag)) firstByTag.insert(tag, element);
    }
    for (const auto& [id, control] : controls) {
        const auto match = firstByTag.constFind(control->GetTag());
        if (match == firstByTag.cend()) continue;
        try {
            control->Update(*match);
        } catch (...) {
            // One control's bad data must not keep the others from theirs.
        }
    }
}

QString CApplicationViewCommon::BuildControlList(int viewId, const ControlMap& controls) {
    XmlDocumentPtr document = LoadXmlDocument(QStringLiteral("<ListOfControls/>"));
    if (!document) return QString();
    const XmlNode list = document->SelectSingleNode(QStringLiteral("//ListOfControls"));
    document->SetAttributeValue(list, QStringLiteral("id"), QString::number(viewId));
    for (const auto& [id, control] : controls) {
        const XmlNode element = document->CreateElement(QStringLiteral("Control"));
        document->SetAttributeValue(element, QStringLiteral("tag"), control->GetTag());
        document->AppendChild(list, element);
    }
    // The element alone: the list was never given an XML declaration, so it carries none.
    return document->DocumentElement().Xml();
}

void CApplicationViewCommon::AddDeferredView(IDeferredView* view, QWidget* panel) {
    static quint64 next = 0;
    if (view) DeferredViews()[view] = DeferredEntry{panel, ++next};
}

void CApplicationViewCommon::RemoveDeferredView(IDeferredView* view) {
    DeferredViews().erase(view);
}

void BuildDeferredViewsWithin(const QWidget* ancestor) {
    if (!ancestor) return;
    std::vector<std::pair<quint64, IDeferredView*>> inside;
    for (const auto& [view, entry] : DeferredViews()) {
        const QWidget* panel = entry.panel.data();
        if (panel && (panel == ancestor || ancestor->isAncestorOf(panel)))
            inside.emplace_back(entry.order, view);
    }
    // In the order of the description, so that the controls that number themselves take the
    // same numbers run after run.
    std::sort(inside.begin(), inside.end());
    // Building one view may take another down (a control's data reaching the DTM): each is
    // looked up again before it is built.
    for (const auto& [order, view] : inside) {
        const auto found = DeferredViews().find(view);
        if (found != DeferredViews().end() && found->second.order == order) view->EnsureBuilt();
    }
}

int CApplicationViewCommon::AggregateIndicatorCode(const ControlMap& controls) {
    int highest = Normal;
    for (const auto& [id, control] : controls)
        highest = std::max(highest, control->GetIndicatorState());
    return ViewIndicatorCode(highest);
}

}  // namespace tavrik
