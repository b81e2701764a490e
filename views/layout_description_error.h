#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <stdexcept>
#include <string>

namespace tavrik {

/// What leaves a parse that could not build an element of a layout description: the text of
/// the error that stopped it ("Input format is not valid", ...) and the line of the element
/// being built, so that an author finds the place. Line 0 when the line is unknown.
class TAVRIK_UI_EXPORT CLayoutDescriptionError : public std::runtime_error {
public:
    /// Raised by the parser only; `what` is the text of the error that stopped the build.
    CLayoutDescriptionError(const std::string& what, int line);
    /// Copies of the text and the line.
    ///@{
    CLayoutDescriptionError(const CLayoutDescriptionError& other) noexcept;
    CLayoutDescriptionError& operator=(const CLayoutDescriptionError& other) noexcept;
    ~CLayoutDescriptionError() override;
    ///@}

    /// The line of the element being built, 0 when unknown.
    int Line() const;

private:
    int m_line;
};

}  // namespace tavrik
