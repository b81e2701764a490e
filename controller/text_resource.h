#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

/// Where every user-visible word comes from: the DTM's texts, with built-in defaults for
/// the numbered UI texts. The controller hands it to the edit model, the views, the controls
/// and the validators; none of them owns it.
class TAVRIK_UI_EXPORT ITextResource {
public:
    virtual ~ITextResource() = default;
    /// The DTM's text for a key, or "##" + key when it has none.
    virtual QString GetText(const QString& key) = 0;
    /// The text "UI_TEXT_<number>", falling back to the built-in default table, then to the marker.
    virtual QString GetUiText(unsigned int number) = 0;
};

}  // namespace tavrik
