/*
 * Pins the table of notebook marks and the wording built from them: marks are checked by position
 * against a glyph and a spoken word, and cell names are checked as finished strings.
 */
#include "shell/notebook_marks.h"

#include <gtest/gtest.h>

namespace casepad::test {
namespace {

struct MarkCase {
    Mark mark;
    const char* glyph;
    const char* spoken;
};

TEST(NotebookMarks, EachMarkHasItsGlyphAndWordInOrder) {
    const MarkCase cases[] = {
        {Mark::empty, "", "empty"},
        {Mark::absent, "\u2717", "not held"},
        {Mark::maybe, "?", "maybe"},
        {Mark::held, "\u2713", "held"},
    };
    // Stops the test on a size mismatch, since the loop below indexes cases by the positions of
    // MARKS.
    ASSERT_EQ(MARKS.size(), std::size(cases));
    for (std::size_t i = 0; i < MARKS.size(); ++i) {
        EXPECT_EQ(MARKS[i], cases[i].mark);
        EXPECT_EQ(mark_look(cases[i].mark).glyph, cases[i].glyph);
        EXPECT_EQ(mark_look(cases[i].mark).spoken, cases[i].spoken);
    }
}

TEST(NotebookMarks, NamesSayGameNamePlayerAndMark) {
    EXPECT_EQ(cell_name("Clue", "Col. Mustard", 2), "Clue, Col. Mustard, player 2");
    // Player 0 drops the player part, so the name ends after its second piece.
    EXPECT_EQ(cell_name("Clue", "Col. Mustard", 0), "Clue, Col. Mustard");
    EXPECT_EQ(marked_cell_name("Clue", "Col. Mustard", 2, Mark::maybe), "Clue, Col. Mustard, player 2: maybe");
    EXPECT_EQ(marked_cell_name("Master Clue", "Rope", 0, Mark::absent), "Master Clue, Rope: not held");
    EXPECT_EQ(initials_name("Master Clue", 6), "Master Clue, initials of player 6");
}

}  // namespace
}  // namespace casepad::test
