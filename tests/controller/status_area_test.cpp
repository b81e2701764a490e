// The status bar: what each numeric state puts into which pane (after clearing what the
// pane showed before), the state-text mappings, the delayed clear of the communication
// icon, the DTM state XML and the pane geometry.
#include "tavrik/controller/status_area_impl.h"

#include "tavrik/common/com.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/model/value_conversion.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_text_resource.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tavrik {
namespace {

// Builds the marker that the fixture's text resource answers for a number nobody has given a text:
// Ui(7) is "##UI_TEXT_7". The expected captions and tooltips below rely on that, so a wrong text
// number shows up as a wrong marker.
QString Ui(unsigned int number) {
    return QStringLiteral("##UI_TEXT_%1").arg(number);
}

// Snapshot of what the area reports for one pane. The strings are held by value, so a snapshot
// taken before a state change can still be compared after it. An iconId of 0 means that the pane
// has no icon.
struct PaneView {
    QString text;
    QString toolTip;
    unsigned int iconId = 0;
};

// Gives each test a created status bar with loaded icons and a text resource. TearDown destroys
// the parent widget, and the window with it, while m_area is still alive, so each test here also
// ends with the area outliving its window.
class StatusAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        AcquireIcons();
        // Probes one icon. Without loaded icons the picture comparisons would mean nothing, so
        // setup stops here and the test body does not run. TearDown still runs and gives back the
        // icons acquired above.
        ASSERT_FALSE(GetIcon(1).isNull()) << "the icon cache did not load";
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(800, 100);
        ASSERT_NE(m_area.Create(m_parent.get()), nullptr);
        m_area.SetTextResource(&m_texts);
    }
    void TearDown() override {
        // The parent goes first, so the pane labels and their pixmaps are destroyed while the
        // icons are still held.
        m_parent.reset();
        ReleaseIcons();
    }

    PaneView Pane(int index) const {
        return {m_area.GetPaneText(index), m_area.GetPaneToolTip(index),
                m_area.GetPaneIconId(index)};
    }
    // What the pane's icon label really shows.
    QImage ShownIcon(int index) const {
        // The panes are found by object name, which is built from the first pane id plus the
        // index. Index 1, for example, is "pane501", the name that the markup test spells out.
        auto* pane = m_area.GetWindow()->findChild<QFrame*>(
            QStringLiteral("pane%1").arg(CStatusArea::kFirstPaneId + index));
        auto* icon = pane ? pane->findChild<QLabel*>(QStringLiteral("icon")) : nullptr;
        // isHidden() is true only for a label that was itself hidden. isVisible() would not do
        // here: most tests never show the parent, and then it is false for every label, with or
        // without an icon.
        if (!icon || icon->isHidden()) return QImage();
        return icon->pixmap().toImage();
    }
    // Every pane that a state can fill, filled.
    void FillAllPanes() {
        // Puts every pane except index 7 into a known, non-empty state, because no setter called
        // here writes to that one. Pane 0, for example, starts with icon 5 and the text Ui(0), so
        // a setter that forgets to clear the old text or icon is caught.
        m_area.SetConnectionState(0);
        m_area.SetCommunicating(true);
        m_area.SetDataSource(1);
        m_area.SetDataSetState(1);
        m_area.SetModifiedInDevice(true);
        m_area.SetDirectMode(true);
        m_area.SetDiagnosisState(1);
        m_area.SetStatusText("free");
    }

    std::unique_ptr<QWidget> m_parent;
    // Declared before m_area and so destroyed after it. The area keeps using the resource after
    // SetTextResource, so the resource has to live at least as long.
    testing::FakeTextResource m_texts;
    CStatusArea m_area;
};

// Each row starts from filled panes, calls one setter and checks that its pane shows exactly the
// new content while the others stay untouched. Numbers outside a setter's list have a fallback:
// connection 5 or -1 counts as offline (icon 2, Ui(1)), data set state 9 as default (Ui(6)), and
// source 5 or diagnosis 6 empties the pane. SetCommunicating(false) has no row because its icon
// goes only after a delay.
TEST_F(StatusAreaTest, EachStateReplacesWhatItsPaneShowed) {
    const struct {
        const char* name;
        std::function<void(CStatusArea&)> set;
        int pane;
        // With 0 the pane must show no picture at all, not merely report the id 0.
        unsigned int iconId;
        QString text;
        QString toolTip;
    } cases[] = {
        {"online", [](CStatusArea& a) { a.SetConnectionState(0); }, 0, 5, Ui(0), ""},
        {"offline", [](CStatusArea& a) { a.SetConnectionState(1); }, 0, 2, Ui(1), ""},
        {"going online", [](CStatusArea& a) { a.SetConnectionState(2); }, 0, 4, "", ""},
        {"going offline", [](CStatusArea& a) { a.SetConnectionState(3); }, 0, 3, "", ""},
        {"aborted", [](CStatusArea& a) { a.SetConnectionState(4); }, 0, 1, "", ""},
        {"unlisted connection", [](CStatusArea& a) { a.SetConnectionState(5); }, 0, 2, Ui(1), ""},
        {"negative connection", [](CStatusArea& a) { a.SetConnectionState(-1); }, 0, 2, Ui(1), ""},
        {"data set", [](CStatusArea& a) { a.SetDataSource(1); }, 2, 6, Ui(8), ""},
        {"data set locked", [](CStatusArea& a) { a.SetDataSource(2); }, 2, 7, Ui(9), ""},
        {"device", [](CStatusArea& a) { a.SetDataSource(3); }, 2, 8, Ui(10), ""},
        {"device locked", [](CStatusArea& a) { a.SetDataSource(4); }, 2, 9, Ui(11), ""},
        {"no source", [](CStatusArea& a) { a.SetDataSource(0); }, 2, 0, "", ""},
        {"unlisted source", [](CStatusArea& a) { a.SetDataSource(5); }, 2, 0, "", ""},
        {"default set", [](CStatusArea& a) { a.SetDataSetState(0); }, 3, 0, "", Ui(6)},
        {"valid modified", [](CStatusArea& a) { a.SetDataSetState(1); }, 3, 31, "", Ui(3)},
        {"invalid modified", [](CStatusArea& a) { a.SetDataSetState(2); }, 3, 30, "", Ui(4)},
        {"all data loaded", [](CStatusArea& a) { a.SetDataSetState(3); }, 3, 0, "", Ui(5)},
        {"unlisted set", [](CStatusArea& a) { a.SetDataSetState(9); }, 3, 0, "", Ui(6)},
        {"failure", [](CStatusArea& a) { a.SetDiagnosisState(1); }, 6, 12, "", Ui(13)},
        {"functional check", [](CStatusArea& a) { a.SetDiagnosisState(2); }, 6, 13, "", Ui(14)},
        {"out of range", [](CStatusArea& a) { a.SetDiagnosisState(3); }, 6, 35, "", Ui(15)},
        {"maintenance", [](CStatusArea& a) { a.SetDiagnosisState(4); }, 6, 11, "", Ui(16)},
        {"diagnosis ok", [](CStatusArea& a) { a.SetDiagnosisState(5); }, 6, 36, "", Ui(17)},
        {"no diagnosis", [](CStatusArea& a) { a.SetDiagnosisState(0); }, 6, 0, "", ""},
        {"unlisted diagnosis", [](CStatusArea& a) { a.SetDiagnosisState(6); }, 6, 0, "", ""},
        {"communicating", [](CStatusArea& a) { a.SetCommunicating(true); }, 1, 16, "", Ui(7)},
        {"modified", [](CStatusArea& a) { a.SetModifiedInDevice(true); }, 4, 37, "", Ui(25)},
        {"not modified", [](CStatusArea& a) { a.SetModifiedInDevice(false); }, 4, 0, "", ""},
        {"direct mode", [](CStatusArea& a) { a.SetDirectMode(true); }, 5, 15, "", Ui(26)},
        {"no direct mode", [](CStatusArea& a) { a.SetDirectMode(false); }, 5, 0, "", ""},
        {"status text", [](CStatusArea& a) { a.SetStatusText("Ready & waiting"); }, 8, 0,
         "Ready & waiting", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilling makes the rows independent of each other. After "no source" has emptied pane
        // 2, for example, the next row finds icon 6 there again and has something to clear.
        FillAllPanes();
        // Every other pane must keep what it had.
        PaneView before[CStatusArea::kPaneCount];
        // Taken after the refill and before the setter, so a difference in another pane can only
        // come from the setter of this row.
        for (int i = 0; i < CStatusArea::kPaneCount; ++i) before[i] = Pane(i);

        c.set(m_area);

        const PaneView after = Pane(c.pane);
        EXPECT_EQ(after.iconId, c.iconId);
        EXPECT_EQ(after.text, c.text);
        EXPECT_EQ(after.toolTip, c.toolTip);
        // Compares the picture in the label as well as the reported id. The two are read in
        // different ways, so an id that changes without its label being updated would fail here.
        const QImage shown = ShownIcon(c.pane);
        if (c.iconId == 0)
            EXPECT_TRUE(shown.isNull());
        else
            EXPECT_EQ(shown, GetIcon(c.iconId).pixmap(16, 16).toImage());
        for (int i = 0; i < CStatusArea::kPaneCount; ++i) {
            if (i == c.pane) continue;
            EXPECT_EQ(Pane(i).iconId, before[i].iconId) << "pane " << i;
            EXPECT_EQ(Pane(i).text, before[i].text) << "pane " << i;
            EXPECT_EQ(Pane(i).toolTip, before[i].toolTip) << "pane " << i;
        }
        // Pane 7 is checked against fixed empty values. The comparison with the snapshot would
        // miss a setter in FillAllPanes that wrote to it, since the snapshot would then hold the
        // same content.
        const PaneView never = Pane(7);
        EXPECT_EQ(never.iconId, 0u);
        EXPECT_EQ(never.text, "");
        EXPECT_EQ(never.toolTip, "");
    }
}

// The state texts are matched as a whole, with letter case and spaces counting. A text that
// matches nothing takes the same fallback as an unlisted number: "online" and " Online" give the
// offline icon 2, and "validModified " with a trailing space gives the default tooltip Ui(6)
// without an icon.
TEST_F(StatusAreaTest, StateTextsMapExactly) {
    const struct {
        QString text;
        unsigned int iconId;
        QString paneText;
    } connection[] = {
        {"Online", 5, Ui(0)}, {"GoingOnline", 4, ""}, {"GoingOffline", 3, ""},
        {"Aborted", 1, ""},   {"online", 2, Ui(1)},   {"Offline", 2, Ui(1)},
        {"", 2, Ui(1)},       {" Online", 2, Ui(1)},
    };
    for (const auto& c : connection) {
        // Starts each row at aborted, icon 1 without text, so that a fallback to icon 2 with Ui(1)
        // is a real change and not a leftover of the row before.
        m_area.SetConnectionState(4);
        m_area.SetConnectionStateText(c.text);
        EXPECT_EQ(m_area.GetPaneIconId(0), c.iconId) << c.text.toStdString();
        EXPECT_EQ(m_area.GetPaneText(0), c.paneText) << c.text.toStdString();
    }

    const struct {
        QString text;
        unsigned int iconId;
        QString toolTip;
    } dataSet[] = {
        {"default", 0, Ui(6)},        {"validModified", 31, Ui(3)}, {"invalidModified", 30, Ui(4)},
        {"allDataLoaded", 0, Ui(5)},  {"ValidModified", 0, Ui(6)},  {"", 0, Ui(6)},
        {"validModified ", 0, Ui(6)},
    };
    for (const auto& c : dataSet) {
        // Starts at icon 30 with Ui(4), so a row that expects no icon also proves that the old one
        // was taken away.
        m_area.SetDataSetState(2);
        m_area.SetDataSetStateText(c.text);
        EXPECT_EQ(m_area.GetPaneIconId(3), c.iconId) << c.text.toStdString();
        EXPECT_EQ(m_area.GetPaneToolTip(3), c.toolTip) << c.text.toStdString();
    }
}

TEST_F(StatusAreaTest, CommunicationIconOutlivesAShortPause) {
    // Switching communication off only arms a timer for the icon, and switching it on again before
    // the timer fires must cancel it. Short pauses between transfers therefore do not make the
    // icon flicker.
    m_area.SetCommunicating(true);
    m_area.SetCommunicating(false);
    // The tooltip goes at once, the icon waits.
    EXPECT_EQ(m_area.GetPaneToolTip(1), "");
    EXPECT_EQ(m_area.GetPaneIconId(1), 16u);
    EXPECT_TRUE(m_area.IsCommunicationClearPending());
    m_area.SetCommunicating(true);
    EXPECT_FALSE(m_area.IsCommunicationClearPending());
    // Waits twice the delay with the event loop running. A timer that had not really been
    // cancelled would fire in this time and take the icon away.
    QTest::qWait(2 * CStatusArea::kCommunicationClearDelayMs);
    EXPECT_EQ(m_area.GetPaneIconId(1), 16u);
    EXPECT_EQ(m_area.GetPaneToolTip(1), Ui(7));

    m_area.SetCommunicating(false);
    // Now nothing cancels the clear. Polling ends as soon as the icon id is 0, so the 2000 ms are
    // an upper limit and not the normal duration.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_area.GetPaneIconId(1) == 0; }, 2000));
    EXPECT_TRUE(ShownIcon(1).isNull());
    EXPECT_EQ(m_area.GetPaneToolTip(1), "");
    EXPECT_FALSE(m_area.IsCommunicationClearPending());
}

// Only kind 1 is read as state XML. A missing or empty attribute leaves its pane alone. In the
// "all four" row pane 0 goes from icon 1 to 5, pane 3 from 30 to 31 and pane 4 from 37 to none,
// while '1' keeps the communication running.
TEST_F(StatusAreaTest, DtmStateXmlSetsOnlyThePanesItNames) {
    const struct {
        const char* name;
        // The first argument of UpdateUI. With 2 and 21 the text is not even parsed, so "not xml"
        // raises nothing there.
        int kind;
        QString xml;
        unsigned int connectionIcon;  // pane 0; starts at 1 (aborted)
        unsigned int dataSetIcon;     // pane 3; starts at 30 (invalid modification)
        QString dataSetToolTip;
        // Only '1' counts as communicating, so even 'true' arms the clear. modifiedInDevice is
        // read differently: it takes 'false' as well as '0'.
        bool clearPending;          // a false isCommunicating arms the delayed clear
        unsigned int modifiedIcon;  // pane 4; starts at 37
    } cases[] = {
        {"all four", 1,
         "<DTMInfo state='Online' dataSetState='validModified' isCommunicating='1' "
         "modifiedInDevice='false'/>",
         5, 31, Ui(3), false, 0},
        {"no dataSetState", 1, "<DTMInfo state='GoingOnline'/>", 4, 30, Ui(4), false, 37},
        {"wrong letter case", 1, "<DTMInfo dataSetState='ValidModified'/>", 1, 0, Ui(6), false, 37},
        {"isCommunicating true is not 1", 1, "<DTMInfo isCommunicating='true'/>", 1, 30, Ui(4),
         true, 37},
        {"modifiedInDevice words", 1, "<DTMInfo modifiedInDevice='0'/>", 1, 30, Ui(4), false, 0},
        {"empty values", 1, "<DTMInfo state='' dataSetState='' modifiedInDevice=''/>", 1, 30, Ui(4),
         false, 37},
        {"nested element", 1, "<Root><DTMInfo state='Aborted' dataSetState='default'/></Root>", 1,
         0, Ui(6), false, 37},
        {"other kind", 21, "<DTMInfo state='Online' dataSetState='default'/>", 1, 30, Ui(4), false,
         37},
        {"other kind, not XML", 2, "not xml", 1, 30, Ui(4), false, 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the four panes to icons 1, 30, 16 and 37. SetCommunicating(true) also cancels the
        // clear that the 'true' row leaves pending, which would otherwise show up in the row after
        // it.
        m_area.SetConnectionState(4);
        m_area.SetDataSetState(2);
        m_area.SetCommunicating(true);
        m_area.SetModifiedInDevice(true);

        m_area.UpdateUI(c.kind, c.xml);

        EXPECT_EQ(m_area.GetPaneIconId(0), c.connectionIcon);
        EXPECT_EQ(m_area.GetPaneIconId(3), c.dataSetIcon);
        EXPECT_EQ(m_area.GetPaneToolTip(3), c.dataSetToolTip);
        EXPECT_EQ(m_area.IsCommunicationClearPending(), c.clearPending);
        // Holds even for the row that arms the clear: the check follows at once, with no event
        // loop in between, so the timer has had no chance to remove the icon.
        EXPECT_EQ(m_area.GetPaneIconId(1), 16u);
        EXPECT_EQ(m_area.GetPaneIconId(4), c.modifiedIcon);
    }
}

// Covers two kinds of failure. Malformed XML is refused before any pane changes, while a bad
// boolean is noticed only when its turn comes. The attributes applied before it stay applied, as
// nothing is rolled back.
TEST_F(StatusAreaTest, BadStateXmlRaisesAndStopsWhereItFails) {
    m_area.SetConnectionState(4);
    m_area.SetModifiedInDevice(true);
    EXPECT_THROW(m_area.UpdateUI(1, "<DTMInfo state='Online'"), ComError);
    // Still the aborted icon. The unclosed element does carry state='Online', which would have
    // given icon 5 if it had been used.
    EXPECT_EQ(m_area.GetPaneIconId(0), 1u);

    // The panes before the bad boolean are already set; the modified pane is not.
    m_area.SetCommunicating(true);
    EXPECT_THROW(m_area.UpdateUI(1,
                                 "<DTMInfo state='Online' isCommunicating='0' "
                                 "modifiedInDevice='yes'/>"),
                 InputFormatError);
    EXPECT_EQ(m_area.GetPaneIconId(0), 5u);
    EXPECT_TRUE(m_area.IsCommunicationClearPending());
    EXPECT_EQ(m_area.GetPaneIconId(4), 37u);
}

// A Qt tooltip that looks like rich text is rendered as such, so text from the DTM has to be
// escaped before it reaches the widget. The area's own getter still returns the unescaped text.
TEST_F(StatusAreaTest, DtmTextsThatLookLikeMarkupAreShownAsWritten) {
    const QString dtmText = QStringLiteral("<b>busy</b> & <img src=x>");
    // Number 7 is the tooltip of the communication pane, so the next call puts this text on pane
    // 1.
    m_texts.SetUiText(7, dtmText);
    m_area.SetCommunicating(true);
    EXPECT_EQ(Pane(1).toolTip, dtmText);
    auto* pane = m_area.GetWindow()->findChild<QFrame*>(QStringLiteral("pane501"));
    ASSERT_NE(pane, nullptr);
    // What the tooltip renders: the text itself, no bold and no image.
    QTextDocument shown;
    // Parsing as HTML turns the escaped characters back into the original ones. Unescaped, the
    // tags would be consumed and missing from the plain text, and the comparison would fail.
    shown.setHtml(pane->toolTip());
    EXPECT_EQ(shown.toPlainText(), dtmText);
}

TEST_F(StatusAreaTest, PanesHaveFixedWidthsAndTheLastTakesTheRest) {
    m_parent->show();
    m_area.Move(0, 70, 800, m_area.GetHeight(), true);
    // Applies the layout immediately. Without it the panes might keep old positions until the
    // event loop handles the layout request.
    m_area.GetWindow()->layout()->activate();
    EXPECT_GE(m_area.GetHeight(), 16);

    // One fixed width for each pane but the last, which has no entry because it stretches to the
    // end of the bar.
    const int widths[] = {120, 24, 140, 24, 24, 24, 24, 24};
    int rightEdge = 0;
    for (int index = 0; index < CStatusArea::kPaneCount; ++index) {
        auto* pane = m_area.GetWindow()->findChild<QFrame*>(
            QStringLiteral("pane%1").arg(CStatusArea::kFirstPaneId + index));
        ASSERT_NE(pane, nullptr) << index;
        // Adds up where each pane has to end: pane 0 at 120, pane 1 at 120 + gap + 24, pane 2
        // another gap + 140 further. No gap comes before pane 0, and the last pane must end at the
        // full width of 800 whatever the sum is.
        if (index == 0)
            rightEdge = widths[0];
        else if (index < CStatusArea::kPaneCount - 1)
            rightEdge += CStatusArea::kPaneGap + widths[index];
        else
            rightEdge = 800;
        // Adds x and width because QRect::right() is one less than the true edge.
        EXPECT_EQ(pane->geometry().x() + pane->geometry().width(), rightEdge) << index;
    }
}

// Walks through the three stages without a usable window or resource: before Create, with a window
// but no texts, and after the window has been destroyed. In the first and last stage each setter
// must simply do nothing.
TEST(StatusAreaLifetimeTest, WithoutWindowOrTextsNothingBreaks) {
    CStatusArea area;
    EXPECT_TRUE(area.IsVisible());
    area.SetVisible(false);
    EXPECT_FALSE(area.IsVisible());
    EXPECT_EQ(area.GetHeight(), 0);
    area.Move(0, 0, 10, 10, true);
    area.SetConnectionStateText("Online");
    area.SetCommunicating(true);
    area.SetCommunicating(false);
    area.SetStatusText("x");
    area.UpdateUI(1, "<DTMInfo state='Online' modifiedInDevice='1'/>");
    // States set before Create are not kept for later: the pane still reports no icon and no text
    // after "Online".
    EXPECT_EQ(area.GetPaneIconId(0), 0u);
    EXPECT_EQ(area.GetPaneText(0), "");

    // A window but no text resource: icons without captions.
    auto parent = std::make_unique<QWidget>();
    area.Create(parent.get());
    area.SetConnectionState(0);
    area.SetDataSetState(1);
    EXPECT_EQ(area.GetPaneIconId(0), 5u);
    EXPECT_EQ(area.GetPaneText(0), "");
    EXPECT_EQ(area.GetPaneToolTip(3), "");

    // The window going while the clear is pending: no timer fires into a dead pane.
    area.SetCommunicating(true);
    area.SetCommunicating(false);
    // Destroying the parent deletes the bar as its child. The area has to notice this by itself,
    // since nobody tells it, and must then report a null window and no pending clear.
    parent.reset();
    QTest::qWait(2 * CStatusArea::kCommunicationClearDelayMs);
    EXPECT_EQ(area.GetWindow(), nullptr);
    EXPECT_FALSE(area.IsCommunicationClearPending());
    // Setters must stay harmless after the window has gone, just as they were before it existed.
    area.SetCommunicating(true);
    area.SetDiagnosisState(1);
}

// The reverse order of destruction: the area goes while its bar lives on. The bar belongs to the
// parent widget, not to the area, so it must survive, and the pending clear must not call back
// into the destroyed area.
TEST(StatusAreaLifetimeTest, AreaGoingFirstLeavesTheBarQuiet) {
    QWidget parent;
    auto area = std::make_unique<CStatusArea>();
    QWidget* bar = area->Create(&parent);
    area->SetCommunicating(true);
    area->SetCommunicating(false);
    area.reset();
    // Runs the event loop past the delay, so a timer that still referred to the area would fire
    // within the test.
    QTest::qWait(2 * CStatusArea::kCommunicationClearDelayMs);
    EXPECT_NE(parent.findChild<QWidget*>(QStringLiteral("statusBar")), nullptr);
    EXPECT_EQ(bar->parentWidget(), &parent);
}

}  // namespace
}  // namespace tavrik
