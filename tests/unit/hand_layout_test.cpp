/*
 * Checks how text is wrapped into lines of a given number of columns and how a form of long names
 * is laid out on a page. The first test compares whole lists of lines; the second lays out three
 * rows of six cells and measures the resulting rectangles and text lines against one another. It
 * relies on the cells coming out row by row and the text lines from the top down.
 */
#include "pdf/hand_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace casepad::test {
namespace {

TEST(HandLayout, NamesWrapAtSpacesAndLongWordsGoOnOver) {
    struct Case {
        std::u32string text;
        std::size_t columns;
        std::vector<std::u32string> lines;
    };
    // "Col. Mustard" has 12 characters, so it fits 12 columns; at 11 it breaks at the space, which
    // goes into neither line. A word of 12 at 5 columns is cut 5, 5 and 2. Empty text still gives
    // one line.
    const Case cases[] = {
        {U"Col. Mustard", 12, {U"Col. Mustard"}},
        {U"Col. Mustard", 11, {U"Col.", U"Mustard"}},
        {U"a b c", 3, {U"a b", U"c"}},
        {U"Conservatory", 5, {U"Conse", U"rvato", U"ry"}},
        {U"", 5, {U""}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, c.columns), c.lines);
}

// A notebook file's long names take more lines, a row growing with them: no row,
// cell or name runs into another, and every cell is a finger's size.
TEST(HandLayout, ALongNameGrowsItsRow) {
    HandForm form;
    form.title = "The Long Weekend at Blackwood Manor House";
    HandList& list = form.lists.emplace_back(HandList{"Suspects", {}});
    for (const char* name : {"Plum", "The Reverend Doctor Horatio Greene of the Vicarage", "Peacock"}) {
        HandRow& row = list.rows.emplace_back(HandRow{name, {}});
        for (int player = 1; player <= 6; ++player) row.cells.push_back({FormFieldKind::MARKS, "c", 0, 0, 1, 1, "", 0});
    }
    const HandLayout layout = lay_out_hand(form);
    ASSERT_EQ(layout.rects.size(), 18u);
    const double first = layout.rects[0].top - layout.rects[0].bottom;
    const double second = layout.rects[6].top - layout.rects[6].bottom;
    EXPECT_GE(first, HAND_SMALLEST_CELL);
    EXPECT_GT(second, first) << "the long name's row did not grow";
    // With six cells to a row, k + 6 is the cell just below k. Equal edges may touch without
    // overlapping.
    for (std::size_t k = 0; k + 6 < layout.rects.size(); ++k) {
        EXPECT_LE(layout.rects[k + 6].top, layout.rects[k].bottom) << "rows overlap";
    }
    for (const FieldRect& r : layout.rects) EXPECT_GE(r.right - r.left, HAND_SMALLEST_CELL);
    double last_baseline = 0;
    for (std::size_t k = 0; k < layout.texts.size(); ++k) {
        const HandText& text = layout.texts[k];
        EXPECT_GT(text.baseline, last_baseline) << "lines overlap";
        // A fifth of the size is allowed below the baseline, so the next line must start lower
        // than that.
        last_baseline = text.baseline + text.size * 0.2;
        const double right = text.x + 0.6 * text.size * static_cast<double>(text.text.size());
        // The title's lines across the page, the names' before the cells.
        EXPECT_LE(right, k < 2 ? layout.width : layout.rects[0].left + 1) << "runs over";
    }
    EXPECT_EQ(layout.texts[0].text + U" " + layout.texts[1].text, U"The Long Weekend at Blackwood Manor House");
}

}  // namespace
}  // namespace casepad::test
