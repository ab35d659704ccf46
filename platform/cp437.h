// Code page 437, the PC's character set, in a terminal: Unicode where the
// locale has it, the nearest line-drawing or ASCII form where it has not.
#pragma once

#include <cstdint>

namespace casepad {

// The glyph of a byte as the PC shows it: box drawing, shades, blocks, the
// pictures of the control codes 1 to 31 and 127.  Byte 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte (128 to 255) of a typed non-ASCII character, -1 when code page
// 437 has none.
int cp437_from_unicode(char32_t code_point);

// The terminal's alternate line-drawing set (the VT100 forms curses calls ACS).
enum class AcsGlyph : std::uint8_t {
    NONE,
    ULCORNER,
    URCORNER,
    LLCORNER,
    LRCORNER,
    HLINE,
    VLINE,
    LTEE,
    RTEE,
    TTEE,
    BTEE,
    PLUS,
    CKBOARD,
    BLOCK,
    BULLET,
    DIAMOND,
    DEGREE,
    PLMINUS,
    LEQUAL,
    GEQUAL,
    PI,
    STERLING,
    UARROW,
    DARROW,
    LARROW,
    RARROW,
};

// Where Unicode cannot be shown: the line-drawing glyph, if one is close,
// for terminals that have them, and always a plain ASCII character.
struct NarrowGlyph {
    char ascii;
    AcsGlyph acs;
};

NarrowGlyph cp437_narrow(std::uint8_t byte);

}  // namespace casepad
