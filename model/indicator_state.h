/// \file
/// The state a control's indicator icon shows. Views aggregate their controls' states and
/// the navigation tree shows the result, so the values are ordered by how much they matter.
#pragma once

namespace tavrik {

/// The state a control's indicator icon shows, ordered by how much it matters: a view shows
/// the highest of its controls'.
// Unscoped on purpose: the states travel as plain ints through the control, view and
// navigation interfaces.
enum IndicatorState : int {
    Normal = 0,
    Modified = 1,
    Refreshing = 2,
    NotAvailable = 3,
    Invalid = 4,
};

}  // namespace tavrik
