/*
 * Keeps one screen image in memory and changes it through calls that share one text cursor.
 * Nothing is drawn here; the changes counter tells a display that there is something new. Cursor
 * positions are stored unchecked, so the calls that read or write a cell at the cursor check it
 * first, and the teletype call clamps it, then moves it and scrolls the screen at the bottom.
 */
#include "platform/screen_model.h"

namespace casepad {

namespace {

ScreenModel model;

bool on_screen(int row, int col) { return row >= 0 && row < SCREEN_ROWS && col >= 0 && col < SCREEN_COLS; }

void scroll_whole_screen_up(std::uint8_t attr) { video_scroll_up(1, attr, 0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1); }

}  // namespace

ScreenModel& screen_model() { return model; }

void screen_model_reset() { model = ScreenModel{}; }

// Cells lie row by row, so row 1, column 5 is index 85. There is no range check: the caller keeps
// both in range.
Cell& cell_at(int row, int col) { return model.cells[static_cast<std::size_t>(row * SCREEN_COLS + col)]; }

std::uint8_t video_active_page() { return model.active_page; }

void video_set_cursor_shape(std::uint8_t shape) {
    if (model.cursor_shape == shape) return;
    model.cursor_shape = shape;
    ++model.changes;
}

void video_set_cursor(std::uint8_t /*page*/, std::uint8_t row, std::uint8_t col) {
    model.cursor_row = row;
    model.cursor_col = col;
    ++model.changes;
}

void video_get_cursor(std::uint8_t /*page*/, std::uint8_t& row, std::uint8_t& col) {
    row = model.cursor_row;
    col = model.cursor_col;
}

std::uint16_t video_read_cell(std::uint8_t /*page*/) {
    if (!on_screen(model.cursor_row, model.cursor_col)) return 0x0720;
    const Cell& c = cell_at(model.cursor_row, model.cursor_col);
    return static_cast<std::uint16_t>(c.ch | (c.attr << 8));
}

// The cursor stays where it is, unlike in video_teletype.
void video_write_char_attr(std::uint8_t /*page*/, std::uint8_t ch, std::uint8_t attr, std::uint16_t count) {
    if (!on_screen(model.cursor_row, model.cursor_col)) return;
    // The run goes on at the start of the next row; nothing past the last cell.
    std::size_t at = static_cast<std::size_t>(model.cursor_row * SCREEN_COLS + model.cursor_col);
    for (std::uint16_t i = 0; i < count && at < model.cells.size(); ++i, ++at) {
        model.cells[at] = Cell{ch, attr};
    }
    ++model.changes;
}

void video_scroll_up(std::uint8_t lines, std::uint8_t attr, std::uint8_t top, std::uint8_t left, std::uint8_t bottom,
                     std::uint8_t right) {
    if (bottom >= SCREEN_ROWS) bottom = SCREEN_ROWS - 1;
    if (right >= SCREEN_COLS) right = SCREEN_COLS - 1;
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    // A shift of the full height puts every source row below the rectangle, so all of it is
    // blanked.
    const int shift = (lines == 0 || lines >= height) ? height : lines;
    // Going from the top down, each source row is read before it is overwritten.
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            const int from = row + shift;
            cell_at(row, col) = from <= bottom ? cell_at(from, col) : Cell{' ', attr};
        }
    }
    ++model.changes;
}

void video_bell() { ++model.bells; }

void video_teletype(std::uint8_t ch) {
    if (model.cursor_row >= SCREEN_ROWS) model.cursor_row = SCREEN_ROWS - 1;
    if (model.cursor_col >= SCREEN_COLS) model.cursor_col = SCREEN_COLS - 1;
    ++model.changes;
    auto line_feed = [] {
        if (model.cursor_row + 1 < SCREEN_ROWS) {
            ++model.cursor_row;
        } else {
            // The new bottom row takes the attribute of the cell the cursor stood on.
            scroll_whole_screen_up(cell_at(model.cursor_row, model.cursor_col).attr);
        }
    };
    switch (ch) {
        case 7: video_bell(); return;
        case 8:
            if (model.cursor_col > 0) --model.cursor_col;
            return;
        // Writes spaces up to the next multiple of 8, at least one: from column 5 three, from
        // column 8 eight. From the last columns it ends at column 0, after the wrap.
        case 9: do { video_teletype(' ');
            } while (model.cursor_col % 8 != 0);
            return;
        case 10: line_feed(); return;
        case 13: model.cursor_col = 0; return;
        default: break;
    }
    // Only the character changes; the cell keeps its attribute.
    cell_at(model.cursor_row, model.cursor_col).ch = ch;
    if (model.cursor_col + 1 < SCREEN_COLS) {
        ++model.cursor_col;
    } else {
        // The column is reset before the line feed, so a scroll here takes its attribute from the
        // first cell of the bottom row.
        model.cursor_col = 0;
        line_feed();
    }
}

}  // namespace casepad
