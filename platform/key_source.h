// The keyboard service (interrupt 16h): a blocking read of one key word,
// ASCII code in the low byte (0 for an extended key), scan code in the high byte.
#pragma once

#include <cstdint>

namespace casepad {

struct KeySource {
    virtual ~KeySource() = default;
    // Blocks until a key is pressed and returns its key word.
    virtual std::uint16_t next_key() = 0;
};

void set_key_source(KeySource* source);
KeySource* current_key_source();

// Shows the screen, then waits for a key.
std::uint16_t keyboard_wait_key();

// Key words the program itself tests for.
inline constexpr std::uint16_t KEY_ESCAPE = 0x011B;
inline constexpr std::uint16_t KEY_ENTER = 0x1C0D;
inline constexpr std::uint16_t KEY_BACKSPACE = 0x0E08;
inline constexpr std::uint16_t KEY_TAB = 0x0F09;
inline constexpr std::uint16_t KEY_UP = 0x4800;
inline constexpr std::uint16_t KEY_DOWN = 0x5000;
inline constexpr std::uint16_t KEY_LEFT = 0x4B00;
inline constexpr std::uint16_t KEY_RIGHT = 0x4D00;
inline constexpr std::uint16_t KEY_HOME = 0x4700;
inline constexpr std::uint16_t KEY_END = 0x4F00;
inline constexpr std::uint16_t KEY_PAGE_UP = 0x4900;
inline constexpr std::uint16_t KEY_PAGE_DOWN = 0x5100;
inline constexpr std::uint16_t KEY_INSERT = 0x5200;
inline constexpr std::uint16_t KEY_DELETE = 0x5300;
inline constexpr std::uint16_t KEY_CTRL_LEFT = 0x7300;
inline constexpr std::uint16_t KEY_CTRL_RIGHT = 0x7400;
inline constexpr std::uint16_t KEY_F1 = 0x3B00;  // F1..F10 are 0x3B00..0x4400
// A key the keyboard layer does not know: an extended key (ASCII 0) whose
// scan code no key of the program uses, so every screen ignores it.
inline constexpr std::uint16_t KEY_UNKNOWN = 0xFF00;

// The key word a PC keyboard gives for a printable ASCII character or a
// control code (Ctrl+letter), e.g. 'a' -> 0x1E61, '1' -> 0x0231.
std::uint16_t key_word_for_char(unsigned char c);

}  // namespace casepad
