// Cell, cursor and keyboard primitives over the video and keyboard services.
#include "platform/key_source.h"
#include "platform/keys.h"
#include "platform/screen_model.h"
#include "screen/screen.h"

namespace casepad {

namespace {
// Screen output goes to the video service's active page, at a cursor that the service holds, so no
// position is kept here. Two kinds of write are mixed: put_char_attr fills cells and leaves the
// cursor alone, so loops over it step with cursor_advance, while console_putc moves the cursor
// itself. Coordinates are cut to their low byte without a range check, so -1 would become 255;
// routines that must stay on the screen test their arguments first.
std::uint8_t low_byte(std::int16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
}  // namespace

void move_cursor(std::int16_t row, std::int16_t col) {
    video_set_cursor(video_active_page(), low_byte(row), low_byte(col));
}

std::int16_t cursor_row() {
    std::uint8_t row = 0, col = 0;
    video_get_cursor(video_active_page(), row, col);
    return row;
}

std::int16_t cursor_col() {
    std::uint8_t row = 0, col = 0;
    video_get_cursor(video_active_page(), row, col);
    return col;
}

// The character is in the low byte and its attribute in the high byte, as highlight and
// save_region take them apart.
std::uint16_t read_cell() { return video_read_cell(video_active_page()); }

void put_char_attr(std::uint8_t ch, std::uint8_t attr, std::int16_t count) {
    video_write_char_attr(video_active_page(), ch, attr, static_cast<std::uint16_t>(count));
}

// Scrolling by 0 lines is the BIOS way to blank the whole rectangle. The cursor ends at its top
// left cell.
void clear_rect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::uint8_t attr) {
    video_scroll_up(0, attr, low_byte(top), low_byte(left), low_byte(bottom), low_byte(right));
    move_cursor(top, left);
}

void clear_screen() { clear_rect(0, 0, SCREEN_ROWS - 1, SCREEN_COLS - 1, ATTR_NORMAL); }

void cursor_back() {
    const std::int16_t col = cursor_col();
    if (col > 0) move_cursor(cursor_row(), static_cast<std::int16_t>(col - 1));
}

// Stops at the last column instead of wrapping to the next row.
void cursor_advance() {
    const std::int16_t col = cursor_col();
    if (col + 1 < SCREEN_COLS) move_cursor(cursor_row(), static_cast<std::int16_t>(col + 1));
}

std::uint16_t read_key() { return keyboard_wait_key(); }

void beep(std::int16_t n) {
    for (std::int16_t i = 0; i < n; ++i) console_putc(7);
}

// A run that would pass the right edge is not painted at all: from column 70, 10 cells are
// coloured but 11 give 81 and return. The cursor is left after the run, not put back.
void highlight(std::uint8_t attr, std::int16_t count) {
    if (cursor_col() + count > SCREEN_COLS) return;
    for (std::int16_t i = 0; i < count; ++i) {
        const std::uint16_t cell = read_cell();
        put_char_attr(static_cast<std::uint8_t>(cell & 0xFF), attr, 1);
        cursor_advance();
    }
}

void clear_line(std::int16_t row, std::int16_t col, std::uint8_t attr) {
    if (row < 0 || row > SCREEN_ROWS - 1) row = 0;
    if (col < 0 || col > SCREEN_COLS - 1) col = 0;
    move_cursor(row, 0);
    put_char_attr(' ', attr, SCREEN_COLS - 1);  // column 79 keeps its contents
    move_cursor(row, col);
}

// Null or empty text just blanks the row, which is how the line editor removes its complaint. The
// cursor is restored because the editor calls this in the middle of typing.
void show_message_line(std::int16_t row, const char* text, std::uint8_t text_attr, std::uint8_t line_attr) {
    if (row < 0 || row > SCREEN_ROWS - 1) return;
    const std::int16_t saved_row = cursor_row();
    const std::int16_t saved_col = cursor_col();
    clear_line(row, 1, line_attr);
    for (int i = 0; text != nullptr && text[i] != '\0' && i < SCREEN_COLS - 1; ++i) {
        put_char_attr(static_cast<std::uint8_t>(text[i]), text_attr, 1);
        cursor_advance();
    }
    move_cursor(saved_row, saved_col);
}

std::int16_t wait_key_prompt(std::int16_t row) {
    if (row < 0 || row > SCREEN_ROWS - 1) row = 0;
    move_cursor(row, 0);
    put_char_attr(' ', ATTR_REVERSE, SCREEN_COLS);
    // The prompt has 44 characters, so (80 - 44) / 2 = 18 centres it.
    move_cursor(row, 18);
    console_write("Press ESC to stop, any other key to continue\n");
    const std::uint16_t key = read_key();
    return kb::is_escape(key) ? 0 : 1;
}

// Needs at least 4 rows and 4 columns, all on the screen; otherwise it returns 0 with nothing
// drawn.
std::int16_t draw_box(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                      const BoxChars& box) {
    if (top < 0 || bottom < top + 3 || bottom > SCREEN_ROWS - 1) return 0;
    if (left < 0 || right < left + 3 || right > SCREEN_COLS - 1) return 0;
    clear_rect(top, left, bottom, right, ATTR_NORMAL);
    // Draws from the cursor, which must already be on the left corner. With left 10 and right 20
    // it writes a corner, 9 line characters and a corner.
    const auto edge = [&](std::uint8_t first, std::uint8_t last) {
        console_putc(first);
        for (int i = 0; i < right - left - 1; ++i) console_putc(box[1]);
        // Written in place at the screen's last cell: a teletype write there
        // would scroll the whole screen up a row.
        if (cursor_row() == SCREEN_ROWS - 1 && cursor_col() == SCREEN_COLS - 1) {
            put_char_attr(last, ATTR_NORMAL, 1);
        } else {
            console_putc(last);
        }
    };
    move_cursor(top, left);
    edge(box[0], box[2]);
    // These rows end above the bottom edge, so a write in the last column can wrap the cursor but
    // not scroll the screen.
    for (std::int16_t row = static_cast<std::int16_t>(top + 1); row < bottom; ++row) {
        move_cursor(row, left);
        console_putc(box[3]);
        move_cursor(row, right);
        console_putc(box[3]);
    }
    move_cursor(bottom, left);
    edge(box[4], box[5]);
    move_cursor(static_cast<std::int16_t>(top + 1), static_cast<std::int16_t>(left + 1));
    return 1;
}

}  // namespace casepad
