// Key words, the one vocabulary of keys: the 16-bit value of a key press as
// the PC keyboard gives it, the character in the low byte (0 for an extended
// key) and the scan code in the high byte.  In a namespace of their own, kb,
// so that they never meet curses' KEY_* macros.
#pragma once

#include <cstdint>

namespace casepad::kb {

// The keys the program itself tests for or the terminal produces.
inline constexpr std::uint16_t ESCAPE = 0x011B;
inline constexpr std::uint16_t ENTER = 0x1C0D;
inline constexpr std::uint16_t BACKSPACE = 0x0E08;
inline constexpr std::uint16_t TAB = 0x0F09;
inline constexpr std::uint16_t CTRL_C = 0x2E03;  // the terminal turns it into the break
inline constexpr std::uint16_t UP = 0x4800;
inline constexpr std::uint16_t DOWN = 0x5000;
inline constexpr std::uint16_t LEFT = 0x4B00;
inline constexpr std::uint16_t RIGHT = 0x4D00;
inline constexpr std::uint16_t HOME = 0x4700;
inline constexpr std::uint16_t END = 0x4F00;
inline constexpr std::uint16_t PAGE_UP = 0x4900;
inline constexpr std::uint16_t PAGE_DOWN = 0x5100;
inline constexpr std::uint16_t INSERT = 0x5200;
inline constexpr std::uint16_t DELETE = 0x5300;
inline constexpr std::uint16_t CTRL_LEFT = 0x7300;
inline constexpr std::uint16_t CTRL_RIGHT = 0x7400;
inline constexpr std::uint16_t F1 = 0x3B00;
// A key the program does not know: an extended key whose scan code no key
// of the program uses, so every screen ignores it.
inline constexpr std::uint16_t UNKNOWN = 0xFF00;

// The character of a key word: its ASCII code, 0 for an extended key.
constexpr std::uint8_t character(std::uint16_t key) { return static_cast<std::uint8_t>(key & 0xFF); }
// The scan code of a key word: which key of the keyboard was pressed.
constexpr std::uint8_t scan_code(std::uint16_t key) { return static_cast<std::uint8_t>(key >> 8); }
// Whether the key types the Escape character (Escape itself, or Ctrl+[).
constexpr bool is_escape(std::uint16_t key) { return character(key) == character(ESCAPE); }

// F1 to F10 (n = 1..10); their scan codes follow one another.
constexpr std::uint16_t function_key(int n) { return static_cast<std::uint16_t>(F1 + (n - 1) * 0x100); }

// The key word a PC keyboard (US layout) gives for a printable ASCII
// character or a control code (Ctrl+letter), e.g. 'a' -> 0x1E61, '1' ->
// 0x0231.  Bytes beyond ASCII come with no scan code.
std::uint16_t for_char(unsigned char c);

}  // namespace casepad::kb
