// The toolbar above the views: icon buttons of three types with tooltips.
#pragma once

#include <QIcon>
#include <QString>
#include <QtGlobal>

namespace tavrik {

class IToolbarArea {
public:
    virtual ~IToolbarArea() = default;
    // type 0: check button, checked; 1: check button; 2: push button; other: disabled push button.
    virtual void AddIconButton(int commandId, const QIcon& icon, int type,
                               const QString& tooltip) = 0;
    virtual void AddResourceButton(int commandId, quint16 bitmapResourceId, int type,
                                   const QString& tooltip) = 0;
    virtual void AddFileButton(int commandId, const QString& bitmapPath, int type,
                               const QString& tooltip) = 0;
    virtual void RemoveButton(int commandId) = 0;
    virtual void EnableButton(int commandId, bool enable) = 0;
    virtual void AddSeparator() = 0;
    // Fills *text with the tooltip of the button; false when there is none.
    virtual bool GetTooltipText(int commandId, QString* text) = 0;
};

}  // namespace tavrik
