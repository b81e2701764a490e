// A tavrik-frame script: one command per line, read and checked whole before anything
// runs, so that a mistake on line 40 does not leave 39 lines done. See README, "Scripts".
#pragma once

#include <QKeyCombination>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

namespace tavrik {

struct ScriptCommand {
    enum class Kind {
        Type,        // type ITEM TEXT
        Clear,       // clear ITEM
        Choose,      // choose ITEM INDEX
        Folder,      // folder PATH
        Pick,        // pick NAME
        Press,       // press ok|cancel|help|ACTIONID
        Toolbar,     // toolbar COMMAND
        Key,         // key KEYS
        Answer,      // answer yes|no
        Update,      // update KIND TEXT
        DtmInfo,     // dtminfo NAME=VALUE ...
        Resize,      // resize W H
        Wait,        // wait MS
        Dump,        // dump FILE
        Screenshot,  // screenshot FILE
    };

    Kind kind = Kind::Wait;
    int line = 0;
    QString item;             // the object name of the widget aimed at: "207", "action3", "tool11"
    QString text;             // TEXT, PATH, NAME or FILE
    std::int64_t number = 0;  // INDEX, KIND, MS, W, or the answer (1 yes, 0 no)
    std::int64_t secondNumber = 0;  // H
    QList<QKeyCombination> keys;
    QList<QPair<QString, QString>> attributes;
};

class CFrameScript {
public:
    enum class LoadResult { Ok, Unreadable, BadLine };

    // Reads and checks the file; on failure `error` says "FILE: reason" or
    // "FILE:LINE: reason".
    LoadResult Load(const QString& path, QString* error);
    // Checks the text of a script; on failure `error` says "LINE: reason".
    bool Parse(const QString& text, QString* error);

    const QList<ScriptCommand>& Commands() const { return m_commands; }
    const QString& Path() const { return m_path; }
    bool IsEmpty() const { return m_path.isEmpty() && m_commands.isEmpty(); }

private:
    QString m_path;
    QList<ScriptCommand> m_commands;
};

}  // namespace tavrik
