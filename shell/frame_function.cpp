/*
 * Turns frame functions into words and back; parsing compares against the same words the naming
 * switch gives, so the two directions agree.
 */
#include "shell/frame_function.h"

namespace tavrik {

QString FrameFunctionName(FrameFunction function) {
    switch (function) {
        case FrameFunction::Export:
            return QStringLiteral("export");
        case FrameFunction::Parameters:
            return QStringLiteral("parameters");
    }
    return {};
}

std::optional<FrameFunction> ParseFrameFunction(const QString& name) {
    // A new function must join this list too, or its word parses to nothing.
    for (const FrameFunction function : {FrameFunction::Export, FrameFunction::Parameters}) {
        if (name == FrameFunctionName(function)) return function;
    }
    return std::nullopt;
}

std::uint32_t DefaultFunctionId(FrameFunction function) {
    return function == FrameFunction::Parameters ? 2 : 1;
}

}  // namespace tavrik
