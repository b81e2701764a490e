// Receives the updates the DTM pushes (kind 1: a DTM information document, kind 21: a new
// second identification line; other kinds pass through unchanged). Implemented by the
// edit model, the frame areas and the views.
#pragma once

#include <QString>

namespace tavrik {

class IInternalUpdateUI {
public:
    virtual ~IInternalUpdateUI() = default;
    virtual void UpdateUI(int kind, const QString& xml) = 0;
};

}  // namespace tavrik
