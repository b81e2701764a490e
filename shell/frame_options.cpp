#include "shell/frame_options.h"

#include "shell/frame_script.h"
#include "tavrik/common/regular_file.h"

#include <QLocale>
#include <QRegularExpression>

namespace tavrik {

namespace {

// Ten digits at most always fit 64 bits, so the range check sees the true number. A sign or a 0x
// prefix fails the pattern, and `value` is written only on success.
bool ParseUnsigned32(const QString& text, std::uint32_t* value) {
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,10}$"));
    if (!kDigits.match(text).hasMatch()) return false;
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok);
    // 4294967296 has ten digits and passes the pattern; it must be refused here, as the narrowing
    // below would turn it into 0.
    if (!ok || number > 0xFFFFFFFFull) return false;
    *value = static_cast<std::uint32_t>(number);
    return true;
}

}  // namespace

bool ParseFrameSize(const QString& text, QSize* size) {
    static const QRegularExpression kSize(QStringLiteral("^([0-9]{1,9})x([0-9]{1,9})$"));
    // Nine digits at most keep both numbers within an int, so toInt cannot overflow.
    const QRegularExpressionMatch match = kSize.match(text);
    if (!match.hasMatch()) return false;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // 0x600 matches the pattern as width 0 and height 600, and is refused here. `size` keeps its
    // old value on a refusal.
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return false;
    *size = QSize(width, height);
    return true;
}

// Qt options that take a value, spelled with one dash because SkipQtOption drops the second. One
// that is missing here ends the parse as an unknown argument.
const QStringList kQtOptionsWithValue = {
    QStringLiteral("-platform"),    QStringLiteral("-platformpluginpath"),
    QStringLiteral("-platformtheme"), QStringLiteral("-plugin"),
    QStringLiteral("-qwindowgeometry"), QStringLiteral("-geometry"),
    QStringLiteral("-qwindowtitle"), QStringLiteral("-title"),
    QStringLiteral("-qwindowicon"), QStringLiteral("-icon"),
    QStringLiteral("-display"),     QStringLiteral("-name"),
    QStringLiteral("-style"),       QStringLiteral("-stylesheet"),
    QStringLiteral("-session"),     QStringLiteral("-qmljsdebugger"),
};

// Qt options that stand alone; putting one that takes a value here would leave its value behind to
// be read as an argument of its own.
const QStringList kQtOptions = {
    QStringLiteral("-reverse"), QStringLiteral("-widgetcount"), QStringLiteral("-nograb"),
    QStringLiteral("-dograb"),  QStringLiteral("-sync"),
};

// Leaves out the program's name at index 0, so that Parse can treat each entry as an argument.
QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The text goes in last, so a "%1" typed by the person is shown as it stands and not replaced by
// the limit.
QString FrameSizeError(const QString& text) {
    return QStringLiteral("--size needs WIDTHxHEIGHT in pixels, each from 1 to %1, not '%2'")
        .arg(kMaxFrameSide)
        .arg(text);
}

bool CheckFrameLanguage(const QString& text, QString* error) {
    static const QRegularExpression kName(
        QStringLiteral("^[A-Za-z]{2,3}([_-][A-Za-z0-9]{2,8}){0,2}$"));
    // Qt answers a name it does not know with the C locale.
    if (kName.match(text).hasMatch() && QLocale(text).language() != QLocale::C) return true;
    *error = QStringLiteral(
                 "--language needs a language code such as de, en or de_DE, not '%1'")
                 .arg(text);
    return false;
}

QString CFrameOptions::Usage() {
    return QStringLiteral(
        "Usage: tavrik-frame [OPTION]...\n"
        "  or:  tavrik-frame --help | --version\n"
        "Options: [--component PROGID|PATH] [--dtm PROFILE.json] [--device FILE.eds]\n"
        "[--function parameters|export] [--trace FILE|-] [--invoke-id TEXT] [--function-id N]\n"
        "[--press ACTIONID]... [--language LANG]\n"
        "[--screenshot FILE] [--script FILE] [--size WxH] [--timing]\n\n"
        "Hosts the component (default: Tavrik.UICtrl from the registry store, else the\n"
        "libTavrik.so beside this program, else the installed one) with the demo DTM.\n"
        "  --component   a ProgID, or the path of a component library\n"
        "  --dtm         a device profile (JSON) over the built-in demo device\n"
        "  --device      an EDS or DCF the demo DTM becomes: the dialog exports that device\n"
        "  --function    the DTM function shown first (default export): parameters shows the\n"
        "                device's parameters (Tavrik.ParametersCtrl), export the export\n"
        "                component; the Device menu shows the other in its place\n"
        "  --trace       write every call as a JSON line to FILE, '-' for standard output\n"
        "  --invoke-id   the invoke id given to Init\n"
        "  --function-id N\n"
        "                    the function id of the first function's call document (default 1\n"
        "                    for export, 2 for parameters)\n"
        "  --press       click action button ACTIONID once the UI is shown (repeatable)\n"
        "  --language    the language of the frame, its DTM and the dialog (de, en, de_DE;\n"
        "                default: the locale's, from LANG)\n"
        "  --screenshot  save a PNG of the window, then close the UI as Cancel does and exit\n"
        "  --script      run the commands of FILE as a person would, then close the UI and exit\n"
        "  --size        size of the control in pixels instead of its own extent (at most\n"
        "                4096 on each side)\n") +
           QLatin1String(kTimingUsage) +
           QStringLiteral(
               "  --version     the program's name and version\n"
               "Exit status: 0 closed, 1 the UI refused to close in --screenshot, --script or\n"
               "--timing mode, 2 bad arguments, 3 component not found or not loaded, 4 unreadable\n"
               "or invalid profile, 5 a script line that is wrong or cannot be carried out.\n");
}

CFrameHostSettings CFrameOptions::HostSettings() const {
    CFrameHostSettings settings;
    settings.dtmProfile = dtmProfile;
    settings.deviceFile = deviceFile;
    settings.trace = trace;
    settings.invokeId = invokeId;
    settings.function = function;
    settings.functionId = functionId.value_or(DefaultFunctionId(function));
    settings.screenshot = screenshot;
    settings.script = script;
    settings.size = size;
    settings.press = press;
    settings.timing = timing;
    settings.language = language;
    return settings;
}

namespace {

// Passes over one of Qt's options at *index ("-platform offscreen", "--reverse",
// "-style=fusion"): true, or false with the error when its value is missing. False with
// `error` untouched for any other argument.
bool SkipQtOption(const QStringList& arguments, qsizetype* index, QString* error) {
    QString name = arguments.at(*index);
    // Qt takes "--name" as "-name".
    if (name.startsWith(QLatin1String("--"))) name.remove(0, 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    // The value sits in the same argument, so the index stays. "-sync=1" is not accepted, since
    // only options with a value may carry one.
    if (equals > 0) return kQtOptionsWithValue.contains(name.left(equals));
    if (kQtOptions.contains(name)) return true;
    if (!kQtOptionsWithValue.contains(name)) return false;
    if (*index + 1 >= arguments.size()) {
        *error = QStringLiteral("%1 needs a value").arg(arguments.at(*index));
        return false;
    }
    // Stops on the value, not after it: with "-platform" at 2 the index becomes 3, and the loop in
    // Parse goes on at 4.
    ++*index;
    return true;
}

}  // namespace

// Expects `name` to hold the argument at *index. True with an empty name means a Qt option was
// passed over; true with a name means `value` belongs to it. The index is left on the last
// argument used.
bool ReadOptionValue(const QStringList& arguments, const QStringList& withValue, qsizetype* index,
                     QString* name, QString* value, QString* error) {
    bool hasValue = false;
    const qsizetype equals = name->indexOf(QLatin1Char('='));
    // Splits at the first '=' only, so "--trace=a=b" gives the value "a=b". The value is taken
    // before the name is cut, since both come from the same string.
    if (name->startsWith(QLatin1String("--")) && equals > 0) {
        *value = name->mid(equals + 1);
        *name = name->left(equals);
        hasValue = true;
    }
    if (!withValue.contains(*name)) {
        // SkipQtOption answers false both for a missing value and for an argument it does not
        // know; only the error text tells them apart, so no old text may remain.
        error->clear();
        if (SkipQtOption(arguments, index, error)) {
            name->clear();
            return true;
        }
        if (!error->isEmpty()) return false;
        *error = QStringLiteral("unknown argument '%1' (see --help)").arg(*name);
        return false;
    }
    // An empty value, as in "--trace=", passes here and is left to the caller to judge.
    if (hasValue) return true;
    // The next argument is taken whatever it looks like: "--trace -" works, and "--invoke-id
    // --timing" makes "--timing" the id.
    if (*index + 1 >= arguments.size()) {
        *error = QStringLiteral("%1 needs a value (see --help)").arg(*name);
        return false;
    }
    *value = arguments.at(++*index);
    return true;
}

// An empty path means the option was not given and is not checked. The script comes first, so when
// both files are unreadable the exit code is kExitBadArguments.
bool CheckInputFiles(const QString& script, const QString& profile, QString* error,
                     int* exitCode) {
    QString reason;
    if (!script.isEmpty() && !IsReadableRegularFile(script, kMaxOutsideFileBytes, &reason)) {
        *error = CFrameScript::UnreadableError(script, reason);
        *exitCode = CFrameHost::kExitBadArguments;
        return false;
    }
    if (!profile.isEmpty() && !IsReadableRegularFile(profile, kMaxOutsideFileBytes, &reason)) {
        *error = QStringLiteral("cannot read the profile %1: %2").arg(profile, reason);
        *exitCode = CFrameHost::kExitBadProfile;
        return false;
    }
    return true;
}

// Lets at most one of the three modes through, since each of them closes the UI itself.
bool CheckUnattendedModes(const QString& script, const QString& screenshot, bool timing,
                          QString* error) {
    if (timing && (!script.isEmpty() || !screenshot.isEmpty())) {
        *error = QStringLiteral(
            "--timing cannot be used together with --script or --screenshot (it closes the "
            "UI itself once it is shown)");
        return false;
    }
    if (script.isEmpty() || screenshot.isEmpty()) return true;
    *error = QStringLiteral(
        "--script and --screenshot cannot be used together (a script takes its pictures "
        "with its screenshot command)");
    return false;
}

// Already indented and ended with a newline, so that Usage can set it between its own option
// lines.
const char* const kTimingUsage =
    "  --timing      once the window is first painted (and any file list in it holds all\n"
    "                its rows), print 'shown MS' on standard error, the milliseconds since the\n"
    "                start; then close the UI as Cancel does and print 'released MS', the\n"
    "                milliseconds from the close until every window is gone\n";

bool CFrameOptions::Parse(const QStringList& arguments, QString* error) {
    static const QStringList kWithValue = {
        QStringLiteral("--component"),  QStringLiteral("--dtm"),         QStringLiteral("--trace"),
        QStringLiteral("--invoke-id"),  QStringLiteral("--function-id"), QStringLiteral("--press"),
        QStringLiteral("--screenshot"), QStringLiteral("--size"),        QStringLiteral("--script"),
        QStringLiteral("--device"),     QStringLiteral("--function"),    QStringLiteral("--language"),
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            help = true;
            continue;
        }
        if (name == QLatin1String("--version")) {
            version = true;
            continue;
        }
        if (name == QLatin1String("--timing")) {
            timing = true;
            continue;
        }
        QString value;
        if (!ReadOptionValue(arguments, kWithValue, &i, &name, &value, error)) return false;
        if (name.isEmpty()) continue;
        if (name == QLatin1String("--component")) {
            if (value.isEmpty()) {
                *error = QStringLiteral("--component needs a ProgID or a path");
                return false;
            }
            component = value;
        } else if (name == QLatin1String("--dtm")) {
            dtmProfile = value;
        } else if (name == QLatin1String("--device")) {
            if (value.isEmpty()) {
                *error = QStringLiteral("--device needs an EDS or DCF file");
                return false;
            }
            deviceFile = value;
        } else if (name == QLatin1String("--trace")) {
            trace = value;
        } else if (name == QLatin1String("--invoke-id")) {
            invokeId = value;
        } else if (name == QLatin1String("--function-id")) {
            std::uint32_t id = 0;
            if (!ParseUnsigned32(value, &id)) {
                *error = QStringLiteral(
                             "--function-id needs a number from 0 to 4294967295, "
                             "not '%1'")
                             .arg(value);
                return false;
            }
            functionId = id;
        } else if (name == QLatin1String("--function")) {
            const auto chosen = ParseFrameFunction(value);
            if (!chosen) {
                *error = QStringLiteral("--function needs parameters or export, not '%1'").arg(value);
                return false;
            }
            function = *chosen;
        } else if (name == QLatin1String("--press")) {
            std::uint32_t id = 0;
            if (!ParseUnsigned32(value, &id) || id > 0x7FFFFFFF) {
                *error = QStringLiteral("--press needs an action id, not '%1'").arg(value);
                return false;
            }
            press.append(static_cast<int>(id));
        } else if (name == QLatin1String("--language")) {
            if (!CheckFrameLanguage(value, error)) return false;
            language = value;
        } else if (name == QLatin1String("--screenshot")) {
            screenshot = value;
        } else if (name == QLatin1String("--script")) {
            script = value;
        } else if (name == QLatin1String("--size")) {
            if (!ParseFrameSize(value, &size)) {
                *error = FrameSizeError(value);
                return false;
            }
        }
        if (value.isEmpty() && name != QLatin1String("--invoke-id")) {
            *error = QStringLiteral("%1 needs a value (see --help)").arg(name);
            return false;
        }
    }
    return CheckUnattendedModes(script, screenshot, timing, error);
}

}  // namespace tavrik
