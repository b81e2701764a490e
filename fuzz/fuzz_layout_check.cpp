// Layout descriptions and control data through what reads them without building a window:
// the checker, the description readers and the delivery of control data by tag. Input: the
// layout description (UTF-8), optionally a NUL byte and a control data document (UTF-8).
#include "fuzz/layout_check_fuzz_input.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string finding = tavrik::RunLayoutCheckFuzzInput(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "fuzz_layout_check: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
