// The command line of tavrik-preview.
#pragma once

#include "shell/frame_options.h"

#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tavrik {

class CPreviewOptions {
public:
    // Parses the arguments after the program name. False with a one-line `error` for an
    // unknown option, a missing or malformed value, or a layout description missing or
    // given twice.
    bool Parse(const QStringList& arguments, QString* error);
    static QString Usage();

    QString layout;       // the layout description to show
    QString device;       // an EDS or DCF whose parameters are shown instead of a layout
    QString writeLayout;  // where the layout made from --device is written; empty = nowhere
    QString controlData;  // empty = no control data
    QString events;       // a file, "-" for standard output, empty = events are not written
    QMap<QString, QString> rejects;  // tag -> the message its events fail with
    QString dtmProfile;              // empty = the built-in device
    QString script;                  // commands to run once the UI is shown, then exit
    QString screenshot;              // a PNG to write, then close the UI and exit
    QSize size;                      // invalid = the control's own extent
    bool check = false;              // only tell what is wrong with the description (and the data)
    bool watch = false;              // show the files again whenever they change
    bool timing = false;             // say when the UI was shown and released, then exit
    bool help = false;
    bool version = false;
};

}  // namespace tavrik
