// The tooltip relay: its use count across several frames and the holder -> window map.
#include "tavrik/controller/tooltip_relay.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

class TooltipRelayTest : public ::testing::Test {
protected:
    void TearDown() override {
        while (TooltipRelayUseCount() > 0) ReleaseTooltipRelay();
        ReleaseTooltipRelay();
    }
};

TEST_F(TooltipRelayTest, LastReleaseUninstallsAndEmptiesTheMap) {
    QWidget view;
    int holder = 0;
    InstallTooltipRelay();
    InstallTooltipRelay();
    EXPECT_TRUE(IsTooltipRelayInstalled());
    EXPECT_EQ(TooltipRelayUseCount(), 2);
    ASSERT_TRUE(RegisterTooltipWindow(&view, &holder));

    ReleaseTooltipRelay();
    EXPECT_TRUE(IsTooltipRelayInstalled());
    EXPECT_EQ(TooltipRelayUseCount(), 1);
    EXPECT_EQ(TooltipRelayWindows().size(), 1u) << "another frame still uses the relay";

    ReleaseTooltipRelay();
    EXPECT_FALSE(IsTooltipRelayInstalled());
    EXPECT_EQ(TooltipRelayUseCount(), 0);
    EXPECT_TRUE(TooltipRelayWindows().empty());

    // A release without any install still cleans up and never goes below zero.
    ASSERT_TRUE(RegisterTooltipWindow(&view, &holder));
    ReleaseTooltipRelay();
    EXPECT_EQ(TooltipRelayUseCount(), 0);
    EXPECT_TRUE(TooltipRelayWindows().empty());
}

TEST_F(TooltipRelayTest, EachHolderIsRegisteredOnce) {
    InstallTooltipRelay();
    QWidget first;
    QWidget second;
    int holders[2] = {};

    EXPECT_TRUE(RegisterTooltipWindow(&first, &holders[1]));
    EXPECT_TRUE(RegisterTooltipWindow(&second, &holders[0]));
    EXPECT_FALSE(RegisterTooltipWindow(&second, &holders[1]));

    // Ordered by holder address; the first registration of a holder stays.
    const TooltipRelayMap& map = TooltipRelayWindows();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.begin()->first, &holders[0]);
    EXPECT_EQ(map.begin()->second, &second);
    EXPECT_EQ(map.at(&holders[1]), &first);

    EXPECT_TRUE(UnregisterTooltipWindow(&holders[1]));
    EXPECT_FALSE(UnregisterTooltipWindow(&holders[1]));
    EXPECT_TRUE(RegisterTooltipWindow(&second, &holders[1])) << "free again once unregistered";
    EXPECT_EQ(map.at(&holders[1]), &second);
}

}  // namespace
}  // namespace tavrik
