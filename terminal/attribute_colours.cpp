/*
 * Splits the attribute byte once, then lets the mode choose: monochrome leaves both colours at -1
 * and uses bold and reverse, the others look colours up in the table.
 */
#include "terminal/attribute_colours.h"

#include <array>

namespace casepad {

namespace {
// Each entry swaps bits 0 and 2 of its index: 3 (011) gives 6 (110), and 6 gives 3.
constexpr std::array<std::int16_t, 8> cga_to_terminal{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::int16_t LIGHT_GREY = 7;
constexpr std::int16_t BLACK = 0;
}  // namespace

std::int16_t terminal_colour_for_cga(int cga) { return cga_to_terminal[static_cast<std::size_t>(cga & 7)]; }

CellColours colours_for_attribute(std::uint8_t attr, ColourMode mode) {
    const int fore = attr & 0x0F;
    const int back = (attr >> 4) & 0x07;
    CellColours c;
    c.blink = (attr & 0x80) != 0;
    if (mode == ColourMode::NONE) {
        c.bold = (fore & 8) != 0;
        c.reverse = back != 0;
        return c;
    }
    // Blink is masked off, so 0xF0 matches too.
    if ((attr & 0x7F) == 0x70) {
        c.foreground = LIGHT_GREY;
        c.background = BLACK;
        c.reverse = true;
        return c;
    }
    c.foreground = terminal_colour_for_cga(fore & 7);
    c.background = terminal_colour_for_cga(back);
    if (fore & 8) {
        if (mode == ColourMode::SIXTEEN) {
            c.foreground = static_cast<std::int16_t>(c.foreground + 8);
        } else {
            c.bold = true;
        }
    }
    return c;
}

}  // namespace casepad
