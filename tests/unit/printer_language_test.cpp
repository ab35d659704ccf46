// The printer interpreter: driver bytes in, pages of positioned characters out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/printer_language.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

using Page = std::vector<PrintedGlyph>;

// A character on the 1/6-inch line grid.
PrintedGlyph at(int line, int column, char32_t cp) {
    // y counts in 1/720 inch, as the line spacing cases show: ESC 0 (1/8 inch) moves by 90 and ESC
    // 2 (1/6 inch) by 120. Cases with any other spacing have to write their y directly instead of
    // using this helper.
    return PrintedGlyph{line * LINE_PITCH, static_cast<std::int16_t>(column), cp};
}

// Each string in writes is one printer_feed call on the same state, so a case that cuts an escape
// sequence between two strings checks that a half-read sequence survives until the next call.
std::vector<Page> interpret(PrinterLanguage language, const std::vector<std::string>& writes) {
    PrinterState state = printer_start(language);
    for (const std::string& w : writes) {
        printer_feed(state, reinterpret_cast<const std::uint8_t*>(w.data()), w.size());
    }
    // Ends the input before the pages are read, as many cases leave their last page without a form
    // feed.
    printer_finish(state);
    std::vector<Page> pages;
    // Only the glyphs are kept; a page's paper number is dropped here and checked by a test of its
    // own below.
    for (const PrintedPage& p : state.done) pages.push_back(p.glyphs);
    return pages;
}

// Builds a string from byte values, keeping zeros: b({16, 39, 0}) is three bytes long, where a
// string made from a plain literal would stop at the zero.
std::string b(std::initializer_list<int> bytes) {
    std::string s;
    for (const int v : bytes) s.push_back(static_cast<char>(v));
    return s;
}

struct Case {
    const char* name;
    PrinterLanguage language;
    // One element for each feed call; where the cuts fall is part of what is tested.
    std::vector<std::string> writes;
    // Glyphs in the order they were printed, not sorted by place: "ABC\rxy" expects A, B, C and
    // then x and y at columns 0 and 1 again. An empty list means that no page comes out.
    std::vector<Page> pages;
};

// Kept apart from what follows it, since a hex escape takes in every hex digit after it: in
// "\x1bE" the E would become part of the number. The constants below and the case table are built
// from this one, so it has to stay above them.
const std::string ESC = "\x1b";
// Reset, then tab stops at 16 and 39, with the zero ending the list. In "a\tb\tc\td" the c lands
// on 39 and leaves the column at 40; no stop remains, so the last tab moves nothing and d prints
// at 40.
const std::string EPSON_TABS = ESC + "@" + ESC + "D" + b({16, 39, 0});
const std::string HP_SETUP = ESC + "E" + ESC + "&l2A" + ESC + "&l0O" + ESC + "&l6D" + ESC + "&l0E" + ESC + "&l66F";

std::string lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

// clang-format off
const Case cases[] = {
    {"lines_and_columns", PrinterLanguage::PLAIN_TEXT, {"AB\r\n C"}, {{at(0, 0, 'A'), at(0, 1, 'B'), at(1, 1, 'C')}}},
    {"cr_without_lf_prints_over_the_line", PrinterLanguage::PLAIN_TEXT, {"ABC\rxy"},
     {{at(0, 0, 'A'), at(0, 1, 'B'), at(0, 2, 'C'), at(0, 0, 'x'), at(0, 1, 'y')}}},
    {"plain_lf_keeps_the_column", PrinterLanguage::PLAIN_TEXT, {"AB\nC"},
     {{at(0, 0, 'A'), at(0, 1, 'B'), at(1, 2, 'C')}}},
    {"epson_lf_returns_the_carriage", PrinterLanguage::ESC_P, {"AB\nC"},
     {{at(0, 0, 'A'), at(0, 1, 'B'), at(1, 0, 'C')}}},
    {"epson_tab_stops_from_the_set_up", PrinterLanguage::ESC_P, {EPSON_TABS + "a\tb\tc\td"},
     {{at(0, 0, 'a'), at(0, 16, 'b'), at(0, 39, 'c'), at(0, 40, 'd')}}},
    {"epson_tab_from_a_stop_goes_to_the_next", PrinterLanguage::ESC_P, {EPSON_TABS + "\t\tx"},
     {{at(0, 39, 'x')}}},
    {"epson_reset_restores_tabs_every_8", PrinterLanguage::ESC_P, {ESC + "D" + b({5, 0}) + ESC + "@\tx"},
     {{at(0, 8, 'x')}}},
    {"tab_stops_split_across_writes", PrinterLanguage::ESC_P, {ESC + "@" + ESC, "D" + b({16}), b({39, 0}) + "\tx"},
     {{at(0, 16, 'x')}}},
    {"plain_tabs_every_8", PrinterLanguage::PLAIN_TEXT, {"a\tb\t\tc"},
     {{at(0, 0, 'a'), at(0, 8, 'b'), at(0, 24, 'c')}}},
    {"form_feed_ends_the_page", PrinterLanguage::ESC_P, {"A\r\n\fB"}, {{at(0, 0, 'A')}, {at(0, 0, 'B')}}},
    {"form_feed_on_a_blank_sheet_gives_no_page", PrinterLanguage::PCL, {"\f\fA\f\f"}, {{at(3, 0, 'A')}}},
    {"epson_line_spacing", PrinterLanguage::ESC_P, {ESC + "0A\nB" + ESC + "2\nC" + ESC + "3" + b({60}) + "\nD"},
     {{{0, 0, 'A'}, {90, 0, 'B'}, {210, 0, 'C'}, {450, 0, 'D'}}}},
    {"epson_form_is_66_lines", PrinterLanguage::ESC_P, {ESC + "@A" + lines(66) + "B"}, {{at(0, 0, 'A')}, {at(0, 0, 'B')}}},
    {"plain_form_is_66_lines", PrinterLanguage::PLAIN_TEXT, {"A" + lines(65) + "B" + lines(1) + "C"},
     {{at(0, 0, 'A'), at(65, 0, 'B')}, {at(0, 0, 'C')}}},
    {"hp_reset_alone_leaves_the_half_inch_top_margin", PrinterLanguage::PCL, {ESC + "EA"}, {{at(3, 0, 'A')}}},
    {"hp_set_up_top_margin_0_and_66_lines", PrinterLanguage::PCL, {HP_SETUP + "A" + lines(65) + "B" + lines(1) + "C"},
     {{at(0, 0, 'A'), at(65, 0, 'B')}, {at(0, 0, 'C')}}},
    {"pcl_combined_parameters", PrinterLanguage::PCL, {ESC + "E" + ESC + "&l0o8d0E" + "A\r\nB"},
     {{{0, 0, 'A'}, {90, 0, 'B'}}}},
    {"pcl_cursor_column", PrinterLanguage::PCL, {HP_SETUP + ESC + "&a10C" + "x"}, {{at(0, 10, 'x')}}},
    {"epson_unknown_escape_skipped", PrinterLanguage::ESC_P, {ESC + "~A" + ESC + "!" + b({8}) + "B"},
     {{at(0, 0, 'A'), at(0, 1, 'B')}}},
    {"epson_bit_image_data_skipped", PrinterLanguage::ESC_P, {ESC + "K" + b({3, 0}) + "xyzA"}, {{at(0, 0, 'A')}}},
    {"pcl_unknown_escapes_skipped", PrinterLanguage::PCL, {HP_SETUP + ESC + "(s3B" + ESC + "*c100A" + ESC + "9A"},
     {{at(0, 0, 'A')}}},
    {"pcl_raster_data_skipped", PrinterLanguage::PCL, {HP_SETUP + ESC + "*b3W" + "XYZQ"}, {{at(0, 0, 'Q')}}},
    {"pcl_sequence_split_across_writes", PrinterLanguage::PCL, {HP_SETUP + ESC + "*b", "2WXY", "Q"},
     {{at(0, 0, 'Q')}}},
    {"plain_escape_and_its_byte_skipped", PrinterLanguage::PLAIN_TEXT, {ESC + "xA"}, {{at(0, 0, 'A')}}},
    {"controls_print_nothing", PrinterLanguage::PLAIN_TEXT, {b({0, 7, 14, 15, 18, 20, 24, 127}) + "A"},
     {{at(0, 0, 'A')}}},
    {"backspace", PrinterLanguage::PLAIN_TEXT, {"AB\b_"}, {{at(0, 0, 'A'), at(0, 1, 'B'), at(0, 1, '_')}}},
    {"code_page_437", PrinterLanguage::PLAIN_TEXT, {b({179, 219, 0x82})}, {{at(0, 0, U'\u2502'), at(0, 1, U'\u2588'), at(0, 2, U'\u00e9')}}},
    {"epson_wraps_at_80_columns", PrinterLanguage::ESC_P, {std::string(80, ' ') + "A"}, {{at(1, 0, 'A')}}},
    {"pcl_drops_what_falls_off_the_line", PrinterLanguage::PCL, {HP_SETUP + std::string(80, ' ') + "A\r\nB"},
     {{at(1, 0, 'B')}}},
    {"nothing_printed_no_page", PrinterLanguage::PLAIN_TEXT, {"\r\n   \r\n"}, {}},
};
// clang-format on

class Interpreter : public ::testing::TestWithParam<Case> {};

TEST_P(Interpreter, BytesGiveThesePages) {
    const Case& c = GetParam();
    // Compares whole glyph lists, so a wrong order fails as well as a wrong place or character.
    EXPECT_EQ(interpret(c.language, c.writes), c.pages);
}

INSTANTIATE_TEST_SUITE_P(Table, Interpreter, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique in the table.
                             return std::string(param_info.param.name);
                         });

TEST(InterpreterPages, HpPaperSizeGoesWithThePage) {
    PrinterState state = printer_start(PrinterLanguage::PCL);
    // The capital A ends the paper command, so the B after it is printed text. The new size
    // arrives after the first form feed and so belongs to the second page alone.
    const std::string bytes = HP_SETUP + "A\f" + ESC + "&l26AB\f";
    printer_feed(state, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    printer_finish(state);
    // Stops the test here if a page is absent, since the next lines index into the list.
    ASSERT_EQ(state.done.size(), 2u);
    EXPECT_EQ(state.done[0].paper, 2);
    EXPECT_EQ(state.done[1].paper, 26);
    PrinterState plain = printer_start(PrinterLanguage::PLAIN_TEXT);
    printer_feed(plain, reinterpret_cast<const std::uint8_t*>("A"), 1);
    printer_finish(plain);
    ASSERT_EQ(plain.done.size(), 1u);
    EXPECT_EQ(plain.done[0].paper, PCL_PAPER_DEFAULT);
}

// The drivers' golden pages: every driver's page, interpreted, reads as the
// Plain driver's page reads, line for line.
std::vector<std::string> page_text(const PrintedPage& page) {
    std::vector<std::string> rows;
    for (const PrintedGlyph& g : page.glyphs) {
        // A y off the grid would be rounded down by the division below and could pass for the
        // right row.
        EXPECT_EQ(g.y % LINE_PITCH, 0);
        const auto row = static_cast<std::size_t>(g.y / LINE_PITCH);
        // Rows that were skipped become empty strings, while blank lines after the last printed
        // one leave no row at all.
        if (rows.size() <= row) rows.resize(row + 1);
        std::string& text = rows[row];
        // Spaces give no glyphs, so gaps are filled in here: a glyph at column 5 of an empty row
        // makes it six characters long, five of them blanks.
        if (text.size() <= static_cast<std::size_t>(g.column)) text.resize(static_cast<std::size_t>(g.column) + 1, ' ');
        // The box-drawing bar is read as '|', so pages that draw their rules with either character
        // compare equal. A second glyph in the same cell replaces the first.
        text[static_cast<std::size_t>(g.column)] = g.code_point == U'\u2502' ? '|' : static_cast<char>(g.code_point);
    }
    return rows;
}

struct Golden {
    const char* driver;
    PrinterLanguage language;
    // Sent once, ahead of both copies of the page.
    std::string start;
};

TEST(InterpreterPages, EveryDriversPageReadsAsThePlainPage) {
    // What the print run sends before the first page.
    const std::string epson_start = ESC + "@" + ESC + "2" + ESC + "D" + b({16, 39, 56, 78, 0});
    // The screen pages are read as plain text, where nothing tells the interpreter of a page end;
    // hence their separate check below.
    const Golden drivers[] = {{"epson", PrinterLanguage::ESC_P, epson_start},
                              {"hp", PrinterLanguage::PCL, HP_SETUP},
                              {"plain", PrinterLanguage::PLAIN_TEXT, ""},
                              {"screen", PrinterLanguage::PLAIN_TEXT, ""}};
    for (const char* game : {"clue", "master_clue"}) {
        const std::string fixtures = std::string(CASEPAD_FIXTURES) + "/page_";
        PrinterState plain = printer_start(PrinterLanguage::PLAIN_TEXT);
        const std::string plain_page = read_file(fixtures + "plain_" + game + ".bin");
        ASSERT_FALSE(plain_page.empty());
        printer_feed(plain, reinterpret_cast<const std::uint8_t*>(plain_page.data()), plain_page.size());
        // Checked without printer_finish, so the page's own line feeds must have completed the
        // form.
        ASSERT_EQ(plain.done.size(), 1u) << "the Plain page fills one 66-line form";
        const std::vector<std::string> expected = page_text(plain.done[0]);
        // Pins the reference itself, so that the drivers are not compared with an empty or
        // shortened page. The std::string makes this a comparison of text, not of pointers.
        ASSERT_EQ(expected.size(), std::string(game) == "clue" ? 36u : 45u);
        for (const Golden& d : drivers) {
            SCOPED_TRACE(std::string(d.driver) + " " + game);
            const std::string page = read_file(fixtures + d.driver + "_" + game + ".bin");
            // The page goes in twice to show that the second copy starts at the top of a new sheet
            // with the settings still in force.
            const std::string bytes = d.start + page + page;
            PrinterState state = printer_start(d.language);
            printer_feed(state, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            printer_finish(state);
            if (std::string(d.driver) == "screen") {
                // No page end: the second page runs on below the first.
                ASSERT_FALSE(state.done.empty());
                std::vector<std::string> first = page_text(state.done[0]);
                // Cuts off the rows of the second copy that share this form: for clue, rows 0 to
                // 35 are kept and the rest dropped.
                first.resize(expected.size());
                EXPECT_EQ(first, expected);
                continue;
            }
            // Exactly two: the finish after the last page end must not add a blank third.
            ASSERT_EQ(state.done.size(), 2u);
            EXPECT_EQ(page_text(state.done[0]), expected);
            // Compares the pages themselves, not their text, so differences that page_text evens
            // out still show.
            EXPECT_EQ(state.done[1], state.done[0]);
        }
    }
}

}  // namespace
}  // namespace casepad::test
