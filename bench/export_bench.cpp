// The file-name rule of the export action: the expression is compiled once per process, so
// what a press of OK pays is one match of the whole name.
#include "export/edit_model.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <iterator>

namespace tavrik {
namespace {

constexpr double kMinTime = 0.1;

struct NameCase {
    const char* label;
    const char* name;
};

const NameCase kNames[] = {
    {"accepted: usual name", "device.eds"},
    {"accepted: no extension", "Interface_Node-12"},
    {"refused: blank", "my file.eds"},
    {"refused: two dots", "a.b.eds"},
    {"refused: umlaut", "Gerät.dcf"},
    {"refused late: long name, bad last character",
     "abcdefghijklmnopqrstuvwxyz0123456789_abcdefghijklmnopqrstuvwxyz0123456789.eds!"},
};

void BM_IsValidFileName(benchmark::State& state) {
    const NameCase& c = kNames[state.range(0)];
    const QString name = QString::fromUtf8(c.name);
    for (auto _ : state) benchmark::DoNotOptimize(CEditModel::IsValidFileName(name));
    state.SetLabel(c.label);
}
BENCHMARK(BM_IsValidFileName)
    ->DenseRange(0, static_cast<int>(std::size(kNames)) - 1)
    ->MinTime(kMinTime);

}  // namespace
}  // namespace tavrik
