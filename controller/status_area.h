#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// The status bar at the bottom of the frame: nine fixed panes for the connection, the
/// communication, the data source and set, modified in device, direct mode, diagnosis and
/// a free text.
/// The frame owns it (IUIController::GetStatusArea); the DTM link sets the connection and data
/// set states from the DTM information, the edit model the rest.
class TAVRIK_UI_EXPORT IStatusArea {
public:
    virtual ~IStatusArea() = default;
    /// The free text of the last pane.
    virtual void SetStatusText(const QString& text) = 0;    // pane 8
    /// 0 online, 1 offline, 2 going online, 3 going offline, 4 aborted; any other value shows
    /// offline.
    virtual void SetConnectionState(int state) = 0;         // pane 0
    /// 0 default, 1 valid modification, 2 invalid modification, 3 all data loaded; any other
    /// value shows the default.
    virtual void SetDataSetState(int state) = 0;            // pane 3
    /// 1 data set, 2 data set locked, 3 device, 4 device locked; any other value clears it.
    virtual void SetDataSource(int source) = 0;             // pane 2
    /// 1 failure, 2 functional check, 3 out of range, 4 maintenance required, 5 OK; any other
    /// value clears it.
    virtual void SetDiagnosisState(int state) = 0;          // pane 6
    /// Shows that the DTM talks to the device; the icon goes a moment after the last call with
    /// false, so that back-to-back calls do not make it flicker.
    virtual void SetCommunicating(bool communicating) = 0;  // pane 1
    /// Shows or clears the icons of data modified in the device and of direct mode.
    ///@{
    virtual void SetModifiedInDevice(bool modified) = 0;    // pane 4
    virtual void SetDirectMode(bool directMode) = 0;        // pane 5
    ///@}
};

}  // namespace tavrik
