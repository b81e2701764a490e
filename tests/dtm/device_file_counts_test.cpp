// Every object and sub-index of each real device file, counted by a reader of its own, is in
// the description read from it, in the layout made from that (a control per variable) and in
// both of its exports; what breaks a rule without making the dictionary unreadable is a
// warning, never a refusal.
#include "dtm/device_file.h"
#include "dtm/device_file_checker.h"
#include "dtm/device_file_description.h"
#include "dtm/device_file_export.h"
#include "dtm/device_layout.h"
#include "tests/common/qstring_printer.h"
#include "tests/dtm/device_file_helpers.h"
#include "tests/support/device_files.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using Format = IDeviceFileWriter::Format;

// Counted outside this code, by a few lines of a script over the files' sections: object
// sections ([xxxx]), sub-index sections ([xxxxsubyy]), the sub-indices compact objects state
// once (CompactSubObj and sub-index 0), the variables (VAR objects and all sub-indices) and
// the parameters of a modular device's modules ([MnFixedxxxx] of a VAR, [MnFixedxxxxsubyy],
// [MnSubExtxxxx]).
struct Expected {
    const char* file;
    std::size_t objects;
    std::size_t subIndexSections;
    std::size_t impliedSubIndices;
    int variables;
    int moduleParameters;
};
constexpr Expected kFiles[] = {
    {"canopen-sample.eds", 40, 78, 29, 124, 0},
    {"canopennode-ds301.eds", 33, 160, 0, 170, 0},
    {"ros2-cia402-slave.eds", 189, 200, 0, 344, 0},
    // Written by a stack's tool: no [FileInfo].
    {"no-file-info.eds", 6, 8, 0, 12, 0},
    // [ManufacturerObjects] says SupportedObjects=105 and lists 104.
    {"count-disagrees.eds", 108, 5, 0, 112, 0},
    // Two modules of two and four parameters.
    {"modular-io.eds", 5, 6, 0, 9, 6},
};

using testing::Parse;
using testing::Read;

std::size_t SubIndices(const CDeviceDescription& device) {
    std::size_t count = 0;
    for (const auto& [index, object] : device.objects) count += object.subIndices.size();
    return count;
}

// Each object section and sub-index section of the file is in the description.
void ExpectEverySection(const CDeviceFile& file, const CDeviceDescription& device) {
    static const QRegularExpression kSection(QStringLiteral("^([0-9A-F]{4})(?:SUB([0-9A-F]{1,2}))?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : file.SectionNames()) {
        const QRegularExpressionMatch match = kSection.match(name);
        if (!match.hasMatch()) continue;
        const auto object = device.objects.find(std::uint16_t(match.captured(1).toUInt(nullptr, 16)));
        ASSERT_NE(object, device.objects.end()) << name.toStdString();
        if (match.capturedLength(2) > 0) {
            EXPECT_TRUE(object->second.subIndices.count(std::uint8_t(match.captured(2).toUInt(nullptr, 16))))
                << name.toStdString();
        }
    }
}

TEST(DeviceFileCountsTest, EveryObjectAndSubIndexIsInTheDescriptionTheLayoutAndBothExports) {
    for (const Expected& expected : kFiles) {
        SCOPED_TRACE(expected.file);
        const QString path = testing::DevicePath(expected.file);
        const CDeviceFile file = Read(path);
        CDeviceDescription device;
        QString error;
        QList<CDeviceFileFinding> warnings;
        ASSERT_TRUE(ToDescription(file, &device, &error, &warnings)) << error.toStdString();
        for (const CDeviceFileFinding& warning : warnings)
            EXPECT_EQ(warning.severity, CDeviceFileFinding::Severity::Warning);
        EXPECT_EQ(device.objects.size(), expected.objects);
        EXPECT_EQ(SubIndices(device), expected.subIndexSections + expected.impliedSubIndices);
        ExpectEverySection(file, device);

        const DeviceLayout layout = MakeDeviceLayout(device, &file);
        EXPECT_EQ(layout.controls, expected.variables + expected.moduleParameters);
        EXPECT_TRUE(layout.leftOut.isEmpty()) << layout.leftOut.toStdString();
        for (const auto& [index, object] : device.objects) {
            if (!object.HasSubIndices()) {
                EXPECT_TRUE(layout.layoutXml.contains(DeviceVariableTag(index, 0)));
                continue;
            }
            for (const auto& [subIndex, entry] : object.subIndices)
                EXPECT_TRUE(layout.layoutXml.contains(DeviceVariableTag(index, subIndex)))
                    << DeviceVariableTag(index, subIndex).toStdString();
        }

        for (const Format format : {Format::Eds, Format::Dcf}) {
            SCOPED_TRACE(format == Format::Eds ? "EDS" : "DCF");
            const QString name = QStringLiteral("export");
            const CDeviceFile exported = Parse(ComposeDeviceExport(file, device, format, name), name);
            CDeviceDescription again;
            ASSERT_TRUE(ToDescription(exported, &again, &error)) << error.toStdString();
            EXPECT_EQ(again.objects.size(), expected.objects);
            EXPECT_EQ(SubIndices(again), expected.subIndexSections + expected.impliedSubIndices);
            ExpectEverySection(file, again);
        }
    }
}

// What two real files break, which a reader of the format reads past: each is a warning on
// its line and the objects are read all the same.
TEST(DeviceFileCountsTest, ACountThatDisagreesAndAMissingFileInfoAreWarningsOnTheirLines) {
    const struct {
        const char* file;
        const char* section;
        const char* key;  // none: the whole file
        const char* text;
    } cases[] = {
        {"count-disagrees.eds", "ManufacturerObjects", "SupportedObjects",
         "[ManufacturerObjects] has SupportedObjects=105 but no entry 105"},
        {"no-file-info.eds", nullptr, nullptr, "there is no section [FileInfo]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CDeviceFile file = Read(testing::DevicePath(c.file));
        CDeviceDescription device;
        QString error;
        QList<CDeviceFileFinding> warnings;
        ASSERT_TRUE(ToDescription(file, &device, &error, &warnings)) << error.toStdString();
        const int line = c.section ? file.EntryLine(QLatin1String(c.section), QLatin1String(c.key)) : 0;
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.front().line, line);
        EXPECT_EQ(warnings.front().text, QLatin1String(c.text));
        EXPECT_EQ(DeviceFileFindingMessage(file.Name(), warnings.front()),
                  line ? QStringLiteral("%1:%2: warning: %3").arg(file.Name()).arg(line).arg(c.text)
                       : QStringLiteral("%1: warning: %2").arg(file.Name(), c.text));
    }
}

}  // namespace
}  // namespace tavrik
