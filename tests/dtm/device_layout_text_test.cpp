// The names and values of a device as the layout made of it shows them: XML carries them
// whatever they hold, a long name is cut, and each change is told on the device file's line.
#include "dtm/device_file.h"
#include "dtm/device_file_description.h"
#include "dtm/device_layout.h"
#include "tavrik/common/xml.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Clearing the built-in objects leaves 2000h as the only one. A test then looks up the single tag
// 2000sub00, and the findings it counts come from the name and value passed in here.
CDeviceDescription OneVariable(const QString& name, const QString& value) {
    CDeviceDescription device = CDeviceDescription::BuiltIn();
    device.objects.clear();
    DictionaryObject object;
    object.entry.name = name;
    object.entry.dataType = 0x0009;  // VISIBLE_STRING
    object.entry.accessType = QStringLiteral("rw");
    object.entry.defaultValue = value;
    device.objects[0x2000] = object;
    return device;
}

QString Attribute(const XmlDocument& document, const QString& xpath) {
    const std::vector<XmlNode> nodes = document.SelectNodes(xpath);
    // A missing node gives a text of its own, so a wrong tag or path is not mistaken for an
    // attribute that is present but empty.
    return nodes.empty() ? QStringLiteral("(none)") : nodes.front().Text();
}

// Each text serves as both name and value, so one table covers the label in the layout and the
// value in the control data. The expected text is compared after the XML has been loaded again,
// which means escaping has to survive the round trip.
TEST(DeviceLayoutTextTest, WhatXmlCannotCarryBecomesTheReplacementCharacterAndTheRestStays) {
    // Outside the basic plane, so QString stores it as two code units, a high and a low surrogate.
    // Only the halves on their own are replaced.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char* what;
        QString written;
        QString shown;
        bool told;  // a warning says what was replaced
    };
    const Case cases[] = {
        {"U+FFFF and U+FFFE", QStringLiteral("a\uFFFFb\uFFFE"), QStringLiteral("a\uFFFDb\uFFFD"),
         true},
        {"a control character", QStringLiteral("a") + QChar(0x01) + QStringLiteral("b"),
         QStringLiteral("a\uFFFDb"), true},
        {"a lone high surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
         QStringLiteral("a\uFFFDb"), true},
        {"a lone low surrogate at the end", QStringLiteral("a") + QChar(0xDC00),
         QStringLiteral("a\uFFFD"), true},
        {"a pair stays", QStringLiteral("a") + smile, QStringLiteral("a") + smile, false},
        {"tabs and line ends are blanks", QStringLiteral("a\tb\nc\rd"), QStringLiteral("a b c d"),
         false},
        {"markup and placeholders stay as written", QStringLiteral("<%1 & \"%2\">"),
         QStringLiteral("<%1 & \"%2\">"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceLayout layout = MakeDeviceLayout(OneVariable(c.written, c.written));
        // The documents that showed both load are handed on to be built from.
        XmlDocumentPtr description;
        XmlDocumentPtr data;
        // A false result means both documents loaded. Only then are the two pointers read, and the
        // asserts stop the test before a null one is dereferenced below.
        ASSERT_FALSE(DeviceLayoutLoadProblem(layout, QStringLiteral("d.eds"), &description, &data));
        ASSERT_TRUE(description);
        ASSERT_TRUE(data);
        EXPECT_EQ(Attribute(*description, QStringLiteral("//*[@tag='2000sub00']/@label")),
                  QStringLiteral("2000h ") + c.shown);
        EXPECT_EQ(Attribute(*data, QStringLiteral("//ControlData[@tag='2000sub00']/@value")),
                  c.shown);
        // One for the name, one for the value; line 0 without the device file.
        EXPECT_EQ(layout.findings.size(), c.told ? 2u : 0u);
        for (const CDeviceFileFinding& finding : layout.findings) {
            EXPECT_EQ(finding.severity, CDeviceFileFinding::Severity::Warning);
            EXPECT_EQ(finding.line, 0);
            EXPECT_TRUE(finding.text.contains(QLatin1String("XML cannot carry")))
                << finding.text.toStdString();
        }
    }
}

// The bound counts UTF-16 code units and includes the ellipsis: a name one unit too long keeps
// kMaxDeviceNameLength - 1 units and gains U+2026, which brings it back to exactly the bound.
TEST(DeviceLayoutTextTest, ANameBeyondTheBoundIsCutWithoutSplittingACharacter) {
    const QString smile = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char* what;
        QString name;
        QString shown;
    };
    const QString bound(kMaxDeviceNameLength, QLatin1Char('n'));
    // In the pair case the smile takes the units at positions bound - 2 and bound - 1, counted
    // from zero. Keeping bound - 1 units would leave its high surrogate alone before the ellipsis,
    // so the whole pair goes and the result is one unit shorter than the bound. A name exactly at
    // the bound is left as it is, without a finding.
    const Case cases[] = {
        {"at the bound", bound, bound},
        {"one beyond", bound + QLatin1Char('x'),
         bound.left(kMaxDeviceNameLength - 1) + QChar(0x2026)},
        {"a pair across the cut",
         QString(kMaxDeviceNameLength - 2, QLatin1Char('n')) + smile + QStringLiteral("tail"),
         QString(kMaxDeviceNameLength - 2, QLatin1Char('n')) + QChar(0x2026)},
        {"twelve million characters", QString(12'000'000, QLatin1Char('n')),
         bound.left(kMaxDeviceNameLength - 1) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceLayout layout = MakeDeviceLayout(OneVariable(c.name, QStringLiteral("v")));
        const XmlDocumentPtr description = LoadXmlDocument(layout.layoutXml);
        ASSERT_TRUE(description);
        EXPECT_EQ(Attribute(*description, QStringLiteral("//*[@tag='2000sub00']/@label")),
                  QStringLiteral("2000h ") + c.shown);
        // The value "v" is short and plain, so the one finding can only be about the cut name.
        EXPECT_EQ(layout.findings.size(), c.shown == c.name ? 0u : 1u);
    }
}

// [1018] a record with its sub-index sections, [2001] a compact array whose names and values
// stand in [2001Name] and [2001Value].
const QByteArray kDevice =
    "[FileInfo]\nFileName=t.dcf\nEDSVersion=4.0\n"                                 // 1-3
    "[DeviceInfo]\nVendorName=V\nProductName=P\n"                                  // 4-6
    "[DeviceComissioning]\nNodeID=5\nBaudrate=125\n"                               // 7-9
    "[MandatoryObjects]\nSupportedObjects=2\n1=0x1000\n2=0x1018\n"                 // 10-13
    "[1000]\nParameterName=Device\xEF\xBF\xBF type\nObjectType=0x7\n"              // 14-16
    "DataType=0x0007\nAccessType=ro\nParameterValue=0\nDefaultValue=0\n"           // 17-20
    "[1018]\nParameterName=Identity\nObjectType=0x9\nSubNumber=2\n"                // 21-24
    "[1018sub0]\nParameterName=Highest\nObjectType=0x7\nDataType=0x0005\n"         // 25-28
    "AccessType=ro\nDefaultValue=1\nPDOMapping=0\n"                                // 29-31
    "[1018sub1]\nParameterName=Vendor\nObjectType=0x7\nDataType=0x0009\n"          // 32-35
    "AccessType=ro\nDefaultValue=x\nParameterValue=y\xEF\xBF\xBE\nPDOMapping=0\n"  // 36-39
    "[ManufacturerObjects]\nSupportedObjects=1\n1=0x2001\n"                        // 40-42
    "[2001]\nParameterName=Channel\nObjectType=0x8\nCompactSubObj=2\n"             // 43-46
    "DataType=0x0006\nAccessType=rw\nDefaultValue=0\nPDOMapping=0\n"               // 47-50
    "[2001Name]\nNrOfEntries=1\n2=Right\xEF\xBF\xBF\n"                             // 51-53
    "[2001Value]\nNrOfEntries=1\n1=7\n";                                           // 54-56

// The numbers in the comments beside kDevice are the expected results here, so a line added to or
// removed from that text shifts the findings and the table of cases below.
TEST(DeviceLayoutTextTest, FindingsAndTheLinesOfTheXmlNameTheDeviceFilesLines) {
    CDeviceFile file;
    CDeviceFileError error;
    ASSERT_TRUE(ParseDeviceFile(kDevice, QStringLiteral("t.dcf"), &file, &error))
        << error.Message().toStdString();
    CDeviceDescription device;
    QString why;
    ASSERT_TRUE(ToDescription(file, &device, &why)) << why.toStdString();
    const DeviceLayout layout = MakeDeviceLayout(device, &file);

    QStringList findings;
    // The line is filled in before the text, so a percent sign and digit inside a finding's text
    // would not be taken for a placeholder.
    for (const CDeviceFileFinding& finding : layout.findings)
        findings << QStringLiteral("%1: %2").arg(finding.line).arg(finding.text);
    const QString replaced =
        QStringLiteral(", which XML cannot carry: the layout shows U+FFFD in its place");
    EXPECT_EQ(findings, (QStringList{QStringLiteral("15: ParameterName holds U+FFFF") + replaced,
                                     QStringLiteral("38: the value holds U+FFFE") + replaced,
                                     QStringLiteral("53: ParameterName holds U+FFFF") + replaced}));

    // The device file line of the XML line holding `text`.
    const auto sourceOf = [](const QString& xml, const std::vector<int>& sources,
                             const QString& text) {
        const QStringList lines = xml.split(QLatin1Char('\n'));
        // The XML ends with a line break, so splitting yields one empty piece after the last line,
        // which has no source entry. This is an EXPECT because gtest's ASSERT macros return
        // without a value and cannot be used in a lambda that returns int.
        EXPECT_EQ(std::size_t(lines.size() - 1), sources.size());
        for (qsizetype i = 0; i < lines.size() - 1; ++i)
            if (lines.at(i).contains(text)) return sources.at(i);
        // -1 means that no line holds the text, as for a record's tag in the control data. It
        // differs from 0, which marks an XML line that stems from no line of the device file.
        return -1;
    };
    struct Case {
        const char* text;
        int layoutLine;  // of the control, entry or caption: its name
        int dataLine;    // of the control data: the value it shows
    };
    const Case cases[] = {
        // A variable object's configured value, in the object's own section.
        {"tag=\"1000sub00\"", 15, 19},
        {"tag=\"1018sub00\"", 26, 30},
        // The configured value counts, not the default.
        {"tag=\"1018sub01\"", 33, 38},
        // A compact sub-index without a name or value of its own: the object's.
        {"tag=\"2001sub01\"", 44, 56},
        {"tag=\"2001sub02\"", 53, 49},
        {"tag=\"1018\"", 22, -1},
        {"<FdtCaptionControl label=\"Identity\"", 22, -1},
        {"<GenericView viewId=\"1\"", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(sourceOf(layout.layoutXml, layout.layoutSourceLines, text), c.layoutLine);
        EXPECT_EQ(sourceOf(layout.controlDataXml, layout.dataSourceLines, text), c.dataLine);
    }
}

// A device file of `records` records of `subs` sub-indices each, then plain variables: every
// seventh a BOOLEAN (three control parts), names to cut or to carry, a record named twice.
QByteArray ManyRecords(int records, int subs) {
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows, and b is one.
    QByteArray text = "[DeviceComissioning]\nNodeID=5\nNodeName=a\xEF\xBF\xBE" "b\n";
    // The number i alone picks the type and the value: multiples of 7 are BOOLEAN, multiples of 11
    // get a value with U+FFFF, and 0 is both.
    const auto variable = [&](const QByteArray& section, int i, const QByteArray& name) {
        text += "[" + section + "]\nParameterName=" + name + "\nObjectType=0x7\nDataType=" +
                (i % 7 == 0 ? "0x0001" : "0x0007") + "\nAccessType=rw\nDefaultValue=" +
                (i % 11 == 0 ? "1\xEF\xBF\xBF" : "1") + "\n";
    };
    for (int r = 0; r < records; ++r) {
        const QByteArray index = QByteArray::number(0x2000 + r, 16).toUpper();
        // Record 0 gets the 300-character name, 1 is "Twice", 2 is "R 2002", and 9 is long again
        // although it is odd, since the first condition wins.
        const QByteArray name = r % 9 == 0 ? QByteArray(300, 'n') : r % 2 ? "Twice" : "R " + index;
        text += "[" + index + "]\nParameterName=" + name + "\nObjectType=0x9\nSubNumber=" +
                QByteArray::number(subs) + "\n";
        // The section name carries the sub-index in hexadecimal while SubNumber above is decimal:
        // with 100 sub-indices the last section ends in sub63.
        for (int s = 0; s < subs; ++s)
            variable(index + "sub" + QByteArray::number(s, 16), s, s % 13 == 0 ? QByteArray(257, 's') : "S");
    }
    // These start at 6000h, clear of the records: even 5100 of them end at 33EBh.
    for (int v = 0; v < 40; ++v)
        variable(QByteArray::number(0x6000 + v, 16), v, v % 5 ? "V" : "V\xEF\xBF\xBE");
    return text;
}

// Arrays that state their sub-indices once (CompactSubObj), `count` of 254 each, a few named
// and given values in their own sections.
QByteArray CompactArrays(int count) {
    QByteArray text;
    // Array 10 is 300A with the default 10; its sub-index 2 is named Second and its sub-index 3
    // has the value 0xa, the same number written in hexadecimal.
    for (int a = 0; a < count; ++a) {
        const QByteArray index = QByteArray::number(0x3000 + a, 16).toUpper();
        text += "[" + index + "]\nParameterName=A" + index +
                "\nObjectType=0x8\nCompactSubObj=254\nDataType=0x0006\nAccessType=rw\nDefaultValue=" +
                QByteArray::number(a) + "\n[" + index + "Name]\nNrOfEntries=1\n2=Second\n[" + index +
                "Value]\nNrOfEntries=1\n3=0x" + QByteArray::number(a, 16) + "\n";
    }
    return text;
}

// The result made with one thread is the reference, and the whole output has to match it,
// including the order of findings and the text on what was left out. Whether a part still fits
// under a bound depends on what was taken before it, so the cases beyond the bounds are where a
// split between threads would show most easily.
TEST(DeviceLayoutTextTest, MadeOnSeveralThreadsTheLayoutIsTheSameAsMadeOnOne) {
    const struct {
        const char* what;
        QByteArray file;
        bool leftOut;
        bool warned;  // names cut or carried
    } cases[] = {
        {"within the bounds", ManyRecords(30, 100), false, true},
        {"beyond the control parts, a BOOLEAN left out where a number still fits",
         ManyRecords(60, 200), true, true},
        {"beyond the views", ManyRecords(5100, 1), true, true},
        {"compact arrays beyond the sub-indices a description makes", CompactArrays(60), true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDeviceFile file;
        CDeviceFileError error;
        ASSERT_TRUE(ParseDeviceFile(c.file, QStringLiteral("d.eds"), &file, &error))
            << error.Message().toStdString();
        // The description read on one thread, and on several.
        CDeviceDescription device;
        ToCheckedDescription(file, &device, 1);
        DeviceLayoutOptions options;
        // Adds the commissioning view, so its controls are compared as well.
        options.commissioning = true;
        options.threads = 1;
        const DeviceLayout one = MakeDeviceLayout(device, &file, options);
        EXPECT_EQ(!one.leftOut.isEmpty(), c.leftOut) << one.leftOut.toStdString();
        // More than three findings count as warned, so the compact arrays may have up to three and
        // still pass.
        EXPECT_EQ(one.findings.size() > 3, c.warned);
        for (const int threads : {2, 3, 4, 7}) {
            SCOPED_TRACE(threads);
            options.threads = threads;
            CDeviceDescription ranged;
            ToCheckedDescription(file, &ranged, threads);
            // Only the number of objects is compared directly; a difference in their content shows
            // up in the layout made from them.
            EXPECT_EQ(ranged.objects.size(), device.objects.size());
            EXPECT_EQ(ranged.leftOut, device.leftOut);
            const DeviceLayout made = MakeDeviceLayout(ranged, &file, options);
            EXPECT_EQ(made.layoutXml, one.layoutXml);
            EXPECT_EQ(made.controlDataXml, one.controlDataXml);
            EXPECT_EQ(made.layoutSourceLines, one.layoutSourceLines);
            EXPECT_EQ(made.dataSourceLines, one.dataSourceLines);
            EXPECT_EQ(made.views, one.views);
            EXPECT_EQ(made.controls, one.controls);
            EXPECT_EQ(made.leftOut, one.leftOut);
            // Has to stop the test on a mismatch, because the loop below indexes both lists by the
            // size of one.
            ASSERT_EQ(made.findings.size(), one.findings.size());
            for (qsizetype i = 0; i < one.findings.size(); ++i) {
                EXPECT_EQ(made.findings[i].line, one.findings[i].line);
                EXPECT_EQ(made.findings[i].text, one.findings[i].text);
            }
        }
    }
}

}  // namespace
}  // namespace tavrik
