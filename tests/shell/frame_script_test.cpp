// Which commands and widget names each program's scripts know.
#include "shell/frame_script.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(FrameScriptTest, EachDialectKnowsItsCommandsAndHowItNamesWidgets) {
    const struct {
        const char* line;
        bool frame;      // the export component in tavrik-frame
        bool preview;    // tavrik-preview
        bool component;  // any other component in tavrik-frame
    } cases[] = {
        {"type 207 x", true, true, true},
        {"type nodeName x", false, true, true},
        {"choose bitRate 1", false, true, true},
        {"click outputs.bit2", false, true, true},
        {"tab 1 1", false, true, true},
        {"select Device/Inputs", false, true, true},
        {"answer yes", true, false, true},
        {"folder /tmp", true, false, false},
        {"pick a.eds", true, false, false},
        {"toolbar 11", true, false, false},
        {"press ok", true, true, true},
        {"function parameters", true, false, true},
        {"function export", true, false, true},
        {"function help", false, false, false},
        {"function export now", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        QString error;
        EXPECT_EQ(CFrameScript(ScriptDialect::Frame).Parse(line, &error), c.frame);
        EXPECT_EQ(CFrameScript(ScriptDialect::Preview).Parse(line, &error), c.preview);
        EXPECT_EQ(CFrameScript(ScriptDialect::Component).Parse(line, &error), c.component);
    }
}

TEST(FrameScriptTest, TheLinesAfterAFunctionAreReadAsItsComponentNamesWidgets) {
    // The export component names its widgets by dialog item id, the parameters component by
    // object name; each line is read for the function chosen last above it.
    const struct {
        const char* script;
        ScriptDialect first;
        ScriptDialect exportDialect;
        const char* error;  // empty = parses
    } cases[] = {
        {"type 207 a\nfunction parameters\ntype NodeID 9\nfunction export\ntype 207 b",
         ScriptDialect::Frame, ScriptDialect::Frame, ""},
        {"function export\ntype NodeID 9", ScriptDialect::Component, ScriptDialect::Frame,
         "2: type: \"NodeID\" is not a dialog item id"},
        {"type NodeID 9\nfunction export\nfolder /tmp", ScriptDialect::Component,
         ScriptDialect::Frame, ""},
        // An export function given by --component names widgets as any component does.
        {"function export\ntype nodeName x\nfolder /tmp", ScriptDialect::Component,
         ScriptDialect::Component, "3: unknown command \"folder\""},
        {"function parameters\nfolder /tmp", ScriptDialect::Frame, ScriptDialect::Frame,
         "2: unknown command \"folder\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        CFrameScript script(c.first, c.exportDialect);
        QString error;
        EXPECT_EQ(script.Parse(QString::fromUtf8(c.script), &error), *c.error == 0);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    CFrameScript script(ScriptDialect::Frame);
    QString error;
    ASSERT_TRUE(script.Parse(QStringLiteral("function parameters\nfunction export"), &error));
    EXPECT_EQ(script.Commands().at(0).number, static_cast<int>(FrameFunction::Parameters));
    EXPECT_EQ(script.Commands().at(1).number, static_cast<int>(FrameFunction::Export));
}

}  // namespace
}  // namespace tavrik
