// The 80x25 colour text screen as the video BIOS keeps it: a character and
// an attribute byte per cell, and the text cursor.  Everything the program
// shows goes through these services; the terminal only copies the model.
#pragma once

#include <array>
#include <cstdint>

namespace casepad {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLS = 80;
inline constexpr std::uint8_t ATTR_NORMAL = 7;
inline constexpr std::uint8_t ATTR_REVERSE = 112;

// How the cursor shows: hidden where no field waits for input; in a field
// an underline in overtype and a block in insert, as on the PC.
inline constexpr std::uint8_t CURSOR_HIDDEN = 0;
inline constexpr std::uint8_t CURSOR_UNDERLINE = 1;
inline constexpr std::uint8_t CURSOR_BLOCK = 2;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = ATTR_NORMAL;
};

struct ScreenModel {
    std::array<Cell, SCREEN_ROWS * SCREEN_COLS> cells{};
    // The cursor may be placed off the screen (no range check, as the BIOS);
    // cell services then read blanks and write nothing.
    std::uint8_t cursor_row = 0;
    std::uint8_t cursor_col = 0;
    std::uint8_t active_page = 0;
    std::uint8_t cursor_shape = CURSOR_HIDDEN;
    unsigned bells = 0;    // bells sounded since the last reset; the display rings them
    unsigned changes = 0;  // bumped on every change, so a display can skip idle redraws
};

ScreenModel& screen_model();
// Blank screen in attribute 7, cursor home, counters cleared.
void screen_model_reset();

Cell& cell_at(int row, int col);

// Video services (interrupt 10h).  The page argument is accepted for
// faithfulness; there is one page.
std::uint8_t video_active_page();                                                // 0Fh
void video_set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t col);    // 02h
void video_get_cursor(std::uint8_t page, std::uint8_t& row, std::uint8_t& col);  // 03h
std::uint16_t video_read_cell(std::uint8_t page);                                // 08h: char | attr << 8
void video_write_char_attr(std::uint8_t page, std::uint8_t ch, std::uint8_t attr,
                           std::uint16_t count);  // 09h
// 06h: scroll the rectangle up by lines (0 blanks it) filling with attr.
void video_scroll_up(std::uint8_t lines, std::uint8_t attr, std::uint8_t top, std::uint8_t left, std::uint8_t bottom,
                     std::uint8_t right);
// The teletype behaviour behind the console stream: one byte at the cursor.
void video_teletype(std::uint8_t ch);
void video_bell();
void video_set_cursor_shape(std::uint8_t shape);

}  // namespace casepad
