// Every seed of the layout fuzz target, run through the target's own entry point: the seeds
// keep passing and the entry point keeps building, with or without a fuzzer.
#include "fuzz/layout_fuzz_input.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(LayoutFuzzSeeds, EverySeedHoldsTheTargetsProperties) {
    const QDir corpus(QStringLiteral(TAVRIK_SOURCE_DIR "/fuzz/corpus/layout"));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(seeds.isEmpty()) << corpus.path().toStdString();
    for (const QString& name : seeds) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        EXPECT_EQ(RunLayoutFuzzInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                     static_cast<std::size_t>(input.size())),
                  std::string());
    }
}

}  // namespace
}  // namespace tavrik
