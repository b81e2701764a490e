// The node settings component driven as a person would, off screen: fields typed into by
// tag, buttons pressed, and what the component told the DTM checked on the fake DTM.
// [guide:test]
#include <tavrik/testing/component_host.h>
#include <tavrik/testing/fake_dtm.h>

#include <gtest/gtest.h>

#include <QWidget>

using tavrik::testing::ComponentHost;
using tavrik::testing::FakeDtm;

namespace {

// Press is given these ids, so they have to match the action ids the component gives its OK and
// Cancel buttons.
constexpr int kActionOk = 3;
constexpr int kActionCancel = 4;

// GoogleTest builds a new fixture for each test, so values typed in one test do not reach the
// next.
class NodeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test types into a
        // component that did not start.
        ASSERT_TRUE(m_host.Start(m_dtm.Get())) << m_host.Error().toStdString();
    }

    // The one message the component showed through the DTM.
    QString ShownMessage() const {
        const auto shown = m_dtm->CallsOf(QStringLiteral("ShowMessage"));
        // With no message or several, the count is returned instead, such as "0 messages", so a
        // comparison fails readably and front() is not called on an empty list.
        return shown.size() == 1 ? shown.front().args.value(QStringLiteral("message")).toString()
                                 : QStringLiteral("%1 messages").arg(shown.size());
    }

    // Declared before the host, so it is created first and destroyed after the host that was
    // started with its pointer.
    const tavrik::ComPtr<FakeDtm> m_dtm = FakeDtm::Create();
    // NODE_SETTINGS_LIBRARY: the built component, beside which its layout description lies.
    ComponentHost m_host{QStringLiteral(NODE_SETTINGS_LIBRARY),
                         QStringLiteral("{3E9A61C4-7B25-4D8E-A0F3-C61D2B84E957}")};
};

TEST_F(NodeSettingsTest, OkTellsTheDtmTheSettingsTypedAndCloses) {
    ASSERT_TRUE(m_host.Type(QStringLiteral("nodeName"), QStringLiteral("node-7")))
        << m_host.Error().toStdString();
    ASSERT_TRUE(m_host.Type(QStringLiteral("nodeId"), QStringLiteral("42")));
    ASSERT_TRUE(m_host.Press(kActionOk)) << m_host.Error().toStdString();

    // The name typed as node-7 is expected in capitals, and the tags in alphabetical order, the
    // order in which a QMap iterates.
    EXPECT_EQ(ShownMessage(), QStringLiteral("bitRate=250 gateway=192.168.0.1 nodeId=42 "
                                             "nodeName=NODE-7 outputs=0 startMode=preoperational"));
    // Checking the last call also pins the order: the message has to come before the close.
    EXPECT_EQ(m_dtm->CallNames().last(), QStringLiteral("IDtmUiServices.CloseUI"));
}
// [/guide]

TEST_F(NodeSettingsTest, ANodeIdOutOfRangeIsNotTaken) {
    ASSERT_TRUE(m_host.Type(QStringLiteral("nodeId"), QStringLiteral("200")));
    ASSERT_TRUE(m_host.Press(kActionOk));
    // CANopen node ids run from 1 to 127, so 200 is refused and 5 stays. The surrounding spaces
    // keep a value such as 50 from matching.
    EXPECT_TRUE(ShownMessage().contains(QStringLiteral(" nodeId=5 ")))
        << ShownMessage().toStdString();
}

TEST_F(NodeSettingsTest, TheSecondPageTakesClicks) {
    ASSERT_TRUE(m_host.ShowTab(QStringLiteral("Communication"))) << m_host.Error().toStdString();
    ASSERT_TRUE(m_host.Click(QStringLiteral("startMode.1"))) << m_host.Error().toStdString();
    // Bit 2 has the value 1 << 2, so outputs goes from 0 to 4 in the message.
    ASSERT_TRUE(m_host.Click(QStringLiteral("outputs.bit2")));
    ASSERT_TRUE(m_host.Press(kActionOk));
    EXPECT_EQ(ShownMessage(), QStringLiteral("bitRate=250 gateway=192.168.0.1 nodeId=5 "
                                             "nodeName=IO-NODE-5 outputs=4 startMode=operational"));
}

TEST_F(NodeSettingsTest, FactorySettingsUndoWhatWasTyped) {
    ASSERT_TRUE(m_host.Type(QStringLiteral("nodeName"), QStringLiteral("node-7")));
    // Without this check the test could pass even if the typing had changed nothing.
    ASSERT_EQ(m_host.Text(QStringLiteral("nodeName")), QStringLiteral("NODE-7"));
    ASSERT_TRUE(m_host.ShowTab(QStringLiteral("Communication")));
    ASSERT_TRUE(m_host.Click(QStringLiteral("defaults")));
    ASSERT_TRUE(m_host.ShowTab(QStringLiteral("Identity")));
    EXPECT_EQ(m_host.Text(QStringLiteral("nodeName")), QStringLiteral("IO-NODE-5"));
}

TEST_F(NodeSettingsTest, CancelClosesWithoutAMessage) {
    ASSERT_TRUE(m_host.Type(QStringLiteral("nodeName"), QStringLiteral("node-7")));
    ASSERT_TRUE(m_host.Press(kActionCancel));
    EXPECT_TRUE(m_dtm->CallsOf(QStringLiteral("ShowMessage")).empty());
    EXPECT_EQ(m_dtm->CallsOf(QStringLiteral("CloseUI")).size(), 1u);
}

// A plain TEST, because the fixture's SetUp requires a successful start.
TEST(NodeSettingsHost, AClassTheLibraryDoesNotMakeIsToldInWords) {
    const auto dtm = FakeDtm::Create();
    ComponentHost host(QStringLiteral(NODE_SETTINGS_LIBRARY),
                       QStringLiteral("{00000000-0000-0000-0000-0000000000AB}"));
    EXPECT_FALSE(host.Start(dtm.Get()));
    EXPECT_TRUE(host.Error().contains(QStringLiteral("the library makes no such class")))
        << host.Error().toStdString();
}

}  // namespace
