// One input of the device file fuzz target, shared with the test suite that replays its
// seeds and the real device files. The input is an EDS or DCF as read from disk; each step a
// user's file goes through must hold:
//
// - Reading never fails on anything but what the reader refuses, and the checker answers
//   for every file it reads: findings in line order, on lines the file has.
// - A file whose dictionary reads (no error) has a layout made from it whose description and
//   control data load as XML.
// - Its EDS and its DCF export read without error and describe the same device: the same
//   identity and objects, no configured value in the EDS, and in the DCF each variable's
//   configured value as the device had it.
// - Exporting an export again in its own format gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrik {

// Empty when every property held; else what went wrong, for the caller to report.
std::string RunDeviceFileFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace tavrik
