// A text attribute byte as a terminal can show it: CGA colours mapped onto
// the terminal's colour numbers, with what to do when it has fewer colours.
#pragma once

#include <cstdint>

namespace casepad {

enum class ColourMode : std::uint8_t {
    SIXTEEN,  // bright colours are colours 8 to 15
    EIGHT,    // bright foregrounds become bold
    NONE,     // monochrome: a coloured background becomes reverse video
};

// Terminal colour numbers (curses numbering: 1 red, 4 blue), -1 for none.
struct CellColours {
    std::int16_t foreground = -1;
    std::int16_t background = -1;
    bool bold = false;
    bool reverse = false;
    bool blink = false;
};

// The terminal's number for CGA colour 0 to 7 (the CGA has blue at 1 and
// red at 4, the terminal the other way round).
std::int16_t terminal_colour_for_cga(int cga);

// Bits 0-3 foreground (3: bright), 4-6 background, 7 blink.  Attribute 112,
// black on light grey, is shown as reverse video of light grey on black so
// that every terminal draws it as its own inverse.
CellColours colours_for_attribute(std::uint8_t attr, ColourMode mode);

}  // namespace casepad
