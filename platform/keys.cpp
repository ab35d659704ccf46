#include "platform/keys.h"

#include <array>

namespace casepad::kb {

namespace {

// PC/AT scan codes of the US layout, by ASCII code (shifted and unshifted
// characters share their key's scan code).
constexpr std::array<std::uint8_t, 128> make_scan_table() {
    std::array<std::uint8_t, 128> t{};
    const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    const std::uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; rows[r][i] != '\0'; ++i) {
            t[static_cast<unsigned char>(rows[r][i])] = static_cast<std::uint8_t>(first[r] + i);
            t[static_cast<unsigned char>(shifted[r][i])] = static_cast<std::uint8_t>(first[r] + i);
        }
    }
    t[' '] = 0x39;
    t[127] = 0x0E;
    // Control codes: Ctrl+letter carries the letter's key.
    for (int c = 1; c <= 26; ++c) t[c] = t['a' + c - 1];
    t[8] = 0x0E;   // Backspace
    t[9] = 0x0F;   // Tab
    t[10] = 0x1C;  // Enter (line feed)
    t[13] = 0x1C;  // Enter
    t[27] = 0x01;  // Escape
    t[28] = 0x2B;  // Ctrl+Backslash
    t[29] = 0x1B;  // Ctrl+]
    t[30] = 0x07;  // Ctrl+^
    t[31] = 0x0C;  // Ctrl+_
    t[0] = 0x03;   // Ctrl+@
    return t;
}

constexpr auto scan_table = make_scan_table();

}  // namespace

std::uint16_t for_char(unsigned char c) {
    if (c == 127) return BACKSPACE;
    if (c == 10) return ENTER;
    if (c >= 128) return c;
    return static_cast<std::uint16_t>(scan_table[c] << 8 | c);
}

}  // namespace casepad::kb
