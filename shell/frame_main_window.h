// The frame's top-level window. Closing it asks the host first: the control may keep it
// open by refusing to be released.
#pragma once

#include <QMainWindow>

#include <functional>

namespace tavrik {

class CFrameMainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit CFrameMainWindow(QWidget* parent = nullptr);

    // Called when the person closes the window; answers whether it may close now.
    void SetCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<bool()> m_closeHandler;
};

}  // namespace tavrik
