/*
 * Checks two guards that keep a caller's bool true for a scope and leave it false at the end,
 * whatever it held before.
 */
#include "tavrik/common/auto_flag.h"
#include "tavrik/common/block_events.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(ScopeGuards, AutoFlagEndsFalseEvenWhenNested) {
    bool busy = false;
    {
        CAutoFlag outer(busy);
        EXPECT_TRUE(busy);
        {
            CAutoFlag inner(busy);
            EXPECT_TRUE(busy);
        }
        // Not restored to the earlier true.
        EXPECT_FALSE(busy);
    }
    EXPECT_FALSE(busy);
}

// The flag starts out true, so false at the end means cleared, not restored.
TEST(ScopeGuards, BlockEventsHoldsTheFlagForItsLifetime) {
    bool blocked = true;
    {
        CBlockEvents guard(blocked);
        EXPECT_TRUE(blocked);
    }
    EXPECT_FALSE(blocked);
}

}  // namespace
}  // namespace tavrik
