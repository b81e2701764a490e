// Which commands and widget names each program's scripts know.
#include "shell/frame_script.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Each row holds one script line and the verdict expected from the three dialects. For example,
// "type 207 x" passes in all of them, while "type nodeName x" fails in Frame, which takes the
// numbered widget there but not the named one.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        QString error;
        // A new script per dialect parses the line, so nothing kept from one parse can sway the
        // next. The verdict alone is compared; the error text is not checked.
        EXPECT_EQ(CFrameScript(ScriptDialect::Frame).Parse(line, &error), c.frame);
        EXPECT_EQ(CFrameScript(ScriptDialect::Preview).Parse(line, &error), c.preview);
        EXPECT_EQ(CFrameScript(ScriptDialect::Component).Parse(line, &error), c.component);
    }
}

}  // namespace
}  // namespace tavrik
