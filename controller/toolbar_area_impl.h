// The toolbar area of the frame: its buttons, their images and tooltips.
#pragma once

#include "tavrik/controller/toolbar_area.h"

#include "tavrik/model/internal_update_ui.h"
#include "tavrik/model/window_visibility.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QImage;
class QToolBar;
class QWidget;

namespace tavrik {

class IUIController;
class ITextResource;

class CToolbarArea : public IInternalUpdateUI, public IToolbarArea, public IWindowVisibility {
public:
    CToolbarArea();
    ~CToolbarArea() override;

    QWidget* Create(QWidget* parent);
    QWidget* GetWindow() const;
    void SetController(IUIController* controller);
    void SetTextResource(ITextResource* textResource);
    int GetHeight() const;

    // IInternalUpdateUI: ignores every update.
    void UpdateUI(int kind, const QString& xml) override;
    // IToolbarArea
    void AddIconButton(int commandId, const QIcon& icon, int type, const QString& tooltip) override;
    void AddResourceButton(int commandId, quint16 bitmapResourceId, int type,
                           const QString& tooltip) override;
    void AddFileButton(int commandId, const QString& bitmapPath, int type,
                       const QString& tooltip) override;
    void RemoveButton(int commandId) override;
    void EnableButton(int commandId, bool enable) override;
    void AddSeparator() override;
    bool GetTooltipText(int commandId, QString* text) override;
    // IWindowVisibility
    void SetVisible(bool visible) override;
    bool IsVisible() override;

    // The longest tooltip kept whole; a longer one keeps this many characters plus "...".
    static constexpr int kMaxTooltipLength = 255;
    // The numbered text shown as the tooltip of a disabled button.
    static constexpr unsigned int kDisabledTooltipText = 27;
    // Where AddResourceButton finds the bitmap of our own with that id (a Qt resource path).
    static QString ResourceBitmapPath(quint16 bitmapResourceId);

private:
    struct ToolButton {
        int commandId = 0;
        int imageIndex = 0;
        int textIndex = 0;
        QPointer<QAction> action;
    };

    void AddBitmapButton(int commandId, const QImage& bitmap, int type, const QString& tooltip);
    void AddButton(int commandId, int imageIndex, int type, const QString& tooltip);
    const ToolButton* FindButton(int commandId) const;
    void OnTriggered(QAction* action, bool checked);

    QPointer<QToolBar> m_toolbar;
    IUIController* m_controller = nullptr;
    ITextResource* m_textResource = nullptr;
    bool m_visible = true;
    int m_height = 0;
    QList<QIcon> m_images;
    // The toolbar's string list: never shrinks, buttons refer to it by position.
    QStringList m_tooltips;
    std::vector<ToolButton> m_buttons;
};

}  // namespace tavrik
