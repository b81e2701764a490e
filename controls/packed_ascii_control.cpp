/*
 * Restricts what the user can enter into a text control to one table of character codes. The hooks
 * for typed text and for pasting both end in IsAllowed, so the two ways in follow the same rule.
 * OnCreated shuts out dropped text and switches the edit to upper case.
 */
#include "tavrik/controls/packed_ascii_control.h"

#include "tavrik/controls/control_names.h"
#include "tavrik/controls/fdt_edit.h"

#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace tavrik {

CFdtPackedAsciiControl::CFdtPackedAsciiControl(int controlId, IApplicationView* parentView,
                                               IUIController* controller, bool enableIconTooltip)
    : CFdtTextControl(controlId, parentView, controller, enableIconTooltip) {}

QString CFdtPackedAsciiControl::GetTypeName() {
    return control_names::kPackedAsciiControl;
}

// Built on first use and shared by all controls of this type. The two ranges leave out 96 and
// everything from 123 up, so a backquote or a brace is refused.
const std::array<bool, 128>& CFdtPackedAsciiControl::AllowedTable() {
    static const std::array<bool, 128> table = [] {
        std::array<bool, 128> allowed{};
        allowed[8] = true;  // backspace
        for (int code = 32; code <= 95; ++code) allowed[code] = true;
        for (int code = 97; code <= 122; ++code) allowed[code] = true;
        return allowed;
    }();
    return table;
}

bool CFdtPackedAsciiControl::IsAllowed(QChar c) {
    const char16_t code = c.unicode();
    // The range test comes first and keeps the index inside the table: a code such as 233 is
    // refused without a lookup.
    return code < 128 && AllowedTable()[code];
}

bool CFdtPackedAsciiControl::OnChar(QChar typed) const {
    return IsAllowed(typed);
}

bool CFdtPackedAsciiControl::OnPaste(QClipboard::Mode mode) const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(mode) : nullptr;
    if (!data || !data->hasText()) return false;
    const QString text = data->text();
    // A single tab (9) or line break (10) in the text refuses the whole paste.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return IsAllowed(c); });
}

bool CFdtPackedAsciiControl::AcceptsTypedText(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [this](QChar c) { return OnChar(c); });
}

bool CFdtPackedAsciiControl::AcceptsPaste(QClipboard::Mode mode) {
    return OnPaste(mode);
}

// The base class calls this at the end of its Create, when the edit exists. Each new edit needs
// these settings again, so they belong here and not in the constructor.
void CFdtPackedAsciiControl::OnCreated() {
    CFdtEdit* edit = EditWindow();
    if (!edit) return;
    edit->SetUpperCase(true);
    // A drop would bring in text past both checks.
    edit->setAcceptDrops(false);
}

}  // namespace tavrik
