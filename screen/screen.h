// The text-screen toolkit: screen and keyboard primitives, framed boxes,
// saved pop-up windows with a viewport, the line editor and the choice menu.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace casepad {

// Box character sets: top-left, horizontal, top-right, vertical,
// bottom-left, bottom-right (code page 437).
using BoxChars = std::array<std::uint8_t, 6>;
inline constexpr BoxChars single_box{218, 196, 191, 179, 192, 217};
inline constexpr BoxChars double_box{201, 205, 187, 186, 200, 188};

// ---- Primitives ----------------------------------------------------------
// Cell services leave the cursor where it is; positions are not range checked.
void move_cursor(std::int16_t row, std::int16_t col);  // no result
std::int16_t cursor_row();                             // the cursor's row
std::int16_t cursor_col();                             // the cursor's column
std::uint16_t read_cell();                             // the cell at the cursor: character | attribute << 8
// Writes ch in attr into count cells from the cursor on; no result.
void put_char_attr(std::uint8_t ch, std::uint8_t attr, std::int16_t count);
// Blanks the rectangle in attr and puts the cursor at its top left; no result.
void clear_rect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::uint8_t attr);
void clear_screen();        // the whole screen blank in attribute 7, cursor home; no result
void cursor_back();         // one column left, never past column 0; no result
void cursor_advance();      // one column right, never past column 79; no result
std::uint16_t read_key();   // shows the screen, waits; the key word (platform/keys.h)
void beep(std::int16_t n);  // n bells through the console; no result
// Gives count cells from the cursor on the attribute attr, keeping their
// characters, unless they would pass the right edge; no result.
void highlight(std::uint8_t attr, std::int16_t count);
// Blanks columns 0 to 78 of row in attr, then puts the cursor at (row, col); no result.
void clear_line(std::int16_t row, std::int16_t col, std::uint8_t attr);
// Blanks the row in line_attr and writes text from column 1 in text_attr,
// the cursor left where it was; no result.
void show_message_line(std::int16_t row, const char* text, std::uint8_t text_attr, std::uint8_t line_attr);
// Shows the stop-or-continue prompt on row and waits: 0 for Escape, 1 for any other key.
std::int16_t wait_key_prompt(std::int16_t row);
// Clears and frames the rectangle, cursor inside at its top left: 1, or 0
// (nothing drawn) when it is smaller than 4x4 or not on the screen.
std::int16_t draw_box(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                      const BoxChars& box);

// Plain text through the console output stream, at the cursor; no results.
void console_putc(std::uint8_t ch);
void console_write(std::string_view text);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Line editor ---------------------------------------------------------
inline constexpr std::int16_t INPUT_ANY = 0;
inline constexpr std::int16_t INPUT_WHOLE_NUMBER = 1;
inline constexpr std::int16_t INPUT_DECIMAL = 2;

// 0 overtype, 1 insert; shared by every edit, switched by Insert.
std::int16_t insert_mode();
void set_insert_mode(std::int16_t mode);

// text: zero-terminated, room for width + 1 bytes.  Length, or -1 on Escape.
std::int16_t edit_number(char* text, std::int16_t width, std::int16_t input_type);
// Also ends on the extended keys whose scan codes are in end_scans and the
// characters in end_chars (both zero-terminated).  The key word that ended it.
std::uint16_t edit_field(char* text, std::int16_t width, std::int16_t input_type, const char* end_scans,
                         const char* end_chars);

// ---- Saved windows and viewport -----------------------------------------
struct Viewport {
    std::uint16_t top;
    std::uint16_t bottom;
    std::uint16_t left;
    std::uint16_t right;
};

struct SavedWindow {
    SavedWindow* older;
    SavedWindow* newer;
    std::int16_t top, left, bottom, right;
    std::uint8_t* cells;  // character, attribute per cell, row by row
    std::int16_t saved_row, saved_col;
    std::uint16_t prev_top, prev_left, prev_bottom, prev_right;
};

// The newest and the oldest open window; nullptr when none is open.
const SavedWindow* window_stack_top();
const SavedWindow* window_stack_bottom();

// Saves what is under the rectangle, frames it and narrows the viewport to
// its interior: the new top of the stack, or nullptr (nothing changed) when
// it is smaller than 4x4, off the screen, or memory is exhausted.
SavedWindow* open_window(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                         const BoxChars& box);
// Puts back the screen, viewport and cursor of the newest window and frees
// it; nothing when no window is open.  No result.
void close_window();
// The cursor to (row, col) of the viewport, or left alone when that is past
// its bottom or right edge; no result.
void window_goto(std::int16_t row, std::int16_t col);
void set_viewport(std::uint16_t top, std::uint16_t left, std::uint16_t bottom, std::uint16_t right);
// The viewport into the four arguments; no result.
void get_viewport(std::uint16_t& top, std::uint16_t& left, std::uint16_t& bottom, std::uint16_t& right);
// The rectangle's cells into buffer and back (character, attribute, row by
// row); no results.
void save_region(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::uint8_t* buffer);
void restore_region(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                    const std::uint8_t* buffer);

// ---- Choice menu ---------------------------------------------------------
inline constexpr std::int16_t MENU_ESCAPE = -1;
inline constexpr std::int16_t MENU_NO_WINDOW = -2;

// items[0] is the title, items[1..count] the entries.  The chosen item's
// number, MENU_ESCAPE, or MENU_NO_WINDOW when its window cannot be opened.
std::int16_t choose_from_list(std::int16_t count, std::int16_t default_choice, std::int16_t top, std::int16_t left,
                              std::int16_t bottom, std::int16_t right, std::span<const char* const> items);

// The window of a menu of `items` (title first) from row `top`: a row for
// each item, centred on column 40, 2 * half + 1 columns wide or wider where
// an item needs it, so a longer list or name makes the window grow.
struct MenuWindow {
    std::int16_t top, left, bottom, right;
};
MenuWindow menu_window(std::int16_t top, std::int16_t half, std::span<const char* const> items);
// choose_from_list over every item in that window.
std::int16_t choose_from_menu(const MenuWindow& window, std::int16_t default_choice,
                              std::span<const char* const> items);

// Program start state of the toolkit: no windows, whole-screen viewport,
// overtype.  Frees any window still open.
void reset_screen_toolkit();

}  // namespace casepad
