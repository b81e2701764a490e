// The command line of tavrik-frame.
#pragma once

#include "shell/frame_host.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tavrik {

// The largest control --size and the script's resize give, in pixels on each side: more than
// any screen shows, and a picture of the window stays near the 64 MiB that pictures may take.
inline constexpr int kMaxFrameSide = 4096;

// "WIDTHxHEIGHT" in pixels, each from 1 to kMaxFrameSide, as --size takes it.
bool ParseFrameSize(const QString& text, QSize* size);
// The error for a --size value that ParseFrameSize does not take.
QString FrameSizeError(const QString& text);
// Whether --language takes `text`: a language Qt knows, as a code ("de", "en") with a
// territory or script if wanted ("de_DE", "de-AT", "sr_Latn"); else false with the error.
bool CheckFrameLanguage(const QString& text, QString* error);

// The command line is read once, before Qt starts, so that every mistake in it is answered
// without a display. Qt's own options (kQtOptionsWithValue, kQtOptions) are passed over,
// with their values; Qt takes them when the application object is made.
extern const QStringList kQtOptionsWithValue;  // "-platform NAME", ...
extern const QStringList kQtOptions;           // "-reverse", ...
// The arguments after the program name.
QStringList RawArguments(int argc, char** argv);
// Unattended runs take one of a script, a screenshot or --timing, which each close the UI
// their own way; false with the error for more than one.
bool CheckUnattendedModes(const QString& script, const QString& screenshot, bool timing,
                          QString* error);
// What --timing says in the option lists of --help.
extern const char* const kTimingUsage;
// The value of the option at *index, given as "--name=value" or as the next argument (then
// *index moves past it); *name loses its "=value". One of Qt's options is passed over with
// its value: true with *name empty. False with the error for any other name not in
// withValue, or a value that is missing.
bool ReadOptionValue(const QStringList& arguments, const QStringList& withValue, qsizetype* index,
                     QString* name, QString* value, QString* error);
// Whether the script and the profile the program is to read are regular files of at most
// 16 MiB that it may read, asked of the file system alone; false with the one-line error
// their reader would give and the program's exit status for it. They are read later, once.
bool CheckInputFiles(const QString& script, const QString& profile, QString* error,
                     int* exitCode);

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
    QString deviceFile;  // an EDS or DCF the demo DTM becomes; empty = the profile's device
    QString trace;       // a file, "-" for standard output, empty = no trace
    QString invokeId = QStringLiteral("{6E0C2A71-93D4-4B58-A1F3-5D7B9E2C4A60}");
    FrameFunction function = FrameFunction::Export;  // the function shown first
    std::optional<std::uint32_t> functionId;  // nothing = the first function's own id
    QString screenshot;  // a PNG to write, then close the UI and exit
    QString script;      // commands to run once the UI is shown, then exit
    QSize size;          // invalid = the control's own extent
    QList<int> press;    // action buttons to click once the UI is shown, in order
    QString language;    // "de", "en_GB", ...; empty = the locale's
    bool timing = false;  // say when the UI was shown and released, then exit
    bool help = false;
    bool version = false;
};

}  // namespace tavrik
