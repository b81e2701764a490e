// The status area of the frame: its nine panes, the state texts they map and the timer that
// clears the communication icon.
#pragma once

#include "tavrik/controller/status_area.h"

#include "tavrik/model/internal_update_ui.h"
#include "tavrik/model/window_visibility.h"

#include <QPointer>
#include <QString>

#include <array>

class QLabel;
class QTimer;
class QWidget;

namespace tavrik {

class ITextResource;

class CStatusArea : public IInternalUpdateUI, public IStatusArea, public IWindowVisibility {
public:
    CStatusArea();
    ~CStatusArea() override;

    // Creates the status bar as a visible child of `parent`; answers its window.
    QWidget* Create(QWidget* parent);
    QWidget* GetWindow() const;
    void SetTextResource(ITextResource* textResource);
    // Maps the DTM's state texts ("Online", "validModified", ...) to the numeric states.
    void SetConnectionStateText(const QString& text);
    void SetDataSetStateText(const QString& text);
    int GetHeight() const;
    void Move(int x, int y, int width, int height, bool repaint);

    // IInternalUpdateUI
    void UpdateUI(int kind, const QString& xml) override;
    // IStatusArea
    void SetStatusText(const QString& text) override;
    void SetConnectionState(int state) override;
    void SetDataSetState(int state) override;
    void SetDataSource(int source) override;
    void SetDiagnosisState(int state) override;
    void SetCommunicating(bool communicating) override;
    void SetModifiedInDevice(bool modified) override;
    void SetDirectMode(bool directMode) override;
    // IWindowVisibility
    void SetVisible(bool visible) override;
    bool IsVisible() override;

    // Pane geometry: nine panes, identifiers 500 to 508, each widget named "pane<id>".
    static constexpr int kPaneCount = 9;
    static constexpr int kFirstPaneId = 500;
    // Space between two panes; it counts into the right edge of the pane after it.
    static constexpr int kPaneGap = 2;
    // How long the communication icon outlives the last SetCommunicating(true).
    static constexpr int kCommunicationClearDelayMs = 100;

    // Read back for the frame's widget dump and the tests: what a pane shows. The icon id is
    // the one last set (0 for none), whether or not the icon cache had a picture for it.
    QString GetPaneText(int index) const;
    QString GetPaneToolTip(int index) const;
    unsigned int GetPaneIconId(int index) const;
    bool IsCommunicationClearPending() const;

private:
    struct Pane {
        QPointer<QWidget> frame;
        QPointer<QLabel> icon;
        QPointer<QLabel> text;
        unsigned int iconId = 0;
        // As given; the frame's tooltip carries it escaped.
        QString toolTip;
    };

    QString UiText(unsigned int number) const;
    Pane* PaneAt(int index);
    void ClearPane(int index);
    void SetPaneIcon(int index, unsigned int iconId);
    void SetPaneText(int index, const QString& text);
    void SetPaneToolTip(int index, const QString& text);
    void OnCommunicationTimer();

    QPointer<QWidget> m_statusBar;
    QPointer<QTimer> m_communicationTimer;
    std::array<Pane, kPaneCount> m_panes;
    ITextResource* m_textResource = nullptr;
    bool m_visible = true;
    int m_height = 0;  // natural height, measured at creation
};

}  // namespace tavrik
