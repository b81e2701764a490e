// The row of action buttons (Help, OK, Cancel, ...) with an optional caption or logo.
#pragma once

#include "model/internal_update_ui.h"
#include "model/window_visibility.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

namespace tavrik {

class IUIController;

class IActionArea {
public:
    virtual ~IActionArea() = default;
    virtual void EnableButton(int actionId, bool enable) = 0;
    virtual void EnableAllButtons(bool enable) = 0;
    // alignment: 1 = left group, 0 = right group, anything else = never moved by the layout.
    virtual bool AddButtonAt(int actionId, const QString& text, int alignment, const QRect& rect) = 0;
    virtual bool AddButton(int actionId, const QString& text, int alignment) = 0;
    virtual bool RemoveButton(int actionId) = 0;
    virtual bool SetLogoFromFile(const QString& path) = 0;
    virtual bool SetCaption(const QString& text, const QFont& font, const QColor& colour) = 0;
    virtual void RemoveAllButtons() = 0;
    virtual bool SetButtonText(const QString& text, int actionId) = 0;
};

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

private:
    // (members: the implementation's)
};

}  // namespace tavrik
