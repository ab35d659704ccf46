/*
 * Checks how an attribute byte of the PC text screen becomes terminal colours and flags in each of
 * three colour modes. The low four bits are the foreground, the next three the background and the
 * top bit blinks. An expected result lists foreground, background, bold, reverse and blink in that
 * order, and expect_row compares it with what colours_for_attribute gives.
 */
#include "terminal/attribute_colours.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "support/cases.h"

namespace casepad {
namespace {

// Terminal (curses) colour numbers.
constexpr std::int16_t BLACK = 0, RED = 1, GREEN = 2, YELLOW = 3, BLUE = 4, MAGENTA = 5, CYAN = 6, WHITE = 7;

// An attribute in a colour mode, and the colours it shows as.
using Row = test::Case<std::pair<std::uint8_t, ColourMode>, CellColours>;

void expect_row(const Row& r) { EXPECT_EQ(colours_for_attribute(r.in.first, r.in.second), r.want) << r; }

// CGA has blue in bit 0 and red in bit 2, curses the other way round. So 1 and 4 change places, as
// do 3 and 6, while 0, 2, 5 and 7 stay as they are.
TEST(AttributeColours, CgaNumbersSwapRedAndBlue) {
    const std::array<std::int16_t, 8> expected{BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, YELLOW, WHITE};
    for (int cga = 0; cga < 8; ++cga)
        EXPECT_EQ(terminal_colour_for_cga(cga), expected[static_cast<std::size_t>(cga)]) << cga;
}

TEST(AttributeColours, NormalAndReverse) {
    for (const ColourMode mode : {ColourMode::SIXTEEN, ColourMode::EIGHT}) {
        expect_row({{7, mode}, {WHITE, BLACK, false, false, false}});
        // Black on light grey, as the terminal's own inverse of light grey on black.
        expect_row({{112, mode}, {WHITE, BLACK, false, true, false}});
    }
    // Without colours both numbers are -1, and only the flags tell 112 from 7.
    expect_row({{7, ColourMode::NONE}, {-1, -1, false, false, false}});
    expect_row({{112, ColourMode::NONE}, {-1, -1, false, true, false}});
}

// A bright foreground adds 8 to the translated number and leaves bold off: 0x1E has foreground 14,
// which is CGA 6 plus 8, so YELLOW + 8 on blue.
TEST(AttributeColours, SixteenColours) {
    // clang-format off
    const std::array<Row, 6> rows{{
        {{0x01, ColourMode::SIXTEEN}, {BLUE, BLACK, false, false, false}},
        {{0x04, ColourMode::SIXTEEN}, {RED, BLACK, false, false, false}},
        {{0x14, ColourMode::SIXTEEN}, {RED, BLUE, false, false, false}},
        {{0x41, ColourMode::SIXTEEN}, {BLUE, RED, false, false, false}},
        {{0x1E, ColourMode::SIXTEEN}, {YELLOW + 8, BLUE, false, false, false}},  // yellow on blue
        {{0x3F, ColourMode::SIXTEEN}, {WHITE + 8, CYAN, false, false, false}},
    }};
    // clang-format on
    for (const Row& r : rows) expect_row(r);
}

// With eight colours the bright bit can't go into the number, so 0x1E is plain YELLOW with bold
// set. 0x26 has the same hue without the bright bit and stays unbold.
TEST(AttributeColours, EightColoursShowBrightAsBold) {
    // clang-format off
    const std::array<Row, 4> rows{{
        {{0x0F, ColourMode::EIGHT}, {WHITE, BLACK, true, false, false}},
        {{0x1E, ColourMode::EIGHT}, {YELLOW, BLUE, true, false, false}},
        {{0x09, ColourMode::EIGHT}, {BLUE, BLACK, true, false, false}},
        {{0x26, ColourMode::EIGHT}, {YELLOW, GREEN, false, false, false}},
    }};
    // clang-format on
    for (const Row& r : rows) expect_row(r);
}

// Any background but 0 sets reverse, whatever the foreground: 0x40 does, and 0x00 does not
// although its foreground is black too. Bright and blink keep their own flags beside it.
TEST(AttributeColours, WithoutColoursABackgroundIsReverse) {
    // clang-format off
    const std::array<Row, 5> rows{{
        {{0x00, ColourMode::NONE}, {-1, -1, false, false, false}},
        {{0x0F, ColourMode::NONE}, {-1, -1, true, false, false}},
        {{0x1F, ColourMode::NONE}, {-1, -1, true, true, false}},
        {{0x40, ColourMode::NONE}, {-1, -1, false, true, false}},
        {{0x87, ColourMode::NONE}, {-1, -1, false, false, true}},
    }};
    // clang-format on
    for (const Row& r : rows) expect_row(r);
}

// Bit 7 is not a bright background: 0xC2 is 0x42, green on red, with blink added. 0xF0 is 112 with
// blink, so it keeps the inverse form as well.
TEST(AttributeColours, TheTopBitBlinks) {
    expect_row({{0x87, ColourMode::SIXTEEN}, {WHITE, BLACK, false, false, true}});
    expect_row({{0xF0, ColourMode::EIGHT}, {WHITE, BLACK, false, true, true}});
    expect_row({{0xC2, ColourMode::SIXTEEN}, {GREEN, RED, false, false, true}});
}

}  // namespace
}  // namespace casepad
