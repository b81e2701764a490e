#include "tavrik/controller/balloon_tooltip.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace tavrik {

namespace {

constexpr const char* kBalloonProperty = "_tavrik_balloon_tooltips";
constexpr int kRadius = 6;
constexpr int kPadding = 6;
constexpr int kTailHeight = 8;
constexpr int kTailHalfWidth = 7;
// Where the tail starts along the balloon's edge, and how far below the mouse it points.
constexpr int kTailInset = 18;
constexpr int kCursorGap = 16;

// The time a tooltip stays, as Qt's own: ten seconds, longer for a long text.
int ShowTime(const QString& text) {
    return 10000 + 40 * std::max<int>(0, int(text.size()) - 100);
}

class CBalloonWindow : public QWidget {
public:
    CBalloonWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("balloonToolTip"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setPalette(QToolTip::palette());
        setFont(QToolTip::font());
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("text"));
        m_label->setTextFormat(Qt::AutoText);
        m_label->setForegroundRole(QPalette::ToolTipText);
        m_layout = new QVBoxLayout(this);
        m_layout->addWidget(m_label);
    }

    QString Text() const { return m_label->text(); }
    bool TailOnTop() const { return m_tailOnTop; }

    // Shows `text` with the tail's point just below `globalPos`, or above it where the
    // screen has no room below.
    void ShowAt(const QPoint& globalPos, const QString& text) {
        m_label->setText(text);
        const QSize body = m_label->sizeHint() + QSize(2 * kPadding, 2 * kPadding);
        const QSize size(body.width(), body.height() + kTailHeight);
        QScreen* screen = QGuiApplication::screenAt(globalPos);
        if (!screen) screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);

        const QPoint point(globalPos.x(), globalPos.y() + kCursorGap);
        m_tailOnTop = point.y() + size.height() <= area.bottom() + 1;
        int x = point.x() - kTailInset;
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
        const int y = m_tailOnTop ? point.y() : globalPos.y() - size.height();
        // The tail's point, in the window: on the mouse's column as far as the body allows.
        m_tailX = std::clamp(globalPos.x() - x, kRadius + kTailHalfWidth,
                             std::max(kRadius + kTailHalfWidth,
                                      size.width() - kRadius - kTailHalfWidth));
        m_layout->setContentsMargins(kPadding, kPadding + (m_tailOnTop ? kTailHeight : 0),
                                     kPadding, kPadding + (m_tailOnTop ? 0 : kTailHeight));
        setGeometry(QRect(QPoint(x, y), size));
        // Corners and the space beside the tail are not the balloon's: a window system
        // without transparency shows what lies behind them.
        // The mask takes in the whole width of the border line drawn on the outline.
        QPainterPathStroker border;
        border.setWidth(2);
        const QPainterPath outline = Outline();
        setMask(QRegion(outline.united(border.createStroke(outline)).toFillPolygon().toPolygon()));
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
        painter.setBrush(palette().color(QPalette::ToolTipBase));
        painter.drawPath(Outline());
    }

private:
    // The rounded body and its tail, as one outline within the window.
    QPainterPath Outline() const {
        const qreal width = this->width() - 1.5;
        const qreal top = m_tailOnTop ? kTailHeight + 0.5 : 0.5;
        const qreal bottom = (m_tailOnTop ? height() : height() - kTailHeight) - 1.5;
        QPainterPath body;
        body.addRoundedRect(QRectF(0.5, top, width - 0.5, bottom - top), kRadius, kRadius);
        QPainterPath tail;
        const qreal edge = m_tailOnTop ? top + 1 : bottom - 1;
        const qreal tip = m_tailOnTop ? 0.5 : height() - 1.5;
        tail.moveTo(m_tailX - kTailHalfWidth, edge);
        tail.lineTo(m_tailX, tip);
        tail.lineTo(m_tailX + kTailHalfWidth, edge);
        tail.closeSubpath();
        return body.united(tail).simplified();
    }

    QLabel* m_label;
    QVBoxLayout* m_layout;
    bool m_tailOnTop = true;
    int m_tailX = kTailInset;
};

// Watches the application's events for tooltip requests inside balloon panels and for what
// ends a balloon on screen.
class CBalloonFilter : public QObject {
public:
    CBalloonFilter() {
        m_expiry.setSingleShot(true);
        QObject::connect(&m_expiry, &QTimer::timeout, this, [this] { Hide(); });
    }
    ~CBalloonFilter() override { delete m_window.data(); }

    QWidget* Shown() const { return m_window && m_window->isVisible() ? m_window.data() : nullptr; }

    void Hide() {
        m_expiry.stop();
        m_target = nullptr;
        if (m_window) m_window->hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ToolTip:
                return OnToolTip(watched, static_cast<QHelpEvent*>(event));
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::WindowDeactivate:
                if (Shown()) Hide();
                break;
            case QEvent::Leave:
            case QEvent::Hide:
                if (Shown() && watched == m_target) Hide();
                break;
            case QEvent::MouseMove:
                if (Shown() && (!m_target || !m_target->rect().contains(
                                                 m_target->mapFromGlobal(QCursor::pos()))))
                    Hide();
                break;
            default:
                break;
        }
        return false;
    }

private:
    bool OnToolTip(QObject* watched, QHelpEvent* event) {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!InBalloonPanel(widget)) return false;
        // Without a tip of its own the request goes on to the parent, which comes here too.
        const QString text = widget->toolTip();
        if (text.isEmpty()) return false;
        QToolTip::hideText();
        if (!m_window) m_window = new CBalloonWindow();
        m_target = widget;
        m_window->ShowAt(event->globalPos(), text);
        m_expiry.start(ShowTime(text));
        event->accept();
        return true;
    }

    // Parents up to the window: as deep as the widget tree, never the data.
    static bool InBalloonPanel(const QWidget* widget) {
        for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (HasBalloonToolTips(w)) return true;
        return false;
    }

    QPointer<CBalloonWindow> m_window;
    QPointer<QWidget> m_target;
    QTimer m_expiry;
};

CBalloonFilter* Filter(bool create) {
    static QPointer<CBalloonFilter> filter;
    if (!filter && create && qApp) {
        filter = new CBalloonFilter();
        // Goes with the application, after the last window.
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
    return filter;
}

}  // namespace

void SetBalloonToolTips(QWidget* panel, bool balloon) {
    if (!panel) return;
    panel->setProperty(kBalloonProperty, balloon);
    if (balloon) Filter(true);
}

bool HasBalloonToolTips(const QWidget* panel) {
    return panel && panel->property(kBalloonProperty).toBool();
}

QWidget* ShownBalloonToolTip() {
    CBalloonFilter* filter = Filter(false);
    return filter ? filter->Shown() : nullptr;
}

void HideBalloonToolTip() {
    if (CBalloonFilter* filter = Filter(false)) filter->Hide();
}

}  // namespace tavrik
