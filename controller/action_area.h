// The row of action buttons (Help, OK, Cancel, ...) with an optional caption or logo.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

namespace tavrik {

class IActionArea {
public:
    virtual ~IActionArea() = default;
    virtual void EnableButton(int actionId, bool enable) = 0;
    virtual void EnableAllButtons(bool enable) = 0;
    // alignment: 1 = left group, 0 = right group, anything else = never moved by the layout.
    virtual bool AddButtonAt(int actionId, const QString& text, int alignment,
                             const QRect& rect) = 0;
    virtual bool AddButton(int actionId, const QString& text, int alignment) = 0;
    virtual bool RemoveButton(int actionId) = 0;
    virtual bool SetLogoFromFile(const QString& path) = 0;
    virtual bool SetCaption(const QString& text, const QFont& font, const QColor& colour) = 0;
    virtual void RemoveAllButtons() = 0;
    virtual bool SetButtonText(const QString& text, int actionId) = 0;
};

}  // namespace tavrik
