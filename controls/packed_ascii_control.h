// A text control restricted to the packed ASCII repertoire: space to underscore and the
// lower-case letters (entered in upper case), nothing else, neither typed nor pasted.
#pragma once

#include "tavrik/controls/text_control.h"

#include <array>

namespace tavrik {

class CFdtPackedAsciiControl : public CFdtTextControl {
public:
    CFdtPackedAsciiControl(int controlId, IApplicationView* parentView, IUIController* controller,
                           bool enableIconTooltip);

    QString GetTypeName() override;

    // A typed character goes in only when the table allows it.
    bool OnChar(QChar typed) const;
    // A paste goes in only when the clipboard holds text and the table allows every one of
    // its characters; otherwise nothing of it does.
    bool OnPaste(QClipboard::Mode mode = QClipboard::Clipboard) const;

    bool AcceptsTypedText(const QString& text) override;
    bool AcceptsPaste(QClipboard::Mode mode) override;

    // Codes 0 to 127; codes of 128 and above are never allowed.
    static bool IsAllowed(QChar c);

protected:
    void OnCreated() override;

private:
    static const std::array<bool, 128>& AllowedTable();
};

}  // namespace tavrik
