// One input of the widget-free layout fuzz target, shared with the test suite that replays
// its seeds. Same input as the layout target (a layout description, a NUL byte, a control
// data document), but nothing is built: the input goes through what reads the texts without
// a window, so that thousands of inputs a second go through.
//
// - The checker (what `tavrik-preview --check` runs), on the layout and on the data: no
//   escape, findings in line order on lines the text has, an error for a text that does not
//   load.
// - The readers the parser and the control factory build from: every attribute, child and
//   descendant read answers what its XPath selection ("./@name", "./Child/@name",
//   ".//Name/@name", ".//Name", "./Name") answers on the same element.
// - Control data reading: the views' delivery by tag hands each control the first
//   ControlData element of its tag, once, even when another control throws; their control
//   list loads with the controls' tags in order; the preview's store picks the same elements,
//   its selection loads, and a committed value reads back from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrik {

// Empty when every property held; else what went wrong, for the caller to report.
std::string RunLayoutCheckFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace tavrik
