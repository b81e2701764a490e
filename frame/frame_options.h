// The command line of tavrik-frame.
#pragma once

#include "frame/frame_host.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tavrik {

// "WIDTHxHEIGHT" in pixels, each from 1 to 99999, as --size takes it.
bool ParseFrameSize(const QString& text, QSize* size);
// Unattended runs take either a script or a screenshot; false with the error for both.
bool CheckScriptOrScreenshot(const QString& script, const QString& screenshot, QString* error);
// The value of the option at *index, given as "--name=value" or as the next argument (then
// *index moves past it); *name loses its "=value". False with the error for a name that is
// not in withValue or a value that is missing.
bool ReadOptionValue(const QStringList& arguments, const QStringList& withValue, qsizetype* index,
                     QString* name, QString* value, QString* error);

class CFrameOptions {
public:
    // Parses the arguments after the program name. False with a one-line `error` for an
    // unknown option, a missing or malformed value.
    bool Parse(const QStringList& arguments, QString* error);
    static QString Usage();
    // What the host needs of these options; the component is the caller's.
    CFrameHostSettings HostSettings() const;

    QString component;   // a ProgID or a library path; empty = the default component
    QString dtmProfile;  // empty = the built-in device
    QString trace;       // a file, "-" for standard output, empty = no trace
    QString invokeId = QStringLiteral("{6E0C2A71-93D4-4B58-A1F3-5D7B9E2C4A60}");
    std::uint32_t functionId = 1;
    QString screenshot;  // a PNG to write, then close the UI and exit
    QString script;      // commands to run once the UI is shown, then exit
    QSize size;          // invalid = the control's own extent
    QList<int> press;    // action buttons to click once the UI is shown, in order
    bool help = false;
};

}  // namespace tavrik
