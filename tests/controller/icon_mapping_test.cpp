// The state <-> image position table: later entries replace earlier ones key by key, and
// an unknown state falls back to the first image.
#include "tavrik/controller/icon_mapping.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(IconMappingTest, LaterEntriesReplaceTheirKeysOnly) {
    CIconMapping mapping;
    EXPECT_TRUE(mapping.IsEmpty());
    EXPECT_EQ(mapping.GetImage(0), 0);
    EXPECT_EQ(mapping.GetImage(4), 0);

    mapping.Add(0, 0);
    mapping.Add(5, 1);
    mapping.Add(4, 2);
    mapping.Add(4, 3);  // same state: new position
    mapping.Add(9, 1);  // same position: new state, state 5 keeps its position
    const struct {
        quint32 state;
        int image;
    } states[] = {{0, 0}, {5, 1}, {4, 3}, {9, 1}, {1, 0}, {4294967295u, 0}};
    for (const auto& c : states) EXPECT_EQ(mapping.GetImage(c.state), c.image) << c.state;
    const struct {
        int image;
        quint32 state;
    } images[] = {{0, 0}, {1, 9}, {2, 4}, {3, 4}, {7, 0}};
    for (const auto& c : images) EXPECT_EQ(mapping.GetState(c.image), c.state) << c.image;

    mapping.Clear();
    EXPECT_TRUE(mapping.IsEmpty());
    EXPECT_EQ(mapping.GetImage(4), 0);
    EXPECT_EQ(mapping.GetState(1), 0u);
}

}  // namespace
}  // namespace tavrik
