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
void move_cursor(std::int16_t row, std::int16_t col);
std::int16_t cursor_row();
std::int16_t cursor_col();
std::uint16_t read_cell();  // character | attribute << 8
void put_char_attr(std::uint8_t ch, std::uint8_t attr, std::int16_t count);
void clear_rect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                std::uint8_t attr);
void clear_screen();
void cursor_back();
void cursor_advance();
std::uint16_t read_key();
void beep(std::int16_t n);
void highlight(std::uint8_t attr, std::int16_t count);
void clear_line(std::int16_t row, std::int16_t col, std::uint8_t attr);
void show_message_line(std::int16_t row, const char* text, std::uint8_t text_attr,
                       std::uint8_t line_attr);
std::int16_t wait_key_prompt(std::int16_t row);
std::int16_t draw_box(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                      const BoxChars& box);

// Plain text through the console output stream, at the cursor.
void console_putc(std::uint8_t ch);
void console_write(std::string_view text);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Line editor ---------------------------------------------------------
inline constexpr std::int16_t INPUT_ANY = 0;
inline constexpr std::int16_t INPUT_WHOLE_NUMBER = 1;
inline constexpr std::int16_t INPUT_DECIMAL = 2;

// 0 overtype, 1 insert; shared by every edit.
extern std::int16_t insert_mode;

// text: zero-terminated, room for width + 1 bytes.  Length, or -1 on Escape.
std::int16_t edit_number(char* text, std::int16_t width, std::int16_t input_type);
// Also ends on the extended keys whose scan codes are in end_scans and the
// characters in end_chars (both zero-terminated).  The key word that ended it.
std::uint16_t edit_field(char* text, std::int16_t width, std::int16_t input_type,
                         const char* end_scans, const char* end_chars);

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

extern SavedWindow* window_stack_top;
extern SavedWindow* window_stack_bottom;

SavedWindow* open_window(std::int16_t top, std::int16_t left, std::int16_t bottom,
                         std::int16_t right, const BoxChars& box);
void close_window();
void window_goto(std::int16_t row, std::int16_t col);
void set_viewport(std::uint16_t top, std::uint16_t left, std::uint16_t bottom, std::uint16_t right);
void get_viewport(std::uint16_t& top, std::uint16_t& left, std::uint16_t& bottom,
                  std::uint16_t& right);
void save_region(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                 std::uint8_t* buffer);
void restore_region(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                    const std::uint8_t* buffer);

// ---- Choice menu ---------------------------------------------------------
inline constexpr std::int16_t MENU_ESCAPE = -1;
inline constexpr std::int16_t MENU_NO_WINDOW = -2;

// items[0] is the title, items[1..count] the entries.
std::int16_t choose_from_list(std::int16_t count, std::int16_t default_choice, std::int16_t top,
                              std::int16_t left, std::int16_t bottom, std::int16_t right,
                              std::span<const char* const> items);

// Program start state of the toolkit: no windows, whole-screen viewport,
// overtype.  Frees any window still open.
void reset_screen_toolkit();

}  // namespace casepad
