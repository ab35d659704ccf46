// A CUPS destination's default media as the sheet the PDF is laid out on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "printers/cups_paper.h"

namespace casepad {
namespace {

// A destination's media beside the sheet expected from it. The expectations are in points, 72 to
// the inch, so a width of 21590 becomes 21590 * 72 / 2540 = 612.
struct PaperCase {
    const char* name;
    CupsMediaSize size;  // hundredths of a millimetre
    bool sheet;          // a sheet at all, else the system's paper
    // Right and bottom have no column here, because the test works them out from the media size.
    double width, height, left, top;
    // Not the same as zero margins: the borderless row has zeros that are known, the row without
    // margins has none to know.
    bool margins_known;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

class DestinationPaper : public ::testing::TestWithParam<PaperCase> {};

TEST_P(DestinationPaper, InPointsWithItsMargins) {
    const PaperCase& c = GetParam();
    const std::optional<Paper> paper = cups_paper(c.size);
    // A mismatch has to end the test, since the checks further down dereference the result.
    ASSERT_EQ(paper.has_value(), c.sheet);
    if (!paper) return;
    EXPECT_EQ(paper->name, std::string(c.size.name));
    EXPECT_NEAR(paper->width, c.width, 0.01);
    EXPECT_NEAR(paper->height, c.height, 0.01);
    EXPECT_EQ(paper->margins_known, c.margins_known);
    // With unknown margins the left and top columns of the row are fillers and are not compared.
    if (!c.margins_known) return;
    EXPECT_NEAR(paper->left, c.left, 0.01);
    EXPECT_NEAR(paper->top, c.top, 0.01);
    // 72.0 keeps the sum in floating point: a bottom margin of 423 is 11.99 points, where integer
    // division would give 11.
    EXPECT_NEAR(paper->right, c.size.right * 72.0 / 2540, 0.01);
    EXPECT_NEAR(paper->bottom, c.size.bottom * 72.0 / 2540, 0.01);
}

// Margins are given as left, right, top, bottom. The two rows with oversized margins fail by their
// sum: 11000 + 11000 is 22000 against a width of 21590, and 14000 + 14000 is 28000 against a
// height of 27940.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationPaper,
    ::testing::Values(
        // A driverless printer's Letter with its quarter-inch margins.
        PaperCase{"letter", {"na_letter_8.5x11in", 21590, 27940, 635, 635, 635, 635}, true, 612, 792, 18, 18, true},
        // A PPD's A4 and its imageable area, margins of their own each side.
        PaperCase{"a4_from_a_ppd",
                  {"iso_a4_210x297mm", 21000, 29700, 340, 340, 635, 423},
                  true,
                  595.28,
                  841.89,
                  9.64,
                  18,
                  true},
        PaperCase{"borderless", {"iso_a4_210x297mm", 21000, 29700, 0, 0, 0, 0}, true, 595.28, 841.89, 0, 0, true},
        // Margins not given: the sheet alone.
        PaperCase{"no_margins_given", {"iso_a5_148x210mm", 14800, 21000}, true, 419.53, 595.28, 0, 0, false},
        // Nothing that is a sheet: the system's paper instead.
        PaperCase{"no_media", {"", 21590, 27940, 635, 635, 635, 635}, false, 0, 0, 0, 0, false},
        PaperCase{"no_size", {"na_letter_8.5x11in"}, false, 0, 0, 0, 0, false},
        PaperCase{"a_roll", {"roll_max_36x3000in", 91440, 7620000, 0, 0, 0, 0}, false, 0, 0, 0, 0, false},
        PaperCase{"margins_wider_than_the_sheet",
                  {"na_letter_8.5x11in", 21590, 27940, 11000, 11000, 635, 635},
                  false,
                  0,
                  0,
                  0,
                  0,
                  false},
        PaperCase{"margins_taller_than_the_sheet",
                  {"na_letter_8.5x11in", 21590, 27940, 635, 635, 14000, 14000},
                  false,
                  0,
                  0,
                  0,
                  0,
                  false},
        // Margins whose sum is past any int: no sheet, and no overflow.
        PaperCase{"margins_past_an_int",
                  {"na_letter_8.5x11in", 21590, 27940, 2000000000, 2000000000, 635, 635},
                  false,
                  0,
                  0,
                  0,
                  0,
                  false}),
    [](const ::testing::TestParamInfo<PaperCase>& param_info) { return std::string(param_info.param.name); });

// Whether the paper the user named is one the destination lists.
struct ListedCase {
    // Also becomes part of the test's name, so it may hold just letters, digits and underscores
    // and must be unique in the suite.
    const char* name;
    const char* media;
    std::vector<std::string> supported;
    // Also true when there is nothing to judge by: an empty list, or a name that carries no size.
    bool listed;
};
void PrintTo(const ListedCase& c, std::ostream* os) { *os << c.name; }

class MediaListed : public ::testing::TestWithParam<ListedCase> {};

// The size match has to allow for rounding: Letter is 21590 by 27940 in hundredths of a
// millimetre, while 216x279mm is 21600 by 27900. The custom range includes its upper end and needs
// both ends listed.
TEST_P(MediaListed, ByNameSizeOrCustomRange) {
    const ListedCase& c = GetParam();
    EXPECT_EQ(cups_media_listed(c.media, c.supported), c.listed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, MediaListed, ::testing::Values(
    ListedCase{"same_name", "na_legal_8.5x14in", {"na_letter_8.5x11in", "na_legal_8.5x14in"}, true},
    ListedCase{"name_in_another_case", "NA_LEGAL_8.5X14IN", {"na_legal_8.5x14in"}, true},
    ListedCase{"letter_only", "na_legal_8.5x14in", {"na_letter_8.5x11in"}, false},
    ListedCase{"same_size_other_name", "iso_a4_210x297mm", {"om_a4-office_210x297mm"}, true},
    ListedCase{"inches_against_millimetres", "na_letter_8.5x11in", {"om_letter_216x279mm"}, true},
    ListedCase{"within_the_custom_range", "na_legal_8.5x14in", {"na_letter_8.5x11in", "custom_min_3x5in", "custom_max_8.5x14in"}, true},
    ListedCase{"past_the_custom_range", "na_ledger_11x17in", {"custom_min_3x5in", "custom_max_8.5x14in"}, false},
    ListedCase{"only_one_end_of_a_range", "na_legal_8.5x14in", {"custom_max_8.5x14in"}, false},
    ListedCase{"nothing_listed", "na_legal_8.5x14in", {}, true},
    ListedCase{"a_name_without_a_size", "Legal", {"na_letter_8.5x11in"}, true}));
// clang-format on

TEST(MediaDimensions, FromTheSelfDescribingName) {
    // Has to hold before the lines below dereference the result.
    ASSERT_TRUE(cups_media_dimensions("na_letter_8.5x11in").has_value());
    // Inches count 2540 and millimetres 100, so 8.5 gives 21590 and 210 gives 21000.
    EXPECT_EQ(cups_media_dimensions("na_letter_8.5x11in")->width, 21590);
    EXPECT_EQ(cups_media_dimensions("na_letter_8.5x11in")->length, 27940);
    EXPECT_EQ(cups_media_dimensions("iso_a4_210x297mm")->width, 21000);
    // Each name breaks the pattern in its own way: empty, no size, no unit, one dimension, an
    // empty width, a zero width, and a unit with letters after it.
    for (const char* none :
         {"", "letter", "na_letter_8.5x11", "na_x_8.5in", "na_x_x11in", "na_x_0x11in", "na_x_8.5x11inch"}) {
        EXPECT_FALSE(cups_media_dimensions(none).has_value()) << none;
    }
}

TEST(MediaListShown, EachSizesOwnName) {
    EXPECT_EQ(cups_media_list_shown({"na_letter_8.5x11in", "iso_a4_210x297mm"}), "letter, a4");
    // The two ends of the custom range are shown as one entry.
    EXPECT_EQ(cups_media_list_shown({"na_letter_8.5x11in", "custom_min_3x5in", "custom_max_8.5x14in"}),
              "letter, custom sizes");
}

}  // namespace
}  // namespace casepad
