/*
 * Exercises windows that keep the screen beneath them: open_window saves the covered cells, draws
 * a frame, narrows the viewport to the interior and pushes a record on a linked stack, and
 * close_window undoes this from the newest record. Most tests follow one path: fill the screen
 * with a pattern, take a snapshot, act, then compare the live cells with the snapshot through
 * expect_screen. Cursor, viewport and stack are state shared by all these calls, so the order
 * inside a test matters: the snapshot belongs after the fill and before the call under test.
 */
#include <vector>

#include "platform/heap.h"
#include "platform/screen_model.h"
#include "screen/screen.h"
#include "support/cases.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

class SavedWindows : public ProgramTest {};

Viewport current_viewport() {
    Viewport v{};
    get_viewport(v.top, v.left, v.bottom, v.right);
    return v;
}

// All four bounds are inclusive, so the whole screen reads 0, 0, 24, 79.
void expect_viewport(std::uint16_t top, std::uint16_t left, std::uint16_t bottom, std::uint16_t right) {
    const Viewport v = current_viewport();
    EXPECT_EQ(v.top, top);
    EXPECT_EQ(v.left, left);
    EXPECT_EQ(v.bottom, bottom);
    EXPECT_EQ(v.right, right);
}

// The cursor is given in screen coordinates, even while a window has narrowed the viewport.
void expect_cursor(int row, int col) {
    EXPECT_EQ(cursor_row(), row);
    EXPECT_EQ(cursor_col(), col);
}

// Every cell, character and attribute.
void expect_screen(const ScreenModel& expected) {
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            // Cells lie row by row, so (r, c) is at r * SCREEN_COLS + c. ASSERT leaves this helper
            // at the first wrong cell, which keeps one shifted screen from reporting thousands of
            // failures; the calling test still goes on.
            ASSERT_EQ(cell_at(r, c).ch, expected.cells[static_cast<std::size_t>(r * SCREEN_COLS + c)].ch)
                << "row " << r << " col " << c;
            ASSERT_EQ(cell_at(r, c).attr, expected.cells[static_cast<std::size_t>(r * SCREEN_COLS + c)].attr)
                << "row " << r << " col " << c;
        }
    }
}

TEST_F(SavedWindows, OpenFramesTheRectangleAndNarrowsTheViewport) {
    fill_screen_pattern();
    const ScreenModel before = screen_model();
    // A place outside the window and away from its interior's first cell, so that the saved cursor
    // cannot be mistaken for the one open_window sets.
    move_cursor(3, 4);
    SavedWindow* w = open_window(10, 26, 20, 54, double_box);
    ASSERT_NE(w, nullptr);

    // The interior lies one cell inside the frame on each side: 10 + 1, 26 + 1, 20 - 1, 54 - 1.
    // The cursor goes to its first cell.
    expect_viewport(11, 27, 19, 53);
    expect_cursor(11, 27);
    EXPECT_EQ(row_text(10, 26, 3), "\xC9\xCD\xCD");
    EXPECT_EQ(row_text(10, 54, 1), "\xBB");
    // The window is 54 - 26 + 1 = 29 columns wide: two sides and 27 blanks, so the pattern was
    // cleared from the interior.
    EXPECT_EQ(row_text(15, 26, 29), "\xBA" + std::string(27, ' ') + "\xBA");
    EXPECT_EQ(row_text(20, 26, 2), "\xC8\xCD");
    EXPECT_EQ(row_text(20, 54, 1), "\xBC");
    for (int r = 10; r <= 20; ++r)
        for (int c = 26; c <= 54; ++c) ASSERT_EQ(attr_at(r, c), 7) << r << "," << c;
    // Outside the rectangle nothing moved.
    EXPECT_EQ(row_text(9), row_text(before, 9));
    // Columns 0 to 25 and 55 to 79 are the rest of the row: 26 + 29 + 25 = 80.
    EXPECT_EQ(row_text(15, 0, 26), row_text(before, 15, 0, 26));
    EXPECT_EQ(row_text(15, 55, 25), row_text(before, 15, 55, 25));

    // A lone window is both ends of the stack and has no neighbours.
    EXPECT_EQ(window_stack_top(), w);
    EXPECT_EQ(window_stack_bottom(), w);
    EXPECT_EQ(w->older, nullptr);
    EXPECT_EQ(w->newer, nullptr);
    EXPECT_EQ(w->top, 10);
    EXPECT_EQ(w->left, 26);
    EXPECT_EQ(w->bottom, 20);
    EXPECT_EQ(w->right, 54);
    // The record holds the cursor and viewport from before the opening; the checks after
    // close_window find these same values in force again.
    EXPECT_EQ(w->saved_row, 3);
    EXPECT_EQ(w->saved_col, 4);
    EXPECT_EQ(w->prev_top, 0);
    EXPECT_EQ(w->prev_left, 0);
    EXPECT_EQ(w->prev_bottom, 24);
    EXPECT_EQ(w->prev_right, 79);
    // Buffer: character then attribute, row by row, left to right.
    const Cell first = before.cells[10 * SCREEN_COLS + 26];
    const Cell second = before.cells[10 * SCREEN_COLS + 27];
    const Cell next_row = before.cells[11 * SCREEN_COLS + 26];
    const Cell last = before.cells[20 * SCREEN_COLS + 54];
    // A cell takes two bytes, so (r, c) starts at 2 * ((r - 10) * 29 + (c - 26)). Row 11 begins at
    // 58, and the last of the 11 * 29 = 319 cells fills bytes 636 and 637.
    EXPECT_EQ(w->cells[0], first.ch);
    EXPECT_EQ(w->cells[1], first.attr);
    EXPECT_EQ(w->cells[2], second.ch);
    EXPECT_EQ(w->cells[3], second.attr);
    EXPECT_EQ(w->cells[2 * 29], next_row.ch);
    EXPECT_EQ(w->cells[2 * 29 + 1], next_row.attr);
    EXPECT_EQ(w->cells[2 * (11 * 29) - 2], last.ch);
    EXPECT_EQ(w->cells[2 * (11 * 29) - 1], last.attr);

    close_window();
    expect_screen(before);
    expect_cursor(3, 4);
    expect_viewport(0, 0, 24, 79);
    EXPECT_EQ(window_stack_top(), nullptr);
    EXPECT_EQ(window_stack_bottom(), nullptr);
}

// The frame's last corner on the screen's last cell is written in place:
// nothing outside the window moves, and closing puts every cell back.
TEST_F(SavedWindows, WindowsAtTheScreensEdgesScrollNothing) {
    // In turn: the bottom right corner, all but the top row, the top right corner and the bottom
    // left corner. The first two put a frame corner on (24, 79), where a write that moves the
    // cursor on could scroll the screen.
    const Rect cases[] = {{20, 70, 24, 79}, {1, 0, 24, 79}, {0, 60, 10, 79}, {18, 0, 24, 9}};
    for (const Rect& r : cases) {
        SCOPED_TRACE(::testing::PrintToString(r));
        fill_screen_pattern();
        const ScreenModel before = screen_model();
        ASSERT_NE(open_window(r.top, r.left, r.bottom, r.right, double_box), nullptr);
        EXPECT_EQ(row_text(r.top, r.left, 1), "\xC9");
        EXPECT_EQ(row_text(r.top, r.right, 1), "\xBB");
        EXPECT_EQ(row_text(r.bottom, r.left, 1), "\xC8");
        EXPECT_EQ(row_text(r.bottom, r.right, 1), "\xBC");
        EXPECT_EQ(attr_at(r.bottom, r.right), ATTR_NORMAL);
        for (int row = 0; row < SCREEN_ROWS; ++row) {
            for (int col = 0; col < SCREEN_COLS; ++col) {
                // The window's own cells are skipped, bounds included; all others must still equal
                // the snapshot while the window is open.
                if (row >= r.top && row <= r.bottom && col >= r.left && col <= r.right) continue;
                const Cell& was = before.cells[static_cast<std::size_t>(row * SCREEN_COLS + col)];
                ASSERT_EQ(cell_at(row, col).ch, was.ch) << row << "," << col;
                ASSERT_EQ(cell_at(row, col).attr, was.attr) << row << "," << col;
            }
        }
        close_window();
        expect_screen(before);
    }
}

TEST_F(SavedWindows, CloseRestoresWhatWasWrittenInsideTheWindow) {
    fill_screen_pattern();
    const ScreenModel before = screen_model();
    move_cursor(0, 79);
    ASSERT_NE(open_window(2, 2, 22, 77, single_box), nullptr);
    // The text starts at the interior's first cell, (3, 3), where opening left the cursor. These
    // writes come after the save, so closing has to bring back the saved cells whatever the
    // interior now holds.
    console_write("scribble over the interior");
    move_cursor(12, 40);
    put_char_attr('#', 0x4F, 30);
    close_window();
    expect_screen(before);
    expect_cursor(0, 79);
}

TEST_F(SavedWindows, GotoIsRelativeAndTestsOnlyTheBottomAndRightEdges) {
    ASSERT_NE(open_window(10, 26, 20, 54, double_box), nullptr);
    struct Case {
        std::int16_t row, col;
        bool moves;
        int abs_row, abs_col;
    };
    // The viewport is 11, 27, 19, 53, and its top and left are added to the arguments: row 8 gives
    // 19 and is accepted, row 9 gives 20 and is refused. Row -1 gives 10, on the frame, and passes
    // because the top is not tested. Row -12 gives -1, which as an unsigned 16-bit number is 65535
    // and so falls past the bottom edge; column -28 does the same at the right.
    for (const Case c : {Case{9, 0, false, 0, 0},                                // row 20 is below the viewport
                         Case{8, 26, true, 19, 53},                              // the last interior cell
                         Case{8, 27, false, 0, 0},                               // column 54 is past its right edge
                         Case{0, 0, true, 11, 27}, Case{-1, -1, true, 10, 26},   // above and left, still on the screen
                         Case{-11, -27, true, 0, 0}, Case{-12, 0, false, 0, 0},  // above row 0: wraps and is refused
                         Case{0, -28, false, 0, 0}}) {
        // No accepted case leads to (5, 5), so a cursor still there shows a refusal.
        move_cursor(5, 5);
        window_goto(c.row, c.col);
        if (c.moves) {
            expect_cursor(c.abs_row, c.abs_col);
        } else {
            expect_cursor(5, 5);
        }
    }
    // With the viewport back to the whole screen, relative and absolute positions agree: (24, 79)
    // is the last one accepted, and row -1 wraps past the bottom.
    close_window();
    window_goto(24, 79);
    expect_cursor(24, 79);
    window_goto(25, 0);
    expect_cursor(24, 79);
    window_goto(-1, 0);
    expect_cursor(24, 79);
}

TEST_F(SavedWindows, NestedWindowsCloseInReverseOrder) {
    fill_screen_pattern();
    const ScreenModel original = screen_model();
    move_cursor(2, 3);
    SavedWindow* outer = open_window(5, 10, 20, 60, double_box);
    ASSERT_NE(outer, nullptr);
    // The outer viewport starts at (6, 11), so the text begins at (9, 15) and runs to column 24.
    // The inner window covers it from column 20 on, so closing that window has to bring back part
    // of this text.
    window_goto(3, 4);
    console_write("outer text");
    // Leaves the cursor at (7, 12), the position that closing the inner window must return to.
    window_goto(1, 1);
    const ScreenModel with_outer = screen_model();

    SavedWindow* inner = open_window(8, 20, 15, 40, double_box);
    ASSERT_NE(inner, nullptr);
    expect_viewport(9, 21, 14, 39);
    expect_cursor(9, 21);
    EXPECT_EQ(window_stack_bottom(), outer);
    EXPECT_EQ(window_stack_top(), inner);
    EXPECT_EQ(outer->newer, inner);
    EXPECT_EQ(inner->older, outer);
    EXPECT_EQ(inner->newer, nullptr);
    // The inner record remembers the outer window's interior, not the whole screen; otherwise
    // closing it would widen the viewport too far.
    EXPECT_EQ(inner->prev_top, 6);
    EXPECT_EQ(inner->prev_left, 11);
    EXPECT_EQ(inner->prev_bottom, 19);
    EXPECT_EQ(inner->prev_right, 59);

    close_window();
    expect_screen(with_outer);
    expect_viewport(6, 11, 19, 59);
    expect_cursor(7, 12);
    EXPECT_EQ(window_stack_top(), outer);
    EXPECT_EQ(window_stack_bottom(), outer);
    EXPECT_EQ(outer->newer, nullptr);

    close_window();
    expect_screen(original);
    expect_viewport(0, 0, 24, 79);
    expect_cursor(2, 3);
    EXPECT_EQ(window_stack_top(), nullptr);
    EXPECT_EQ(window_stack_bottom(), nullptr);

    move_cursor(4, 4);
    // With the stack empty, closing is a no-op: screen, cursor and viewport stay.
    close_window();
    expect_screen(original);
    expect_cursor(4, 4);
    expect_viewport(0, 0, 24, 79);
}

TEST_F(SavedWindows, RefusedRectanglesChangeNothing) {
    fill_screen_pattern();
    SavedWindow* outer = open_window(1, 1, 23, 78, double_box);
    ASSERT_NE(outer, nullptr);
    // First a bound off the screen at the bottom, right, top and left, then a bottom above its top
    // and a right before its left. Bounds are inclusive, so rows 5 to 7 are only three.
    for (const Rect c : {Rect{10, 26, 25, 54}, Rect{10, 26, 20, 80}, Rect{-1, 26, 20, 54}, Rect{10, -1, 20, 54},
                         Rect{12, 26, 11, 54}, Rect{10, 30, 20, 29},
                         // Below 4x4 the box cannot be drawn: refused as well.
                         Rect{5, 5, 7, 20}, Rect{5, 5, 20, 7}, Rect{5, 5, 5, 5}, Rect{5, 5, 6, 6}}) {
        move_cursor(7, 9);
        const ScreenModel before = screen_model();
        EXPECT_EQ(open_window(c.top, c.left, c.bottom, c.right, double_box), nullptr) << c;
        expect_screen(before);
        expect_cursor(7, 9);
        expect_viewport(2, 2, 22, 77);
        EXPECT_EQ(window_stack_top(), outer);
        EXPECT_EQ(window_stack_bottom(), outer);
        // A refused window must not leave a link in the record below it.
        EXPECT_EQ(outer->newer, nullptr);
    }
    close_window();
}

TEST_F(SavedWindows, SmallestWindowIsFourByFour) {
    // Rows and columns 5 to 8 make four each, which leaves a 2x2 interior at 6 to 7.
    ASSERT_NE(open_window(5, 5, 8, 8, double_box), nullptr);
    expect_viewport(6, 6, 7, 7);
    expect_cursor(6, 6);
    close_window();
    ASSERT_NE(open_window(0, 0, 24, 79, double_box), nullptr);
    expect_viewport(1, 1, 23, 78);
    close_window();
}

TEST_F(SavedWindows, OutOfMemoryForBufferOrRecordChangesNothing) {
    fill_screen_pattern();
    SavedWindow* outer = open_window(1, 1, 23, 78, double_box);
    ASSERT_NE(outer, nullptr);
    // The number is how many allocations still succeed: 0 fails the first, 1 lets the buffer
    // through and fails the record.
    for (const long succeed : {0L, 1L}) {  // the buffer fails, then the record
        move_cursor(7, 9);
        const ScreenModel before = screen_model();
        heap_fail_after(succeed);
        EXPECT_EQ(open_window(10, 26, 20, 54, double_box), nullptr) << succeed;
        // -1 lifts the limit at once, so that only the call under test runs short of memory.
        heap_fail_after(-1);
        expect_screen(before);
        expect_cursor(7, 9);
        expect_viewport(2, 2, 22, 77);
        EXPECT_EQ(window_stack_top(), outer);
        EXPECT_EQ(window_stack_bottom(), outer);
        EXPECT_EQ(outer->newer, nullptr);
    }
    // Memory back: the same window opens.
    ASSERT_NE(open_window(10, 26, 20, 54, double_box), nullptr);
    close_window();
    close_window();
    EXPECT_EQ(window_stack_bottom(), nullptr);
}

TEST_F(SavedWindows, OutOfMemoryWithNoWindowOpen) {
    move_cursor(3, 3);
    // Here the record fails while the stack is empty, so both of its ends must stay null.
    heap_fail_after(1);
    EXPECT_EQ(open_window(10, 26, 20, 54, double_box), nullptr);
    EXPECT_EQ(window_stack_top(), nullptr);
    EXPECT_EQ(window_stack_bottom(), nullptr);
    expect_viewport(0, 0, 24, 79);
    expect_cursor(3, 3);
}

TEST_F(SavedWindows, SaveAndRestoreRegionKeepTheCursor) {
    fill_screen_pattern();
    const ScreenModel before = screen_model();
    // Two bytes for each cell of 3 rows (4 to 6) by 4 columns (5 to 8), 24 in all. A row takes 8
    // bytes, so the second begins at 8, and byte 23 is the last cell's attribute.
    std::vector<std::uint8_t> buffer(2 * 3 * 4, 0);
    move_cursor(20, 70);
    save_region(4, 5, 6, 8, buffer.data());
    expect_cursor(20, 70);
    EXPECT_EQ(buffer[0], before.cells[4 * SCREEN_COLS + 5].ch);
    EXPECT_EQ(buffer[1], before.cells[4 * SCREEN_COLS + 5].attr);
    EXPECT_EQ(buffer[8], before.cells[5 * SCREEN_COLS + 5].ch);
    EXPECT_EQ(buffer[23], before.cells[6 * SCREEN_COLS + 8].attr);

    // Wiping the screen to one known cell shows exactly which cells the restore writes.
    clear_rect(0, 0, 24, 79, 0x1E);
    move_cursor(20, 70);
    restore_region(4, 5, 6, 8, buffer.data());
    expect_cursor(20, 70);
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const bool inside = r >= 4 && r <= 6 && c >= 5 && c <= 8;
            const Cell want = inside ? before.cells[static_cast<std::size_t>(r * SCREEN_COLS + c)] : Cell{' ', 0x1E};
            ASSERT_EQ(cell_at(r, c).ch, want.ch) << r << "," << c;
            ASSERT_EQ(cell_at(r, c).attr, want.attr) << r << "," << c;
        }
    }
}

TEST_F(SavedWindows, RestoreRegionOffTheScreenDoesNothing) {
    std::vector<std::uint8_t> buffer(2 * 80 * 25, 'x');
    // Each rectangle crosses one edge: bottom, top, right, left. Part of each is on the screen,
    // and even that part must not be written.
    for (const Rect c : {Rect{23, 0, 25, 3}, Rect{-1, 0, 1, 3}, Rect{0, 78, 1, 80}, Rect{0, -1, 1, 3}}) {
        fill_screen_pattern();
        const ScreenModel before = screen_model();
        move_cursor(9, 9);
        restore_region(c.top, c.left, c.bottom, c.right, buffer.data());
        SCOPED_TRACE(c);
        expect_screen(before);
        expect_cursor(9, 9);
    }
}

TEST_F(SavedWindows, ViewportIsStoredAsGiven) {
    set_viewport(1, 2, 3, 4);
    expect_viewport(1, 2, 3, 4);
    // Relative to the new top left, (1 + 2, 2 + 2) is (3, 4), the viewport's last cell.
    window_goto(2, 2);
    expect_cursor(3, 4);
}

TEST_F(SavedWindows, ResetFreesOpenWindowsAndRestoresTheStartState) {
    ASSERT_NE(open_window(1, 1, 20, 70, double_box), nullptr);
    ASSERT_NE(open_window(3, 3, 10, 30, double_box), nullptr);
    set_insert_mode(1);
    // Neither window was closed, so the reset itself has to empty the stack and bring back the
    // full viewport.
    reset_screen_toolkit();
    EXPECT_EQ(window_stack_top(), nullptr);
    EXPECT_EQ(window_stack_bottom(), nullptr);
    expect_viewport(0, 0, 24, 79);
    EXPECT_EQ(insert_mode(), 0);
}

}  // namespace
}  // namespace casepad::test
