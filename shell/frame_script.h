// A script of tavrik-frame or tavrik-preview: one command per line, read and checked whole
// before anything runs, so that a mistake on line 40 does not leave 39 lines done. See
// README, "Scripts". The two programs share the commands that apply to both; the frame
// names its widgets by dialog item id, the preview by any object name.
#pragma once

#include "shell/frame_function.h"

#include <QKeyCombination>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace tavrik {

struct ScriptCommand {
    enum class Kind {
        Type,         // type ITEM TEXT
        Clear,        // clear ITEM
        Choose,       // choose ITEM INDEX
        Folder,       // folder PATH
        Pick,         // pick NAME
        Press,        // press ok|cancel|help|ACTIONID
        Toolbar,      // toolbar COMMAND
        Key,          // key KEYS
        Answer,       // answer yes|no
        Update,       // update KIND TEXT
        DtmInfo,      // dtminfo NAME=VALUE ...
        Resize,       // resize W H
        Wait,         // wait MS
        Dump,         // dump FILE
        Screenshot,   // screenshot FILE
        Select,       // select LABEL[/LABEL...]   (tavrik-preview)
        Tab,          // tab VIEWID INDEX          (tavrik-preview)
        ClickWidget,  // click NAME                (tavrik-preview)
        Function,     // function parameters|export (tavrik-frame)
    };

    Kind kind = Kind::Wait;
    int line = 0;
    QString item;  // the object name of the widget aimed at: "207", "action3", "tool11", "tabs3"
    QString text;  // TEXT, PATH, NAME, FILE or the navigation path
    // INDEX, KIND, MS, W, the answer (1 yes, 0 no) or the FrameFunction chosen
    std::int64_t number = 0;
    std::int64_t secondNumber = 0;  // H
    QList<QKeyCombination> keys;
    QList<QPair<QString, QString>> attributes;
};

// Which program reads the script: what commands it knows and how it names widgets.
enum class ScriptDialect {
    Frame,      // the export component in tavrik-frame: every command but select, tab and
                // click; widgets by dialog item id ("207")
    Preview,    // type, clear, choose, key, press, update, dtminfo, resize, wait, dump,
                // screenshot, select, tab, click; widgets by object name ("speed", "control20001")
    Component,  // any other component in tavrik-frame: the preview's commands and answer;
                // widgets by object name
};

class CFrameScript {
public:
    enum class LoadResult { Ok, Unreadable, BadLine };

    // `dialect` reads the lines up to the first `function` command; from there on the lines
    // are read as the function's component takes them: the parameters component's by object
    // name, the export function's as `exportDialect` says (the export component's by dialog
    // item id, any other component's given with --component by object name).
    explicit CFrameScript(ScriptDialect dialect = ScriptDialect::Frame,
                          ScriptDialect exportDialect = ScriptDialect::Frame)
        : m_dialect(dialect), m_exportDialect(exportDialect) {}

    // Reads and checks the file; on failure `error` says "FILE: reason" or
    // "FILE:LINE: reason".
    LoadResult Load(const QString& path, QString* error);
    // The error of a script that cannot be read, for `reason` ("it is a folder").
    static QString UnreadableError(const QString& path, const QString& reason);
    // Checks the text of a script; on failure `error` says "LINE: reason".
    bool Parse(const QString& text, QString* error);

    const QList<ScriptCommand>& Commands() const { return m_commands; }
    const QString& Path() const { return m_path; }
    bool IsEmpty() const { return m_path.isEmpty() && m_commands.isEmpty(); }

    ScriptDialect Dialect() const { return m_dialect; }

private:
    ScriptDialect m_dialect;
    ScriptDialect m_exportDialect;
    QString m_path;
    QList<ScriptCommand> m_commands;
};

}  // namespace tavrik
