#include "tavrik/resources/dialog_template.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace tavrik {

namespace {

DialogItem Item(int id, DialogItemKind kind, const char* text, QRect rect, bool tabStop = false) {
    return DialogItem{id, kind, QString::fromLatin1(text), rect, tabStop};
}

std::vector<DialogTemplate> BuildTemplates() {
    // The values of an entry run in the order of DialogTemplate: id, size, font family, point
    // size, controlParent, clipSiblings, items. An empty item list makes a bare panel.
    std::vector<DialogTemplate> t;
    // The control's own window: the frame fills it with the areas.
    t.push_back({104, QSize(397, 340), QStringLiteral("MS Sans Serif"), 8, true, false, {}});
    // Action area.
    t.push_back({105, QSize(249, 28), QStringLiteral("Tahoma"), 8, true, false, {}});
    // Generic view panel, tabbed page and tabbed container panels.
    t.push_back({106, QSize(230, 131), QStringLiteral("Tahoma"), 8, true, true, {}});
    t.push_back({111, QSize(230, 131), QStringLiteral("Tahoma"), 8, true, false, {}});
    t.push_back({112, QSize(230, 131), QStringLiteral("Tahoma"), 8, true, false, {}});
    // Identification area: three text lines.
    t.push_back({107, QSize(351, 43), QStringLiteral("Tahoma"), 8, false, false,
                 {Item(108, DialogItemKind::Label, "", QRect(25, 7, 297, 8)),
                  Item(110, DialogItemKind::Label, "", QRect(25, 17, 297, 8)),
                  Item(109, DialogItemKind::Label, "", QRect(25, 27, 297, 8))}});
    // File browse view.
    t.push_back({201, QSize(375, 245), QStringLiteral("Tahoma"), 8, true, false,
                 {Item(202, DialogItemKind::Label, "Search in:", QRect(7, 19, 54, 12)),
                  Item(203, DialogItemKind::Custom, "", QRect(66, 17, 159, 15), true),
                  Item(212, DialogItemKind::Frame, "Static", QRect(234, 17, 30, 19)),
                  Item(205, DialogItemKind::Custom, "", QRect(7, 41, 359, 142), true),
                  Item(206, DialogItemKind::Label, "File Name:", QRect(7, 197, 59, 11)),
                  Item(207, DialogItemKind::Edit, "", QRect(77, 196, 291, 14), true),
                  Item(209, DialogItemKind::Label, "Export Format:", QRect(7, 221, 69, 11)),
                  Item(210, DialogItemKind::DropDownList, "", QRect(77, 221, 291, 90), true)}});
    return t;
}

const std::vector<DialogTemplate>& Templates() {
    // Built at the first call and const from then on, so the pointers FindDialogTemplate hands out
    // into it hold until the process ends.
    static const std::vector<DialogTemplate> templates = BuildTemplates();
    return templates;
}

QSizeF DialogBaseUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Kept as a fraction, not rounded: 52 letters that take 325 pixels give a width of 6.25.
    const qreal averageWidth = metrics.horizontalAdvance(alphabet) / alphabet.size();
    return QSizeF(averageWidth, metrics.height());
}

// Dialog units in pixels of a font whose base units are `base`.
QRect ToPixels(const QSizeF& base, const QRect& dialogUnits) {
    const auto x = [&](int dlu) { return static_cast<int>(dlu * base.width() / 4.0); };
    const auto y = [&](int dlu) { return static_cast<int>(dlu * base.height() / 8.0); };
    return QRect(x(dialogUnits.x()), y(dialogUnits.y()), x(dialogUnits.width()),
                 y(dialogUnits.height()));
}

// `base`: the dialog font's base units, measured once for all the items.
QWidget* CreateItem(const DialogItem& item, const QSizeF& base, QWidget* dialog) {
    QWidget* widget = nullptr;
    switch (item.kind) {
    case DialogItemKind::Label: {
        auto* label = new QLabel(item.text, dialog);
        label->setTextFormat(Qt::PlainText);  // an ampersand is shown, never a mnemonic
        widget = label;
        break;
    }
    case DialogItemKind::Frame: {
        auto* frame = new QFrame(dialog);
        frame->setFrameShape(QFrame::Box);
        widget = frame;
        break;
    }
    case DialogItemKind::Edit: widget = new QLineEdit(dialog); break;
    case DialogItemKind::DropDownList: widget = new QComboBox(dialog); break;
    case DialogItemKind::Button: widget = new QPushButton(item.text, dialog); break;
    case DialogItemKind::Custom: widget = new QWidget(dialog); break;
    }
    widget->setObjectName(QString::number(item.id));
    // The item takes the dialog's font from the dialog. Set on the item as well, the font
    // would be a change of its own, for which a combo box makes its popup list at once.
    QRect rect = ToPixels(base, item.rect);
    if (item.kind == DialogItemKind::DropDownList) {
        // The template's height is that of the opened list; the closed box keeps its own.
        rect.setHeight(widget->sizeHint().height());
    }
    widget->setGeometry(rect);
    widget->setFocusPolicy(item.tabStop ? Qt::StrongFocus : Qt::NoFocus);
    if (item.kind == DialogItemKind::Label || item.kind == DialogItemKind::Frame)
        widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate& t : Templates())
        if (t.id == id) return &t;
    return nullptr;
}

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    // Asking the font database resolves the family through fontconfig's aliases each time;
    // the answer holds for the process (the UI thread's only), so it is asked once a family.
    static QHash<QString, bool> installed;
    auto known = installed.constFind(dialogTemplate.fontFamily);
    if (known == installed.cend())
        known = installed.insert(dialogTemplate.fontFamily,
                                 QFontDatabase::hasFamily(dialogTemplate.fontFamily));
    if (*known) {
        QFont font(dialogTemplate.fontFamily);
        font.setPointSize(dialogTemplate.pointSize);
        return font;
    }
    QFont font = QApplication::font();
    font.setPointSize(dialogTemplate.pointSize);
    return font;
}

QRect DialogUnitsToPixels(const QFont& font, const QRect& dialogUnits) {
    return ToPixels(DialogBaseUnits(font), dialogUnits);
}

QSize DialogUnitsToPixels(const QFont& font, const QSize& dialogUnits) {
    // Goes through the rectangle version so that both round alike.
    return DialogUnitsToPixels(font, QRect(QPoint(0, 0), dialogUnits)).size();
}

QSize DialogPixelSize(int templateId) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (!t) return QSize();
    return DialogUnitsToPixels(DialogFont(*t), t->size);
}

QWidget* CreateDialogFromTemplate(int templateId, QWidget* parent) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (!t) return nullptr;
    const QFont font = DialogFont(*t);
    auto* dialog = new QWidget(parent);
    dialog->setObjectName(QStringLiteral("dialog%1").arg(templateId));
    dialog->setFont(font);
    const QSizeF base = DialogBaseUnits(font);
    dialog->resize(ToPixels(base, QRect(QPoint(0, 0), t->size)).size());
    for (const DialogItem& item : t->items) CreateItem(item, base, dialog);
    return dialog;
}

}  // namespace tavrik
