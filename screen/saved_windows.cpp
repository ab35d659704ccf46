// Pop-up windows over the screen: the cells under each one are saved on
// opening and put back on closing, newest first, and the newest window's
// interior is the viewport that relative positions are taken from.
#include <cstddef>
#include <memory>

#include "platform/heap.h"
#include "platform/screen_model.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"

namespace casepad {

// Each open window is a heap record in a doubly linked stack, whose two ends live in this shared
// state. Opening stores the cursor, the current viewport and the covered cells in the record, then
// draws the frame and makes the interior the viewport; closing undoes this from the top record.
// Windows must therefore be closed in the reverse order of opening. window_goto turns window
// positions into screen positions through the one current viewport.
ScreenState& screen_state() {
    static ScreenState state;
    return state;
}

const SavedWindow* window_stack_top() { return screen_state().window_stack_top; }
const SavedWindow* window_stack_bottom() { return screen_state().window_stack_bottom; }

namespace {

// The members run top, bottom, left, right, unlike the top, left, bottom, right order of the
// functions' parameters.
constexpr Viewport WHOLE_SCREEN{0, SCREEN_ROWS - 1, 0, SCREEN_COLS - 1};
Viewport viewport = WHOLE_SCREEN;

bool row_on_screen(std::int16_t row) { return row >= 0 && row < SCREEN_ROWS; }
bool col_on_screen(std::int16_t col) { return col >= 0 && col < SCREEN_COLS; }

// Does not unlink the record, so callers move the stack top off it. The record was constructed in
// raw heap memory, hence the separate destroy and free; its cells pointer has to be read before
// that.
void free_window(SavedWindow* w) {
    heap_free(w->cells);
    std::destroy_at(w);
    heap_free(w);
}

}  // namespace

// Returns nullptr, with screen and stack untouched, when the rectangle is off the screen or too
// small or when memory runs out. The stack owns the returned record, and close_window frees it.
SavedWindow* open_window(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                         const BoxChars& box) {
    if (!row_on_screen(top) || !row_on_screen(bottom) || !col_on_screen(left) || !col_on_screen(right) ||
        bottom < top || right < left) {
        return nullptr;
    }
    // Below 4x4 the box is neither cleared nor framed and the interior is
    // empty or inverted, which would leave a viewport that means nothing.
    if (bottom - top < 3 || right - left < 3) return nullptr;

    // Two bytes a cell, character and attribute: rows 5 to 8 by columns 10 to 19 are 40 cells, so
    // 80 bytes.
    const auto cell_count = static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(right - left + 1);
    auto* cells = static_cast<std::uint8_t*>(heap_alloc(cell_count * 2));
    if (cells == nullptr) return nullptr;
    void* record = heap_alloc(sizeof(SavedWindow));
    if (record == nullptr) {
        heap_free(cells);
        return nullptr;
    }
    SavedWindow* w = std::construct_at(static_cast<SavedWindow*>(record));

    ScreenState& state = screen_state();
    // The old top must get its link to the new record before the top pointer is replaced.
    if (state.window_stack_bottom == nullptr) {
        state.window_stack_bottom = w;
    } else {
        state.window_stack_top->newer = w;
    }
    w->older = state.window_stack_top;
    w->newer = nullptr;
    state.window_stack_top = w;

    // Cursor and viewport are taken before the drawing below changes them.
    w->saved_row = cursor_row();
    w->saved_col = cursor_col();
    w->prev_top = viewport.top;
    w->prev_left = viewport.left;
    w->prev_bottom = viewport.bottom;
    w->prev_right = viewport.right;
    w->top = top;
    w->left = left;
    w->bottom = bottom;
    w->right = right;

    // Has to come before draw_box, which overwrites these cells.
    save_region(top, left, bottom, right, cells);
    w->cells = cells;

    // The result can be ignored: the checks at the start already cover every case that draw_box
    // refuses.
    draw_box(top, left, bottom, right, box);
    // The frame is left out: a window on rows 5 to 12 gets a viewport of rows 6 to 11.
    set_viewport(static_cast<std::uint16_t>(top + 1), static_cast<std::uint16_t>(left + 1),
                 static_cast<std::uint16_t>(bottom - 1), static_cast<std::uint16_t>(right - 1));
    window_goto(0, 0);
    return w;
}

// Does nothing when no window is open. The cells go back before the record that holds them is
// freed.
void close_window() {
    ScreenState& state = screen_state();
    if (state.window_stack_bottom == nullptr) return;
    SavedWindow* w = state.window_stack_top;
    restore_region(w->top, w->left, w->bottom, w->right, w->cells);
    set_viewport(w->prev_top, w->prev_left, w->prev_bottom, w->prev_right);
    move_cursor(w->saved_row, w->saved_col);
    state.window_stack_top = w->older;
    if (state.window_stack_top != nullptr) {
        state.window_stack_top->newer = nullptr;
    } else {
        state.window_stack_bottom = nullptr;
    }
    free_window(w);
}

// A refused position leaves the cursor where it was, so later output lands there. With the
// viewport's top at 6, row -1 gives 5, the frame row, and is accepted; row -7 wraps to 65535 and
// is refused.
void window_goto(std::int16_t row, std::int16_t col) {
    // Unsigned sums: a position above or left of the screen wraps to a large
    // value and fails the edge test; only the bottom and right edges are tested.
    const auto abs_row = static_cast<std::uint16_t>(viewport.top + static_cast<std::uint16_t>(row));
    const auto abs_col = static_cast<std::uint16_t>(viewport.left + static_cast<std::uint16_t>(col));
    if (abs_row > viewport.bottom || abs_col > viewport.right) return;
    move_cursor(static_cast<std::int16_t>(abs_row), static_cast<std::int16_t>(abs_col));
}

void set_viewport(std::uint16_t top, std::uint16_t left, std::uint16_t bottom, std::uint16_t right) {
    viewport = Viewport{top, bottom, left, right};
}

void get_viewport(std::uint16_t& top, std::uint16_t& left, std::uint16_t& bottom, std::uint16_t& right) {
    top = viewport.top;
    left = viewport.left;
    bottom = viewport.bottom;
    right = viewport.right;
}

// The buffer must hold two bytes for each cell, filled row by row. Cells can only be read at the
// cursor, so it visits each one and is then put back.
void save_region(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::uint8_t* buffer) {
    const std::int16_t saved_row = cursor_row();
    const std::int16_t saved_col = cursor_col();
    for (std::int16_t row = top; row <= bottom; ++row) {
        for (std::int16_t col = left; col <= right; ++col) {
            move_cursor(row, col);
            const std::uint16_t cell = read_cell();
            *buffer++ = static_cast<std::uint8_t>(cell & 0xFF);
            *buffer++ = static_cast<std::uint8_t>(cell >> 8);
        }
    }
    move_cursor(saved_row, saved_col);
}

// Takes the bytes in the order save_region wrote them, so the rectangle must be the same one.
void restore_region(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                    const std::uint8_t* buffer) {
    if (!row_on_screen(top) || !row_on_screen(bottom) || !col_on_screen(left) || !col_on_screen(right)) {
        return;
    }
    const std::int16_t saved_row = cursor_row();
    const std::int16_t saved_col = cursor_col();
    for (std::int16_t row = top; row <= bottom; ++row) {
        for (std::int16_t col = left; col <= right; ++col) {
            const std::uint8_t ch = *buffer++;
            const std::uint8_t attr = *buffer++;
            move_cursor(row, col);
            put_char_attr(ch, attr, 1);
        }
    }
    move_cursor(saved_row, saved_col);
}

void reset_screen_toolkit() {
    // Drops the windows without putting their cells back: the caller starts
    // from a fresh screen anyway.
    ScreenState& state = screen_state();
    while (state.window_stack_top != nullptr) {
        SavedWindow* w = state.window_stack_top;
        // The link is read before the record is freed.
        state.window_stack_top = w->older;
        free_window(w);
    }
    // open_window and close_window test the bottom pointer for an empty stack, so it must not keep
    // pointing at a freed record.
    state.window_stack_bottom = nullptr;
    viewport = WHOLE_SCREEN;
    state.insert_mode = 0;
}

}  // namespace casepad
