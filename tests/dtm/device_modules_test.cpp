// A modular device: its modules are read from their sections into the description, each is
// a view of its own in the layout with its parameters as controls, and both exports keep
// their sections as written.
#include "dtm/device_file.h"
#include "dtm/device_file_checker.h"
#include "dtm/device_file_description.h"
#include "dtm/device_file_export.h"
#include "dtm/device_layout.h"
#include "tavrik/common/xml.h"
#include "tests/common/qstring_printer.h"
#include "tests/dtm/device_file_helpers.h"
#include "tests/dtm/device_layout_helpers.h"
#include "tests/support/device_files.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using Kind = DeviceModule::Parameter::Kind;
using testing::Describe;
using testing::ExpectNoFinding;
using testing::Values;

// Parses the fixture anew on each call, so a test that edits its copy, as the one on disagreeing
// lists does with SetValue, leaves the input of the other tests as it was.
CDeviceFile Read() {
    return testing::Read(testing::DevicePath("modular-io.eds"));
}

TEST(DeviceModulesTest, EachModuleIsReadWithItsIdentityCommentsAndParameters) {
    const CDeviceDescription device = Describe(Read());
    // Stops the test here on a wrong count, because modules[0] and modules[1] are indexed without
    // a check further down.
    ASSERT_EQ(device.modules.size(), 2u);
    const DeviceModule& input = device.modules[0];
    EXPECT_EQ(input.number, 1);
    EXPECT_EQ(input.name, QStringLiteral("Digital input 8"));
    EXPECT_EQ(input.orderCode, QStringLiteral("DI-8"));
    EXPECT_EQ(input.version, QStringLiteral("1"));
    EXPECT_EQ(input.revision, QStringLiteral("2"));
    EXPECT_EQ(input.comments, QStringList{QStringLiteral("Eight 24 V inputs")});
    // The rows of one module must stand in the order the description keeps its parameters, since
    // each row is held against that module's next unread one. A parameter that is a whole variable
    // has no sub-index and no "sub" in its tag.
    const struct {
        std::size_t module;
        Kind kind;
        std::uint16_t index;
        std::optional<std::uint8_t> subIndex;
        const char* name;
        const char* tag;
    } parameters[] = {
        {0, Kind::Fixed, 0x2100, std::nullopt, "Input filter time [ms]", "M1Fixed2100"},
        {0, Kind::SubExtend, 0x6000, std::nullopt, "Read input 8-bit", "M1SubExt6000"},
        // A RECORD the module adds is its sub-indices.
        {1, Kind::Fixed, 0x2200, 0, "Highest sub-index supported", "M2Fixed2200sub00"},
        {1, Kind::Fixed, 0x2200, 1, "Range of output 1", "M2Fixed2200sub01"},
        {1, Kind::Fixed, 0x2200, 2, "Range of output 2", "M2Fixed2200sub02"},
        {1, Kind::SubExtend, 0x6411, std::nullopt, "Write analog output 16-bit", "M2SubExt6411"},
    };
    // One cursor per module. A row takes the parameter at its module's cursor and moves that
    // cursor on, so after the six rows they stand at 2 and 4. A missing parameter stops at
    // ASSERT_LT, a surplus one shows when the cursors are compared with the sizes after the loop.
    std::size_t seen[2] = {0, 0};
    for (const auto& expected : parameters) {
        SCOPED_TRACE(expected.tag);
        const DeviceModule& module = device.modules[expected.module];
        ASSERT_LT(seen[expected.module], module.parameters.size());
        const DeviceModule::Parameter& parameter = module.parameters[seen[expected.module]++];
        EXPECT_EQ(parameter.kind, expected.kind);
        EXPECT_EQ(parameter.index, expected.index);
        EXPECT_EQ(parameter.subIndex, expected.subIndex);
        EXPECT_EQ(parameter.entry.name, QLatin1String(expected.name));
        // The tag is worked out from the module number and the parameter alone: module 2, Fixed,
        // 0x2200, sub-index 1 gives M2Fixed2200sub01, with the sub-index in two digits. The layout
        // tests below find the controls by the same tags.
        EXPECT_EQ(DeviceModuleParameterTag(module.number, parameter), QLatin1String(expected.tag));
    }
    EXPECT_EQ(seen[0], device.modules[0].parameters.size());
    EXPECT_EQ(seen[1], device.modules[1].parameters.size());
    // The dictionary itself is the device's alone.
    EXPECT_EQ(device.objects.size(), 5u);
}

TEST(DeviceModulesTest, EachModuleIsAViewOfItsParametersOnTheFilesLines) {
    // The file is kept in a variable because the layout is made with its address and EntryLine is
    // asked of the same file at the end of the test.
    const CDeviceFile file = Read();
    const DeviceLayout layout = MakeDeviceLayout(Describe(file), &file);
    ExpectNoFinding(layout);
    const XmlDocumentPtr description = LoadXmlDocument(layout.layoutXml);
    const XmlDocumentPtr data = LoadXmlDocument(layout.controlDataXml);
    ASSERT_TRUE(description && data);
    EXPECT_EQ(Values(*description, QStringLiteral("/LayoutDescription/NavigationArea/Entry[starts-with(@tag, 'M')]/@label")),
              (QStringList{"Module 1: Digital input 8", "Module 2: Analog output 2"}));
    // The view id is taken from the navigation entry, so the next query holds however ids are
    // made. value(0) yields an empty string when no entry matches, where an index would run out of
    // range.
    const QString view = Values(*description, QStringLiteral("//Entry[@tag='M2']/@assignedApplicationViewId")).value(0);
    EXPECT_EQ(Values(*description, QStringLiteral("//GenericView[@viewId='%1']/*[@tag]/@tag").arg(view)),
              (QStringList{"M2Fixed2200sub00", "M2Fixed2200sub01", "M2Fixed2200sub02", "M2SubExt6411"}));
    // A parameter is a control as a variable is: validator, unit, read-only, value.
    EXPECT_EQ(Values(*description, QStringLiteral("//FdtTextControl[@tag='M1Fixed2100']/@unit")), QStringList{"ms"});
    EXPECT_EQ(Values(*description, QStringLiteral("//FdtTextControl[@tag='M1Fixed2100']/Validator/@max")),
              QStringList{"100"});
    EXPECT_EQ(Values(*description, QStringLiteral("//FdtTextControl[@tag='M1SubExt6000']/@enabled")), QStringList{"0"});
    EXPECT_EQ(Values(*data, QStringLiteral("//ControlData[@tag='M1Fixed2100']/@value")), QStringList{"10"});
    // The value's line is its DefaultValue in the module's section.
    const QStringList dataLines = layout.controlDataXml.split(QLatin1Char('\n'));
    // The position of a text line in controlDataXml is also its index in dataSourceLines, both
    // counted from zero. The quotes in the search make it match the whole tag and not the start of
    // a longer one.
    const auto line = std::find_if(dataLines.begin(), dataLines.end(), [](const QString& text) {
        return text.contains(QLatin1String("\"M2Fixed2200sub01\""));
    });
    ASSERT_NE(line, dataLines.end());
    // The same sub-index is written in two ways: the section in the file is M2Fixed2200sub1, the
    // tag in the layout M2Fixed2200sub01.
    EXPECT_EQ(layout.dataSourceLines.at(std::size_t(line - dataLines.begin())),
              file.EntryLine(QStringLiteral("M2Fixed2200sub1"), QStringLiteral("DefaultValue")));
}

TEST(DeviceModulesTest, ListsThatDisagreeWithTheModulesSectionsAreWarningsOnTheirLines) {
    CDeviceFile file = Read();
    // The untouched file gives no finding at all, so the two warnings expected below can only come
    // from the two edits that follow.
    EXPECT_TRUE(CheckDeviceDescription(file).isEmpty());
    ASSERT_TRUE(file.SetValue(QStringLiteral("SupportedModules"), QStringLiteral("NrOfEntries"), QStringLiteral("3")));
    ASSERT_TRUE(file.SetValue(QStringLiteral("M2SubExtends"), QStringLiteral("2"), QStringLiteral("0x6412")));
    CDeviceDescription device;
    QString error;
    QList<CDeviceFileFinding> warnings;
    // A list that disagrees is no reason to refuse the file: the description is still made, and
    // its modules follow the sections present, so there are 2 of them although NrOfEntries now
    // says 3.
    ASSERT_TRUE(ToDescription(file, &device, &error, &warnings)) << error.toStdString();
    EXPECT_EQ(device.modules.size(), 2u);
    QStringList told;
    for (const CDeviceFileFinding& warning : warnings) told << DeviceFileFindingMessage(QStringLiteral("m.eds"), warning);
    EXPECT_EQ(told, (QStringList{
                        QStringLiteral("m.eds:%1: warning: NrOfEntries=3 but there are sections of 2 modules")
                            .arg(file.EntryLine(QStringLiteral("SupportedModules"), QStringLiteral("NrOfEntries"))),
                        QStringLiteral("m.eds:%1: warning: 2=0x6412 names an object without a section [M2SubExt6412]")
                            .arg(file.EntryLine(QStringLiteral("M2SubExtends"), QStringLiteral("2"))),
                    }));
}

TEST(DeviceModulesTest, BothExportsKeepTheModulesSectionsAsWritten) {
    const CDeviceFile file = Read();
    const CDeviceDescription device = Describe(file);
    for (const auto format : {IDeviceFileWriter::Format::Eds, IDeviceFileWriter::Format::Dcf}) {
        CDeviceFile exported;
        CDeviceFileError error;
        // The export is parsed again before it is compared, so the comparison is one of sections,
        // keys and values and not of the raw bytes.
        ASSERT_TRUE(ParseDeviceFile(ComposeDeviceExport(file, device, format, QStringLiteral("x")),
                                    QStringLiteral("x"), &exported, &error));
        int modular = 0;
        for (const QString& section : file.SectionNames()) {
            // SupportedModules is let through by its name, so that it is compared too whatever
            // ParseModuleSectionName makes of it. The remaining sections without a module kind are
            // skipped, as an export may change them.
            if (ParseModuleSectionName(section).kind == ModuleSectionName::None &&
                section != QLatin1String("SupportedModules"))
                continue;
            ++modular;
            SCOPED_TRACE(section.toStdString());
            const QList<CDeviceFile::Entry> before = file.Entries(section);
            const QList<CDeviceFile::Entry> after = exported.Entries(section);
            // Equal sizes are required first because both lists are then walked with one index.
            // Comparing entry i with entry i also checks that the order of the keys is kept.
            ASSERT_EQ(after.size(), before.size());
            for (qsizetype i = 0; i < before.size(); ++i) {
                EXPECT_EQ(after[i].key, before[i].key);
                EXPECT_EQ(after[i].value, before[i].value);
            }
        }
        // Keeps the loop from passing without comparing anything: if the section names were no
        // longer recognised, every section would be skipped and the count would fall below 15.
        EXPECT_EQ(modular, 15);
        EXPECT_EQ(Describe(exported).modules.size(), 2u);
    }
}

}  // namespace
}  // namespace tavrik
