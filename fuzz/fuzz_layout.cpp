// Layout descriptions and control data through the parser, the control factory and the
// views. Input: the layout description (UTF-8), optionally a NUL byte and a control data
// document (UTF-8).
#include "fuzz/layout_fuzz_input.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The widgets need one application for the whole run.
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string finding = tavrik::RunLayoutFuzzInput(data, size);
    if (!finding.empty()) {
        std::fprintf(stderr, "fuzz_layout: %s\n", finding.c_str());
        std::abort();
    }
    return 0;
}
