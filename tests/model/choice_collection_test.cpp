/*
 * Checks that a choice collection keeps copies of its entries in the order they were added, and
 * stores one selected index beside them without checking it against the count. GetAt and
 * GetSelected answer an empty entry for an index that fits no entry, whereas At throws.
 * SelectByTag moves the selection, Clear leaves it alone, assignment copies it and Equals ignores
 * it. Several tests start from the four entries of MakeFormats and use ExpectEmptyEntry to spell
 * out what an empty entry looks like.
 */
#include "tavrik/model/choice_collection.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace tavrik {
namespace {

// Two entries share the tag "eds" so that "the first match wins" is visible.
CChoiceCollection MakeFormats() {
    CChoiceCollection formats;
    formats.Add(CChoice("EDS file", "eds", 1));
    formats.Add(CChoice("DCF file", "dcf", 2));
    formats.Add(CChoice("EDS again", "eds", 3));
    // Index 3 has a null tag, which Qt compares as equal to an empty string; SelectByTag is tested
    // with both.
    formats.Add(CChoice("No tag", QString(), 4));
    return formats;
}

void ExpectEmptyEntry(const CChoice& choice) {
    EXPECT_TRUE(choice.IsEmpty());
    EXPECT_EQ(choice.GetValue(), 0);
    EXPECT_TRUE(choice.GetCaption().isEmpty());
    EXPECT_TRUE(choice.GetTag().isEmpty());
}

TEST(ChoiceCollection, NewCollectionSelectsTheEmptyEntry) {
    const CChoiceCollection choices;
    EXPECT_EQ(choices.Count(), 0);
    EXPECT_EQ(choices.GetSelectedIndex(), -1);
    ExpectEmptyEntry(choices.GetSelected());
    ExpectEmptyEntry(choices.GetAt(0));
}

TEST(ChoiceCollection, AddAppendsCopiesInOrder) {
    CChoiceCollection choices;
    CChoice choice("First", "a", 7);
    EXPECT_EQ(choices.Add(choice), 0);
    // Changing the original after the first Add must not reach entry 0, which has to stay "First".
    choice.SetCaption("Second");
    choice.SetTag("b");
    EXPECT_EQ(choices.Add(choice), 1);

    EXPECT_EQ(choices.Count(), 2);
    EXPECT_EQ(choices.GetAt(0).GetCaption(), "First");
    EXPECT_EQ(choices.GetAt(0).GetValue(), 7);
    EXPECT_FALSE(choices.GetAt(0).IsEmpty());
    EXPECT_EQ(choices.At(1).GetTag(), "b");
}

TEST(ChoiceCollection, IndexOutOfRangeAnswersEmptyEntryOrThrowsFromAt) {
    CChoiceCollection choices = MakeFormats();
    // With four entries the valid range is 0 to 3, so 4 is the first index past the end.
    for (const int index : {-1, INT_MIN, 4, 5, INT_MAX}) {
        SCOPED_TRACE(index);
        ExpectEmptyEntry(choices.GetAt(index));
        EXPECT_THROW(choices.At(index), std::out_of_range);
        // Stored unchecked; the selection then simply answers the empty entry.
        choices.SetSelectedIndex(index);
        EXPECT_EQ(choices.GetSelectedIndex(), index);
        ExpectEmptyEntry(choices.GetSelected());
    }
}

TEST(ChoiceCollection, SelectByTag) {
    struct Case {
        const char* name;
        int initialSelection;
        QString tag;
        int expected;
    };
    // Each starting selection differs from the expected one, so a SelectByTag that left the index
    // alone would fail in every row.
    const Case cases[] = {
        {"shared tag selects the first", -1, "eds", 0},
        {"unique tag", 0, "dcf", 1},
        {"unknown tag clears a selection", 1, "xml", -1},
        {"comparison is case-sensitive", 1, "EDS", -1},
        {"empty tag matches a null tag", -1, "", 3},
        {"null tag matches a null tag", 0, QString(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChoiceCollection choices = MakeFormats();
        choices.SetSelectedIndex(c.initialSelection);
        EXPECT_EQ(choices.SelectByTag(c.tag), c.expected);
        EXPECT_EQ(choices.GetSelectedIndex(), c.expected);
        EXPECT_EQ(choices.GetSelected(), choices.GetAt(c.expected));
    }
}

TEST(ChoiceCollection, EqualsComparesTagsAndCaptionsInOrder) {
    const auto make = [](std::initializer_list<CChoice> entries) {
        CChoiceCollection choices;
        for (const CChoice& choice : entries) choices.Add(choice);
        return choices;
    };
    const CChoiceCollection base = make({CChoice("EDS", "eds", 1), CChoice("DCF", "dcf", 2)});

    struct Case {
        const char* name;
        CChoiceCollection other;
        bool expected;
    };
    CChoiceCollection selectedElsewhere = base;
    selectedElsewhere.SetSelectedIndex(1);
    // The number of entries, their order, captions and tags count. Values 9 and 8 in place of 1
    // and 2 still compare equal.
    const Case cases[] = {
        {"values differ", make({CChoice("EDS", "eds", 9), CChoice("DCF", "dcf", 8)}), true},
        {"selection differs", selectedElsewhere, true},
        {"other order", make({CChoice("DCF", "dcf", 2), CChoice("EDS", "eds", 1)}), false},
        {"caption differs", make({CChoice("EDS", "eds", 1), CChoice("dcf", "dcf", 2)}), false},
        {"tag differs", make({CChoice("EDS", "eds", 1), CChoice("DCF", "DCF", 2)}), false},
        {"fewer entries", make({CChoice("EDS", "eds", 1)}), false},
        {"more entries",
         make({CChoice("EDS", "eds", 1), CChoice("DCF", "dcf", 2), CChoice("X", "x")}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base.Equals(c.other), c.expected);
        // Asked both ways round, so that a comparison walking just one side's entries is caught by
        // the shorter or longer list.
        EXPECT_EQ(c.other.Equals(base), c.expected);
    }
    EXPECT_TRUE(CChoiceCollection().Equals(CChoiceCollection()));
}

TEST(ChoiceCollection, ClearKeepsTheSelectedIndex) {
    CChoiceCollection choices = MakeFormats();
    choices.SetSelectedIndex(1);
    choices.Clear();

    EXPECT_EQ(choices.Count(), 0);
    EXPECT_EQ(choices.GetSelectedIndex(), 1);
    ExpectEmptyEntry(choices.GetSelected());

    // The kept index applies again once there are enough entries.
    choices.Add(CChoice("A", "a"));
    // After the first Add, index 1 is still past the end; this second entry makes it valid again.
    choices.Add(CChoice("B", "b"));
    EXPECT_EQ(choices.GetSelected().GetTag(), "b");
}

TEST(ChoiceCollection, AssignmentTakesIndependentCopiesAndTheSelection) {
    CChoiceCollection source = MakeFormats();
    source.SetSelectedIndex(2);
    CChoiceCollection target;
    // This entry must vanish: the count of 4 below, not 5, shows that assignment replaces instead
    // of appending.
    target.Add(CChoice("Old", "old"));
    target = source;

    EXPECT_TRUE(target.Equals(source));
    EXPECT_EQ(target.GetSelectedIndex(), 2);
    EXPECT_EQ(target.GetSelected().GetValue(), 3);

    // Emptying the source and resetting its selection must leave the target on its own index 2,
    // "EDS again".
    source.Clear();
    source.SetSelectedIndex(-1);
    EXPECT_EQ(target.Count(), 4);
    EXPECT_EQ(target.GetSelected().GetCaption(), "EDS again");
}

}  // namespace
}  // namespace tavrik
