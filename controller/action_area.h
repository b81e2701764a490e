#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

namespace tavrik {

/// The row of action buttons (Help, OK, Cancel, ...) with an optional caption or logo.
/// The frame owns it (IUIController::GetActionArea); the edit model fills it and each click
/// comes back as a CActionEvent with the button's action id.
class TAVRIK_UI_EXPORT IActionArea {
public:
    virtual ~IActionArea() = default;
    /// Enables or disables one button; an unknown id does nothing.
    virtual void EnableButton(int actionId, bool enable) = 0;
    /// Enables or disables every button.
    virtual void EnableAllButtons(bool enable) = 0;
    /// alignment: 1 = left group, 0 = right group, anything else = never moved by the layout.
    /// Adds a button at a place of its own; false when the id is taken or the area has no window.
    virtual bool AddButtonAt(int actionId, const QString& text, int alignment,
                             const QRect& rect) = 0;
    /// AddButtonAt in the standard button size.
    virtual bool AddButton(int actionId, const QString& text, int alignment) = 0;
    /// Removes the button; false for an unknown id.
    virtual bool RemoveButton(int actionId) = 0;
    /// Shows the picture file as the logo, scaled down to the area's height, its
    /// top-left pixel's colour transparent; false when it cannot be read.
    virtual bool SetLogoFromFile(const QString& path) = 0;
    /// Shows a caption in place of the logo.
    virtual bool SetCaption(const QString& text, const QFont& font, const QColor& colour) = 0;
    /// Removes every button.
    virtual void RemoveAllButtons() = 0;
    /// Renames a button; false for an unknown id.
    virtual bool SetButtonText(const QString& text, int actionId) = 0;
};

}  // namespace tavrik
