// Dialog templates as data, and the one builder that turns a template into widgets.
// Positions and sizes are in dialog units of the template's font:
//   x pixels = dlu * average character width / 4, y pixels = dlu * character height / 8,
// the average taken over "A".."Z" "a".."z". A font the system lacks falls back to the
// system font at the template's point size.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QWidget;

namespace tavrik {

enum class DialogItemKind {
    Label,         // static text
    Frame,         // framed static placeholder
    Edit,          // single-line edit with border
    DropDownList,  // combo box without typing
    Button,        // push button
    Custom,        // placeholder for a control that code puts in its place
};

struct DialogItem {
    int id = 0;
    DialogItemKind kind = DialogItemKind::Label;
    QString text;
    QRect rect;  // dialog units; for a drop-down list the height is that of the opened list
    bool tabStop = false;
};

struct DialogTemplate {
    int id = 0;
    QSize size;  // dialog units
    QString fontFamily;
    int pointSize = 8;
    bool controlParent = false;  // keyboard navigation enters the children
    bool clipSiblings = false;
    std::vector<DialogItem> items;
};

// The template with that id (104, 105, 106, 107, 111, 112, 201), or null.
const DialogTemplate* FindDialogTemplate(int id);

// The template's font, or the system font at its point size when the family is missing.
QFont DialogFont(const DialogTemplate& dialogTemplate);
// Dialog units to pixels for that font.
QRect DialogUnitsToPixels(const QFont& font, const QRect& dialogUnits);
QSize DialogUnitsToPixels(const QFont& font, const QSize& dialogUnits);
// The pixel size of a template.
QSize DialogPixelSize(int templateId);

// Builds a new child widget of `parent` from the template: the dialog's size, font and
// focus policy, and one child widget per item whose object name is the item id
// ("207"). Answers null for an unknown template id. The parent widget tree owns the result.
QWidget* CreateDialogFromTemplate(int templateId, QWidget* parent);

}  // namespace tavrik
