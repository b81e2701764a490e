// The action area of the frame: the buttons' row, its caption or logo and their layout.
#pragma once

#include "tavrik/controller/action_area.h"

#include "tavrik/model/internal_update_ui.h"
#include "tavrik/model/window_visibility.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>

#include <vector>

class QEvent;
class QPainter;
class QPushButton;
class QWidget;

namespace tavrik {

class IUIController;

class CActionArea : public IInternalUpdateUI, public IActionArea, public IWindowVisibility {
public:
    CActionArea();
    ~CActionArea() override;

    QWidget* Create(QWidget* parent);
    QWidget* GetWindow() const;
    void SetController(IUIController* controller);
    int GetHeight() const;

    // IInternalUpdateUI: ignores every update.
    void UpdateUI(int kind, const QString& xml) override;
    // IActionArea
    void EnableButton(int actionId, bool enable) override;
    void EnableAllButtons(bool enable) override;
    bool AddButtonAt(int actionId, const QString& text, int alignment, const QRect& rect) override;
    bool AddButton(int actionId, const QString& text, int alignment) override;
    bool RemoveButton(int actionId) override;
    bool SetLogoFromFile(const QString& path) override;
    bool SetCaption(const QString& text, const QFont& font, const QColor& colour) override;
    void RemoveAllButtons() override;
    bool SetButtonText(const QString& text, int actionId) override;
    // IWindowVisibility
    void SetVisible(bool visible) override;
    bool IsVisible() override;

    // Where the caption or logo is drawn (window coordinates); for tests and the frame.
    QRect GetLogoRect() const;
    // The height a logo bitmap or caption is fitted to: the area height less 20 pixels.
    int GetLogoHeight() const;

private:
    enum LogoMode { kLogoNone = 0, kLogoCaption = 1, kLogoBitmap = 2 };

    struct ButtonRecord {
        QPointer<QPushButton> button;
        int actionId = 0;
        int alignment = 0;
    };

    ButtonRecord* FindButton(int actionId);
    void Layout();
    void MeasureCaption();
    void Repaint();
    void Paint(QPainter& painter);
    bool OnWindowEvent(QEvent* event);
    void OnButtonClicked(QPushButton* button);

    QPointer<QWidget> m_window;
    // Draws the caption or logo beneath the buttons; fills the window.
    QPointer<QWidget> m_canvas;
    IUIController* m_controller = nullptr;
    bool m_visible = true;
    int m_areaHeight = 0;
    int m_logoHeight = 0;
    std::vector<ButtonRecord> m_buttons;
    QString m_captionText;
    QFont m_captionFont;
    QColor m_captionColour;
    QColor m_transparentColour{0xFF, 0xFF, 0xFF};
    // Already carries the transparent colour as alpha 0.
    QImage m_logo;
    int m_logoMode = kLogoNone;
    QRect m_logoRect{0, 0, 0, 0};
};

}  // namespace tavrik
