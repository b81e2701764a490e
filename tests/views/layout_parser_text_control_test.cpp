// The built-in text control through the parser: label sizing, layout, a refused duplicate
// and an attribute that does not convert.
#include "tavrik/controls/text_control.h"
#include "tests/common/qstring_printer.h"
#include "tests/views/layout_test_frame.h"
#include "tavrik/views/generic_application_view.h"
#include "tavrik/views/layout_description_error.h"

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using testing::LayoutTestFrame;

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The third control repeats id 1, so GetControl(1) must still answer the first one, with tag 'a'
// and not 'dup'.
TEST(LayoutParserTextControlTest, TextControlsAreSizedLaidOutAndDuplicatesDestroyed) {
    LayoutTestFrame frame;
    // The label column width is kept outside the frame, so it is set to a known value first; the
    // later check that it still equals the default then shows that sizing this view did not leak
    // into it.
    SetLabelColumnWidth(kDefaultLabelColumnWidth);
    frame.controller.LoadLayoutDescription(
        S("<L><ApplicationArea><GenericView viewId='1' layoutManager='SingleColumnLayout' "
          "autoSizeLables='1'>"
          "<FdtTextControl controlId='1' tag='a' label='Short'/>"
          "<FdtTextControl controlId='2' tag='b' label='A longer label'/>"
          "<FdtTextControl controlId='1' tag='dup' label='Duplicate'/>"
          "</GenericView></ApplicationArea></L>"));
    auto* view = dynamic_cast<CGenericApplicationView*>(frame.controller.GetView(1));
    ASSERT_NE(view, nullptr);
    auto* first = dynamic_cast<CFdtTextControl*>(view->GetControl(1));
    auto* second = dynamic_cast<CFdtTextControl*>(view->GetControl(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetTag(), S("a"));

    // The first control's own label is only 'Short', yet it must get the width of 'A longer
    // label', because one column width serves the whole view.
    const int widest = testing::LabelColumnFor(view->GetWindow(), S("A longer label"));
    EXPECT_EQ(first->LabelWindow()->width(), widest);
    EXPECT_EQ(GetLabelColumnWidth(), kDefaultLabelColumnWidth);
    EXPECT_EQ(first->LabelWindow()->pos(), QPoint(8, 8));
    EXPECT_EQ(second->LabelWindow()->x(), 8);
    EXPECT_GT(second->LabelWindow()->y(), first->LabelWindow()->y());

    // The search descends through all children of the view's window, so a label left behind by the
    // refused control would turn up here even though no id leads to it.
    for (QLabel* label : view->GetWindow()->findChildren<QLabel*>())
        EXPECT_NE(label->text(), S("Duplicate"));
}

TEST(LayoutParserTextControlTest, AttributeThatDoesNotConvertNamesTheControlsLine) {
    LayoutTestFrame frame;
    try {
        frame.controller.LoadLayoutDescription(
            S("<L><ApplicationArea>\n<GenericView viewId='1'>\n"
              "<FdtTextControl controlId='1' label='fine'/>\n"
              "<FdtTextControl controlId='2'><OverwriteSize controlWidth='wide'/>"
              "</FdtTextControl>\n</GenericView></ApplicationArea></L>"));
        ADD_FAILURE() << "no error";
    } catch (const CLayoutDescriptionError& error) {
        EXPECT_STREQ(error.what(), "Input format is not valid");
        EXPECT_EQ(error.Line(), 4);
    }
    EXPECT_EQ(frame.controller.GetView(1), nullptr);
    EXPECT_TRUE(frame.splitter.GetWindow()->findChildren<QWidget*>(S("view1")).isEmpty());
}

}  // namespace
}  // namespace tavrik
