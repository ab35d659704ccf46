/*
 * Runs the screen drawing calls against a model of the screen held in memory, then reads back
 * characters, attributes, cursor and bell count. Tests that must show what stayed untouched first
 * fill the screen with a pattern and, where the whole screen or row matters, copy the model to
 * compare with afterwards. The cursor is part of the contract: some calls must leave it where it
 * was, others must park it at a fixed cell, so tests place it somewhere distinctive beforehand.
 */
#include "platform/screen_model.h"
#include "screen/screen.h"
#include "shell/notebook.h"
#include "support/cases.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

class Primitives : public ProgramTest {};

TEST_F(Primitives, ClearLineBlanks79CellsAndFallsBackToRowAndColumnZero) {
    fill_screen_pattern();
    // Column 79 is saved because clear_line stops at column 78; its character and attribute must
    // both survive.
    const Cell last = cell_at(5, 79);
    clear_line(5, 10, 7);
    EXPECT_EQ(row_text(5, 0, 79), std::string(79, ' '));
    EXPECT_EQ(cell_at(5, 79).ch, last.ch);
    EXPECT_EQ(cell_at(5, 79).attr, last.attr);
    EXPECT_EQ(cursor_row(), 5);
    EXPECT_EQ(cursor_col(), 10);

    // Row and column are each out of range here, and each falls back to 0, so it is row 0 that
    // gets blanked.
    clear_line(30, 85, 7);
    EXPECT_EQ(row_text(0, 0, 79), std::string(79, ' '));
    EXPECT_EQ(cursor_row(), 0);
    EXPECT_EQ(cursor_col(), 0);
    // Row 0 is already blank, so the new attribute 112 is what shows that this call reached it.
    clear_line(-1, -3, 112);
    EXPECT_EQ(attr_at(0, 0), 112);
    EXPECT_EQ(cursor_col(), 0);
}

TEST_F(Primitives, ShowMessageLineWritesAtMost79CharactersAndKeepsTheCursor) {
    move_cursor(12, 34);
    const std::string text(100, 'x');
    // The text starts at column 1, so 79 of the 100 characters fit, in columns 1 to 79. The first
    // attribute colours the text, the second the cell in column 0.
    show_message_line(3, text.c_str(), 112, 7);
    EXPECT_EQ(row_text(3, 1, 79), std::string(79, 'x'));
    EXPECT_EQ(row_text(3, 0, 1), " ");
    EXPECT_EQ(attr_at(3, 0), 7);
    EXPECT_EQ(attr_at(3, 1), 112);
    EXPECT_EQ(attr_at(3, 79), 112);
    EXPECT_EQ(cursor_row(), 12);
    EXPECT_EQ(cursor_col(), 34);

    // Control characters show as glyphs.
    show_message_line(4, "\x07\x0d\x0a", 7, 7);
    EXPECT_EQ(row_text(4, 1, 3), "\x07\x0d\x0a");
    // The 0x07 above went into a cell as a character; had it been treated as a control code, the
    // bell count would have risen.
    EXPECT_EQ(screen_model().bells, 0u);
}

TEST_F(Primitives, ShowMessageLineOffTheScreenChangesNothing) {
    // One row above the screen and one below it, the nearest values that must be refused.
    for (const std::int16_t row : {-1, 25}) {
        fill_screen_pattern();
        const ScreenModel before = screen_model();
        move_cursor(7, 8);
        show_message_line(row, "hello", 112, 112);
        EXPECT_EQ(cursor_row(), 7);
        EXPECT_EQ(cursor_col(), 8);
        for (int r = 0; r < SCREEN_ROWS; ++r) EXPECT_EQ(row_text(r), row_text(before, r));
    }
}

TEST_F(Primitives, HighlightRecoloursUpToTheRightEdgeOnly) {
    struct Case {
        std::int16_t col, count;
        bool changes;
    };
    // 70 + 10 ends exactly at the right edge and is coloured. 70 + 11 is one cell too long, and
    // the whole call is refused rather than clipped.
    for (const Case c : {Case{70, 10, true}, Case{70, 11, false}, Case{0, 80, true}, Case{79, 1, true}}) {
        fill_screen_pattern();
        const ScreenModel before = screen_model();
        move_cursor(6, c.col);
        highlight(112, c.count);
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const bool inside = c.changes && col >= c.col && col < c.col + c.count;
            EXPECT_EQ(attr_at(6, col), inside ? 112 : attr_at(before, 6, col)) << c.col << "+" << c.count;
            EXPECT_EQ(row_text(6, col, 1), row_text(before, 6, col, 1));
        }
        // The cursor moves past the run but stays on the row: 70 + 10 gives 80, held at 79. A
        // refused call leaves it at its start.
        EXPECT_EQ(cursor_col(), c.changes ? std::min(c.col + c.count, 79) : c.col);
    }
}

TEST_F(Primitives, CursorStepsStopAtTheRowEnds) {
    move_cursor(4, 79);
    cursor_advance();
    EXPECT_EQ(cursor_col(), 79);
    move_cursor(4, 0);
    cursor_back();
    EXPECT_EQ(cursor_col(), 0);
    EXPECT_EQ(cursor_row(), 4);
    move_cursor(4, 40);
    cursor_advance();
    cursor_advance();
    cursor_back();
    // Two steps forward and one back from 40.
    EXPECT_EQ(cursor_col(), 41);
}

TEST_F(Primitives, PutCharAttrWrapsAndStopsAtTheLastCell) {
    move_cursor(0, 78);
    put_char_attr('z', 5, 4);
    EXPECT_EQ(row_text(0, 78, 2), "zz");
    EXPECT_EQ(row_text(1, 0, 3), "zz ");  // the run of 4 ends in column 1
    EXPECT_EQ(cursor_col(), 78);
    // Only two cells remain from here to the end of the screen, so eight of the ten characters are
    // dropped.
    move_cursor(24, 78);
    put_char_attr('q', 5, 10);
    EXPECT_EQ(row_text(24, 78, 2), "qq");
    EXPECT_EQ(row_text(0, 0, 2), "  ");  // nothing wrapped round to the top
}

TEST_F(Primitives, DrawBoxRefusesSmallOrOffScreenBoxes) {
    // The first two boxes reach one row or column past the screen, the next two span only 2
    // between opposite edges, and the last two start at -1.
    for (const Rect c : {Rect{0, 0, 25, 79}, Rect{0, 0, 24, 80}, Rect{5, 5, 7, 20}, Rect{5, 5, 20, 7},
                         Rect{-1, 0, 10, 10}, Rect{0, -1, 10, 10}}) {
        fill_screen_pattern();
        const ScreenModel before = screen_model();
        move_cursor(3, 3);
        EXPECT_EQ(draw_box(c.top, c.left, c.bottom, c.right, double_box), 0) << c;
        for (int r = 0; r < SCREEN_ROWS; ++r) EXPECT_EQ(row_text(r), row_text(before, r));
        EXPECT_EQ(cursor_row(), 3);
    }
}

TEST_F(Primitives, DrawBoxFramesAndClearsTheSmallestBox) {
    fill_screen_pattern();
    // A span of 3 each way is the least accepted: four rows by four columns, with a two by two
    // interior that loses the pattern.
    EXPECT_EQ(draw_box(2, 3, 5, 6, single_box), 1);
    EXPECT_EQ(row_text(2, 3, 4), "\xDA\xC4\xC4\xBF");
    EXPECT_EQ(row_text(3, 3, 4), "\xB3  \xB3");
    EXPECT_EQ(row_text(4, 3, 4), "\xB3  \xB3");
    EXPECT_EQ(row_text(5, 3, 4), "\xC0\xC4\xC4\xD9");
    for (int r = 2; r <= 5; ++r)
        for (int c = 3; c <= 6; ++c) EXPECT_EQ(attr_at(r, c), 7);
    // The cursor ends on the first interior cell, one down and one right of the corner (2, 3).
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_col(), 4);
}

TEST_F(Primitives, WaitKeyPromptAnswersEscapeWithZero) {
    using Case = Case<std::uint16_t, std::int16_t>;  // a key and the prompt's answer
    for (const Case c : {Case{kb::ESCAPE, 0}, Case{kb::ENTER, 1}, Case{kb::F1, 1}, Case{0x1E61, 1}}) {
        script.keys = {c.in};
        // The new list holds a single key, so the read position must go back to its start on each
        // pass.
        script.next = 0;
        EXPECT_EQ(wait_key_prompt(22), c.want) << c;
        // The prompt is 44 characters long and centred: (80 - 44) / 2 = 18.
        EXPECT_EQ(row_text(22, 18, 44), "Press ESC to stop, any other key to continue");
        for (int col = 0; col < SCREEN_COLS; ++col) EXPECT_EQ(attr_at(22, col), 112);
        EXPECT_EQ(cursor_row(), 23);
        EXPECT_EQ(cursor_col(), 0);
    }
    script.keys = {kb::ENTER};
    script.next = 0;
    // A row off the screen falls back to row 0, as in clear_line.
    wait_key_prompt(40);
    EXPECT_EQ(row_text(0, 18, 5), "Press");
}

TEST_F(Primitives, BeepSoundsTheBellWithoutMovingTheCursor) {
    move_cursor(9, 9);
    beep(1);
    EXPECT_EQ(screen_model().bells, 1u);
    EXPECT_EQ(cursor_row(), 9);
    EXPECT_EQ(cursor_col(), 9);
}

TEST_F(Primitives, ClearRectBlanksCornersAndHomesTheCursor) {
    fill_screen_pattern();
    clear_rect(3, 4, 6, 9, 0x1F);
    for (int r = 3; r <= 6; ++r) {
        // Both edges belong to the rectangle: columns 4 to 9 are six cells.
        EXPECT_EQ(row_text(r, 4, 6), "      ");
        EXPECT_EQ(attr_at(r, 9), 0x1F);
    }
    // The neighbours just above and just to the right still hold the pattern.
    EXPECT_NE(row_text(2, 4, 1), " ");
    EXPECT_NE(row_text(3, 10, 1), " ");
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_col(), 4);
}

}  // namespace
}  // namespace casepad::test
