/*
 * Turns the text of a script into a list of checked commands. CFrameScript::Load reads the file
 * and hands its text to CFrameScript::Parse, which strips comments, skips blank lines and gives
 * each line that is left to a LineParser of its own. That parser finds the first word in a table,
 * filtered by the dialect in force, and runs the row's argument method, which reads from m_rest
 * and fills m_command. A `function` line changes the dialect for the lines after it. The first bad
 * line ends the work, and the commands are stored only once all lines have passed.
 */
#include "shell/frame_script.h"

#include "tavrik/common/regular_file.h"
#include "shell/frame_options.h"

#include <QKeySequence>
#include <QRegularExpression>

#include <optional>

namespace tavrik {

namespace {

// Text up to a '#' that starts the line or follows a blank, so that "a#b" can still be typed.
QString WithoutComment(const QString& line) {
    // `type 207 a#b # note` becomes `type 207 a#b `, while `type 207 a #b` loses its `#b`: a text
    // to type cannot hold a blank followed by '#'.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('#') && (i == 0 || line.at(i - 1).isSpace()))
            return line.left(i);
    }
    return line;
}

// The first word and the rest of the text, both without the blanks around them.
QPair<QString, QString> FirstWord(const QString& text) {
    const QString trimmed = text.trimmed();
    // Empty or blank text gives two empty strings, so callers notice a missing argument by its
    // empty word. Blanks inside the rest survive: `207 a  b` gives `207` and `a  b`.
    qsizetype end = 0;
    while (end < trimmed.size() && !trimmed.at(end).isSpace()) ++end;
    return {trimmed.left(end), trimmed.mid(end).trimmed()};
}

// Gives nothing for text that is not a plain decimal integer or lies outside min to max, both ends
// included. An empty word, `+5` and `0x10` are all refused.
std::optional<std::int64_t> Number(const QString& text, std::int64_t min, std::int64_t max) {
    // Twelve digits at most keep the value far inside 64 bits, so toLongLong cannot overflow and
    // its result needs no check of its own.
    static const QRegularExpression kInteger(QStringLiteral("^-?[0-9]{1,12}$"));
    if (!kInteger.match(text).hasMatch()) return std::nullopt;
    const std::int64_t value = text.toLongLong();
    if (value < min || value > max) return std::nullopt;
    return value;
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The programs a command belongs to.
constexpr unsigned kInFrame = 1u << static_cast<unsigned>(ScriptDialect::Frame);
constexpr unsigned kInPreview = 1u << static_cast<unsigned>(ScriptDialect::Preview);
constexpr unsigned kInComponent = 1u << static_cast<unsigned>(ScriptDialect::Component);
constexpr unsigned kInAll = kInFrame | kInPreview | kInComponent;
// The commands of views built from a layout description.
constexpr unsigned kInViews = kInPreview | kInComponent;

// Parses one line and is then thrown away: the argument methods rely on m_command starting out
// with its defaults, and some append to its lists.
class LineParser {
public:
    LineParser(const QString& line, int number, ScriptDialect dialect)
        : m_rest(line), m_dialect(dialect), m_command() {
        m_command.line = number;
    }

    // False with `error` set when the line is not a command.
    bool Parse(ScriptCommand* command, QString* error) {
        const auto [name, rest] = FirstWord(m_rest);
        m_rest = rest;
        using Kind = ScriptCommand::Kind;
        // One row per command; `programs` is a mask with one bit for each dialect that knows the
        // command.
        struct Entry {
            const char* name;
            Kind kind;
            bool (LineParser::*parse)();
            unsigned programs;
        };
        static const Entry kCommands[] = {
            {"type", Kind::Type, &LineParser::ItemAndText, kInAll},
            {"clear", Kind::Clear, &LineParser::ItemOnly, kInAll},
            {"choose", Kind::Choose, &LineParser::ItemAndIndex, kInAll},
            {"folder", Kind::Folder, &LineParser::RestRequired, kInFrame},
            {"pick", Kind::Pick, &LineParser::RestRequired, kInFrame},
            {"press", Kind::Press, &LineParser::ActionButton, kInAll},
            {"toolbar", Kind::Toolbar, &LineParser::ToolbarButton, kInFrame},
            {"key", Kind::Key, &LineParser::Keys, kInAll},
            {"answer", Kind::Answer, &LineParser::YesOrNo, kInFrame | kInComponent},
            {"update", Kind::Update, &LineParser::KindAndText, kInAll},
            {"dtminfo", Kind::DtmInfo, &LineParser::Attributes, kInAll},
            {"resize", Kind::Resize, &LineParser::Size, kInAll},
            {"wait", Kind::Wait, &LineParser::Milliseconds, kInAll},
            {"dump", Kind::Dump, &LineParser::RestRequired, kInAll},
            {"screenshot", Kind::Screenshot, &LineParser::RestRequired, kInAll},
            {"select", Kind::Select, &LineParser::NavigationPath, kInViews},
            {"tab", Kind::Tab, &LineParser::ViewAndTab, kInViews},
            {"click", Kind::ClickWidget, &LineParser::ItemOnly, kInViews},
            {"function", Kind::Function, &LineParser::Function, kInFrame | kInComponent},
        };
        // The dialect's position in its enum is its bit: Frame gives 1, Preview 2 and Component 4,
        // so kInViews is 6 and leaves Frame out.
        const unsigned program = 1u << static_cast<unsigned>(m_dialect);
        for (const Entry& entry : kCommands) {
            // A command that belongs to another dialect is passed over like a misspelled one, so
            // both end in the same "unknown command" error. The comparison is case-sensitive.
            if (name != QLatin1String(entry.name) || !(entry.programs & program)) continue;
            // Kind and name are set before the argument method runs, because RestRequired picks
            // its message by the kind and Fail puts the name in front.
            m_command.kind = entry.kind;
            m_name = name;
            if (!(this->*entry.parse)()) {
                *error = m_error;
                return false;
            }
            *command = m_command;
            return true;
        }
        *error = QStringLiteral("unknown command %1").arg(Quoted(name));
        return false;
    }

private:
    // Returns false so that an argument method can report and leave in one statement. The error
    // reads like `wait: "x" is not a time from 0 to 600000 ms`.
    bool Fail(const QString& what) {
        m_error = m_name + QStringLiteral(": ") + what;
        return false;
    }

    // The export dialog's widgets are its dialog items; views built from a layout
    // description carry the names their controls give them, tags among them, so any word
    // will do.
    bool Item() {
        const auto [item, rest] = FirstWord(m_rest);
        if (m_dialect != ScriptDialect::Frame) {
            if (item.isEmpty()) return Fail(QStringLiteral("needs a widget name"));
        } else {
            if (item.isEmpty()) return Fail(QStringLiteral("needs a dialog item id"));
            if (!Number(item, 0, 0xFFFF))
                return Fail(QStringLiteral("%1 is not a dialog item id").arg(Quoted(item)));
        }
        // The word is stored as written even when it was checked as a number, since widgets are
        // later looked up by name.
        m_command.item = item;
        m_rest = rest;
        return true;
    }

    // Refuses leftover words. A caller must first have moved m_rest past the arguments it took, or
    // they would be reported as unexpected.
    bool NoMore() {
        if (m_rest.isEmpty()) return true;
        return Fail(QStringLiteral("unexpected %1").arg(Quoted(m_rest)));
    }

    bool ItemOnly() { return Item() && NoMore(); }

    bool ItemAndText() {
        if (!Item()) return false;
        if (m_rest.isEmpty()) return Fail(QStringLiteral("needs a text to type"));
        // Everything after the item is the text, blanks inside it included; no quotes are needed,
        // and any that are written become part of it.
        m_command.text = m_rest;
        return true;
    }

    bool ItemAndIndex() {
        if (!Item()) return false;
        const auto [index, rest] = FirstWord(m_rest);
        // Only the range of an int is checked here. How many entries the list has is known only
        // when the command runs, so the runner checks that.
        const auto number = Number(index, 0, 0x7FFFFFFF);
        if (!number) return Fail(QStringLiteral("%1 is not an entry index").arg(Quoted(index)));
        m_command.number = *number;
        m_rest = rest;
        return NoMore();
    }

    bool RestRequired() {
        if (m_rest.isEmpty()) {
            return Fail(m_command.kind == ScriptCommand::Kind::Pick
                            ? QStringLiteral("needs the name of an entry")
                            : QStringLiteral("needs a path"));
        }
        m_command.text = m_rest;
        return true;
    }

    // Labels may hold blanks; '/' goes down one level, to a child entry.
    bool NavigationPath() {
        if (m_rest.isEmpty()) return Fail(QStringLiteral("needs the label of a navigation entry"));
        const QStringList labels = m_rest.split(QLatin1Char('/'));
        // An empty label comes from a '/' at either end or from two in a row: `A//B` splits into
        // `A`, an empty label and `B`. Labels are not trimmed, so `A / B` asks for `A ` and ` B`.
        for (const QString& label : labels) {
            if (label.isEmpty()) {
                return Fail(QStringLiteral("%1 has an empty label in it").arg(Quoted(m_rest)));
            }
        }
        m_command.text = m_rest;
        return true;
    }

    bool ViewAndTab() {
        const auto [view, afterView] = FirstWord(m_rest);
        const auto [tab, rest] = FirstWord(afterView);
        const auto viewId = Number(view, 0, 0xFFFFFFFFll);
        if (!viewId) return Fail(QStringLiteral("%1 is not a view id").arg(Quoted(view)));
        const auto index = Number(tab, 0, 0x7FFFFFFF);
        if (!index) return Fail(QStringLiteral("%1 is not a tab index").arg(Quoted(tab)));
        // The name is built from the parsed number, not from the word: `tab 03 1` aims at `tabs3`
        // with index 1.
        m_command.item = QStringLiteral("tabs%1").arg(*viewId);
        m_command.number = *index;
        m_rest = rest;
        return NoMore();
    }

    bool ActionButton() {
        const auto [button, rest] = FirstWord(m_rest);
        m_rest = rest;
        static const struct {
            const char* name;
            int id;
        } kButtons[] = {{"help", 2}, {"ok", 3}, {"cancel", 4}};
        for (const auto& known : kButtons) {
            if (button == QLatin1String(known.name)) m_command.number = known.id;
        }
        // Zero is the default of a new command and the id of none of the named buttons, so it
        // means that no name matched and the word must be an id. `press ok` aims at `action3`,
        // `press 17` at `action17`.
        if (m_command.number == 0) {
            const auto number = Number(button, 0, 0x7FFFFFFF);
            if (!number) {
                return Fail(QStringLiteral("%1 is not ok, cancel, help or an action id")
                                .arg(Quoted(button)));
            }
            m_command.number = *number;
        }
        m_command.item = QStringLiteral("action%1").arg(m_command.number);
        return NoMore();
    }

    bool ToolbarButton() {
        const auto [button, rest] = FirstWord(m_rest);
        m_rest = rest;
        const auto number = Number(button, 0, 0x7FFFFFFF);
        if (!number) return Fail(QStringLiteral("%1 is not a command id").arg(Quoted(button)));
        m_command.number = *number;
        m_command.item = QStringLiteral("tool%1").arg(*number);
        return NoMore();
    }

    bool Keys() {
        // Each word is one key with its modifiers, so `Ctrl+V Tab` gives two entries, pressed in
        // that order.
        const QStringList names =
            m_rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (names.isEmpty()) return Fail(QStringLiteral("needs keys, such as Tab or Ctrl+V"));
        for (const QString& name : names) {
            const QKeySequence sequence =
                QKeySequence::fromString(name, QKeySequence::PortableText);
            // A key sequence can hold several combinations, and a word must give exactly one. The
            // count is tested first, so that sequence[0] is read only when it exists.
            if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown ||
                sequence[0].key() == 0) {
                return Fail(QStringLiteral("%1 is not a key").arg(Quoted(name)));
            }
            m_command.keys << sequence[0];
        }
        return true;
    }

    bool YesOrNo() {
        const auto [answer, rest] = FirstWord(m_rest);
        m_rest = rest;
        if (answer == QLatin1String("yes")) {
            m_command.number = 1;
        } else if (answer == QLatin1String("no")) {
            m_command.number = 0;
        } else {
            return Fail(QStringLiteral("%1 is not yes or no").arg(Quoted(answer)));
        }
        return NoMore();
    }

    bool KindAndText() {
        const auto [kind, rest] = FirstWord(m_rest);
        // The range is that of the 32-bit kind the runner passes on, so its cast loses nothing.
        // Negative kinds are allowed.
        const auto number = Number(kind, INT32_MIN, INT32_MAX);
        if (!number) return Fail(QStringLiteral("%1 is not an update kind").arg(Quoted(kind)));
        m_command.number = *number;
        // The text may be empty: `update 5` is a complete command.
        m_command.text = rest;
        return true;
    }

    bool Attributes() {
        static const QRegularExpression kName(QStringLiteral("^[A-Za-z_][A-Za-z0-9._-]*$"));
        const QStringList pairs =
            m_rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (pairs.isEmpty()) return Fail(QStringLiteral("needs NAME=VALUE"));
        for (const QString& pair : pairs) {
            // Splits at the first '=', so `A=b=c` gives `A` the value `b=c`, and `A=` an empty
            // one. A value cannot hold blanks, since these separate the pairs.
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            const QString name = pair.left(equals);
            // Without a '=' the position is -1 and left() returns the whole word, which could pass
            // as a name; hence the separate test.
            if (equals < 0 || !kName.match(name).hasMatch())
                return Fail(QStringLiteral("%1 is not NAME=VALUE").arg(Quoted(pair)));
            m_command.attributes.append({name, pair.mid(equals + 1)});
        }
        return true;
    }

    bool Size() {
        const auto [width, afterWidth] = FirstWord(m_rest);
        const auto [height, rest] = FirstWord(afterWidth);
        const auto w = Number(width, 1, kMaxFrameSide);
        const auto h = Number(height, 1, kMaxFrameSide);
        // m_rest is still untouched here, so the message can quote both words as they were
        // written.
        if (!w || !h) {
            return Fail(QStringLiteral("needs a width and a height from 1 to %1 pixels, not %2")
                            .arg(kMaxFrameSide)
                            .arg(Quoted(m_rest)));
        }
        m_command.number = *w;
        m_command.secondNumber = *h;
        m_rest = rest;
        return NoMore();
    }

    bool Function() {
        const auto [name, rest] = FirstWord(m_rest);
        const auto function = ParseFrameFunction(name);
        if (!function) {
            return Fail(QStringLiteral("%1 is not parameters or export").arg(Quoted(name)));
        }
        // CFrameScript::Parse reads this number back to choose the dialect of the following lines.
        m_command.number = static_cast<std::int64_t>(*function);
        m_command.text = name;
        m_rest = rest;
        return NoMore();
    }

    bool Milliseconds() {
        const auto [ms, rest] = FirstWord(m_rest);
        // The upper limit is ten minutes, which also fits the int the runner casts it to.
        const auto number = Number(ms, 0, 600000);
        if (!number) {
            return Fail(QStringLiteral("%1 is not a time from 0 to 600000 ms").arg(Quoted(ms)));
        }
        m_command.number = *number;
        m_rest = rest;
        return NoMore();
    }

    // What has not been read yet. Argument methods that end in NoMore shorten it as they take
    // words.
    QString m_rest;
    ScriptDialect m_dialect;
    QString m_name;
    QString m_error;
    ScriptCommand m_command;
};

}  // namespace

QString CFrameScript::UnreadableError(const QString& path, const QString& reason) {
    // Both values go into one arg() call, so a `%2` inside the path is not taken for a
    // placeholder.
    return QStringLiteral("cannot read the script %1: %2").arg(path, reason);
}

CFrameScript::LoadResult CFrameScript::Load(const QString& path, QString* error) {
    // The path is kept and the old commands are dropped before the file is read, so after a failed
    // load Path() names the failed file and Commands() is empty.
    m_path = path;
    m_commands.clear();
    QByteArray content;
    QString reason;
    if (!ReadRegularFile(path, kMaxOutsideFileBytes, &content, &reason)) {
        *error = UnreadableError(path, reason);
        return LoadResult::Unreadable;
    }
    QString lineError;
    // Parse's error starts with the line number, so putting the path and a colon in front gives
    // "FILE:LINE: reason".
    if (!Parse(QString::fromUtf8(content), &lineError)) {
        *error = path + QLatin1Char(':') + lineError;
        return LoadResult::BadLine;
    }
    return LoadResult::Ok;
}

bool CFrameScript::Parse(const QString& text, QString* error) {
    // Collected apart from m_commands, so that a bad line leaves the commands of an earlier
    // successful parse in place.
    QList<ScriptCommand> commands;
    // The lines after a `function` command are meant for that function's component.
    ScriptDialect dialect = m_dialect;
    // A carriage return left at the end of a line by Windows line ends counts as a blank and is
    // trimmed by FirstWord.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = WithoutComment(lines.at(i));
        if (line.trimmed().isEmpty()) continue;
        const int number = static_cast<int>(i + 1);
        ScriptCommand command;
        QString what;
        if (!LineParser(line, number, dialect).Parse(&command, &what)) {
            *error = QStringLiteral("%1: %2").arg(number).arg(what);
            return false;
        }
        // The `function` line itself was still read in the old dialect. Frame and Component both
        // know the command, so a later line can switch again.
        if (command.kind == ScriptCommand::Kind::Function) {
            dialect = static_cast<FrameFunction>(command.number) == FrameFunction::Parameters
                          ? ScriptDialect::Component
                          : m_exportDialect;
        }
        commands << command;
    }
    m_commands = commands;
    return true;
}

}  // namespace tavrik
