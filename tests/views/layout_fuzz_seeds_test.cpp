// Every seed of the two layout fuzz targets, run through each target's own entry point: the
// seeds keep passing and the entry points keep building, with or without a fuzzer.
#include "fuzz/layout_check_fuzz_input.h"
#include "fuzz/layout_fuzz_input.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Runs stored fuzz inputs as ordinary tests. Each target pairs a corpus directory with an entry
// function; the test lists the directory, passes the raw bytes of each file to the function and
// takes an empty string as success, so any other text shows up in the failed comparison.
struct FuzzTarget {
    const char* corpus;
    std::string (*run)(const std::uint8_t*, std::size_t);

    // gtest finds this through the argument type. Without it, a parameter would be printed as raw
    // bytes, here pointer values.
    friend void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.corpus; }
};

class LayoutFuzzSeeds : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(LayoutFuzzSeeds, EverySeedHoldsTheTargetsProperties) {
    const QDir corpus(QStringLiteral(TAVRIK_SOURCE_DIR "/fuzz/corpus/") +
                      QString::fromUtf8(GetParam().corpus));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    // A missing directory also gives an empty list, and the loop would then pass without running
    // anything.
    ASSERT_FALSE(seeds.isEmpty()) << corpus.path().toStdString();
    for (const QString& name : seeds) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        EXPECT_EQ(GetParam().run(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                 static_cast<std::size_t>(input.size())),
                  std::string());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, LayoutFuzzSeeds,
                         ::testing::Values(FuzzTarget{"layout", &RunLayoutFuzzInput},
                                           FuzzTarget{"layout_check", &RunLayoutCheckFuzzInput}),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             // gtest needs a unique name for each parameter. Any corpus other than
                             // "layout" becomes WithoutWidgets, so a third target would need a
                             // name of its own.
                             return std::string(info.param.corpus) == "layout" ? "Widgets"
                                                                               : "WithoutWidgets";
                         });

}  // namespace
}  // namespace tavrik
