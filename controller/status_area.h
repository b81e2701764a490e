// The status bar at the bottom of the frame: nine fixed panes for the connection, the
// communication, the data source and set, modified in device, direct mode, diagnosis and
// a free text.
#pragma once

#include "model/internal_update_ui.h"
#include "model/window_visibility.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace tavrik {

class ITextResource;

class IStatusArea {
public:
    virtual ~IStatusArea() = default;
    virtual void SetStatusText(const QString& text) = 0;     // pane 8
    virtual void SetConnectionState(int state) = 0;          // pane 0
    virtual void SetDataSetState(int state) = 0;             // pane 3
    virtual void SetDataSource(int source) = 0;              // pane 2
    virtual void SetDiagnosisState(int state) = 0;           // pane 6
    virtual void SetCommunicating(bool communicating) = 0;   // pane 1
    virtual void SetModifiedInDevice(bool modified) = 0;     // pane 4
    virtual void SetDirectMode(bool directMode) = 0;         // pane 5
};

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

private:
    // (members: the implementation's)
};

}  // namespace tavrik
