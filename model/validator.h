#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// What an editable control asks before it accepts typed text: whether the text is
/// acceptable and, when it is not, the message to show the user. The control owns its
/// validator; a validator never changes the text it is given.
class TAVRIK_UI_EXPORT IValidator {
public:
    virtual ~IValidator() = default;
    /// True when the text is acceptable; on false GetMessage tells why.
    virtual bool Validate(const QString& text) = 0;
    /// The message of the last Validate; empty after a successful one, and empty when the
    /// validator has no text resource to take its messages from.
    virtual QString GetMessage() const = 0;
};

}  // namespace tavrik
