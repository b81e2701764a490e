// The views a layout made from a device holds besides the areas of its dictionary: the
// commissioning when asked for.
#include "dtm/device_layout.h"
#include "tavrik/common/xml.h"
#include "tests/common/qstring_printer.h"
#include "tests/dtm/device_layout_helpers.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using testing::ExpectNoFinding;
using testing::Values;

// An empty node stands for no match and tests as false, so callers assert on the result before
// they read its attributes.
XmlNode Select(const XmlDocument& document, const QString& xpath) {
    const std::vector<XmlNode> nodes = document.SelectNodes(xpath);
    return nodes.empty() ? XmlNode() : nodes.front();
}

// Comparing with a layout made without the option keeps the counts independent of how many objects
// the built-in device has: one more view, three more controls.
TEST(DeviceLayoutViewsTest, CommissioningIsTheFirstEntryWithTheDevicesNodeRateAndName) {
    CDeviceDescription device = CDeviceDescription::BuiltIn();
    device.nodeId = 42;
    device.baudrate = 500;
    device.baudRates = {125, 250, 500};
    // Holds characters that XML must escape; the last check expects them back unchanged after
    // loading.
    device.nodeName = QStringLiteral("Pump <left> & \"right\"");
    const DeviceLayout plain = MakeDeviceLayout(device);
    // No device file is passed, and the options not named here keep their defaults.
    const DeviceLayout layout = MakeDeviceLayout(device, nullptr, {.commissioning = true});
    ExpectNoFinding(layout);
    EXPECT_EQ(layout.views, plain.views + 1);
    EXPECT_EQ(layout.controls, plain.controls + 3);
    EXPECT_FALSE(plain.layoutXml.contains(QLatin1String("NodeID")));

    const XmlDocumentPtr description = LoadXmlDocument(layout.layoutXml);
    const XmlDocumentPtr data = LoadXmlDocument(layout.controlDataXml);
    ASSERT_TRUE(description && data);
    const XmlNode first = Select(*description, QStringLiteral("/LayoutDescription/NavigationArea/Entry[1]"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Attribute(QStringLiteral("label")), QStringLiteral("Commissioning"));
    // The entry refers to its view by id, so following that id also proves that the link leads to
    // the commissioning controls.
    const QString view = first.Attribute(QStringLiteral("assignedApplicationViewId"));
    // Takes the view's direct children in document order, so the order of the three controls is
    // checked too.
    EXPECT_EQ(Values(*description, QStringLiteral("//GenericView[@viewId='%1']/*/@tag").arg(view)),
              (QStringList{"NodeID", "Baudrate", "NodeName"}));
    EXPECT_EQ(Values(*description, QStringLiteral("//FdtComboBoxControl[@tag='Baudrate']/Choice/@tag")),
              (QStringList{"125", "250", "500"}));
    // 1 to 127 is the range of node-IDs in CANopen.
    const XmlNode validator = Select(*description, QStringLiteral("//FdtTextControl[@tag='NodeID']/Validator"));
    ASSERT_TRUE(validator);
    EXPECT_EQ(validator.Attribute(QStringLiteral("min")), QStringLiteral("1"));
    EXPECT_EQ(validator.Attribute(QStringLiteral("max")), QStringLiteral("127"));
    EXPECT_EQ(Values(*data, QStringLiteral("//ControlData[@tag='NodeID' or @tag='Baudrate' or "
                                           "@tag='NodeName']/@value")),
              (QStringList{"42", "500", device.nodeName}));
}

}  // namespace
}  // namespace tavrik
