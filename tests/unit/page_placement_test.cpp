// Where a page lands on its sheet: true size, centred, inside the margins,
// scaled down whole only where the sheet is too small.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pdf/page_placement.h"

namespace casepad::test {
namespace {

constexpr double LETTER_W = 612, LETTER_H = 792;
constexpr double A4_W = 595.276, A4_H = 841.89;
constexpr double A5_W = 419.528, A5_H = 595.276;

Paper sheet(double w, double h) { return Paper{"", w, h}; }
Paper sheet(double w, double h, double l, double r, double t, double b) { return Paper{"", w, h, l, r, t, b, true}; }

// A Master Clue page as the printers lay it out: lines 3 to 44 of 12 points.
constexpr InkBox MASTER_CLUE{0, 36, BLOCK_WIDTH, 540};
constexpr InkBox NO_INK{};

struct Case {
    const char* name;
    Paper paper;
    InkBox ink;
    Placement expected;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const Case CASES[] = {
    // 7.9 inches of line on 8.5: 0.3 inch either side.
    {"letter_centred_true_size", sheet(LETTER_W, LETTER_H), MASTER_CLUE, {21.6, 0, 1}},
    {"a4_centred_true_size", sheet(A4_W, A4_H), MASTER_CLUE, {(A4_W - BLOCK_WIDTH) / 2, 0, 1}},
    // A left margin wider than the centring leaves moves the block in.
    {"wide_left_margin_moves_it_right", sheet(A4_W, A4_H, 20, 4, 0, 0), MASTER_CLUE, {20, 0, 1}},
    {"wide_right_margin_moves_it_left", sheet(A4_W, A4_H, 0, 20, 0, 0), MASTER_CLUE, {A4_W - 20 - BLOCK_WIDTH, 0, 1}},
    // A top margin below the text's half inch changes nothing; a deeper one
    // brings the first line of ink down to it.
    {"shallow_top_margin_keeps_the_place", sheet(LETTER_W, LETTER_H, 18, 18, 30, 18), MASTER_CLUE, {21.6, 0, 1}},
    {"deep_top_margin_moves_it_down", sheet(LETTER_W, LETTER_H, 18, 18, 50, 18), MASTER_CLUE, {21.6, 14, 1}},
    // Too narrow for 79 columns inside 12-point edges: scaled to the room.
    {"a5_scaled_to_its_width", printable_paper(sheet(A5_W, A5_H)), MASTER_CLUE,
     {12, 0, (A5_W - 24) / BLOCK_WIDTH}},
    // A label four inches wide and three long: the height between the
    // margins decides, and the ink's top comes down to the top margin.
    {"short_sheet_scaled_to_its_height", sheet(288, 216, 12, 12, 18, 18), MASTER_CLUE,
     {(288 - BLOCK_WIDTH * 180.0 / 504) / 2, 18 - 36 * 180.0 / 504, 180.0 / 504}},
    {"no_ink_stands_at_the_top", sheet(LETTER_W, LETTER_H), NO_INK, {21.6, 0, 1}},
};
// clang-format on

class Placements : public ::testing::TestWithParam<Case> {};

TEST_P(Placements, AsExpected) {
    const Case& c = GetParam();
    const Placement got = place_page(c.paper, c.ink);
    EXPECT_NEAR(got.x0, c.expected.x0, 1e-6);
    EXPECT_NEAR(got.y0, c.expected.y0, 1e-6);
    EXPECT_NEAR(got.scale, c.expected.scale, 1e-9);
    // Whatever the sheet, the ink lies inside its margins.
    EXPECT_GE(got.x0 + got.scale * c.ink.left, c.paper.left - 1e-6);
    EXPECT_LE(got.x0 + got.scale * std::max(c.ink.right, BLOCK_WIDTH), c.paper.width - c.paper.right + 1e-6);
    if (c.ink.top < c.ink.bottom) {
        EXPECT_GE(got.y0 + got.scale * c.ink.top, c.paper.top - 1e-6);
        EXPECT_LE(got.y0 + got.scale * c.ink.bottom, c.paper.height - c.paper.bottom + 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Placements, ::testing::ValuesIn(CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct MarginCase {
    const char* name;
    Paper paper;
    double side, top;  // the margins printable_paper gives
};
void PrintTo(const MarginCase& c, std::ostream* os) { *os << c.name; }

constexpr double NAN_MARGIN = std::numeric_limits<double>::quiet_NaN();

// clang-format off
const MarginCase MARGIN_CASES[] = {
    {"unknown_gives_a_laser_printers_edge", sheet(A4_W, A4_H), 12, 18},
    {"known_are_kept", sheet(A4_W, A4_H, 5, 5, 7, 7), 5, 7},
    // Margins that make no sense: a laser printer's edge, as for none.
    {"wider_than_the_sheet_give_a_laser_printers_edge", sheet(A4_W, A4_H, 400, 400, 7, 7), 12, 18},
    {"taller_than_the_sheet_give_a_laser_printers_edge", sheet(A4_W, A4_H, 5, 5, 500, 500), 12, 18},
    {"negative_give_a_laser_printers_edge", sheet(A4_W, A4_H, -3, 5, 7, 7), 12, 18},
    {"not_a_number_gives_a_laser_printers_edge", sheet(A4_W, A4_H, NAN_MARGIN, 5, 7, 7), 12, 18},
    {"a_sheet_smaller_than_the_edges_gets_none", sheet(20, 30), 0, 0},
};
// clang-format on

class Margins : public ::testing::TestWithParam<MarginCase> {};

TEST_P(Margins, UsableMargins) {
    const MarginCase& c = GetParam();
    const Paper got = printable_paper(c.paper);
    EXPECT_TRUE(got.margins_known);
    EXPECT_EQ(got.width, c.paper.width);
    EXPECT_EQ(got.height, c.paper.height);
    EXPECT_DOUBLE_EQ(got.left, c.side);
    EXPECT_DOUBLE_EQ(got.right, c.side);
    EXPECT_DOUBLE_EQ(got.top, c.top);
    EXPECT_DOUBLE_EQ(got.bottom, c.top);
}

INSTANTIATE_TEST_SUITE_P(Table, Margins, ::testing::ValuesIn(MARGIN_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace casepad::test
