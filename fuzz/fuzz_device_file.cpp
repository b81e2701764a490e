// Device description files (EDS and DCF) from reading to export: the reader, the checker,
// the layout made from the device and both exports, each read again and exported again.
// The properties are those of fuzz/device_file_fuzz_input.h.
//
// Input: the file's bytes.
#include "fuzz/device_file_fuzz_input.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = tavrik::RunDeviceFileFuzzInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_device_file: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
