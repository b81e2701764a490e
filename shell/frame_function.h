// The DTM functions tavrik-frame offers in its Device menu, each shown by its own component
// on the one DTM of the run: the device's parameters and the export of its description.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tavrik {

enum class FrameFunction {
    Export,      // "Export device description…": the export component (or --component)
    Parameters,  // "Parameters…": the parameters component
};

// The word the command line and scripts use: "export", "parameters".
QString FrameFunctionName(FrameFunction function);
// The function a word names, nothing for any other word.
std::optional<FrameFunction> ParseFrameFunction(const QString& name);
// The function id of the function's call document unless the command line gives the first
// one another: 1 the export, 2 the parameters.
std::uint32_t DefaultFunctionId(FrameFunction function);

}  // namespace tavrik
