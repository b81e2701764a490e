// The device file fuzz target's entry point on its seeds and on every real device file of
// the tests: they keep holding its properties, and the entry point keeps building without a
// fuzzer.
#include "fuzz/device_file_fuzz_input.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(DeviceFileFuzzSeeds, EverySeedAndRealDeviceFileHoldsTheTargetsProperties) {
    int inputs = 0;
    for (const char* folder : {"/fuzz/corpus/device_file", "/tests/data/devices"}) {
        const QDir corpus(QStringLiteral(TAVRIK_SOURCE_DIR) + QString::fromLatin1(folder));
        const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
        ASSERT_FALSE(seeds.isEmpty()) << corpus.path().toStdString();
        for (const QString& name : seeds) {
            if (name.endsWith(QLatin1String(".md"))) continue;
            SCOPED_TRACE(corpus.filePath(name).toStdString());
            QFile file(corpus.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray input = file.readAll();
            EXPECT_EQ(RunDeviceFileFuzzInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                                             static_cast<std::size_t>(input.size())),
                      std::string());
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 3);
}

}  // namespace
}  // namespace tavrik
