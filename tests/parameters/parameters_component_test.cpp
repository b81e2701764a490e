// The parameter component hosted as a frame hosts it, off screen, on a fake DTM whose
// IDtmParameters records every call: values typed by tag, views picked in the navigation tree,
// and what the DTM was told and what the views show checked.
#include <tavrik/testing/component_host.h>
#include <tavrik/testing/fake_dtm.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <ostream>

// Failures print QStrings as text.
std::ostream& operator<<(std::ostream& out, const QString& text) {
    return out << '"' << text.toStdString() << '"';
}

using tavrik::ComPtr;
using tavrik::IDtmParameters;
using tavrik::testing::ComponentHost;
using tavrik::testing::FakeDtm;

namespace {

constexpr int kActionClose = 4;
constexpr int kIconInvalid = 30;
constexpr int kIconModified = 31;

// Two views, as a device's layout has them: a communication area with a number, a
// hexadecimal COB-ID and a string, and the commissioning.
const char* const kLayout = R"(<DeviceLayout>
<NavigationArea>
  <Entry label="Communication" assignedApplicationViewId="1"/>
  <Entry label="Commissioning" assignedApplicationViewId="2"/>
</NavigationArea>
<ApplicationArea>
  <GenericView viewId="1" layoutManager="SingleColumnLayout">
    <FdtTextControl tag="1017sub00" label="Producer heartbeat time" valueType="EUInt16">
      <Validator type="numericRange" min="0" max="65535"/></FdtTextControl>
    <FdtTextControl tag="1800sub01" label="COB-ID">
      <Validator type="numericRange_hex" min="0" max="0xFFFFFFFF"/></FdtTextControl>
    <FdtTextControl tag="1008sub00" label="Device name"/>
    <FdtTextControl tag="M1Fixed2100" label="A module's parameter"/>
  </GenericView>
  <GenericView viewId="2" layoutManager="SingleColumnLayout">
    <FdtTextControl tag="NodeID" label="Node ID"><Validator type="numericRange" min="1" max="127"/></FdtTextControl>
  </GenericView>
</ApplicationArea>
</DeviceLayout>)";

// The DTM's own data carry the validators and values that the DTM's answers replace.
const char* const kControlData = R"(<ControlDataList>
<ControlData tag="1017sub00" value="0" valueType="EUInt16"><Validator type="numericRange" min="0" max="65535"/></ControlData>
<ControlData tag="1800sub01" value="0"><Validator type="numericRange_hex" min="0" max="0xFFFFFFFF"/></ControlData>
<ControlData tag="1008sub00" value="from the file"/>
<ControlData tag="M1Fixed2100" value="7"/>
<ControlData tag="NodeID" value="1"><Validator type="numericRange" min="1" max="127"/></ControlData>
</ControlDataList>)";

// A fresh fake DTM with the device above, and the component hosted on it.
class Session {
public:
    Session() {
        dtm->parameterLayout = QString::fromUtf8(kLayout);
        dtm->parameterControlData = QString::fromUtf8(kControlData);
        dtm->parameters = {{{0x1017, 0}, QStringLiteral("0x3E8")},
                           {{0x1800, 1}, QStringLiteral("$NODEID+0x180")},
                           {{0x1008, 0}, QStringLiteral("DEMO-IO 16")}};
        dtm->commissioning = {{QStringLiteral("NodeID"), QStringLiteral("5")}};
    }

    // Picks the navigation entry as a person's click does.
    void Select(const QString& label) {
        auto* tree = host.Window()->findChild<QTreeWidget*>(QStringLiteral("navigationTree"));
        ASSERT_NE(tree, nullptr);
        const auto items = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << label.toStdString();
        tree->setCurrentItem(items.front());
        QApplication::processEvents();
    }

    const QWidget* Indicator(const QString& tag) const {
        return host.Find(tag + QStringLiteral(".indicator"));
    }
    int Icon(const QString& tag) const {
        const QWidget* indicator = Indicator(tag);
        return indicator ? indicator->property("tavrikIcon").toInt() : -1;
    }
    QString StatusText() const {
        const QWidget* pane = host.Window()->findChild<QWidget*>(QStringLiteral("pane508"));
        const auto* text = pane ? pane->findChild<QLabel*>(QStringLiteral("text")) : nullptr;
        return text ? text->text() : QString();
    }
    std::vector<FakeDtm::Call> Sets() const {
        std::vector<FakeDtm::Call> sets = dtm->CallsOf(QStringLiteral("SetParameter"));
        for (const auto& call : dtm->CallsOf(QStringLiteral("SetCommissioning"))) sets.push_back(call);
        return sets;
    }

    const ComPtr<FakeDtm> dtm = FakeDtm::Create();
    ComponentHost host{QStringLiteral(PARAMETERS_LIBRARY),
                       QStringLiteral("{45B54AD3-C6B5-42AC-9E6A-8677393B3729}")};
};

class ParametersTest : public ::testing::Test, protected Session {
protected:
    void Start() { ASSERT_TRUE(host.Start(dtm.Get())) << host.Error().toStdString(); }
};

TEST_F(ParametersTest, EachViewShowsTheDtmsCurrentValuesInTheFormItsFieldsRead) {
    Start();
    EXPECT_EQ(dtm->CallsOf(QStringLiteral("GetParameterLayout")).size(), 1u);
    EXPECT_EQ(host.Text(QStringLiteral("1017sub00")), QStringLiteral("1000"));  // was 0x3E8
    EXPECT_EQ(host.Text(QStringLiteral("1008sub00")), QStringLiteral("DEMO-IO 16"));
    // A value the field cannot read is shown as the DTM wrote it, and so marked invalid.
    EXPECT_EQ(host.Text(QStringLiteral("1800sub01")), QStringLiteral("$NODEID+0x180"));
    EXPECT_EQ(Icon(QStringLiteral("1800sub01")), kIconInvalid);
    // A value the DTM keeps none of shows what its control data say, and cannot be set.
    EXPECT_EQ(host.Text(QStringLiteral("M1Fixed2100")), QStringLiteral("7"));
    const auto* module = qobject_cast<const QLineEdit*>(host.Find(QStringLiteral("M1Fixed2100")));
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->isReadOnly());
    // The next view reads its own values when it is shown, and only then.
    for (const auto& call : dtm->CallsOf(QStringLiteral("GetCommissioning")))
        EXPECT_NE(call.args.value(QStringLiteral("key")), QStringLiteral("NodeID"));
    dtm->commissioning[QStringLiteral("NodeID")] = QStringLiteral("0x0C");
    Select(QStringLiteral("Commissioning"));
    EXPECT_EQ(host.Text(QStringLiteral("NodeID")), QStringLiteral("12"));
}

TEST_F(ParametersTest, AValueTypedReachesTheDtmAndIsShownAsTheDtmKeepsIt) {
    Start();
    // The decimal field reads "01500" as 1500, where a device file would read octal.
    ASSERT_TRUE(host.Type(QStringLiteral("1017sub00"), QStringLiteral("01500")))
        << host.Error().toStdString();
    ASSERT_TRUE(host.Type(QStringLiteral("1800sub01"), QStringLiteral("1a5")));
    // The DTM keeps a string its own way (here in capitals); the field shows what it kept.
    dtm->OnCall(QStringLiteral("GetParameter"), [this] {
        QString& name = dtm->parameters[FakeDtm::Variable(0x1008, 0)];
        name = name.toUpper();
    });
    ASSERT_TRUE(host.Type(QStringLiteral("1008sub00"), QStringLiteral("node-a")));

    const auto sets = Sets();
    ASSERT_EQ(sets.size(), 3u);
    const std::vector<std::tuple<int, int, QString>> expected = {
        {0x1017, 0, QStringLiteral("1500")},
        {0x1800, 1, QStringLiteral("0x1A5")},  // hexadecimal as the device file writes it
        {0x1008, 0, QStringLiteral("node-a")}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [index, subIndex, value] = expected[i];
        EXPECT_EQ(sets[i].args.value(QStringLiteral("index")).toInt(), index) << i;
        EXPECT_EQ(sets[i].args.value(QStringLiteral("subIndex")).toInt(), subIndex) << i;
        EXPECT_EQ(sets[i].args.value(QStringLiteral("value")).toString(), value) << i;
    }
    EXPECT_EQ(host.Text(QStringLiteral("1017sub00")), QStringLiteral("1500"));
    EXPECT_EQ(Icon(QStringLiteral("1017sub00")), kIconModified);
    EXPECT_EQ(host.Text(QStringLiteral("1800sub01")), QStringLiteral("0x1A5"));
    EXPECT_EQ(host.Text(QStringLiteral("1008sub00")), QStringLiteral("NODE-A"));
    EXPECT_EQ(StatusText(), QStringLiteral("Device name is set to NODE-A"));

    // A commissioning value goes by its key, and a view shown again still shows what was set.
    Select(QStringLiteral("Commissioning"));
    ASSERT_TRUE(host.Type(QStringLiteral("NodeID"), QStringLiteral("9")));
    ASSERT_EQ(dtm->CallsOf(QStringLiteral("SetCommissioning")).size(), 1u);
    EXPECT_EQ(dtm->CallsOf(QStringLiteral("SetCommissioning")).front().args,
              (QVariantMap{{QStringLiteral("key"), QStringLiteral("NodeID")},
                           {QStringLiteral("value"), QStringLiteral("9")}}));
    Select(QStringLiteral("Communication"));
    EXPECT_EQ(host.Text(QStringLiteral("1017sub00")), QStringLiteral("1500"));
    EXPECT_EQ(Icon(QStringLiteral("1017sub00")), kIconModified);
}

TEST_F(ParametersTest, ControlDataThatDoNotLoadLeaveTheValuesAndTheLayoutsValidators) {
    dtm->parameterControlData = QStringLiteral("<ControlDataList><ControlData tag=");
    Start();
    EXPECT_EQ(host.Text(QStringLiteral("1017sub00")), QStringLiteral("1000"));
    ASSERT_TRUE(host.Type(QStringLiteral("1017sub00"), QStringLiteral("70000")));
    EXPECT_TRUE(Sets().empty());
    EXPECT_EQ(host.Text(QStringLiteral("1017sub00")), QStringLiteral("1000"));
}

TEST_F(ParametersTest, ALayoutThatDoesNotLoadIsToldAndTheWindowStillCloses) {
    dtm->parameterLayout = QStringLiteral("<DeviceLayout>\n<ApplicationArea>");
    Start();
    EXPECT_EQ(host.Find(QStringLiteral("1017sub00")), nullptr);
    const QString problem = host.Text(QStringLiteral("layoutProblemPage"));
    EXPECT_TRUE(problem.contains(QStringLiteral("parameter layout of the DTM:2: error:"))) << problem;
    ASSERT_TRUE(host.Press(kActionClose)) << host.Error().toStdString();
    EXPECT_EQ(dtm->CallsOf(QStringLiteral("CloseUI")).size(), 1u);
}

TEST(ParametersRefusal, ARefusedValueKeepsTheOldOneAndTheViewSaysWhy) {
    struct Case {
        const char* name;
        const char* view;
        const char* tag;
        const char* typed;
        const char* old;
        std::function<void(FakeDtm&)> arrange;
        const char* reason;  // what the indicator and the status bar tell
        bool reachesDtm;
    };
    const Case cases[] = {
        {"the DTM refuses a variable", "Communication", "1017sub00", "20", "1000",
         [](FakeDtm& dtm) {
             dtm.parameterRefusals[{0x1017, 0}] = QStringLiteral("a heartbeat below 50 ms floods the bus");
         },
         "a heartbeat below 50 ms floods the bus", true},
        {"the DTM refuses a commissioning value", "Commissioning", "NodeID", "64", "5",
         [](FakeDtm& dtm) {
             dtm.commissioningRefusals[QStringLiteral("NodeID")] = QStringLiteral("node 64 is taken");
         },
         "node 64 is taken", true},
        {"the DTM fails the call", "Communication", "1017sub00", "20", "1000",
         [](FakeDtm& dtm) { dtm.SetBehavior(QStringLiteral("SetParameter"), FakeDtm::Behavior::Fail); },
         "the DTM could not take the value (failure 0x80004005)", true},
        {"the field's validator refuses", "Communication", "1017sub00", "70000", "1000",
         [](FakeDtm&) {}, "this field takes whole numbers from 0 to 65535", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        c.arrange(*session.dtm);
        ASSERT_TRUE(session.host.Start(session.dtm.Get())) << session.host.Error().toStdString();
        session.Select(QString::fromUtf8(c.view));

        const QString tag = QString::fromUtf8(c.tag);
        ASSERT_TRUE(session.host.Type(tag, QString::fromUtf8(c.typed)))
            << session.host.Error().toStdString();
        EXPECT_EQ(session.Sets().size(), c.reachesDtm ? 1u : 0u);
        EXPECT_EQ(session.host.Text(tag), QString::fromUtf8(c.old));
        EXPECT_EQ(session.Icon(tag), kIconInvalid);
        ASSERT_NE(session.Indicator(tag), nullptr);
        EXPECT_TRUE(session.Indicator(tag)->accessibleDescription().contains(QString::fromUtf8(c.reason)))
            << session.Indicator(tag)->accessibleDescription();
        EXPECT_TRUE(session.StatusText().contains(QString::fromUtf8(c.reason))) << session.StatusText();
        // The DTM kept its value.
        EXPECT_EQ(session.dtm->parameters[FakeDtm::Variable(0x1017, 0)], QStringLiteral("0x3E8"));
        EXPECT_EQ(session.dtm->commissioning[QStringLiteral("NodeID")], QStringLiteral("5"));
    }
}

TEST(ParametersWithout, WithoutTheParameterInterfaceAClearTextStandsInPlaceOfTheViews) {
    const std::pair<const char*, std::function<void(FakeDtm&)>> cases[] = {
        {"offers no parameters",
         [](FakeDtm& dtm) { dtm.SetMissing(IDtmParameters::Iid()); }},
        {"could not hand out the layout of its parameters (failure 0x80004005)",
         [](FakeDtm& dtm) {
             dtm.SetBehavior(QStringLiteral("GetParameterLayout"), FakeDtm::Behavior::Fail);
         }},
    };
    for (const auto& [words, arrange] : cases) {
        SCOPED_TRACE(words);
        ComPtr<FakeDtm> dtm;
        {
            Session session;
            dtm = session.dtm;
            arrange(*dtm);
            ComponentHost& host = session.host;
            ASSERT_TRUE(host.Start(dtm.Get())) << host.Error().toStdString();
            EXPECT_TRUE(host.Text(QStringLiteral("parametersNotice")).contains(QString::fromUtf8(words)))
                << host.Text(QStringLiteral("parametersNotice"));
            EXPECT_EQ(host.Find(QStringLiteral("1017sub00")), nullptr);
            ASSERT_TRUE(host.Press(kActionClose)) << host.Error().toStdString();
            EXPECT_EQ(dtm->CallsOf(QStringLiteral("CloseUI")).size(), 1u);
            EXPECT_TRUE(host.Stop()) << host.Error().toStdString();
        }
        EXPECT_EQ(dtm->RefCountForTest(), 1u);  // every reference the component took is back
    }
}

TEST(ParametersRights, AnObserverOrAUserInterfaceWithoutAccessChangesNothing) {
    const std::pair<const char*, std::function<void(FakeDtm&)>> cases[] = {
        {"observer",
         [](FakeDtm& dtm) { dtm.dtmInformation = QStringLiteral("<DTMInfo userLevel=\"observer\"/>"); }},
        {"no access", [](FakeDtm& dtm) { dtm.registerAnswer = false; }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        Session session;
        arrange(*session.dtm);
        // Without access Init answers false; the control still shows the device.
        session.host.Start(session.dtm.Get());
        ASSERT_NE(session.host.Window(), nullptr) << session.host.Error().toStdString();
        const auto* edit = qobject_cast<const QLineEdit*>(session.host.Find(QStringLiteral("1017sub00")));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->text(), QStringLiteral("1000"));  // the values are shown all the same
        session.host.Type(QStringLiteral("1017sub00"), QStringLiteral("1500"));
        EXPECT_TRUE(session.Sets().empty());
    }
}

}  // namespace
