// One input of the layout fuzz target, shared with the test suite that replays its seeds:
// a layout description and a control data document, separated by the first NUL byte (the
// whole input is the layout when there is none). Both go through the parser, the control
// factory and the views as a DTM author's would: build, activate every view, apply the data,
// list the controls. Errors the format allows may leave the load; anything else (a crash, a
// control list that is no document, a view registered twice) is a finding.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrik {

// The two texts of an input: the layout before the first NUL byte (all of it without one),
// the control data after it (empty without one).
struct LayoutFuzzTexts {
    QString layout;
    QString controlData;
};
LayoutFuzzTexts SplitLayoutFuzzInput(const std::uint8_t* data, std::size_t size);

// Empty when every property held; else what went wrong, for the caller to report.
std::string RunLayoutFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace tavrik
