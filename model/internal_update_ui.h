#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// Receives the updates the DTM pushes (kind 1: a DTM information document, kind 21: a new
/// second identification line; other kinds pass through unchanged). Implemented by the
/// edit model, the frame areas and the views.
class TAVRIK_UI_EXPORT IInternalUpdateUI {
public:
    virtual ~IInternalUpdateUI() = default;
    /// One update, handed on by the controller as the DTM sent it; the text is valid during
    /// the call only. An update it has no use for is ignored, never an error.
    virtual void UpdateUI(int kind, const QString& xml) = 0;
};

}  // namespace tavrik
