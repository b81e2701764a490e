#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QIcon>
#include <QString>
#include <QtGlobal>

namespace tavrik {

/// The toolbar above the views: icon buttons of three types with tooltips.
/// The frame owns it (IUIController::GetToolbarArea); the edit model fills it and each click
/// comes back as a CActionEvent with the button's command id and check state.
class TAVRIK_UI_EXPORT IToolbarArea {
public:
    virtual ~IToolbarArea() = default;
    /// type 0: check button, checked; 1: check button; 2: push button; other: disabled push button.
    /// Adds a button with an icon.
    virtual void AddIconButton(int commandId, const QIcon& icon, int type,
                               const QString& tooltip) = 0;
    /// Adds a button with a bitmap of the library's own resources.
    virtual void AddResourceButton(int commandId, quint16 bitmapResourceId, int type,
                                   const QString& tooltip) = 0;
    /// Adds a button with a bitmap file, read as files from outside are.
    virtual void AddFileButton(int commandId, const QString& bitmapPath, int type,
                               const QString& tooltip) = 0;
    /// Removes the button; an unknown id does nothing.
    virtual void RemoveButton(int commandId) = 0;
    /// Enables or disables the button; an unknown id does nothing.
    virtual void EnableButton(int commandId, bool enable) = 0;
    /// Adds a separator after the buttons so far.
    virtual void AddSeparator() = 0;
    /// Fills *text with the tooltip of the button; false when there is none.
    virtual bool GetTooltipText(int commandId, QString* text) = 0;
};

}  // namespace tavrik
