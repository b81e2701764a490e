// The values of a device file that hold the node id, and its numbers: one reading, the same
// for the check, the DCF export and the views.
#include "dtm/node_id_value.h"
#include "dtm/device_file_export.h"
#include "dtm/device_layout.h"
#include "tavrik/common/xml.h"
#include "tests/common/qstring_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrik {
namespace {

using ::testing::HasSubstr;

// The upper edge of a sum: 0xFFFFFFFFFFFFFF80 plus node 127 is exactly this value, and plus node 1
// it is 126 less. One more in the added number and node 127 no longer fits.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(NodeIdValueTest, EachFormIsWorkedOutForNodeOneAndNode127OrSaysWhyNot) {
    struct Case {
        const char* written;
        std::uint64_t node1;
        std::uint64_t node127;
        const char* error;  // "" when the form is allowed
    };
    // Sums worked out by hand: 0x180 is 384, so node 1 gives 385 (0x181) and node 127 gives 511
    // (0x1FF); 010 is 8, so they give 9 and 135. A number that overflows for node 127 is refused
    // as a whole: 0xFFFFFFFFFFFFFF81 would still fit for node 1, yet ForNode(1) gives nothing.
    const Case cases[] = {
        {"$NODEID", 1, 127, ""},
        {"$nodeid", 1, 127, ""},
        {"$NODEID+0x180", 0x181, 0x1FF, ""},
        {"0x180+$NODEID", 0x181, 0x1FF, ""},
        {" $NodeId + 0X180 ", 0x181, 0x1FF, ""},
        {"$NODEID+384", 385, 511, ""},
        {"$NODEID+010", 9, 135, ""},  // octal, as every number of the format
        {"010+$NODEID", 9, 135, ""},
        {"$NODEID+0", 1, 127, ""},
        {"$NODEID+0xFFFFFFFFFFFFFF80", kMax - 126, kMax, ""},
        {"$NODEID+0xFFFFFFFFFFFFFF81", 0, 0, "add up to more than 64 bits"},
        {"$NODEID+0xFFFFFFFFFFFFFFFF", 0, 0, "add up to more than 64 bits"},
        {"$NODEID+0x10000000000000000", 0, 0, "is no number"},
        {"$NODEID-1", 0, 0, "\"$NODEID-1\" is not $NODEID with a number added by '+'"},
        {"$NODEIDX", 0, 0, "\"$NODEIDX\" is not $NODEID"},
        {"2*$NODEID", 0, 0, "is not $NODEID"},
        {"+$NODEID", 0, 0, "a '+' without a term on each side"},
        {"$NODEID+", 0, 0, "a '+' without a term on each side"},
        {"$NODEID++1", 0, 0, "a '+' without a term on each side"},
        {"$NODEID+$NODEID", 0, 0, "$NODEID added to itself"},
        {"$NODEID+1+2", 0, 0, "more than one number added to $NODEID"},
        {"$NODEID+-1", 0, 0, "\"-1\" has a sign"},
        {"$NODEID+0x", 0, 0, "\"0x\" is no number"},
        {"$NODEID+08", 0, 0, "\"08\" is no number"},
        {"$NODEID+ten", 0, 0, "\"ten\" is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const CNodeIdValue value(QString::fromLatin1(c.written));
        // Holds for the malformed rows as well: a text such as $NODEIDX or 2*$NODEID counts as
        // naming the node id, which is why it gets a reason of its own and is not taken for a
        // plain text.
        EXPECT_TRUE(value.NamesNodeId());
        // Reads the first character of the literal, which is the terminating zero for "" and
        // therefore false. Rows with a reason end here, since they have no number to compare.
        if (*c.error) {
            EXPECT_THAT(value.Error().toStdString(), HasSubstr(c.error));
            EXPECT_FALSE(value.ForNode(1));
            continue;
        }
        EXPECT_EQ(value.Error(), QString());
        for (const auto& [node, expected] : {std::pair{1, c.node1}, std::pair{127, c.node127}}) {
            const std::optional<DeviceInteger> number = value.ForNode(node);
            // The optional is dereferenced right below, so an empty one has to end the test and
            // not merely be noted.
            ASSERT_TRUE(number) << node;
            EXPECT_FALSE(number->negative);
            EXPECT_EQ(number->magnitude, expected) << node;
        }
    }
}

TEST(NodeIdValueTest, PlainNumbersAreDecimalHexadecimalAfter0xAndOctalAfterALeadingZero) {
    struct Case {
        const char* written;
        bool read;
        bool negative;
        std::uint64_t magnitude;
        bool hex;
    };
    // The edges: 18446744073709551615 is the largest 64-bit number and one more is none, 08 fails
    // because 8 is no octal digit, and -0 comes out as a zero that is not negative. Spaces around
    // a number are ignored, a space within it is not.
    const Case cases[] = {
        {"10", true, false, 10, false},
        {"0x1f", true, false, 31, true},
        {"0X1F", true, false, 31, true},
        {"017", true, false, 15, false},
        {"0", true, false, 0, false},
        {"-5", true, true, 5, false},
        {"+5", true, false, 5, false},
        {"-0", true, false, 0, false},
        {" 42 ", true, false, 42, false},
        {"18446744073709551615", true, false, kMax, false},
        // None of these is a number.
        {"18446744073709551616", false, false, 0, false},
        {"08", false, false, 0, false},
        {"0x", false, false, 0, false},
        {"", false, false, 0, false},
        {"12abc", false, false, 0, false},
        {"1 2", false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const CNodeIdValue value(QString::fromLatin1(c.written));
        EXPECT_FALSE(value.NamesNodeId());
        // Error speaks of $NODEID forms alone. A plain text that is no number, such as 12abc,
        // leaves it empty as well, so a caller has to look at the result of ForNode to tell the
        // two apart.
        EXPECT_EQ(value.Error(), QString());
        // The node passed in has no bearing here, since none of these texts names the node id.
        const std::optional<DeviceInteger> number = value.ForNode(5);
        ASSERT_EQ(bool(number), c.read);
        if (!number) continue;
        EXPECT_EQ(number->negative, c.negative);
        EXPECT_EQ(number->magnitude, c.magnitude);
        // Tells how the number was written, not what it is: 0x1f and 0X1F set it, while the octal
        // 017 does not.
        EXPECT_EQ(number->hex, c.hex);
    }
}

// A device of one variable, 2000h, whose default is the value under test.
QByteArray DeviceWith(const char* dataType, const char* defaultValue, int nodeId) {
    // The first arg call fills %1 and %2 in one pass and leaves %3, which stands earlier in the
    // text, for the node id. The commissioning section is part of the file so that a value with
    // $NODEID has a node to be worked out for.
    return QStringLiteral(
               "[FileInfo]\nFileName=t.dcf\nFileVersion=1\nFileRevision=0\nEDSVersion=4.0\n"
               "Description=t\nCreationTime=12:00PM\nCreationDate=01-01-2024\nCreatedBy=t\n"
               "ModificationTime=12:00PM\nModificationDate=01-01-2024\nModifiedBy=t\n"
               "[DeviceInfo]\nVendorName=V\nProductName=P\nBaudRate_10=0\nBaudRate_20=0\n"
               "BaudRate_50=0\nBaudRate_125=1\nBaudRate_250=0\nBaudRate_500=0\n"
               "BaudRate_800=0\nBaudRate_1000=0\nSimpleBootUpMaster=0\nSimpleBootUpSlave=1\n"
               "Granularity=8\nDynamicChannelsSupported=0\nGroupMessaging=0\nNrOfRXPDO=0\n"
               "NrOfTXPDO=0\nLSS_Supported=0\n"
               "[DeviceComissioning]\nNodeID=%3\nBaudrate=125\n"
               "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n"
               "[1000]\nParameterName=Device type\nObjectType=0x7\nDataType=0x0007\n"
               "AccessType=ro\nDefaultValue=0\nPDOMapping=0\n"
               "[ManufacturerObjects]\nSupportedObjects=1\n1=0x2000\n"
               "[2000]\nParameterName=Value\nObjectType=0x7\nDataType=%1\nAccessType=rw\n"
               "DefaultValue=%2\nPDOMapping=0\n")
        .arg(QLatin1String(dataType), QLatin1String(defaultValue))
        .arg(nodeId)
        .toUtf8();
}

CDeviceFile Parse(const QByteArray& bytes) {
    CDeviceFile file;
    CDeviceFileError error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a file. After a failed parse the test is marked as failed but runs on with whatever
    // the parser left in the file.
    EXPECT_TRUE(ParseDeviceFile(bytes, QStringLiteral("t.dcf"), &file, &error))
        << error.Message().toStdString();
    return file;
}

// The errors the check finds on 2000h's default.
QStringList ErrorsOnTheDefault(const CDeviceFile& file) {
    // Findings are picked by severity and by the line of DefaultValue, so warnings, or errors on
    // other lines of the small file, do not count towards the single error a case expects.
    QStringList errors;
    const int line = file.EntryLine(QStringLiteral("2000"), QStringLiteral("DefaultValue"));
    for (const CDeviceFileFinding& finding : CheckDeviceDescription(file)) {
        if (finding.severity == CDeviceFileFinding::Severity::Error && finding.line == line)
            errors << finding.text;
    }
    return errors;
}

TEST(NodeIdValueTest, TheCheckTheDcfExportAndTheViewsReadAValueAlike) {
    struct Case {
        const char* dataType;
        const char* written;
        int nodeId;
        // What the DCF and the views give for that node, in decimal; "" when the value stays
        // as written there.
        const char* worked;
        const char* error;  // what the check says on the line ("" for nothing)
    };
    // The check looks at every node id while the export and the views look at one. $NODEID+0xFE is
    // 255 on node 1 and still fits UNSIGNED8, yet the check objects because node 2 gives 256. For
    // INTEGER8, $NODEID+0x10 reaches 128 first on node 112, one beyond the largest value 127.
    const Case cases[] = {
        {"0x0007", "$NODEID+0x180", 1, "385", ""},
        {"0x0007", "0x180+$NODEID", 1, "385", ""},
        {"0x0007", "0x180+$NODEID", 127, "511", ""},
        {"0x0007", "$NODEID+010", 1, "9", ""},
        {"0x0007", "$NODEID", 127, "127", ""},
        // Beyond UNSIGNED8 from node 2 on: the check names the first such node.
        {"0x0005", "$NODEID+0xFE", 1, "255", "is for node id 2 outside the range of UNSIGNED8"},
        {"0x0005", "$NODEID+0xFE", 2, "", "is for node id 2 outside the range of UNSIGNED8"},
        // A sum is the number it adds up to, never the bit pattern of a negative one.
        {"0x0002", "$NODEID+0x7F", 1, "", "is for node id 1 outside the range of INTEGER8"},
        {"0x0002", "$NODEID+0x10", 127, "", "is for node id 112 outside the range of INTEGER8"},
        {"0x0007", "$NODEID-1", 5, "", "DefaultValue=$NODEID-1: \"$NODEID-1\" is not $NODEID"},
        {"0x0007", "$NODEID+$NODEID", 5, "", "$NODEID added to itself"},
        {"0x0007", "+$NODEID", 5, "", "a '+' without a term on each side"},
        {"0x0007", "$NODEIDX", 5, "", "\"$NODEIDX\" is not $NODEID"},
        {"0x001B", "$NODEID+0xFFFFFFFFFFFFFFFF", 5, "", "add up to more than 64 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataType << " " << c.written << " node " << c.nodeId);
        const CDeviceFile file = Parse(DeviceWith(c.dataType, c.written, c.nodeId));
        const QStringList errors = ErrorsOnTheDefault(file);
        if (*c.error) {
            // Exactly one error is wanted, and front() below needs at least one.
            ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_THAT(errors.front().toStdString(), HasSubstr(c.error));
        } else {
            EXPECT_EQ(errors, QStringList());
        }
        const QString written = QString::fromLatin1(c.written);
        const QString worked = QString::fromLatin1(c.worked);
        // With base 16, toUShort accepts the 0x in front, so "0x0005" becomes 5.
        const std::uint16_t dataType = QString::fromLatin1(c.dataType).toUShort(nullptr, 16);

        // The DCF export: the device as the file states it, at the case's node id (the file
        // is described without the variable, which a file with an error cannot be).
        CDeviceDescription device;
        QString error;
        ASSERT_TRUE(ToDescription(Parse(DeviceWith(c.dataType, "0", c.nodeId)), &device, &error))
            << error.toStdString();
        // Two inputs come together here: the file holds the default under test, the description
        // comes from a twin whose default is 0, with the same type and node id. The result is
        // parsed again so that its value can be read by section and key.
        CDeviceFile dcf = Parse(ComposeDeviceExport(file, device, IDeviceFileWriter::Format::Dcf,
                                                    QStringLiteral("t.dcf")));
        // A missing ParameterValue turns into "none", which equals no expected value, so a value
        // left out of the export fails the comparison below.
        const QString exported =
            dcf.Value(QStringLiteral("2000"), QStringLiteral("ParameterValue")).value_or("none");
        // A value that cannot be worked out has to come through letter for letter. One that can is
        // compared as a decimal of its type, so the notation the export chooses for it does not
        // matter.
        if (worked.isEmpty())
            EXPECT_EQ(exported, written);
        else
            EXPECT_EQ(DecimalInType(exported, dataType), worked) << exported.toStdString();

        // The views: the control data of 2000h.
        device.objects[0x2000].entry.defaultValue = written;
        // The entry's own value is cleared so that the view has to fall back on the default just
        // set. Left in place, the value taken from the twin file could hide it.
        device.objects[0x2000].entry.value.reset();
        const XmlDocumentPtr data = LoadXmlDocument(MakeDeviceLayout(device).controlDataXml);
        ASSERT_TRUE(data);
        const std::vector<XmlNode> nodes =
            data->SelectNodes(QStringLiteral("//ControlData[@tag='2000sub00']/@value"));
        // One match exactly: none would leave front() without an element, and a second would mean
        // that two controls share the tag.
        ASSERT_EQ(nodes.size(), 1u);
        // The views have to give the decimal text itself, unlike the export, whose notation is
        // left open. Without a worked number the written text is shown unchanged.
        EXPECT_EQ(nodes.front().Text(), worked.isEmpty() ? written : worked);
    }
}

}  // namespace
}  // namespace tavrik
