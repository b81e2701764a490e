// A vertical two-pane splitter: navigation tree on the left, the active view on the right.
// Dragging shows a tracking bar; the panes are resized when the button is released.
#pragma once

#include <QPointer>

class QWidget;

namespace tavrik {

class CSplitterWidget;
class CSplitterBar;

class CFdtSplitterWindow {
public:
    enum Pane { kLeftPane = 0, kRightPane = 1, kNoPane = -1 };

    CFdtSplitterWindow();
    ~CFdtSplitterWindow();
    CFdtSplitterWindow(const CFdtSplitterWindow&) = delete;
    CFdtSplitterWindow& operator=(const CFdtSplitterWindow&) = delete;

    QWidget* Create(QWidget* parent);
    QWidget* GetWindow() const;

    void SetPane(int pane, QWidget* window);
    QWidget* GetPane(int pane) const;
    // kNoPane = both panes; kLeftPane / kRightPane = only that one is shown.
    void SetSinglePaneMode(int pane);
    int GetSinglePaneMode() const;
    void SetDefaultActivePane(int pane);
    // Divider position in pixels from the left edge; kept within the panes; a negative
    // position puts it in the middle.
    void SetSplitterPos(int position);
    int GetSplitterPos() const;
    // Recomputes the pane geometry from the window size and the divider.
    void UpdateLayout();

    // Width of the bar between the panes, in pixels.
    static constexpr int kBarWidth = 4;

private:
    friend class CSplitterWidget;
    friend class CSplitterBar;

    // Called back by the window and its bar.
    void OnResized();
    void OnFocusIn();
    void OnBarDragged(int position);
    // The room the divider can move in: client width minus the bar.
    int AvailableWidth() const;
    int ClampPosition(int position) const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_bar;
    QPointer<QWidget> m_panes[2];
    int m_singlePane = kNoPane;
    int m_defaultPane = kNoPane;
    // -1 until set: the first layout with a width then puts the divider in the middle.
    int m_position = -1;
    // The divider's share of the available width, kept across resizes; negative while the
    // window has had no width to measure it against.
    double m_proportion = -1.0;
};

}  // namespace tavrik
