// The status bar at the bottom of the frame: nine fixed panes for the connection, the
// communication, the data source and set, modified in device, direct mode, diagnosis and
// a free text.
#pragma once

#include <QString>

namespace tavrik {

class IStatusArea {
public:
    virtual ~IStatusArea() = default;
    virtual void SetStatusText(const QString& text) = 0;    // pane 8
    virtual void SetConnectionState(int state) = 0;         // pane 0
    virtual void SetDataSetState(int state) = 0;            // pane 3
    virtual void SetDataSource(int source) = 0;             // pane 2
    virtual void SetDiagnosisState(int state) = 0;          // pane 6
    virtual void SetCommunicating(bool communicating) = 0;  // pane 1
    virtual void SetModifiedInDevice(bool modified) = 0;    // pane 4
    virtual void SetDirectMode(bool directMode) = 0;        // pane 5
};

}  // namespace tavrik
