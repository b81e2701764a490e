// What the checker tells a DTM author about a layout description and its control data:
// each case a small document and the very lines it must print, nothing more and nothing less.
#include "tavrik/views/layout_description_checker.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/option_button.h"
#include "tavrik/views/layout_description_format.h"

#include "tests/common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>

namespace tavrik {
namespace {

// Feeds small documents to CLayoutDescriptionChecker and compares its findings, printed by Format,
// with the full list of lines expected, so a finding too many fails a case as surely as one too
// few. A layout goes through CheckLayout and control data through CheckControlData, which judges
// them by the controls of the layout that the same checker object was given before; the tests of
// control data therefore check a layout first and stop if it has findings. Most line numbers in
// the expectations follow from InArea, which puts two lines ahead of the views. Where the printed
// text depends on the parser or on the position, a test looks at the fields of a finding instead.
QStringList Lines(const std::vector<CLayoutDescriptionChecker::Finding>& findings) {
    QStringList lines;
    for (const auto& finding : findings)
        lines << CLayoutDescriptionChecker::Format("l.xml", finding);
    return lines;
}

// Makes a new checker for each call, so nothing from an earlier layout can reach the result. A
// test that needs a picture folder, or that goes on to control data, has to hold a checker of its
// own, because this one is gone on return.
QStringList CheckLayout(const char* xml) {
    CLayoutDescriptionChecker checker;
    return Lines(checker.CheckLayout(QString::fromUtf8(xml)));
}

// Line 1 <L>, line 2 <ApplicationArea>, the view from line 3 on.
QString InArea(const char* views) {
    // The views are inserted as they stand, so they may span several lines and may even close the
    // area and open a second one, as one case below does. With a single arg() call a percent sign
    // in the views, such as editFormat="%b", is not taken for a place marker.
    return QStringLiteral("<L>\n<ApplicationArea>\n%1\n</ApplicationArea>\n</L>\n")
        .arg(QString::fromUtf8(views));
}

// The document holds things that look odd but must stay silent: a root of another name, attributes
// in a foreign namespace, an unknown element Notes with a child, and a comment between views.
// Captions, static texts and pictures stand without a tag, and controlId 1 occurs both in view 1
// and on page 21, since ids are compared within one view only. An attribute added to the format
// belongs here as well, so that its acceptance is covered.
TEST(LayoutDescriptionCheckerTest, WhatTheFormatDefinesIsAcceptedWithoutAWord) {
    const char* everything = R"(<Anything xmlns:x="urn:x" preferredWidth="560" preferredHeight="4096"
                                   splitterRatio="0.25">
  <NavigationArea hide="0">
    <Entry label="Node" assignedApplicationViewId="1" tag="node">
      <Entry label="Pages" assignedApplicationViewId="2"/>
    </Entry>
  </NavigationArea>
  <Notes x:free="1"><Whatever/></Notes>
  <ApplicationArea enableIconTooltip="1">
    <!-- a comment between views -->
    <GenericView viewId="1" layoutManager="DoubleColumnLayout" verticalDivider="1"
                 helpContextId="5" autoSizeLables="true">
      <FdtTextControl controlId="1" tag="a" label="A" unit="ms" enabled="0" stringLength="8"
                      autoSize="1" groupType="2" valueType="EUInt16" editFormat="%d">
        <Location x="0" y="0" newRow="0" column="1"/>
        <OverwriteSize controlWidth="60" controlHeight="0"/>
        <OverwriteLabelLines labelLines="2"/>
        <Validator type="numericRange" min="0" max="100" step="2"/>
      </FdtTextControl>
      <FdtPackedAsciiControl tag="b" stringLength="4"/>
      <FdtComboBoxControl tag="c" unit="kbit/s"><OverwriteSize controlWidth="90"/>
        <Choice caption="125" tag="125"/><Choice caption="250" tag="250"/></FdtComboBoxControl>
      <FdtOptionControl tag="d"><Choice caption="On" tag="1"/></FdtOptionControl>
      <FdtBitEnumeratedControl tag="e"><BitEnumerator value="1" label="Out 1" tooltip="t"/>
        <Validator type="numericRange_hex" min="0x0" max="0xFF"/></FdtBitEnumeratedControl>
      <FdtButtonControl tag="f" actionId="7" enabled="true" tooltip="Go" label="Go"/>
      <FdtImageControl imagePath="demo-device.png" width="40" height="0" actionId="-1"/>
      <FdtIPAddressControl tag="g" value="10.0.0.1" enabled="1" visible="1"/>
      <FdtStaticTextControl label="Note"><OverwriteSize controlWidth="300"/></FdtStaticTextControl>
      <FdtCaptionControl label="Caption"/>
    </GenericView>
    <TabbedContainer viewId="2" autoSizeLables="0" helpContextId="6">
      <GenericView viewId="21" label="Page" layoutManager="SingleColumnLayout">
        <FdtTextControl controlId="1" tag="h"/>
      </GenericView>
    </TabbedContainer>
  </ApplicationArea>
</Anything>
)";
    // Some values sit on a limit: preferredHeight 4096 is the largest that passes, and a
    // controlHeight or picture height of 0 is accepted. The picture's relative path draws no
    // finding because this checker has no image folder to look in.
    EXPECT_EQ(CheckLayout(everything), QStringList());
}

// The limits are tried from just outside. Widths run from 1 to 4096, so 4097 and 0 are both told,
// while the ratio must lie strictly between its ends, so 1 itself is refused. These are warnings
// and not errors, because the frame still opens, as if the attribute were missing.
TEST(LayoutDescriptionCheckerTest, AFrameSizeOrSplitterRatioThatDoesNotHoldIsToldOnTheRoot) {
    EXPECT_EQ(CheckLayout("<L preferredWidth=\"4097\" preferredHeight=\"wide\" splitterRatio=\"1\">"
                          "<ApplicationArea/></L>"),
              QStringList({"l.xml:1: warning: preferredWidth=\"4097\": not from 1 to 4096 pixels; "
                           "the frame opens as if it were missing",
                           "l.xml:1: warning: preferredHeight=\"wide\": Input format is not "
                           "valid; the frame opens as if it were missing",
                           "l.xml:1: warning: splitterRatio=\"1\": not between 0 and 1; the "
                           "frame opens as if it were missing"}));
    // This root has no ApplicationArea, and that alone draws no finding. The comma in "0,3" makes
    // the ratio unreadable instead of giving 0.3: numbers here take a point whatever the locale.
    EXPECT_EQ(CheckLayout("<L preferredWidth=\"0\" splitterRatio=\"0,3\"/>"),
              QStringList({"l.xml:1: warning: preferredWidth=\"0\": not from 1 to 4096 pixels; "
                           "the frame opens as if it were missing",
                           "l.xml:1: warning: splitterRatio=\"0,3\": Input format is not valid; "
                           "the frame opens as if it were missing"}));
}

TEST(LayoutDescriptionCheckerTest, TellsEachFindingOnItsLine) {
    // Severity follows what the value does to the load. A flag or strict number that the loader
    // refuses is an error, while a value that is read in some other way is a warning with the
    // reading spelled out: viewId "12abc" reads as 12, and enabled "true" on a text control
    // disables it because only 1 enables. The same attribute on a button takes true and refuses
    // "yes" with an error, so the rule belongs to the control type and not to the attribute name.
    const struct {
        // Shown by SCOPED_TRACE when a case fails, since all the cases share one expectation and
        // its source line would not tell them apart.
        const char* name;
        const char* views;  // from line 3 on
        // The numbers show where each limit lies. A controlWidth of 32767 and 100 label lines
        // pass, 32768 and 101 do not; labelLines -1 is read as unsigned, which gives 4294967295. A
        // picture of 4096 x 4096 pixels at 4 bytes each is exactly 64 MiB and passes, and one more
        // row is refused. A resourceId keeps its low 16 bits, so 65538 means picture 2. For
        // doubles a min of 1.000001 over a max of 1 is within the tolerance, but 1.5 over 1.4 is
        // not.
        QStringList expected;
    } cases[] = {
        {"a misspelt attribute with its near match",
         R"(<GenericView viewId="1" autoSizeLabels="1"/>)",
         {"l.xml:3: warning: <GenericView> does not read the attribute autoSizeLabels; did you "
          "mean autoSizeLables?"}},
        {"an attribute in another case",
         R"(<GenericView viewID="1"/>)",
         {"l.xml:3: warning: <GenericView> does not read the attribute viewID; did you mean "
          "viewId?"}},
        {"a flag the format refuses stops the load",
         R"(<GenericView viewId="1" autoSizeLables="TRUE"/>)",
         {"l.xml:3: error: autoSizeLables=\"TRUE\": Input format is not valid (1, true, 0, false "
          "or empty); the load stops here"}},
        {"a strict number that does not convert stops the load",
         "<GenericView viewId=\"1\">\n<FdtTextControl tag=\"a\" groupType=\"two\">\n"
         "<OverwriteSize controlWidth=\"\"/>\n<Location column=\"1x\"/>\n</FdtTextControl>\n"
         "</GenericView>",
         {"l.xml:4: error: groupType=\"two\": Input format is not valid; the load stops here",
          "l.xml:5: error: controlWidth=\"\": Input is empty; the load stops here",
          "l.xml:6: error: column=\"1x\": Input format is not valid; the load stops here"}},
        {"an element name in the wrong case",
         "<genericView viewId=\"1\"/>\n<GenericView viewId=\"2\">\n<FdtTextcontrol tag=\"a\"/>\n"
         "</GenericView>",
         {"l.xml:3: warning: <ApplicationArea> does not read the element <genericView>; did you "
          "mean <GenericView>?",
          "l.xml:5: warning: <GenericView> builds no control from <FdtTextcontrol>; did you mean "
          "<FdtTextControl>?"}},
        {"two views with one id",
         "<GenericView viewId=\"4\"/>\n<TabbedContainer viewId=\"4\"/>",
         {"l.xml:4: warning: view id 4 again: this view replaces the one on line 3"}},
        {"two controls with one id in a view, but not across views",
         "<GenericView viewId=\"1\">\n<FdtTextControl controlId=\"7\" tag=\"a\"/>\n"
         "<FdtTextControl controlId=\"7\" tag=\"b\"/>\n<FdtTextControl tag=\"c\"/>\n"
         "<FdtTextControl tag=\"d\"/>\n</GenericView>\n"
         "<GenericView viewId=\"2\"><FdtTextControl controlId=\"7\" tag=\"e\"/></GenericView>",
         {"l.xml:5: warning: control id 7 again in view 1: this control is dropped, the one on "
          "line 4 stays"}},
        {"input controls without tag; texts and captions need none",
         "<GenericView>\n<FdtTextControl label=\"Speed\"/>\n"
         "<FdtOptionControl><Choice tag=\"1\"/></FdtOptionControl>\n"
         "<FdtCaptionControl label=\"c\"/>\n</GenericView>",
         {"l.xml:4: warning: <FdtTextControl> \"Speed\" has no tag: no control data reach it and "
          "its events carry none",
          "l.xml:5: warning: <FdtOptionControl> has no tag: no control data reach it and its "
          "events carry none"}},
        {"validators that check nothing",
         "<GenericView>\n<FdtTextControl tag=\"a\">\n<Validator type=\"numericrange\" "
         "minimum=\"1\"/>\n"
         "</FdtTextControl>\n<FdtTextControl tag=\"b\">\n"
         "<Validator type=\"numericRange_hex\" min=\"0x10\" max=\"fg\" step=\"2\"/>\n"
         "</FdtTextControl>\n</GenericView>",
         {"l.xml:5: warning: <Validator> does not read the attribute minimum; did you mean min?",
          "l.xml:5: warning: <Validator> type=\"numericrange\" is no validator type: the control "
          "checks nothing; did you mean \"numericRange\"?",
          "l.xml:8: warning: <Validator> does not read the attribute step",
          "l.xml:8: warning: <Validator> max=\"fg\": Input format is not valid, so the control "
          "checks nothing"}},
        {"what reads otherwise than it looks",
         "<GenericView viewId=\"12abc\" layoutManager=\"SingleColumn\" verticalDivider=\"yes\">\n"
         "<FdtTextControl tag=\"a\" enabled=\"true\" stringLength=\"4\" autoSize=\"true\">\n"
         "<Location newRow=\"false\"/>\n</FdtTextControl>\n</GenericView>",
         {"l.xml:3: warning: viewId=\"12abc\" reads as 12",
          "l.xml:3: warning: layoutManager=\"SingleColumn\" is no layout manager: the view lays "
          "out nothing; did you mean \"SingleColumnLayout\"?",
          "l.xml:3: warning: verticalDivider=\"yes\" is no integer, which draws the divider",
          "l.xml:4: warning: autoSize=\"true\" does not widen the field: only 1 turns it on",
          "l.xml:4: warning: enabled=\"true\" disables the control: only 1 enables it",
          "l.xml:5: warning: newRow=\"false\" starts a new row: only 0 keeps the row"}},
        {"an attribute of another control type, and an element a type does not read",
         "<GenericView>\n<FdtCaptionControl label=\"c\" stringLength=\"x\" unit=\"ms\">\n"
         "<Validator type=\"numericRange\"/>\n</FdtCaptionControl>\n</GenericView>",
         {"l.xml:4: warning: <FdtCaptionControl> does not read the attribute stringLength",
          "l.xml:4: warning: <FdtCaptionControl> does not read the attribute unit",
          "l.xml:5: warning: <FdtCaptionControl> does not read the element <Validator>"}},
        {"the first update of a button or an IP address refuses what is no boolean",
         "<GenericView>\n<FdtButtonControl tag=\"b\" enabled=\"yes\"/>\n"
         "<FdtIPAddressControl tag=\"i\" visible=\"no\"/>\n</GenericView>",
         {"l.xml:4: error: enabled=\"yes\": Input format is not valid (1, true, 0, false or "
          "empty); the load stops here",
          "l.xml:5: error: visible=\"no\": Input format is not valid (1, true, 0, false or empty); "
          "the load stops here"}},
        {"a second application area",
         "<GenericView viewId=\"1\"/>\n</ApplicationArea>\n<ApplicationArea>",
         {"l.xml:5: warning: only the first <ApplicationArea> holds views; this one is skipped"}},
        {"validators that let no value pass or set no step rule; equal bounds, a double "
         "within the tolerance and a binary range pass",
         "<GenericView>\n"
         "<FdtTextControl tag=\"a\"><Validator type=\"numericRange\" min=\"10\" max=\"5\"/>"
         "</FdtTextControl>\n"
         "<FdtTextControl tag=\"b\" valueType=\"EUInt8\"><Validator type=\"numericRange\" "
         "step=\"0\"/></FdtTextControl>\n"
         "<FdtTextControl tag=\"c\"><Validator type=\"numericRange\" min=\"1\" max=\"1\" "
         "step=\"-2\"/></FdtTextControl>\n"
         "<FdtTextControl tag=\"d\"><Validator type=\"numericRange_double\" min=\"1.5\" "
         "max=\"1.4\"/></FdtTextControl>\n"
         "<FdtTextControl tag=\"e\"><Validator type=\"numericRange_double\" min=\"1.000001\" "
         "max=\"1\"/></FdtTextControl>\n"
         "<FdtBitEnumeratedControl tag=\"f\"><Validator type=\"numericRange_hex\" "
         "min=\"0x10\" max=\"0xF\"/></FdtBitEnumeratedControl>\n"
         "<FdtTextControl tag=\"g\" editFormat=\"%b\"><Validator type=\"numericRange\" "
         "min=\"0\" max=\"1\"/></FdtTextControl>\n"
         "</GenericView>",
         {"l.xml:4: warning: <Validator> min=\"10\" is above max=\"5\": the control refuses every "
          "value",
          "l.xml:5: warning: <Validator> step=\"0\" sets no step rule: every value from min to "
          "max passes",
          "l.xml:6: warning: <Validator> step=\"-2\" sets no step rule: every value from min to "
          "max passes",
          "l.xml:7: warning: <Validator> min=\"1.5\" is above max=\"1.4\": the control refuses "
          "every value",
          "l.xml:9: warning: <Validator> min=\"0x10\" is above max=\"0xF\": the control refuses "
          "every value"}},
        {"choice controls without a choice",
         "<GenericView>\n<FdtOptionControl tag=\"a\" label=\"Mode\"/>\n"
         "<FdtComboBoxControl tag=\"b\"><Location/></FdtComboBoxControl>\n"
         "<FdtComboBoxControl tag=\"c\"><W><Choice tag=\"1\"/></W></FdtComboBoxControl>\n"
         "</GenericView>",
         {"l.xml:4: warning: <FdtOptionControl> \"Mode\" has no <Choice>: it shows no button to "
          "choose",
          "l.xml:5: warning: <FdtComboBoxControl> has no <Choice>: its list stays empty until "
          "control data bring a <ChoiceCollection>",
          "l.xml:6: warning: <FdtComboBoxControl> does not read the element <W>"}},
        {"a tag twice in one view, but not across views, pages or a dropped control",
         "<GenericView viewId=\"1\">\n<FdtTextControl tag=\"a\"/>\n"
         "<FdtCaptionControl tag=\"a\"/>\n<FdtTextControl controlId=\"5\" tag=\"b\"/>\n"
         "<FdtTextControl controlId=\"5\" tag=\"b\"/>\n</GenericView>\n"
         "<GenericView viewId=\"2\"><FdtTextControl tag=\"a\"/></GenericView>\n"
         "<TabbedContainer viewId=\"3\"><GenericView viewId=\"31\"><FdtTextControl tag=\"a\"/>"
         "</GenericView><GenericView viewId=\"32\"><FdtTextControl tag=\"a\"/></GenericView>"
         "</TabbedContainer>",
         {"l.xml:5: warning: tag \"a\" again in view 1: this control and the one on line 4 take "
          "the same control data, and their events cannot be told apart",
          "l.xml:7: warning: control id 5 again in view 1: this control is dropped, the one on "
          "line 6 stays"}},
        {"sizes beyond any screen; at the bounds, and a long text without autoSize, they fit",
         "<GenericView>\n<FdtTextControl tag=\"a\" stringLength=\"5000\" autoSize=\"1\">\n"
         "<OverwriteSize controlWidth=\"100000\" controlHeight=\"32767\"/>\n"
         "<OverwriteLabelLines labelLines=\"-1\"/>\n</FdtTextControl>\n"
         "<FdtComboBoxControl tag=\"b\"><Choice tag=\"1\"/><OverwriteSize controlWidth=\"32768\"/>"
         "<OverwriteLabelLines labelLines=\"100\"/></FdtComboBoxControl>\n"
         "<FdtOptionControl tag=\"c\"><Choice tag=\"1\"/><OverwriteLabelLines "
         "labelLines=\"101\"/></FdtOptionControl>\n"
         "<FdtTextControl tag=\"d\" stringLength=\"100000\" autoSize=\"0\"/>\n"
         "<FdtStaticTextControl label=\"s\"><OverwriteSize controlHeight=\"40000\"/>"
         "</FdtStaticTextControl>\n</GenericView>",
         {"l.xml:4: warning: stringLength=\"5000\" with autoSize=\"1\" sizes the field for 5000 "
          "characters, beyond 4096: it reaches past any screen",
          "l.xml:5: warning: controlWidth=\"100000\" is beyond 32767 px: the control reaches "
          "past any screen",
          "l.xml:6: warning: labelLines=\"-1\" makes the label 4294967295 lines high, beyond "
          "100: it reaches past any screen",
          "l.xml:8: warning: controlWidth=\"32768\" is beyond 32767 px: the control reaches past "
          "any screen",
          "l.xml:9: warning: labelLines=\"101\" makes the label 101 lines high, beyond 100: it "
          "reaches past any screen",
          "l.xml:11: warning: controlHeight=\"40000\" is beyond 32767 px: the control reaches "
          "past any screen"}},
        {"the first value of an IP address control",
         "<GenericView>\n<FdtIPAddressControl tag=\"a\" value=\"10.0.0.256\"/>\n"
         "<FdtIPAddressControl tag=\"b\" value=\" 192.168.0.1 \"/>\n</GenericView>",
         {"l.xml:4: warning: value=\"10.0.0.256\" is no IP address (four parts of 0 to 255): the "
          "control shows 0.0.0.0"}},
        {"pictures of the component by number; a number is taken in its low 16 bits",
         "<GenericView>\n<FdtImageControl resourceId=\"7\"/>\n"
         "<FdtImageControl label=\"Logo\" imagePath=\"\"/>\n"
         "<FdtImageControl resourceId=\"65538\" width=\"4096\" height=\"4096\"/>\n"
         "<FdtImageControl resourceId=\"3\" width=\"4096\" height=\"4097\"/>\n"
         "<FdtImageControl resourceId=\"1\" width=\"-1\" height=\"5\"/>\n</GenericView>",
         {"l.xml:4: warning: resourceId=\"7\": the component has no picture 7, so no control is "
          "built",
          "l.xml:5: warning: <FdtImageControl> \"Logo\" names no picture (imagePath or "
          "resourceId): no control is built",
          "l.xml:7: warning: width=\"4096\" height=\"4097\" stretch the picture beyond 64 MiB "
          "(4096 x 4096 pixels): no control is built",
          "l.xml:8: warning: width=\"-1\" height=\"5\" stretch the picture beyond 64 MiB (4096 x "
          "4096 pixels): no control is built"}},
    };
    // Every case gets a new checker, so ids and tags of one fragment cannot count as repeated in
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayoutDescriptionChecker checker;
        // Compares the order as well as the texts. The findings run by line, and several on one
        // line must come in the order listed, so a change in the order of the checks shows up here
        // even when each text stays the same.
        EXPECT_EQ(Lines(checker.CheckLayout(InArea(c.views))), c.expected);
    }
}

// Runs one picture path after another against a real folder on disk. What can be told from the
// path and the file's type and size is told; the content plays no part.
TEST(LayoutDescriptionCheckerTest, PictureFilesAreLookedUpWithoutBeingOpened) {
    // The component's folder lies inside the temporary one; beside it lie a picture and a
    // named pipe that nobody writes to (opening it would wait for ever).
    QTemporaryDir root;
    // Without a temporary folder the paths built below would point elsewhere, so the test ends
    // here.
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("component");
    // mkpath makes the parents too, so this one call creates both the component's folder and the
    // empty folder "pictures" inside it.
    ASSERT_TRUE(QDir().mkpath(folder + "/pictures"));
    // Opening for writing creates the files, and QFile closes them at the end of each round. They
    // stay empty, yet device.png is accepted further down: a file that exists, whatever it holds,
    // is enough for the checker.
    for (const QString& path : {root.filePath("beside.png"), folder + "/device.png"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFile large(folder + "/large.png");
    // One byte over the limit: 16 << 20 is 16777216 bytes, or 16 MiB, and the file gets 16777217.
    // The resize sets the length without the test having to write that much.
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize((qint64(16) << 20) + 1));
    // mkfifo is a POSIX call that takes bytes, so encodeName turns the path into the file system's
    // encoding. The temporary byte array lives until the end of the statement, which covers the
    // call. A checker that opened this path for reading would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe.png").constData(), 0600), 0);

    const struct {
        const char* name;
        // Relative paths start at the component's folder. "pictures/../devise.png" comes back to
        // that folder, and the suggestion keeps the author's own prefix and replaces the file name
        // alone. "pictures/../../beside.png" climbs one level more and is refused for leaving the
        // folder even though the file is there, while an absolute path to a file inside the folder
        // passes.
        QString imagePath;
        QString expected;  // after "l.xml:4: warning: "; empty: no finding
    } cases[] = {
        {"a file of the folder", "device.png", {}},
        {"an absolute path", folder + "/device.png", {}},
        {"a misspelt name", "pictures/../devise.png",
         "imagePath=\"pictures/../devise.png\": No such file or directory, so no control is "
         "built; did you mean \"pictures/../device.png\"?"},
        {"an absolute path to nothing", folder + "/absent.png",
         "imagePath=\"" + folder +
             "/absent.png\": No such file or directory, so no control is "
             "built"},
        {"a folder", "pictures", "imagePath=\"pictures\": it is a folder, so no control is built"},
        {"a named pipe", "pipe.png",
         "imagePath=\"pipe.png\": it is a named pipe, so no control is built"},
        {"a file too large to read", "large.png",
         "imagePath=\"large.png\": it is larger than 16 MiB, so no control is built"},
        {"a path out of the folder", "pictures/../../beside.png",
         "imagePath=\"pictures/../../beside.png\" leads out of the component's folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayoutDescriptionChecker checker;
        // Has to come before CheckLayout. Without a folder the relative paths would draw no
        // finding, as the check after this loop shows, and the cases that expect one would fail.
        checker.SetImageFolder(folder);
        // InArea takes a const char*, so the text is turned to UTF-8 inside the argument. The
        // temporary it points into lives until the end of this statement, by which time InArea has
        // copied it into a QString; keeping the pointer in a variable of its own would leave it
        // dangling.
        const QString layout =
            InArea(QStringLiteral("<GenericView>\n<FdtImageControl imagePath=\"%1\"/>\n"
                                  "</GenericView>")
                       .arg(c.imagePath)
                       .toUtf8()
                       .constData());
        EXPECT_EQ(
            Lines(checker.CheckLayout(layout)),
            c.expected.isEmpty() ? QStringList() : QStringList{"l.xml:4: warning: " + c.expected});
    }
    // Without a folder a relative path names nothing to look for.
    EXPECT_EQ(CheckLayout("<L><ApplicationArea><GenericView><FdtImageControl imagePath=\"x.png\"/>"
                          "</GenericView></ApplicationArea></L>"),
              QStringList());
    // A control dropped for its picture never reads its group type or its placement: a value
    // that would stop the load of a control that is built stops nothing there.
    for (const char* picture : {"device.png", "absent.png"}) {
        SCOPED_TRACE(picture);
        CLayoutDescriptionChecker checker;
        checker.SetImageFolder(folder);
        // Both groupType "x" and column "y" are values that a strict number refuses, so either of
        // them would give an error if it were read.
        const auto found = checker.CheckLayout(InArea(
            QStringLiteral("<GenericView>\n<FdtImageControl imagePath=\"%1\" groupType=\"x\">"
                           "<Location column=\"y\"/></FdtImageControl>\n</GenericView>")
                .arg(QLatin1String(picture))
                .toUtf8()
                .constData()));
        // Only the picture that exists leads to a control being built, and so to its group type
        // and placement being read. For absent.png a warning about the picture is fine, but an
        // error is not, which is why HasError is compared and not the list. On failure the
        // findings are printed.
        EXPECT_EQ(CLayoutDescriptionChecker::HasError(found),
                  QLatin1String(picture) == QLatin1String("device.png"))
            << Lines(found).join(u'\n').toStdString();
    }
}

TEST(LayoutDescriptionCheckerTest, NavigationEntriesMustOpenAViewThatIsDescribed) {
    const char* layout = R"(<L>
  <NavigationArea hide="true">
    <Entry label="Node" assignedApplicationViewId="1">
      <Entry label="Pages" assignedApplicationViewId="2"/>
      <Entry label="Page" assignedApplicationViewId="21"/>
      <entry label="Lost"/>
    </Entry>
    <Entry label="Folder"/>
  </NavigationArea>
  <applicationArea/>
  <ApplicationArea>
    <GenericView viewId="1"/>
    <TabbedContainer viewId="2"><GenericView viewId="21"/><Page/></TabbedContainer>
  </ApplicationArea>
</L>
)";
    // A tab page is no view of its own: an entry cannot open it.
    EXPECT_EQ(CheckLayout(layout),
              QStringList({
                  "l.xml:2: warning: hide=\"true\" leaves the navigation tree shown: only 1 "
                  "turns it on",
                  "l.xml:5: warning: the navigation entry \"Page\" opens view 21, which no view "
                  "describes",
                  "l.xml:6: warning: <Entry> does not read the element <entry>; did you mean "
                  "<Entry>?",
                  "l.xml:8: warning: the navigation entry \"Folder\" opens view 0, which no view "
                  "describes",
                  "l.xml:10: warning: <applicationArea> is not read; did you mean "
                  "<ApplicationArea>?",
                  "l.xml:13: warning: <TabbedContainer> does not read the element <Page>",
              }));
}

// Where a caption is cut depends on the fonts of the machine, so no fixed text could be expected
// here. The test lets a real option button cut the same caption and puts the result into the
// expected line.
TEST(LayoutDescriptionCheckerTest, AnOptionCaptionWiderThanItsButtonIsToldAsTheButtonShowsIt) {
    const QString wide = QStringLiteral("Synchronous, every SYNC, after the event timer");
    const QString layout = InArea(R"(<GenericView viewId="1">
<FdtOptionControl tag="mode"><Choice caption="Off" tag="0"/>
<Choice caption="Synchronous, every SYNC, after the event timer" tag="1"/></FdtOptionControl>
<FdtComboBoxControl tag="list"><Choice caption="Synchronous, every SYNC, after the event timer" tag="1"/></FdtComboBoxControl>
</GenericView>)");
    CLayoutDescriptionChecker checker;
    const QStringList found = Lines(checker.CheckLayout(layout));
    // What the control itself draws in the same font: the checker must tell the same cut.
    QWidget parent;
    // Qt hands a parent's font down to its children, so this sets the font the button measures
    // with. With another font the button could cut the caption at another letter than the checker
    // does.
    parent.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    COptionButton button(QStringLiteral("1"), nullptr, &parent);
    // The 160 pixels are the button width that the message names. Should the width of option
    // buttons change, this number and the one in the expected text have to change together.
    button.setGeometry(0, 0, 160, 16);
    button.SetCaption(wide);
    // Guards the comparison below: with a font so narrow that the caption fits, there would be no
    // cut to tell and the expected line would be wrong, so the test stops with this as the reason.
    ASSERT_TRUE(button.IsCaptionCut());
    // Only the option control's caption: a combo box's list is as wide as its entries.
    EXPECT_EQ(found, QStringList({QStringLiteral("l.xml:5: warning: caption=\"%1\" is wider than "
                                                 "its option button (160 px): the button shows "
                                                 "\"%2\" and the whole caption as its tooltip")
                                      .arg(wide, button.ShownText())}));
}

TEST(LayoutDescriptionCheckerTest, ATextThatDoesNotLoadIsOneErrorWithTheParsersLine) {
    CLayoutDescriptionChecker checker;
    const auto findings = checker.CheckLayout("<L>\n<ApplicationArea>\n</L>\n");
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings.front().line, 3);
    EXPECT_EQ(findings.front().severity, CLayoutDescriptionChecker::Severity::Error);
    EXPECT_TRUE(CLayoutDescriptionChecker::HasError(findings));
    // An empty text has no line to name, so the number is missing between the file name and the
    // severity. Only the first 14 characters, the length of "l.xml: error: ", are compared,
    // because the rest is the parser's wording. value(0) gives an empty string for an empty list,
    // so a missing finding fails the comparison and does not crash.
    EXPECT_EQ(Lines(checker.CheckLayout("")).value(0).left(14), QStringLiteral("l.xml: error: "));
}

// One view of a loaded description, checked where it stands, is told as that view alone is,
// on the lines of its document; the views around it count for nothing.
TEST(LayoutDescriptionCheckerTest, AViewCheckedWhereItStandsIsToldAsThatViewAlone) {
    // The same text is checked twice: once as a tab page inside a larger document through
    // CheckView, and once alone through CheckLayout. It holds two misspelt attributes and a group
    // type that is no number, so that warnings and an error are both compared.
    const char* view = "<GenericView viewId=\"2\" helpContextID=\"1\">\n"
                       "<FdtTextControl tag=\"a\" groupType=\"x\"/>\n"
                       "<FdtTextControl tag=\"b\" lable=\"B\"/>\n"
                       "</GenericView>";
    // The view ahead of the container has the same id 2 and the same tag "a" as the page. If
    // CheckView took the surroundings into account, findings about a repeated id or tag would turn
    // up and the sizes would differ.
    const QString document = QStringLiteral(
                                 "<L>\n<ApplicationArea>\n<GenericView viewId=\"2\">\n"
                                 "<FdtTextControl tag=\"a\"/>\n</GenericView>\n"
                                 "<TabbedContainer viewId=\"3\">\n%1\n</TabbedContainer>\n"
                                 "</ApplicationArea>\n</L>\n")
                                 .arg(QString::fromUtf8(view));
    const XmlDocumentPtr loaded = LoadXmlDocument(document);
    ASSERT_TRUE(loaded);
    // The path goes through TabbedContainer because a search by view id would also match the view
    // ahead of it.
    const XmlNode page = loaded->SelectSingleNode(QStringLiteral("//TabbedContainer/GenericView"));
    const auto inPlace = CLayoutDescriptionChecker().CheckView(page);
    const auto alone = CLayoutDescriptionChecker().CheckLayout(InArea(view));
    // The loop below uses one index for both lists, so they must be of equal length before it
    // starts.
    ASSERT_EQ(inPlace.size(), alone.size());
    // Keeps the comparison from passing on two lists that are empty or too short to mean much.
    ASSERT_GE(alone.size(), 3u);  // the two misspelt attributes, the group type
    EXPECT_TRUE(CLayoutDescriptionChecker::HasError(inPlace));
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(inPlace[i].text, alone[i].text);
        EXPECT_EQ(inPlace[i].severity, alone[i].severity);
        EXPECT_EQ(inPlace[i].line, alone[i].line + 4);  // the page stands on line 7, not 3
    }
    // A null node is accepted and gives no findings, so a caller may pass on the result of a
    // search that found nothing.
    EXPECT_TRUE(CLayoutDescriptionChecker().CheckView(XmlNode()).empty());
}

TEST(LayoutDescriptionCheckerTest, ControlDataAreCheckedAgainstTheTagsOfTheLayout) {
    CLayoutDescriptionChecker checker;
    // The layout itself must be without findings; otherwise a mistake in this setup could pass for
    // a result of the data check.
    ASSERT_TRUE(checker
                    .CheckLayout(InArea("<GenericView>\n<FdtTextControl tag=\"speed\">\n"
                                        "<Validator type=\"numericRange\" max=\"9\"/>\n"
                                        "</FdtTextControl>\n<FdtTextControl tag=\"name\"/>\n"
                                        "</GenericView>"))
                    .empty());
    const char* data = R"(<Data>
  <ControlData tag="name" value="Pump" enabled="yes" colour="red"/>
  <ControlData tag="spead" value="1"/>
  <ControlData tag="speed" value="5"/>
  <ControlData tag="name" value="again"/>
  <controlData tag="name"/>
  <Other><ControlData tag="speed"><Validator type="numericRange"/></ControlData></Other>
</Data>
)";
    // The refused enabled="yes" is a warning here, although the same value on a button in a layout
    // is an error: it ends the update of one control and not a whole load.
    EXPECT_EQ(Lines(checker.CheckControlData(QString::fromUtf8(data))),
              QStringList({
                  "l.xml:2: warning: <ControlData> has no attribute colour",
                  "l.xml:2: warning: enabled=\"yes\": Input format is not valid (1, true, 0, "
                  "false or empty); the control's update stops here",
                  "l.xml:3: warning: ControlData of tag \"spead\" belongs to no control; did you "
                  "mean \"speed\"?",
                  "l.xml:4: warning: ControlData of tag \"speed\" has no <Validator>: it takes "
                  "away the one of the control on line 4",
                  "l.xml:5: warning: ControlData of tag \"name\" again: only the one on line 2 "
                  "counts",
                  "l.xml:6: warning: <controlData> is not read; did you mean <ControlData>?",
                  "l.xml:7: warning: ControlData of tag \"speed\" again: only the one on line 4 "
                  "counts",
              }));
    // An element left open keeps the data from loading, and this is an error as it is for a
    // layout. It is also the only error that this test draws from control data.
    EXPECT_TRUE(CLayoutDescriptionChecker::HasError(checker.CheckControlData("<Data>")));
}

// Each value is judged by the type of the control that has its tag, as set up in the layout below.
// The message says what the control will show, so that the author can recognise the effect on the
// screen.
TEST(LayoutDescriptionCheckerTest, AValueIsCheckedAsItsControlShowsIt) {
    CLayoutDescriptionChecker checker;
    ASSERT_TRUE(checker
                    .CheckLayout(InArea(
                        "<GenericView>\n<FdtIPAddressControl tag=\"ip\"/>\n"
                        "<FdtOptionControl tag=\"mode\"><Choice caption=\"Off\" tag=\"off\"/>"
                        "<Choice caption=\"Enabled\" tag=\"1\"/></FdtOptionControl>\n"
                        "<FdtComboBoxControl tag=\"rate\"><Choice caption=\"125 kbit/s\" "
                        "tag=\"125\"/><Choice caption=\"250 kbit/s\" tag=\"250\"/>"
                        "</FdtComboBoxControl>\n"
                        "<FdtTextControl tag=\"speed\"/>\n<FdtBitEnumeratedControl tag=\"bits\">"
                        "<BitEnumerator value=\"1\"/></FdtBitEnumeratedControl>\n</GenericView>"))
                    .empty());
    // A suggestion may come from a caption as well as from a tag: "Enabled" is the caption of the
    // choice with tag "1", and the tag is what the value has to be. For "255" the nearest entry is
    // "250", one digit away, while "125" is two away.
    const struct {
        const char* name;
        const char* data;  // one ControlData on line 2
        // A ChoiceCollection in the data takes the place of the layout's list: 500 is then a valid
        // value, and 125, which the layout does offer, no longer is. A validator in the data is
        // applied to the value beside it: with min 0 and step 10 the value 50 passes and 55 fails,
        // and 300 is above a max of 255. Bits are read as decimal only, so "0x10" is refused
        // before any range matters.
        QString expected;  // after "l.xml:2: warning: "; empty: no finding
    } cases[] = {
        {"an IP address", R"(<ControlData tag="ip" value="192.168.0.1"/>)", {}},
        {"an IP address part above 255", R"(<ControlData tag="ip" value="192.168.0.300"/>)",
         "value=\"192.168.0.300\" is no IP address (four parts of 0 to 255): the control shows "
         "0.0.0.0"},
        {"three parts", R"(<ControlData tag="ip" value="10.0.1"/>)",
         "value=\"10.0.1\" is no IP address (four parts of 0 to 255): the control shows 0.0.0.0"},
        {"a choice", R"(<ControlData tag="mode" value="off"/>)", {}},
        {"a near miss of a choice", R"(<ControlData tag="mode" value="of"/>)",
         "value=\"of\" is none of the choices of the control on line 5: no button is chosen; did "
         "you mean \"off\"?"},
        {"a caption for its tag", R"(<ControlData tag="mode" value="Enabled"/>)",
         "value=\"Enabled\" is none of the choices of the control on line 5: no button is "
         "chosen; did you mean \"1\"?"},
        {"a near miss of a list entry", R"(<ControlData tag="rate" value="255"/>)",
         "value=\"255\" is none of the choices of the control on line 6: the list shows no entry; "
         "did you mean \"250\"?"},
        {"an entry the data bring",
         R"(<ControlData tag="rate" value="500"><ChoiceCollection><Choice tag="500"/></ChoiceCollection></ControlData>)",
         {}},
        {"an entry the data's list no longer has",
         R"(<ControlData tag="rate" value="125"><ChoiceCollection><Choice tag="500"/></ChoiceCollection></ControlData>)",
         "value=\"125\" is none of the choices of the control on line 6: the list shows no "
         "entry"},
        {"a value within the data's validator",
         R"(<ControlData tag="speed" value="50"><Validator type="numericRange" min="0" max="100" step="10"/></ControlData>)",
         {}},
        {"a value the data's validator refuses",
         R"(<ControlData tag="speed" value="55"><Validator type="numericRange" min="0" max="100" step="10"/></ControlData>)",
         "value=\"55\" fails the <Validator> of these control data: the control shows it as "
         "invalid"},
        {"bits beyond the validator's bound",
         R"(<ControlData tag="bits" value="300"><Validator type="numericRange" max="255"/></ControlData>)",
         "value=\"300\" fails the <Validator> of these control data: the control shows it as "
         "invalid"},
        {"bits that are no decimal number", R"(<ControlData tag="bits" value="0x10"/>)",
         "value=\"0x10\": Input format is not valid (an unsigned decimal number): the control "
         "keeps the value it shows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases share one checker, so its knowledge of the layout has to last over many
        // calls. What it has seen in the data must not last: the tag "ip" comes in three cases,
        // and each would be told as a repeat if tags were carried over from call to call.
        EXPECT_EQ(
            Lines(checker.CheckControlData(
                QStringLiteral("<Data>\n%1\n</Data>\n").arg(QString::fromUtf8(c.data)))),
            c.expected.isEmpty() ? QStringList() : QStringList{"l.xml:2: warning: " + c.expected});
    }
}

// Covers the search for a near tag when there are many candidates, where the result must be the
// same as going through them one by one in document order.
TEST(LayoutDescriptionCheckerTest, AmongManyTagsTheNearestInDocumentOrderIsSuggested) {
    // 120 tags are searched through the index; a tag of 300 letters is beyond the length
    // that edits are counted in.
    const QString longTag(300, QLatin1Char('t'));
    QString views = QStringLiteral("<GenericView>\n");
    // arg() pads the number with zeros to three digits, giving param_000 to param_119. The equal
    // length makes many of the tags differ from one another in a single digit.
    for (int i = 0; i < 120; ++i)
        views +=
            QStringLiteral("<FdtTextControl tag=\"param_%1\"/>\n").arg(i, 3, 10, QLatin1Char('0'));
    views += QStringLiteral(
                 "<FdtTextControl tag=\"speed\"/>\n<FdtTextControl tag=\"%1\"/>\n"
                 "</GenericView>")
                 .arg(longTag);
    CLayoutDescriptionChecker checker;
    // None of the 122 tags may draw a finding of its own, the long one included: its length is no
    // fault in a layout.
    ASSERT_TRUE(checker.CheckLayout(InArea(views.toUtf8().constData())).empty());
    QString typo = longTag;
    // One changed letter in the middle would be a near match in a short tag. At this length no
    // suggestion is expected, which is what the last line of the expected list states.
    typo[150] = QLatin1Char('x');
    const QString data =
        QStringLiteral(
            "<D>\n<ControlData tag=\"param_00\"/>\n<ControlData tag=\"parm_117\"/>\n"
            "<ControlData tag=\"SPEED\"/>\n<ControlData tag=\"zqwvkj\"/>\n"
            "<ControlData tag=\"%1\"/>\n</D>\n")
            .arg(typo);
    // arg() fills the lowest numbered marker first, so the call with the line number takes %1, and
    // the call with two texts then fills %2 and %3 together. An empty third text stands for a
    // finding without a suggestion.
    const QString unmatched =
        QStringLiteral("l.xml:%1: warning: ControlData of tag \"%2\" belongs to no control%3");
    // The typos differ in kind: a digit left out in "param_00", a letter left out in "parm_117",
    // and nothing but the case in "SPEED". "zqwvkj" is close to no tag, and a far-fetched
    // suggestion for it would fail the test.
    EXPECT_EQ(Lines(checker.CheckControlData(data)),
              QStringList({
                  // Ten tags are one letter away: the first of them.
                  unmatched.arg(2).arg(QStringLiteral("param_00"),
                                       QStringLiteral("; did you mean \"param_000\"?")),
                  unmatched.arg(3).arg(QStringLiteral("parm_117"),
                                       QStringLiteral("; did you mean \"param_117\"?")),
                  unmatched.arg(4).arg(QStringLiteral("SPEED"),
                                       QStringLiteral("; did you mean \"speed\"?")),
                  unmatched.arg(5).arg(QStringLiteral("zqwvkj"), QString()),
                  unmatched.arg(6).arg(typo, QString()),
              }));
}

TEST(LayoutDescriptionCheckerTest, TheElementBeyondABoundOfTheFormatIsAnError) {
    namespace lf = layout_format;
    const auto repeat = [](const char* text, int count) {
        return QString::fromUtf8(text).repeated(count);
    };
    // For the views, kMostViews - 10 single views, the container and its 9 pages reach the bound,
    // so containers and pages count as views too. For the entries, the outer one and kMostEntries
    // - 1 inside it do. For the controls, 2 controls with half the bound in choices and half less
    // 3 in bits come to one below an even bound; the first caption fills it and the second goes
    // beyond.
    const struct {
        const char* name;
        QString layout;
        QString error;
    } cases[] = {
        {"views and pages",
         QStringLiteral("<L><ApplicationArea>%1<TabbedContainer>%2\n<GenericView/>"
                        "</TabbedContainer></ApplicationArea></L>")
             .arg(repeat("<GenericView/>", lf::kMostViews - 10), repeat("<GenericView/>", 9)),
         lf::TooManyViewsText()},
        {"entries",
         QStringLiteral("<L><NavigationArea><Entry>%1\n<Entry/></Entry></NavigationArea></L>")
             .arg(repeat("<Entry/>", lf::kMostEntries - 1)),
         lf::TooManyEntriesText()},
        {"controls with their choices and bits",
         QStringLiteral("<L><ApplicationArea><GenericView><FdtOptionControl tag='a'>%1"
                        "</FdtOptionControl><FdtBitEnumeratedControl tag='b'>%2"
                        "</FdtBitEnumeratedControl>\n<FdtCaptionControl/><FdtCaptionControl/>"
                        "</GenericView></ApplicationArea></L>")
             .arg(repeat("<Choice caption='c' tag='t'/>", lf::kMostControlParts / 2),
                  repeat("<BitEnumerator value='1'/>", lf::kMostControlParts / 2 - 3)),
         lf::TooManyControlPartsText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLayoutDescriptionChecker checker;
        const auto findings = checker.CheckLayout(c.layout);
        // Counts the errors alone, because layouts with so many bare elements may draw warnings as
        // well, and these are not what is tested here.
        const auto errors = std::count_if(findings.begin(), findings.end(), [](const auto& f) {
            return f.severity == CLayoutDescriptionChecker::Severity::Error;
        });
        // One error and no more: the elements that are still within the bound must raise none, and
        // the excess must not be told twice.
        EXPECT_EQ(errors, 1);
        // Looks for the finding anywhere in the list, with line, severity and text all equal. The
        // text comes from the function in layout_format with the checker's ending added, so the
        // wording of the limit is not written out here a second time.
        EXPECT_TRUE(std::find(findings.begin(), findings.end(),
                              CLayoutDescriptionChecker::Finding{
                                  2, CLayoutDescriptionChecker::Severity::Error,
                                  c.error + QStringLiteral("; the load stops here")}) !=
                    findings.end());
    }
}

// A walk that called itself for each level would need more stack the deeper a document goes. Both
// places where elements can nest are filled here: entries within entries, and unknown elements
// below a control.
TEST(LayoutDescriptionCheckerTest, DeepNestingIsWalkedWithoutRecursion) {
    // As deep as libxml2 lets a text go, below a control and in the navigation tree.
    QString layout = QStringLiteral("<L><NavigationArea>");
    // All the entries open view 1, which is described below, so the tree adds no findings to the
    // list.
    for (int i = 0; i < 120; ++i)
        layout += QStringLiteral("<Entry assignedApplicationViewId=\"1\">");
    for (int i = 0; i < 120; ++i) layout += QStringLiteral("</Entry>");
    layout += QStringLiteral(
        "</NavigationArea><ApplicationArea><GenericView viewId=\"1\">"
        "<FdtTextControl tag=\"a\">");
    for (int i = 0; i < 120; ++i) layout += QStringLiteral("<W>");
    layout += QStringLiteral("<Location column=\"x\"/>");
    for (int i = 0; i < 120; ++i) layout += QStringLiteral("</W>");
    layout += QStringLiteral("</FdtTextControl></GenericView></ApplicationArea></L>");
    CLayoutDescriptionChecker checker;
    const QStringList lines = Lines(checker.CheckLayout(layout));
    // The wrapper is told once; the Location deep inside it is still read, and refused.
    EXPECT_EQ(lines,
              QStringList({"l.xml:1: warning: <FdtTextControl> does not read the element <W>",
                           "l.xml:1: error: column=\"x\": Input format is not valid; the "
                           "load stops here"}));
}

}  // namespace
}  // namespace tavrik
