#include "tavrik/model/choice.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavrik {
namespace {

TEST(Choice, CopiesChangeAloneAndAChoiceMovedFromIsADefaultOne) {
    // Default choices and the empty entry share their data until one of them changes.
    CChoice first;
    CChoice second;
    first.SetCaption("Changed");
    EXPECT_TRUE(second.GetCaption().isEmpty());
    CChoice empty = CChoice::MakeEmpty();
    empty.SetTag("x");
    EXPECT_TRUE(CChoice::MakeEmpty().GetTag().isEmpty());
    EXPECT_TRUE(CChoice::MakeEmpty().IsEmpty());
    EXPECT_FALSE(CChoice().IsEmpty());

    const CChoice original("EDS file", "eds", 1);
    CChoice copy = original;
    EXPECT_EQ(copy, original);
    copy.SetValue(2);
    EXPECT_EQ(original.GetValue(), 1);
    EXPECT_FALSE(copy == original);
    copy = original;
    copy.SetTag("dcf");
    EXPECT_EQ(original.GetTag(), "eds");

    CChoice moved = original;
    const CChoice taken = std::move(moved);
    EXPECT_EQ(taken, original);
    EXPECT_EQ(moved, CChoice());  // NOLINT(bugprone-use-after-move): what is left is stated
    CChoice assigned;
    assigned = std::move(copy);
    EXPECT_EQ(assigned.GetTag(), "dcf");
    EXPECT_EQ(copy, CChoice());  // NOLINT(bugprone-use-after-move)

    // Equal in every field, emptiness included.
    EXPECT_FALSE(CChoice() == CChoice::MakeEmpty());
    EXPECT_EQ(CChoice("a", "b", 3), CChoice("a", "b", 3));
    EXPECT_FALSE(CChoice("a", "b", 3) == CChoice("a", "c", 3));
}

}  // namespace
}  // namespace tavrik
