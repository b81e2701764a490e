// The parser through a real controller and navigation tree, with fake controls: what the
// navigation part adds, hides and re-selects, how views are read, built, replaced and laid
// out, label sizing, and what an element that cannot be built leaves behind.
#include "tavrik/views/layout_description_parser.h"

#include "tavrik/controls/label_column.h"
#include "tests/common/qstring_printer.h"
#include "tests/views/layout_test_frame.h"
#include "tavrik/views/double_column_layout.h"
#include "tavrik/views/dummy_layout.h"
#include "tavrik/views/generic_application_view.h"
#include "tavrik/views/layout_description_error.h"
#include "tavrik/views/layout_description_format.h"
#include "tavrik/views/single_column_layout.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace tavrik {
namespace {

using testing::FakeLayoutControl;
using testing::LayoutTestFrame;

// Literals are decoded as UTF-8, so expected texts compare equal to what the parser reads from the
// same bytes.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// GoogleTest builds a new fixture for each test, so views, tree and selection carry over between
// parses within one test but not between tests. Tests that loop over cases therefore reset that
// state themselves.
class LayoutParserTest : public ::testing::Test {
protected:
    // The parser lives for a single call, while the controller and navigation tree it works on
    // belong to the frame. A second call thus meets the views and entries the first one left,
    // which the replacement and re-selection tests depend on.
    bool Parse(const QString& text) {
        CLayoutDescriptionParser parser(m_frame.controller.GetViewParentWindow(),
                                        &m_frame.controller, &m_frame.navigation, &m_frame.texts);
        return parser.Parse(text);
    }
    bool Parse(const char* text) { return Parse(S(text)); }

    // The error a parse raises; fails the test when there is none.
    CLayoutDescriptionError ParseError(const char* text) {
        // Any other exception type passes through and fails the test by itself, so a returned
        // error is known to come from the layout description.
        try {
            Parse(text);
        } catch (const CLayoutDescriptionError& error) {
            return error;
        }
        // ADD_FAILURE records the failure without leaving the function, so a value still has to be
        // returned. The line -1 matches no expected line, which keeps later checks from passing by
        // accident.
        ADD_FAILURE() << "the parse raised nothing";
        return CLayoutDescriptionError("", -1);
    }

    // Null both for an id with no view and for a view of another class, since dynamic_cast turns
    // either into null. Checks that mean "no view of any kind" ask the controller directly.
    CGenericApplicationView* View(int viewId) {
        return dynamic_cast<CGenericApplicationView*>(m_frame.controller.GetView(viewId));
    }
    // Null when the view is missing as well as when the view has no such control. Tests that
    // dereference the result directly rely on the control having been filed.
    FakeLayoutControl* Control(int viewId, int controlId) {
        CGenericApplicationView* view = View(viewId);
        return view ? dynamic_cast<FakeLayoutControl*>(view->GetControl(controlId)) : nullptr;
    }
    // The tree as "label(viewId,tag)[children]" in order.
    QString TreeText() {
        QString text;
        // A std::function, not a plain auto lambda, because the body calls itself by name for the
        // child items.
        std::function<void(QTreeWidgetItem*)> write = [&](QTreeWidgetItem* item) {
            NavigationEntry* entry = m_frame.navigation.GetEntry(item);
            text += item->text(0);
            // An item without a navigation entry gets no parentheses, so it reads differently from
            // an entry with id 0 and an empty tag, which is written "(0,)".
            if (entry) text += QStringLiteral("(%1,%2)").arg(entry->viewId).arg(entry->tag);
            // Leaves end here and get no brackets. A parent 'p' with two leaves comes out as
            // "p(1,)[q(2,) r(3,)]".
            if (item->childCount() == 0) return;
            text += QLatin1Char('[');
            for (int i = 0; i < item->childCount(); ++i) {
                if (i) text += QLatin1Char(' ');
                write(item->child(i));
            }
            text += QLatin1Char(']');
        };
        QTreeWidget* tree = m_frame.Tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (i) text += QLatin1Char(' ');
            write(tree->topLevelItem(i));
        }
        return text;
    }
    // The two large numbers are markers no layout here uses as an id: 999999 means nothing is
    // selected, 888888 that the selected item has no entry. A failed comparison then tells which
    // of the two happened.
    quint32 SelectedViewId() {
        const QList<QTreeWidgetItem*> selected = m_frame.Tree()->selectedItems();
        if (selected.isEmpty()) return 999999;
        NavigationEntry* entry = m_frame.navigation.GetEntry(selected.first());
        return entry ? entry->viewId : 888888;
    }

    LayoutTestFrame m_frame;
};

TEST_F(LayoutParserTest, EntriesNestInDocumentOrderWithTheirViewIdsAndTags) {
    // The ids show how numbers are read: leading blanks and a plus sign are accepted, reading
    // stops at the first non-digit, so '12abc' gives 12, and empty or absent gives 0. '-1' wraps
    // to 4294967295 because an entry's id is unsigned. Elements with another name or a namespace
    // prefix are skipped.
    ASSERT_TRUE(
        Parse("<Layout xmlns:x='urn:x'><NavigationArea>"
              "<Entry label='A' assignedApplicationViewId='1' tag='a'>"
              "  <Entry label='A1' assignedApplicationViewId='12abc'>"
              "    <Entry label='A1a' assignedApplicationViewId='-1' tag='deep'/>"
              "  </Entry>"
              "  <Other label='not an entry'/><x:Entry label='not an entry either'/>"
              "  <Entry label='A2' assignedApplicationViewId=' +7'/>"
              "</Entry>"
              "<Entry/>"
              "<Entry label='C' assignedApplicationViewId=''/>"
              "</NavigationArea></Layout>"));
    // The bare "(0,)" in the middle is the entry without attributes: its empty label leaves just
    // the separating space before the parenthesis.
    EXPECT_EQ(TreeText(), S("A(1,a)[A1(12,)[A1a(4294967295,deep)] A2(7,)] (0,) C(0,)"));
}

TEST_F(LayoutParserTest, EntriesOfEveryNavigationAreaAreTopLevel) {
    // The old item shows that the tree is cleared once for the whole parse. Clearing per area
    // would lose entry 1, and not clearing would keep "old". The second area sits inside another
    // element, so areas are not looked for among the root's children alone.
    m_frame.navigation.AddItem(5, S("old"), nullptr, kTreeInsertLast);
    ASSERT_TRUE(
        Parse("<Layout><NavigationArea><Entry label='1'/></NavigationArea>"
              "<Group><NavigationArea><Entry label='2'/></NavigationArea></Group></Layout>"));
    EXPECT_EQ(TreeText(), S("1(0,) 2(0,)"));
}

TEST_F(LayoutParserTest, TreeIsReplacedOnlyByEntriesAndHiddenOnlyByOne) {
    // The cases keep two decisions apart: whether the tree is replaced depends on there being
    // entries, whether it is hidden depends on the hide attribute. In the last case the first area
    // has no hide attribute and the third says 0, so the deciding value is neither the first
    // area's nor the last attribute.
    const struct {
        const char* name;
        const char* layout;
        const char* tree;
        bool hidden;
    } cases[] = {
        {"an empty navigation area that hides", "<L><NavigationArea hide='1'/></L>", "old(5,)",
         true},
        {"no navigation area", "<L><ApplicationArea/></L>", "old(5,)", false},
        {"entries, hide is not exactly 1",
         "<L><NavigationArea hide='true'><Entry label='new'/></NavigationArea></L>", "new(0,)",
         false},
        {"the first hide attribute of any navigation area",
         "<L><NavigationArea/><NavigationArea hide='1'/><NavigationArea hide='0'/></L>", "old(5,)",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one frame, so the hidden flag and the seeded item are put back each
        // time. Otherwise the first case would leave the area hidden for the second.
        m_frame.controller.HideNavigationArea(false);
        m_frame.navigation.DeleteAllItems();
        m_frame.navigation.AddItem(5, S("old"), nullptr, kTreeInsertLast);
        ASSERT_TRUE(Parse(c.layout));
        EXPECT_EQ(TreeText(), S(c.tree));
        EXPECT_EQ(m_frame.controller.IsNavigationAreaHidden(), c.hidden);
    }
}

TEST_F(LayoutParserTest, TextThatIsNoXmlChangesNothing) {
    ASSERT_TRUE(
        Parse("<L><NavigationArea><Entry label='kept' assignedApplicationViewId='3'/>"
              "</NavigationArea><ApplicationArea><GenericView viewId='3'/>"
              "</ApplicationArea></L>"));
    // The pointer is kept to show that the view itself survives. Looking it up by id alone would
    // also succeed for a rebuilt view.
    IApplicationView* before = m_frame.controller.GetView(3);
    // The first text is well formed up to its missing end tag and asks for hiding and a new entry.
    // It changes nothing only if the whole text is read before any of it is applied.
    for (const char* text : {"<L><NavigationArea hide='1'><Entry/></NavigationArea>", "", "x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Parse(text));
        EXPECT_EQ(TreeText(), S("kept(3,)"));
        EXPECT_EQ(m_frame.controller.GetView(3), before);
        EXPECT_FALSE(m_frame.controller.IsNavigationAreaHidden());
    }
}

// A document handed over is built from by the one parse of its own text, and only by that.
// Here it is not the text's own document, which shows which of the two the views come from.
TEST_F(LayoutParserTest, ADocumentHandedOverIsBuiltFromOnceAndOnlyForItsText) {
    const QString text = S("<L><ApplicationArea><GenericView viewId='1'/></ApplicationArea></L>");
    // View 2 can come only from the document handed over and view 1 only from the text, so the id
    // that turns up names the source.
    const auto handOver = [&text] {
        KeepLoadedLayoutDescription(
            text, LoadXmlDocument(S("<L><ApplicationArea><GenericView viewId='2'/>"
                                    "</ApplicationArea></L>")));
    };
    handOver();
    // This constructor copies the characters, so the two strings share no data and the match has
    // to be by content.
    ASSERT_TRUE(Parse(QString(text.constData(), text.size())));  // equal, not the same string
    EXPECT_EQ(View(1), nullptr);
    EXPECT_NE(View(2), nullptr);
    // Without this, view 2 from the first parse could still be there and look as if the document
    // had been used again.
    m_frame.controller.RemoveAllViews();
    ASSERT_TRUE(Parse(text));  // taken by the first parse
    EXPECT_NE(View(1), nullptr);
    EXPECT_EQ(View(2), nullptr);
    m_frame.controller.RemoveAllViews();
    // A parse of another text drops it.
    handOver();
    ASSERT_TRUE(Parse("<L><ApplicationArea><GenericView viewId='3'/></ApplicationArea></L>"));
    EXPECT_EQ(View(2), nullptr);
    // Parsing the original text again is what proves the drop. Had the document merely been passed
    // over by the other parse, view 2 would appear here.
    ASSERT_TRUE(Parse(text));
    EXPECT_NE(View(1), nullptr);
    EXPECT_EQ(View(2), nullptr);
}

TEST_F(LayoutParserTest, GenericViewWithoutAttributesTakesTheDefaults) {
    ASSERT_TRUE(Parse("<L><ApplicationArea><GenericView/></ApplicationArea></L>"));
    CGenericApplicationView* view = View(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewId(), 0);
    // With no layoutManager attribute the view gets the dummy manager, which differs from an
    // unrecognised name, where it gets none.
    EXPECT_NE(dynamic_cast<CDummyLayout*>(view->GetLayoutManager()), nullptr);
    EXPECT_EQ(view->GetHelpContextId(), 0u);
    EXPECT_EQ(view->GetController(), &m_frame.controller);
    EXPECT_EQ(view->GetTextResource(), &m_frame.texts);
    QWidget* window = view->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), m_frame.controller.GetViewParentWindow());
    EXPECT_EQ(window->objectName(), S("view0"));
    EXPECT_EQ(window->font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

TEST_F(LayoutParserTest, ViewAttributesChooseIdHelpLayoutAndDivider) {
    // Manager names match by exact case, and an empty name counts as unknown, not as absent. The
    // divider is off only when its attribute is missing or reads '0'; other values, even 'x' and
    // the empty string, turn it on, so it does not follow the number rule under which those would
    // be 0.
    const struct {
        const char* attributes;
        int viewId;
        quint32 help;
        const char* manager;  // "none" for no manager
        bool divider;
    } cases[] = {
        {"viewId='12abc' helpContextId=' 42x'", 12, 42, "dummy", false},
        {"viewId='-1'", -1, 0, "dummy", false},
        {"layoutManager='SingleColumnLayout'", 0, 0, "single", false},
        {"layoutManager='singlecolumnlayout'", 0, 0, "none", false},
        {"layoutManager=''", 0, 0, "none", false},
        {"layoutManager='DoubleColumnLayout'", 0, 0, "double", false},
        {"layoutManager='DoubleColumnLayout' verticalDivider='0'", 0, 0, "double", false},
        {"layoutManager='DoubleColumnLayout' verticalDivider='2'", 0, 0, "double", true},
        {"layoutManager='DoubleColumnLayout' verticalDivider='-1'", 0, 0, "double", true},
        {"layoutManager='DoubleColumnLayout' verticalDivider='x'", 0, 0, "double", true},
        {"layoutManager='DoubleColumnLayout' verticalDivider=''", 0, 0, "double", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Most cases use view id 0, so a view left from the case before could otherwise be the one
        // examined.
        m_frame.controller.RemoveAllViews();
        ASSERT_TRUE(
            Parse(QStringLiteral("<L><ApplicationArea><GenericView %1/></ApplicationArea></L>")
                      .arg(S(c.attributes))));
        CGenericApplicationView* view = View(c.viewId);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetViewId(), c.viewId);
        EXPECT_EQ(view->GetHelpContextId(), c.help);
        ILayoutManager* manager = view->GetLayoutManager();
        const QString expected = S(c.manager);
        EXPECT_EQ(manager == nullptr, expected == "none");
        EXPECT_EQ(dynamic_cast<CSingleColumnLayout*>(manager) != nullptr, expected == "single");
        EXPECT_EQ(dynamic_cast<CDummyLayout*>(manager) != nullptr, expected == "dummy");
        auto* doubleColumn = dynamic_cast<CDoubleColumnLayout*>(manager);
        EXPECT_EQ(doubleColumn != nullptr, expected == "double");
        if (doubleColumn) {
            EXPECT_EQ(doubleColumn->HasVerticalDivider(), c.divider);
            // The flag and the divider's window are checked together so that neither can be set
            // without the other.
            EXPECT_EQ(doubleColumn->GetDividerWindow() != nullptr, c.divider);
        }
    }
}

TEST_F(LayoutParserTest, ControlsAreBuiltInDocumentOrderAndLaidOutOnce) {
    // The ids run 3, 1, 2 so that document order and id order differ. The comment, the loose text
    // and the unknown element stand between controls to show that they neither stop the build nor
    // take up a place.
    ASSERT_TRUE(
        Parse("<L><ApplicationArea><GenericView viewId='4' layoutManager='SingleColumnLayout'>"
              "<FakeControl id='3' tag='c' w='100' h='20'/>"
              "<!-- a comment -->text<Unknown id='9'/>"
              "<FakeControl id='1' tag='a' w='50' h='30' group='5'/>"
              "<FakeControl id='2' tag='b' w='60' h='10' group='5'/>"
              "</GenericView></ApplicationArea></L>"));
    const struct {
        int id;
        QPoint position;
    } expected[] = {{3, {8, 8}}, {1, {8, 36}}, {2, {66, 36}}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        FakeLayoutControl* control = Control(4, e.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetPosition(), e.position);
        EXPECT_EQ(control->m_viewId, 4);
        EXPECT_EQ(control->m_window->parentWidget(), View(4)->GetWindow());
    }
    // Three creations for four candidate elements: the unknown one is not turned into a control.
    EXPECT_EQ(m_frame.controls.log.created, 3);
    EXPECT_EQ(Control(4, 9), nullptr);
}

TEST_F(LayoutParserTest, OnlyTheFirstApplicationAreaAndItsViewElementsBuildViews) {
    // Ids 1 to 3 stand for a wrong name, a prefixed name and wrong case, 5 for a second area. Each
    // has its own id so that a failure shows which rule broke.
    ASSERT_TRUE(
        Parse("<L xmlns:x='urn:x'><ApplicationArea>"
              "<Other viewId='1'/><x:GenericView viewId='2'/><genericview viewId='3'/>"
              "<GenericView viewId='4'/></ApplicationArea>"
              "<ApplicationArea><GenericView viewId='5'/></ApplicationArea></L>"));
    for (int id : {1, 2, 3, 5}) EXPECT_EQ(m_frame.controller.GetView(id), nullptr) << id;
    EXPECT_NE(m_frame.controller.GetView(4), nullptr);
}

TEST_F(LayoutParserTest, RepeatedViewIdReplacesTheEarlierViewAndTheShownViewStaysSelected) {
    const char* layout =
        "<L><NavigationArea><Entry label='one' assignedApplicationViewId='1'/>"
        "<Entry label='two' assignedApplicationViewId='2'/></NavigationArea>"
        "<ApplicationArea><GenericView viewId='1'><FakeControl id='10'/></GenericView>"
        "<GenericView viewId='2'/>"
        "<GenericView viewId='1'><FakeControl id='11'/></GenericView></ApplicationArea></L>";
    // View 1 is described twice with different controls, so finding control 11 and not 10 shows
    // the later element won as a whole and the two were not merged.
    ASSERT_TRUE(Parse(layout));
    // Nothing was selected: the first item is, and its view shown.
    EXPECT_EQ(SelectedViewId(), 1u);
    EXPECT_EQ(m_frame.controller.GetActiveViewId(), 1);
    EXPECT_EQ(Control(1, 10), nullptr);
    EXPECT_NE(Control(1, 11), nullptr);
    // Counting the windows by name catches a replaced view whose window stays behind in the
    // splitter, which a lookup by id would not show.
    EXPECT_EQ(m_frame.splitter.GetWindow()->findChildren<QWidget*>(S("view1")).size(), 1);
    EXPECT_EQ(m_frame.window.focusWidget(), m_frame.Tree());

    // Selecting through the tree drives the controller as a user would. View 2 is chosen because
    // it is not the first item, so keeping it selected cannot be confused with the default choice.
    m_frame.Tree()->setCurrentItem(m_frame.navigation.FindItemByViewId(2));
    ASSERT_EQ(m_frame.controller.GetActiveViewId(), 2);
    IApplicationView* shownBefore = m_frame.controller.GetView(2);
    // Discards what the first parse and the selection logged, so the check below sees the second
    // parse alone.
    m_frame.model.TakeLog();

    ASSERT_TRUE(Parse(layout));

    EXPECT_EQ(TreeText(), S("one(1,) two(2,)"));
    EXPECT_EQ(SelectedViewId(), 2u);
    EXPECT_EQ(m_frame.controller.GetActiveViewId(), 2);
    IApplicationView* shown = m_frame.controller.GetView(2);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, shownBefore);
    EXPECT_TRUE(shown->IsActive());
    EXPECT_TRUE(shown->GetWindow()->isVisible());
    // A single entry means the rebuild went straight to view 2, without showing view 1 in passing.
    EXPECT_EQ(m_frame.model.TakeLog(), QStringList{S("shown 2")});
    for (const char* name : {"view1", "view2"})
        EXPECT_EQ(m_frame.splitter.GetWindow()->findChildren<QWidget*>(S(name)).size(), 1) << name;
}

TEST_F(LayoutParserTest, ViewsWaitHiddenUntilTheyAreShown) {
    // Qt shows a child along with its parent unless the child was hidden explicitly. Parsing under
    // a hidden window and showing it afterwards therefore reveals views that were merely not
    // visible yet. View 2 is visible because its entry is the first item and gets selected.
    m_frame.window.hide();
    ASSERT_TRUE(
        Parse("<L><NavigationArea><Entry assignedApplicationViewId='2'/></NavigationArea>"
              "<ApplicationArea><GenericView viewId='1'/><GenericView viewId='2'/>"
              "<TabbedContainer viewId='3'><GenericView viewId='31'/></TabbedContainer>"
              "</ApplicationArea></L>"));
    m_frame.window.show();
    EXPECT_FALSE(m_frame.ViewWindow(1)->isVisible());
    EXPECT_TRUE(m_frame.ViewWindow(2)->isVisible());
    EXPECT_FALSE(m_frame.ViewWindow(3)->isVisible());
}

TEST_F(LayoutParserTest, NothingIsReselectedWithoutEntries) {
    // The old item points at the very view the layout builds, so selecting it would be possible.
    // It stays unselected because the layout brings no entries of its own.
    m_frame.navigation.AddItem(1, S("old"), nullptr, kTreeInsertLast);
    ASSERT_TRUE(Parse("<L><ApplicationArea><GenericView viewId='1'/></ApplicationArea></L>"));
    EXPECT_TRUE(m_frame.Tree()->selectedItems().isEmpty());
    EXPECT_EQ(m_frame.controller.GetActiveViewId(), -1);
}

TEST_F(LayoutParserTest, AutoSizedLabelsTakeTheWidestDirectChildLabelForThatViewOnly) {
    // The label column width is set without reference to a view, so the test fixes it first and
    // does not depend on what ran before.
    SetLabelColumnWidth(kDefaultLabelColumnWidth);
    ASSERT_TRUE(
        Parse("<L><ApplicationArea>"
              "<GenericView viewId='1' autoSizeLables='true'>"
              "<FakeControl id='1' label='Id'/><FakeControl id='2' label='A much longer label'/>"
              "<Group><FakeControl label='A label far too long to be one of the direct children'/>"
              "</Group></GenericView>"
              "<GenericView viewId='2'><FakeControl id='1' label='Id'/></GenericView>"
              "<GenericView viewId='3' autoSizeLables='1'><FakeControl id='1'/></GenericView>"
              "</ApplicationArea></L>"));
    const int widest = testing::LabelColumnFor(View(1)->GetWindow(), S("A much longer label"));
    // Guards the test itself: if both labels needed the same width, the checks below could not
    // tell the widest from the first.
    ASSERT_GT(widest, testing::LabelColumnFor(View(1)->GetWindow(), S("Id")));
    EXPECT_EQ(Control(1, 1)->m_labelColumnWidth, widest);
    EXPECT_EQ(Control(1, 2)->m_labelColumnWidth, widest);
    EXPECT_EQ(Control(2, 1)->m_labelColumnWidth, kDefaultLabelColumnWidth);
    // Automatic sizing with no label to measure gives 0, not the default width.
    EXPECT_EQ(Control(3, 1)->m_labelColumnWidth, 0);
    EXPECT_EQ(GetLabelColumnWidth(), kDefaultLabelColumnWidth);
}

TEST_F(LayoutParserTest, AutoSizeLablesThatIsNoBooleanStopsAtItsElement) {
    const struct {
        const char* name;
        const char* layout;
        int line;
    } cases[] = {
        {"a plain view",
         "<L>\n<NavigationArea><Entry label='e'/></NavigationArea>\n<ApplicationArea>\n"
         "<GenericView viewId='1'/>\n<GenericView viewId='2' autoSizeLables='TRUE'/>\n"
         "<GenericView viewId='3'/></ApplicationArea></L>",
         5},
        {"a tabbed container",
         "<L>\n<NavigationArea><Entry label='e'/></NavigationArea>\n<ApplicationArea>\n"
         "<GenericView viewId='1'/>\n\n<TabbedContainer viewId='2' autoSizeLables='yes'/>\n"
         "<GenericView viewId='3'/></ApplicationArea></L>",
         6},
        {"a page of a container",
         "<L>\n<NavigationArea><Entry label='e'/></NavigationArea>\n<ApplicationArea>\n"
         "<GenericView viewId='1'/>\n<TabbedContainer viewId='2'><GenericView viewId='7'/>\n"
         "<GenericView viewId='8' autoSizeLables=' 1'/></TabbedContainer>\n"
         "<GenericView viewId='3'/></ApplicationArea></L>",
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame.controller.RemoveAllViews();
        const CLayoutDescriptionError error = ParseError(c.layout);
        EXPECT_STREQ(error.what(), "Input format is not valid");
        EXPECT_EQ(error.Line(), c.line);
        // The entries are already in the tree when the error is raised, because navigation is
        // handled before the views, and they are not rolled back. View 1 stays for the same
        // reason, while view 3 is not reached.
        EXPECT_EQ(TreeText(), S("e(0,)"));
        EXPECT_NE(m_frame.controller.GetView(1), nullptr);
        EXPECT_EQ(m_frame.controller.GetView(2), nullptr);
        EXPECT_EQ(m_frame.controller.GetView(3), nullptr);
        // In the last case page 7 was complete when page 8 failed. The container is dropped with
        // it, window included.
        EXPECT_EQ(m_frame.splitter.GetWindow()->findChildren<QWidget*>(S("view2")).size(), 0);
    }
}

TEST_F(LayoutParserTest, AnElementBeyondABoundOfTheFormatStopsTheLoad) {
    namespace lf = layout_format;
    // Each layout fills its bound exactly on the first line and puts the one element too many
    // after the line break, so the expected line is 2 throughout.
    const auto repeat = [](const char* text, int count) {
        return QString::fromUtf8(text).repeated(count);
    };
    // These views all have id 0 and replace one another, so the bound counts elements, not the
    // views that remain.
    const QString views =
        QStringLiteral("<L><ApplicationArea>%1\n<GenericView/></ApplicationArea></L>")
            .arg(repeat("<GenericView/>", lf::kMostViews));
    // The count covers view 1, the container and its pages: 1 + 1 + (kMostViews - 2) reaches the
    // bound, and the next page exceeds it.
    const QString pages =
        QStringLiteral(
            "<L><ApplicationArea><GenericView viewId='1'/><TabbedContainer viewId='2'>"
            "%1\n<GenericView/></TabbedContainer></ApplicationArea></L>")
            .arg(repeat("<GenericView/>", lf::kMostViews - 2));
    // Nested entries count with their parent: 1 + (kMostEntries - 1) is the most allowed. View 1
    // is expected to be absent because the error comes before any view is built.
    const QString entries = QStringLiteral(
                                "<L><NavigationArea><Entry>%1\n<Entry/></Entry></NavigationArea>"
                                "<ApplicationArea><GenericView viewId='1'/></ApplicationArea></L>")
                                .arg(repeat("<Entry/>", lf::kMostEntries - 1));
    // Choice elements count at any depth below their control.
    const QString parts =
        QStringLiteral(
            "<L><ApplicationArea><GenericView viewId='1'><FakeControl id='1'/></GenericView>"
            "<GenericView viewId='2'><FakeControl id='1'><X>%1</X></FakeControl>\n"
            "<FakeControl id='2'/></GenericView></ApplicationArea></L>")
            .arg(repeat("<Choice/>", lf::kMostControlParts - 2));
    const struct {
        const char* name;
        QString layout;
        QString error;
        quint32 kept, dropped;  // a view that stays, one that goes
    } cases[] = {
        {"views", views, lf::TooManyViewsText(), 0, 1},
        {"tab pages", pages, lf::TooManyViewsText(), 1, 2},
        {"entries", entries, lf::TooManyEntriesText(), 0, 1},
        {"controls with their choices", parts, lf::TooManyControlPartsText(), 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame.controller.RemoveAllViews();
        // Written out because ParseError takes a C string and these layouts are built as QString.
        try {
            Parse(c.layout);
            ADD_FAILURE() << "the parse raised nothing";
        } catch (const CLayoutDescriptionError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.error);
            EXPECT_EQ(error.Line(), 2);
        }
        // Zero means no view is required to stay.
        if (c.kept != 0) {
            EXPECT_NE(m_frame.controller.GetView(c.kept), nullptr);
        }
        EXPECT_EQ(m_frame.controller.GetView(c.dropped), nullptr);
        // What was built and stays has had its polish requests answered, so that dropping
        // it before the event loop runs does not search the queue for each widget.
        if (IApplicationView* kept = m_frame.controller.GetView(c.kept)) {
            EXPECT_TRUE(kept->GetWindow()->testAttribute(Qt::WA_WState_Polished));
        }
    }
}

TEST_F(LayoutParserTest, ControlErrorDestroysTheViewBeingBuiltAndRestoresTheLabelWidth) {
    SetLabelColumnWidth(kDefaultLabelColumnWidth);
    // The first control of view 2 is built under the automatic width before the second one fails,
    // so the width is really changed at the moment the exception passes.
    const CLayoutDescriptionError error = ParseError(
        "<L><ApplicationArea>\n"
        "<GenericView viewId='1'><FakeControl id='1'/></GenericView>\n"
        "<GenericView viewId='2' autoSizeLables='1'>\n"
        "  <FakeControl id='1' label='x'/>\n"
        "  <FakeControl id='2' fail='1'/>\n"
        "</GenericView></ApplicationArea></L>");
    EXPECT_STREQ(error.what(), "Input format is not valid");
    EXPECT_EQ(error.Line(), 5);
    EXPECT_EQ(GetLabelColumnWidth(), kDefaultLabelColumnWidth);
    EXPECT_NE(Control(1, 1), nullptr);
    EXPECT_EQ(m_frame.controller.GetView(2), nullptr);
    EXPECT_EQ(m_frame.splitter.GetWindow()->findChildren<QWidget*>(S("view2")).size(), 0);
    // The half-built view's control went with it.
    EXPECT_EQ(m_frame.controls.log.created, 2);
    EXPECT_EQ(m_frame.controls.log.deleted, 1);
}

TEST_F(LayoutParserTest, ControlWithAFiledIdIsDestroyedNotLeftOnTheView) {
    // The duplicate sits between two good controls, so the test covers both which of the two keeps
    // the id and where the control after it lands.
    ASSERT_TRUE(
        Parse("<L><ApplicationArea><GenericView viewId='1' "
              "layoutManager='SingleColumnLayout'>"
              "<FakeControl id='5' tag='first'/><FakeControl id='5' tag='second'/>"
              "<FakeControl id='6' tag='third'/>"
              "</GenericView></ApplicationArea></L>"));
    EXPECT_EQ(m_frame.controls.log.created, 3);
    // Destroying and deleting are counted separately; the rejected control has to go through both,
    // once each.
    EXPECT_EQ(m_frame.controls.log.destroyed, 1);
    EXPECT_EQ(m_frame.controls.log.deleted, 1);
    EXPECT_EQ(Control(1, 5)->GetTag(), S("first"));
    // Only the filed controls have windows on the view, and the layout left no gap.
    int controlWindows = 0;
    for (QWidget* child :
         View(1)->GetWindow()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->metaObject() == &QWidget::staticMetaObject) ++controlWindows;
    EXPECT_EQ(controlWindows, 2);
    // This is the second row. A place held for the rejected control would have pushed it down to a
    // third.
    EXPECT_EQ(Control(1, 6)->GetPosition(), QPoint(8, 36));
}

}  // namespace
}  // namespace tavrik
