// The layout description made from a device's object dictionary: it passes the checker
// without a finding, and each variable becomes the control its data type and access ask for.
#include "dtm/device_layout.h"
#include "tavrik/common/xml.h"
#include "tavrik/views/layout_description_checker.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Text goes in as a device description would give it, so numbers stay text such as "0x0A" or
// "$NODEID+0x80" and the layout has to work them out. The name is read as UTF-8, the other texts
// as Latin-1. Leaving out low and high means the entry sets no limits of its own.
DictionaryEntry Entry(const char* name, std::uint16_t dataType, const char* access,
                      const char* defaultValue, const char* low = "", const char* high = "") {
    DictionaryEntry entry;
    entry.name = QString::fromUtf8(name);
    entry.dataType = dataType;
    entry.accessType = QString::fromLatin1(access);
    entry.defaultValue = QString::fromLatin1(defaultValue);
    entry.lowLimit = QString::fromLatin1(low);
    entry.highLimit = QString::fromLatin1(high);
    return entry;
}

// Fills only the entry. The object type and the sub-indices stay as DictionaryObject sets them up;
// SmallDevice sets both itself for its record.
DictionaryObject Variable(DictionaryEntry entry) {
    DictionaryObject object;
    object.entry = std::move(entry);
    return object;
}

// A device of every kind of variable the layout tells apart.
CDeviceDescription SmallDevice() {
    // Starting from the built-in device fills the fields that are not set here. Node 5 then turns
    // the default of 0x1014 into 5 + 0x80 = 133.
    CDeviceDescription device = CDeviceDescription::BuiltIn();
    device.nodeId = 5;
    // Without this the built-in objects would be laid out too and the exact counts of views and
    // controls would not hold.
    device.objects.clear();
    device.objects[0x1000] = Variable(Entry("Device type", 0x0007, "ro", "0x00030191"));
    // The empty default leaves this variable without a value, unlike the other read-only ones.
    device.objects[0x1001] = Variable(Entry("Error register", 0x0005, "ro", ""));
    device.objects[0x1014] = Variable(Entry("COB-ID EMCY", 0x0007, "const", "$NODEID+0x80"));
    device.objects[0x1017] = Variable(Entry("Producer heartbeat time [ms]", 0x0006, "rw", "0"));
    DictionaryObject record;
    record.objectType = DictionaryObject::kRecord;
    // The & and the < must be escaped in the XML, and reading the label back must give them
    // unchanged.
    record.entry.name = QStringLiteral("Settings & <limits>");
    record.subIndices[0] = Entry("Highest sub-index supported", 0x0005, "ro", "2");
    // In eight bits 0xF6 is 246, and 246 - 256 = -10, so the default equals the low limit. The
    // limits mix decimal and hexadecimal on purpose of the test: they must come out as -10 and 10.
    record.subIndices[1] = Entry("Offset", 0x0002, "rw", "0xF6", "-10", "0x0A");
    record.subIndices[2] = Entry("Enabled", 0x0001, "rw", "1");
    device.objects[0x2000] = record;
    device.objects[0x6401] = Variable(Entry("Gain (mA)", 0x0008, "rw", "1.5"));
    return device;
}

// Gives the first match in the document, or an empty node when nothing matches; a caller that
// needs the node asserts it before reading from it.
XmlNode Select(const XmlDocument& document, const QString& xpath) {
    const std::vector<XmlNode> nodes = document.SelectNodes(xpath);
    return nodes.empty() ? XmlNode() : nodes.front();
}

TEST(DeviceLayoutTest, EveryVariableBecomesTheControlItsTypeAndAccessAskFor) {
    const DeviceLayout layout = MakeDeviceLayout(SmallDevice());
    const XmlDocumentPtr description = LoadXmlDocument(layout.layoutXml);
    const XmlDocumentPtr data = LoadXmlDocument(layout.controlDataXml);
    ASSERT_TRUE(description);
    ASSERT_TRUE(data);
    // Communication (three variables), manufacturer with its record below, device profile.
    EXPECT_EQ(layout.views, 4);
    // Five plain variables and the three sub-indices of the record at 0x2000; the record itself
    // gets no control.
    EXPECT_EQ(layout.controls, 8);
    // This path takes only the top entries, so the record's entry below the manufacturer one is
    // not counted.
    EXPECT_EQ(description->SelectNodes(QStringLiteral("/LayoutDescription/NavigationArea/Entry")).size(), 3u);
    // The double slash finds the entry at whatever depth it sits.
    EXPECT_EQ(Select(*description, QStringLiteral("//Entry[@tag='2000']")).Attribute(QStringLiteral("label")),
              QStringLiteral("2000h Settings & <limits>"));

    struct Case {
        const char* tag;
        const char* element;
        const char* enabled;  // "" when the input is editable
        // Taken from the brackets at the end of the name, square or round: "[ms]" gives ms and
        // "(mA)" gives mA.
        const char* unit;
        // The entry's own limits when it has them, as -10 to 10 for 2000sub01, otherwise the range
        // of the data type, as 0 to 65535 for 1017sub00.
        const char* validatorMin;
        const char* validatorMax;
        const char* value;  // in the data; "" when none
    };
    // A tag is the object's index without 0x, then "sub" and the sub-index in two digits; a plain
    // variable counts as sub-index 00. Values are expected in decimal: 0x00030191 is 3 * 65536 +
    // 401 = 197009.
    const Case cases[] = {
        {"1000sub00", "FdtTextControl", "0", "", "0", "4294967295", "197009"},
        {"1001sub00", "FdtTextControl", "0", "", "", "", ""},
        // $NODEID worked out for node 5.
        {"1014sub00", "FdtTextControl", "0", "", "0", "4294967295", "133"},
        {"1017sub00", "FdtTextControl", "", "ms", "0", "65535", "0"},
        {"2000sub00", "FdtTextControl", "0", "", "0", "255", "2"},
        // A signed value written in hexadecimal is its two's complement.
        {"2000sub01", "FdtTextControl", "", "", "-10", "10", "-10"},
        {"2000sub02", "FdtComboBoxControl", "", "", "", "", "1"},
        {"6401sub00", "FdtTextControl", "", "mA", "-3.4e38", "3.4e38", "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const QString tag = QString::fromLatin1(c.tag);
        // Matching on the tag alone lets a control of the wrong kind fail at the name comparison
        // instead of seeming to be missing.
        const XmlNode control = Select(*description, QStringLiteral("//*[@tag='%1']").arg(tag));
        ASSERT_TRUE(control);
        EXPECT_EQ(control.Name(), QString::fromLatin1(c.element));
        EXPECT_EQ(control.Attribute(QStringLiteral("enabled")), QString::fromLatin1(c.enabled));
        EXPECT_EQ(control.Attribute(QStringLiteral("unit")), QString::fromLatin1(c.unit));
        // For a control without limits both attributes must read as empty text.
        const XmlNode validator = Select(*description, QStringLiteral("//*[@tag='%1']/Validator").arg(tag));
        EXPECT_EQ(validator.Attribute(QStringLiteral("min")), QString::fromLatin1(c.validatorMin));
        EXPECT_EQ(validator.Attribute(QStringLiteral("max")), QString::fromLatin1(c.validatorMax));
        const XmlNode item = Select(*data, QStringLiteral("//ControlData[@tag='%1']").arg(tag));
        ASSERT_TRUE(item);
        EXPECT_EQ(item.Attribute(QStringLiteral("value")), QString::fromLatin1(c.value));
    }
    // Read-only and without a value, it is shown empty, not as a value its validator refuses.
    EXPECT_FALSE(Select(*data, QStringLiteral("//ControlData[@tag='1001sub00']/Validator")));
    // The others' data carry the description's validator, which data without one take away.
    EXPECT_TRUE(Select(*data, QStringLiteral("//ControlData[@tag='1000sub00']/Validator")));
}

TEST(DeviceLayoutTest, TheLayoutOfABuiltInOrSmallDevicePassesTheCheckerWithoutAFinding) {
    for (const CDeviceDescription& device : {CDeviceDescription::BuiltIn(), SmallDevice()}) {
        const DeviceLayout layout = MakeDeviceLayout(device);
        CLayoutDescriptionChecker checker;
        const auto findings = checker.CheckLayout(layout.layoutXml);
        // Each finding becomes a failure of its own with its line and text, so one run shows them
        // together.
        for (const auto& finding : findings) ADD_FAILURE() << finding.line << ": " << finding.text.toStdString();
        const auto dataFindings = checker.CheckControlData(layout.controlDataXml);
        for (const auto& finding : dataFindings)
            ADD_FAILURE() << "data " << finding.line << ": " << finding.text.toStdString();
        // A layout with nothing in it could also pass without a finding, so the device must have
        // produced controls.
        EXPECT_GT(layout.controls, 0);
    }
}

}  // namespace
}  // namespace tavrik
