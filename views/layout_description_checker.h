// Tells a DTM author what a layout description says that the parser would skip without a
// word (a name in the wrong case, a misspelt attribute, a view no element describes, ids
// or tags twice, controls without tag, validators that check nothing, pictures that do not
// load, sizes no screen holds) or that stops the load (a flag or a strict number that does
// not convert), and the same for control data meant for it. Nothing is built: no window,
// no controller, no QCoreApplication is needed; of a picture file only its entry in the
// file system is looked at, never its content. Only an option caption too wide for its
// button needs fonts: it is told when a QGuiApplication exists, and left out when not.
//
// Errors are what makes the load fail or stop (a text that does not load, a value the
// format refuses); everything else is a warning. What the format defines is never told.
#pragma once

#include "tavrik/common/private_export.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace tavrik {

class XmlNode;

class TAVRIK_UI_PRIVATE_EXPORT CLayoutDescriptionChecker {
public:
    enum class Severity { Warning, Error };

    struct Finding {
        int line = 0;  // 0 when no line is known
        Severity severity = Severity::Warning;
        QString text;

        friend bool operator==(const Finding&, const Finding&) = default;
    };

    // The folder a relative imagePath is taken from, as the component's module folder is when
    // the description is loaded. Without one only absolute picture files are looked for.
    void SetImageFolder(const QString& folder) { m_imageFolder = folder; }

    // The findings of a layout description, by line. The tags of its controls are kept for
    // CheckControlData.
    std::vector<Finding> CheckLayout(const QString& layoutXml);
    // The findings of one GenericView element of a loaded description, read where it stands
    // (its lines are the document's), as CheckLayout tells them for a description of that
    // view alone. The tags are not kept.
    std::vector<Finding> CheckView(const XmlNode& view) const;
    // The findings of a control data document against the layout description checked last.
    std::vector<Finding> CheckControlData(const QString& controlDataXml) const;

    static bool HasError(const std::vector<Finding>& findings);
    // "FILE:LINE: warning: text", or "FILE: error: text" when no line is known.
    static QString Format(const QString& file, const Finding& finding);

    // What the control data of a tag are checked against: the first control of that tag.
    struct TaggedControl {
        int line = 0;
        bool hasValidator = false;  // a type that takes a validator and has one
        int order = 0;              // of the tagged controls, in document order
        QString type;               // the element's name
        QStringList choiceTags;     // of a combo box or option control, in document order
        QStringList choiceCaptions;
    };

private:
    QString m_imageFolder;
    // Tag -> the first control of that tag.
    QHash<QString, TaggedControl> m_tags;
};

}  // namespace tavrik
