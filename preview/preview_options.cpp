/*
 * Turns the command line into the public fields of the options object and supplies the help text.
 * Parse walks the arguments once, storing each option as it is met, and tests combinations only
 * after the last argument, so the order of options does not matter to those tests. Fields are
 * never reset: Parse expects a fresh object, and after a failure the fields set before it keep
 * their values. Reading option values, parsing the size and the rules for unattended modes are
 * left to helpers used here.
 */
#include "preview/preview_options.h"

namespace tavrik {

// The text is joined from three pieces so that the description of --timing comes from kTimingUsage
// and lands between --size and --version.
QString CPreviewOptions::Usage() {
    return QStringLiteral(
        "Usage: tavrik-preview LAYOUT.xml [OPTION]...\n"
        "  or:  tavrik-preview --device FILE.eds [--write-layout OUT.xml] [OPTION]...\n"
        "  or:  tavrik-preview --check LAYOUT.xml [--data CONTROLDATA.xml]\n"
        "  or:  tavrik-preview --check --device FILE.eds\n"
        "  or:  tavrik-preview --help | --version\n"
        "Options: [--data CONTROLDATA.xml] [--events FILE|-] [--reject TAG=TEXT]...\n"
        "[--dtm PROFILE.json] [--script FILE] [--screenshot FILE] [--size WxH] [--watch]\n"
        "[--timing]\n\n"
        "Shows the layout description in the frame of the component, on the demo DTM.\n"
        "  --device      show the parameters of a device's EDS or DCF instead: a layout\n"
        "                description and control data made from its object dictionary\n"
        "  --write-layout OUT.xml\n"
        "                    write the layout description made from --device to OUT.xml\n"
        "  --check       show nothing: print FILE:LINE: warning|error: text for what the\n"
        "                description (and the data) say that is skipped or refused\n"
        "  --watch       show the description and the data again whenever their files change\n"
        "  --data        ControlData elements the views get when they become active\n"
        "  --events      write every UI event as a JSON line to FILE, '-' for standard output\n"
        "  --reject      answer every event of TAG as failed with the message TEXT (repeatable)\n"
        "  --dtm         a device profile (JSON) over the built-in demo device\n"
        "  --script      run the commands of FILE as a person would, then close and exit\n"
        "  --screenshot  save a PNG of the window, then close as Cancel does and exit\n"
        "  --size        size of the control in pixels instead of its own extent (at most\n"
        "                4096 on each side)\n") +
           QLatin1String(kTimingUsage) +
           QStringLiteral(
               "  --version     the program's name and version\n"
               "Exit status: 0 closed, 1 the UI refused to close in --screenshot, --script or\n"
               "--timing mode, 2 bad arguments or an events file that cannot be written, 4 a\n"
               "layout description, control data or profile that cannot be read or is not\n"
               "valid, 5 a script line that is wrong or cannot be carried out. With --check: 0\n"
               "without errors, 1 with errors.\n");
}

// Stops at the first problem and writes its text through `error` without a null test, so the
// caller must pass a valid string.
bool CPreviewOptions::Parse(const QStringList& arguments, QString* error) {
    // A new option with a value needs an entry here and a branch in the chain below. The chain has
    // no final else, so a name that is listed but has no branch would have its value dropped.
    static const QStringList kWithValue = {
        QStringLiteral("--data"), QStringLiteral("--events"), QStringLiteral("--reject"),
        QStringLiteral("--dtm"),  QStringLiteral("--script"), QStringLiteral("--screenshot"),
        QStringLiteral("--size"), QStringLiteral("--device"), QStringLiteral("--write-layout"),
    };
    bool onlyFiles = false;  // after "--" every argument is the layout description
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        // Only the first "--" is a marker. With `-- -a.xml` the layout becomes "-a.xml", and a
        // second "--" would itself be taken as the layout name.
        if (!onlyFiles && name == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        // Reading goes on after --help, so a later mistake still fails: `--help a.xml b.xml` is
        // refused for its second layout.
        if (!onlyFiles && (name == QLatin1String("--help") || name == QLatin1String("-h"))) {
            help = true;
            continue;
        }
        if (!onlyFiles && name == QLatin1String("--version")) {
            version = true;
            continue;
        }
        if (!onlyFiles && name == QLatin1String("--check")) {
            check = true;
            continue;
        }
        if (!onlyFiles && name == QLatin1String("--watch")) {
            watch = true;
            continue;
        }
        if (!onlyFiles && name == QLatin1String("--timing")) {
            timing = true;
            continue;
        }
        // A lone "-" counts as a layout name, not as an option.
        if (onlyFiles || !name.startsWith(QLatin1Char('-')) || name == QLatin1String("-")) {
            if (!layout.isEmpty()) {
                *error = QStringLiteral("one layout description only, not '%1' as well as '%2'")
                             .arg(name, layout);
                return false;
            }
            layout = name;
            continue;
        }
        QString value;
        // The index and the name go in by pointer, so the helper can step over an argument it used
        // as the value and can change the name.
        if (!ReadOptionValue(arguments, kWithValue, &i, &name, &value, error)) return false;
        // An empty name with a true result leaves no option to store.
        if (name.isEmpty()) continue;
        // An empty field means "not given" in the checks below, so an empty value is refused here.
        if (value.isEmpty()) {
            *error = QStringLiteral("%1 needs a value (see --help)").arg(name);
            return false;
        }
        if (name == QLatin1String("--data")) {
            controlData = value;
        } else if (name == QLatin1String("--events")) {
            events = value;
        } else if (name == QLatin1String("--reject")) {
            // Splits at the first '=', so the text may hold more of them: "T1=a=b" gives tag "T1"
            // and text "a=b". No '=' yields -1 and an empty tag yields 0, both refused, while
            // "T1=" is accepted with an empty message.
            const qsizetype split = value.indexOf(QLatin1Char('='));
            if (split <= 0) {
                *error = QStringLiteral("--reject needs TAG=TEXT, not '%1'").arg(value);
                return false;
            }
            // The last message given for a tag counts.
            rejects.insert(value.left(split), value.mid(split + 1));
        } else if (name == QLatin1String("--dtm")) {
            dtmProfile = value;
        } else if (name == QLatin1String("--device")) {
            device = value;
        } else if (name == QLatin1String("--write-layout")) {
            writeLayout = value;
        } else if (name == QLatin1String("--script")) {
            script = value;
        } else if (name == QLatin1String("--screenshot")) {
            screenshot = value;
        } else if (name == QLatin1String("--size")) {
            if (!ParseFrameSize(value, &size)) {
                *error = FrameSizeError(value);
                return false;
            }
        }
    }
    // Help and version need no layout, so they leave before the combination checks.
    if (help || version) return true;
    if (!device.isEmpty() && !layout.isEmpty()) {
        *error = QStringLiteral("--device shows the layout made from '%1', not '%2' as well")
                     .arg(device, layout);
        return false;
    }
    if (!writeLayout.isEmpty() && device.isEmpty()) {
        *error = QStringLiteral("--write-layout writes the layout made from --device FILE");
        return false;
    }
    if (!device.isEmpty() && (watch || !controlData.isEmpty())) {
        *error = QStringLiteral("--device makes its own control data and takes neither --data "
                                "nor --watch");
        return false;
    }
    // Both being set was refused above, so past this test exactly one of layout and device is set.
    if (layout.isEmpty() && device.isEmpty()) {
        *error = QStringLiteral("needs a layout description to show (see --help)");
        return false;
    }
    // A valid size stands for --size having been given, since the field stays invalid otherwise.
    if (check && (!events.isEmpty() || !rejects.isEmpty() || !dtmProfile.isEmpty() ||
                  !script.isEmpty() || !screenshot.isEmpty() || size.isValid() || watch ||
                  timing)) {
        *error = QStringLiteral(
            "--check shows nothing and takes only --data besides the "
            "layout description");
        return false;
    }
    return CheckUnattendedModes(script, screenshot, timing, error);
}

}  // namespace tavrik
