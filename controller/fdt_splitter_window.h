// A vertical two-pane splitter: navigation tree on the left, the active view on the right.
// Dragging shows a tracking bar; the panes are resized when the button is released.
#pragma once

#include <QPointer>

class QWidget;

namespace tavrik {

class CFdtSplitterWindow {
public:
    enum Pane { kLeftPane = 0, kRightPane = 1, kNoPane = -1 };

    CFdtSplitterWindow();
    ~CFdtSplitterWindow();

    QWidget* Create(QWidget* parent);
    QWidget* GetWindow() const;

    void SetPane(int pane, QWidget* window);
    QWidget* GetPane(int pane) const;
    // kNoPane = both panes; kLeftPane / kRightPane = only that one is shown.
    void SetSinglePaneMode(int pane);
    int GetSinglePaneMode() const;
    void SetDefaultActivePane(int pane);
    // Divider position in pixels from the left edge; kept within the panes.
    void SetSplitterPos(int position);
    int GetSplitterPos() const;
    // Recomputes the pane geometry from the window size and the divider.
    void UpdateLayout();

private:
    // (members: the implementation's)
};

}  // namespace tavrik
