/*
 * A plain controller object arranges a frame widget, a bar and up to two panes, and keeps the
 * divider both in pixels and as a share of the width. Resizes, focus and finished drags come in
 * from the widgets; they or the public setters change that state, and UpdateLayout turns it into
 * geometry. Create has to come before SetPane, because a pane is moved into the window only if the
 * window already exists. The widgets are held through QPointer, so the widget tree may destroy
 * them before the controller goes.
 */
#include "tavrik/controller/fdt_splitter_window.h"

#include "tavrik/controller/accessible_roles.h"

#include <qdrawutil.h>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QWidget>

#include <algorithm>

namespace tavrik {

// The splitter's own window: a sunken frame whose client area holds the two panes and the
// bar. It only reports resizes and focus to its owner; the owner keeps all state.
class CSplitterWidget : public QFrame {
public:
    CSplitterWidget(CFdtSplitterWindow* owner, QWidget* parent) : QFrame(parent), m_owner(owner) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setObjectName(QStringLiteral("FdtSplitterWindow"));
    }
    // After this the window outlives its controller as a bare frame: resize and focus events stop
    // at QFrame, and the bar finds no owner and ignores drags.
    void Detach() { m_owner = nullptr; }
    CFdtSplitterWindow* Owner() const { return m_owner; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        if (m_owner) m_owner->OnResized();
    }
    void focusInEvent(QFocusEvent* event) override {
        QFrame::focusInEvent(event);
        if (m_owner) m_owner->OnFocusIn();
    }

private:
    CFdtSplitterWindow* m_owner;
};

// The bar between the panes. A drag only moves a tracking line; the divider itself moves
// once, when the button is released, so the views are not re-laid out on every mouse move.
class CSplitterBar : public QWidget {
public:
    explicit CSplitterBar(CSplitterWidget* splitter) : QWidget(splitter), m_splitter(splitter) {
        setCursor(Qt::SplitHCursor);
        setObjectName(QStringLiteral("FdtSplitterBar"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        m_dragging = true;
        m_moved = false;
        // The distance from the bar's left edge to the grabbed point, taken off again on each move
        // so that the line does not jump to the mouse.
        m_grabOffset = qRound(event->position().x());
        m_trackPosition = Owner() ? Owner()->GetSplitterPos() : 0;
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        CFdtSplitterWindow* owner = Owner();
        if (!m_dragging || !owner) return;
        // The bar stays put during a drag, so mapping through it gives steady splitter
        // coordinates. With the client's left at 1 and the divider at 200, the bar starts at 201;
        // grabbed at 3 and dragged to bar x 53, the mouse is at 254 and the new position is 254 -
        // 3 - 1 = 250.
        const int xInSplitter = mapToParent(event->position().toPoint()).x();
        const int clientLeft = m_splitter->contentsRect().left();
        m_trackPosition = owner->ClampPosition(xInSplitter - m_grabOffset - clientLeft);
        m_moved = true;
        ShowTrackingBar();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !m_dragging) return;
        m_dragging = false;
        if (m_tracker) m_tracker->hide();
        // A click without a move must not reach the owner, which would recompute the stored share
        // from the rounded pixel position.
        if (m_moved && Owner()) Owner()->OnBarDragged(m_trackPosition);
    }

    // A double click on the bar deliberately changes nothing; the default would treat it as
    // a second press.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    CFdtSplitterWindow* Owner() const { return m_splitter ? m_splitter->Owner() : nullptr; }

    void ShowTrackingBar() {
        // Made on the first move and owned by the splitter; as a sibling of the panes it has to be
        // raised above them.
        if (!m_tracker) m_tracker = new QRubberBand(QRubberBand::Line, m_splitter);
        const QRect client = m_splitter->contentsRect();
        m_tracker->setGeometry(client.left() + m_trackPosition, client.top(),
                               CFdtSplitterWindow::kBarWidth, client.height());
        m_tracker->show();
        m_tracker->raise();
    }

    QPointer<CSplitterWidget> m_splitter;
    QPointer<QRubberBand> m_tracker;
    bool m_dragging = false;
    bool m_moved = false;
    int m_grabOffset = 0;
    int m_trackPosition = 0;
};

namespace {

bool IsPane(int pane) {
    return pane == CFdtSplitterWindow::kLeftPane || pane == CFdtSplitterWindow::kRightPane;
}

}  // namespace

CFdtSplitterWindow::CFdtSplitterWindow() = default;

CFdtSplitterWindow::~CFdtSplitterWindow() {
    // The window belongs to the widget tree and may outlive this object.
    if (auto* splitter = static_cast<CSplitterWidget*>(m_window.data())) splitter->Detach();
}

QWidget* CFdtSplitterWindow::Create(QWidget* parent) {
    if (m_window) return m_window;
    // A panel to a screen reader, not a window of its own; the views and controls inside
    // come later and find the roles in place.
    InstallAccessibleRoles();
    auto* splitter = new CSplitterWidget(this, parent);
    // Stored before show(), which can deliver a resize straight away; OnResized needs the window
    // to measure the width.
    m_window = splitter;
    m_bar = new CSplitterBar(splitter);
    splitter->show();
    UpdateLayout();
    return splitter;
}

QWidget* CFdtSplitterWindow::GetWindow() const {
    return m_window;
}

void CFdtSplitterWindow::SetPane(int pane, QWidget* window) {
    if (!IsPane(pane)) return;
    m_panes[pane] = window;
    if (window && m_window && window->parentWidget() != m_window) {
        // Read before setParent, which hides the widget; a pane that was hidden stays hidden.
        const bool wasVisible = window->isVisible();
        window->setParent(m_window);
        if (wasVisible) window->show();
    }
    if (m_bar) m_bar->raise();
    UpdateLayout();
}

QWidget* CFdtSplitterWindow::GetPane(int pane) const {
    return IsPane(pane) ? m_panes[pane].data() : nullptr;
}

void CFdtSplitterWindow::SetSinglePaneMode(int pane) {
    if (pane == kNoPane) {
        if (m_singlePane != kNoPane) {
            // 1 - pane is the other pane: 0 gives 1 and 1 gives 0.
            if (QWidget* hidden = m_panes[1 - m_singlePane]) hidden->show();
        }
        m_singlePane = kNoPane;
    } else {
        if (!IsPane(pane)) return;
        if (QWidget* shown = m_panes[pane]; shown && !shown->isVisible()) shown->show();
        if (QWidget* other = m_panes[1 - pane]) other->hide();
        // The shown pane also becomes the one that receives the focus, and remains so after both
        // panes return.
        m_defaultPane = pane;
        m_singlePane = pane;
    }
    UpdateLayout();
}

int CFdtSplitterWindow::GetSinglePaneMode() const {
    return m_singlePane;
}

void CFdtSplitterWindow::SetDefaultActivePane(int pane) {
    if (IsPane(pane) || pane == kNoPane) m_defaultPane = pane;
}

void CFdtSplitterWindow::SetSplitterPos(int position) {
    const int available = AvailableWidth();
    // The position is kept unclamped here. If 300 is set early and the client then becomes 504
    // wide, OnResized finds 500 available, keeps 300 and records a share of 0.6.
    if (available <= 0) {
        // Nothing to measure against yet: the first resize with a width places it.
        m_position = position < 0 ? -1 : position;
        m_proportion = -1.0;
        return;
    }
    m_position = ClampPosition(position < 0 ? available / 2 : position);
    m_proportion = double(m_position) / available;
    UpdateLayout();
}

int CFdtSplitterWindow::GetSplitterPos() const {
    return m_position;
}

void CFdtSplitterWindow::UpdateLayout() {
    if (!m_window) return;
    const QRect client = m_window->contentsRect();
    if (m_singlePane != kNoPane) {
        if (QWidget* pane = m_panes[m_singlePane]) pane->setGeometry(client);
        if (m_bar) m_bar->hide();
        return;
    }
    const int available = AvailableWidth();
    // An unset divider is centred for this layout only, without storing it. A client 504 wide
    // leaves 500, so the bar starts at 250 and the right pane at 254, 250 wide.
    const int position = m_position < 0 ? std::max(0, available / 2) : ClampPosition(m_position);
    const int rightLeft = position + kBarWidth;
    if (QWidget* left = m_panes[kLeftPane])
        left->setGeometry(client.left(), client.top(), position, client.height());
    if (m_bar) {
        m_bar->setGeometry(client.left() + position, client.top(), kBarWidth, client.height());
        m_bar->show();
    }
    if (QWidget* right = m_panes[kRightPane])
        right->setGeometry(client.left() + rightLeft, client.top(),
                           std::max(0, client.width() - rightLeft), client.height());
}

void CFdtSplitterWindow::OnResized() {
    const int available = AvailableWidth();
    if (available > 0) {
        if (m_proportion >= 0.0) {
            // Worked out from the unchanged share, so rounding does not build up: 250 of 1000
            // becomes 150 of 600 and 250 again at 1000. This runs in single-pane mode too, so the
            // divider is in place when both panes return.
            m_position = ClampPosition(qRound(m_proportion * available));
        } else {
            m_position = ClampPosition(m_position < 0 ? available / 2 : m_position);
            m_proportion = double(m_position) / available;
        }
    }
    UpdateLayout();
}

void CFdtSplitterWindow::OnFocusIn() {
    if (!IsPane(m_defaultPane)) return;
    QWidget* pane = m_panes[m_defaultPane];
    if (pane && pane->isVisible()) pane->setFocus();
}

void CFdtSplitterWindow::OnBarDragged(int position) {
    const int available = AvailableWidth();
    if (available <= 0) return;
    m_position = ClampPosition(position);
    m_proportion = double(m_position) / available;
    UpdateLayout();
    // The view repaints in its new size at once rather than piecewise as exposed.
    if (QWidget* right = m_panes[kRightPane]; right && right->isVisible()) right->update();
}

int CFdtSplitterWindow::AvailableWidth() const {
    // Negative when the client is narrower than the bar; callers that divide by it first check
    // that it is above zero.
    return m_window ? m_window->contentsRect().width() - kBarWidth : 0;
}

int CFdtSplitterWindow::ClampPosition(int position) const {
    // The inner max keeps the upper bound from falling below 0, for which std::clamp is undefined.
    // Without a usable width every position becomes 0.
    return std::clamp(position, 0, std::max(0, AvailableWidth()));
}

}  // namespace tavrik
