/*
 * Keeps the text in the std::runtime_error base and the line beside it, so a handler for
 * std::exception still gets the message and one for this type also the place.
 */
#include "tavrik/views/layout_description_error.h"

namespace tavrik {

CLayoutDescriptionError::CLayoutDescriptionError(const std::string& what, int line)
    : std::runtime_error(what), m_line(line) {}

CLayoutDescriptionError::CLayoutDescriptionError(const CLayoutDescriptionError& other) noexcept =
    default;

CLayoutDescriptionError& CLayoutDescriptionError::operator=(
    const CLayoutDescriptionError& other) noexcept = default;

CLayoutDescriptionError::~CLayoutDescriptionError() = default;

int CLayoutDescriptionError::Line() const {
    return m_line;
}

}  // namespace tavrik
