// Whole-program runs: the main menu, the notebook type and the page count.
#include <cstring>
#include <string>

#include "shell/notebook.h"
#include "program/print_run_support.h"
#include "support/cases.h"

namespace casepad::test {
namespace {

const std::string WHOLE_NUMBER_COMPLAINT = " Enter a positive whole number without commas.";

// The main menu at its first key, with the settings at their defaults.
ScreenModel expected_main_menu() {
    ScreenModel s = blank_screen();
    put_text(s, 0, 0, std::string(79, ' '), ATTR_REVERSE);  // column 79 stays normal
    put_text(s, 5, 28, "Print Detective Notebook");
    put_text(s, 23, 1, "Notebook: Master Clue     Copies: 1");
    // The menu window, rows 10 to 20, columns 26 to 54, with its title in the top line.
    put_text(s, 10, 26, std::string("\xc9").append(27, '\xcd') + "\xbb");
    for (int row = 11; row <= 19; ++row) {
        put_text(s, row, 26, "\xba");
        put_text(s, row, 54, "\xba");
    }
    put_text(s, 20, 26, std::string("\xc8").append(27, '\xcd') + "\xbc");
    put_text(s, 10, 33, "PRINT CASEPAD");  // (27 - 13) / 2 = 7 columns in
    put_text(s, 12, 28, "  1  Print Notebook");
    put_text(s, 13, 28, "  2  Pick Notebook Type");
    put_text(s, 14, 28, "  3  Set Number of Pages");
    put_text(s, 15, 28, "  4  Printer Setup");
    put_attr(s, 12, 27, 26, ATTR_REVERSE);  // the bar on entry 1, all but the last inside column
    put_text(s, 17, 28, "Number of Choice");
    put_text(s, 17, 45, "1", ATTR_REVERSE);
    s.cursor_row = 17;
    s.cursor_col = 45;
    return s;
}

class MainMenu : public ProgramTest {};

TEST_F(MainMenu, FirstScreenShowsTheDefaultsAndTheMenuCellByCell) {
    run({kb::ENTER});
    EXPECT_EQ(screen_differences(screen_at(1), expected_main_menu()), "");
    EXPECT_EQ(row_text(screen_at(1), 23), status_line("Master Clue", 1));
}

TEST_F(MainMenu, EscapeClearsTheScreenAndEndsWithStatusZero) {
    EXPECT_EQ(run({kb::ENTER, kb::ESCAPE}), 0);
    // Title, main menu, and nothing after: the title screen is not shown again.
    EXPECT_EQ(script.screens.size(), 2u);
    EXPECT_EQ(script.keys.size(), script.next);
    EXPECT_EQ(screen_differences(screen_model(), blank_screen()), "");
}

TEST_F(MainMenu, ArrowsMoveTheBarAndTheRowZeroBarGoesAtTheFirstKey) {
    // Down twice to "Set Number of Pages", Enter: the page-count prompt.
    run({kb::ENTER, kb::DOWN, kb::DOWN, kb::ENTER, kb::ESCAPE});
    EXPECT_EQ(attr_at(screen_at(1), 0, 0), ATTR_REVERSE);
    // The editor blanks row 0 in normal video as soon as an edit ends.
    EXPECT_EQ(attr_at(screen_at(2), 0, 0), ATTR_NORMAL);
    EXPECT_EQ(attr_at(screen_at(2), 0, 78), ATTR_NORMAL);
    EXPECT_EQ(attr_at(screen_at(2), 13, 27), ATTR_REVERSE);
    EXPECT_EQ(attr_at(screen_at(3), 14, 27), ATTR_REVERSE);
    EXPECT_EQ(row_text(screen_at(4), 22, 2, 25), "How many pages to print? ");
}

TEST_F(MainMenu, PickingClueShowsItAndTheTypeMenuThenOpensOnClue) {
    const auto script_keys = keys({{kb::ENTER},
                                   typed("2"),
                                   {kb::ENTER},  // 1, 2: main menu entry 2
                                   typed("1"),
                                   {kb::ENTER},  // 3, 4: type menu, Clue
                                   typed("2"),
                                   {kb::ENTER},     // 5, 6: main menu again
                                   {kb::ESCAPE}});  // 7: type menu left alone
    EXPECT_EQ(run(script_keys), 0);

    // The type menu at first opens on Master Clue, the default.
    const ScreenModel& first = screen_at(3);
    EXPECT_EQ(row_text(first, 10, 34, 13), "NOTEBOOK TYPE");
    EXPECT_EQ(row_text(first, 12, 32, 9), "  1  Clue");
    EXPECT_EQ(row_text(first, 13, 32, 16), "  2  Master Clue");
    EXPECT_EQ(attr_at(first, 12, 31), ATTR_NORMAL);
    EXPECT_EQ(attr_at(first, 13, 31), ATTR_REVERSE);
    EXPECT_EQ(attr_at(first, 13, 50), ATTR_REVERSE);
    EXPECT_EQ(attr_at(first, 13, 51), ATTR_NORMAL);
    EXPECT_EQ(row_text(first, 15, 32, 16), "Number of Choice");
    EXPECT_EQ(row_text(first, 15, 49, 1), "2");

    EXPECT_EQ(row_text(screen_at(5), 23), status_line("Clue", 1));

    // Opened again, it highlights Clue.
    const ScreenModel& again = screen_at(7);
    EXPECT_EQ(attr_at(again, 12, 31), ATTR_REVERSE);
    EXPECT_EQ(attr_at(again, 12, 50), ATTR_REVERSE);
    EXPECT_EQ(attr_at(again, 13, 31), ATTR_NORMAL);
    EXPECT_EQ(row_text(again, 15, 49, 1), "1");

    // Escape in the type menu kept Clue.
    EXPECT_EQ(row_text(screen_at(8), 23), status_line("Clue", 1));
    EXPECT_EQ(settings.notebook_type, NOTEBOOK_CLUE);
}

TEST_F(MainMenu, PageCountPromptShowsTheCurrentCountInAFourCellField) {
    run(keys({{kb::ENTER}, typed("3"), {kb::ENTER}}));
    const ScreenModel& s = screen_at(3);
    EXPECT_EQ(row_text(s, 22, 2, 26), "How many pages to print?  ");
    EXPECT_EQ(row_text(s, 22, 28, 4), "1\xb1\xb1\xb1");
    for (int col = 28; col < 32; ++col) EXPECT_EQ(attr_at(s, 22, col), ATTR_REVERSE) << col;
    EXPECT_EQ(attr_at(s, 22, 32), ATTR_NORMAL);
    EXPECT_EQ(s.cursor_row, 22);
    EXPECT_EQ(s.cursor_col, 28);
}

// Keys typed into the page-count field; the count they leave and the bells.
using PageCountCase = Case<std::vector<std::uint16_t>, std::pair<int, unsigned>>;

class PageCount : public ProgramTest, public ::testing::WithParamInterface<PageCountCase> {};

TEST_P(PageCount, EntryStoresTheDigitsOrLeavesTheCount) {
    const PageCountCase& c = GetParam();
    EXPECT_EQ(run(keys({{kb::ENTER}, typed("3"), {kb::ENTER}, c.in})), 0);
    const ScreenModel& next_pass = screen_at(3 + c.in.size());
    EXPECT_EQ(row_text(next_pass, 23), status_line("Master Clue", c.want.first));
    EXPECT_EQ(row_text(next_pass, 5, 28, 24), "Print Detective Notebook");
    EXPECT_EQ(settings.page_count, c.want.first);
    EXPECT_EQ(next_pass.bells, c.want.second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageCount,
    ::testing::Values(PageCountCase{keys({typed("0"), {kb::ENTER}}), {0, 0}, "Zero"},
                      PageCountCase{keys({typed("25"), {kb::ENTER}}), {25, 0}, "TwoDigits"},
                      PageCountCase{keys({typed("9999"), {kb::ENTER}}), {9999, 0}, "LargestCount"},
                      PageCountCase{keys({typed("12345"), {kb::ENTER}}), {1234, 1}, "FifthDigitOnlyBeeps"},
                      PageCountCase{keys({typed("0007"), {kb::ENTER}}), {7, 0}, "LeadingZeros"},
                      PageCountCase{{kb::CTRL_LEFT, kb::ENTER}, {1, 0}, "EmptiedWithCtrlLeft"},
                      PageCountCase{{kb::DELETE, kb::ENTER}, {1, 0}, "EmptiedWithDelete"},
                      PageCountCase{{kb::ESCAPE}, {1, 0}, "Escape"},
                      PageCountCase{keys({typed("42"), {kb::ESCAPE}}), {1, 0}, "TypedThenEscape"}),
    [](const ::testing::TestParamInfo<PageCountCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(MainMenu, NonDigitInThePageCountComplainsOnRowZeroWithABeep) {
    const std::string refused = "a-, .";
    run(keys({{kb::ENTER}, typed("3"), {kb::ENTER}, typed(refused), {kb::ENTER}}));
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(std::string("after '") + refused[i] + "'");
        const ScreenModel& s = screen_at(4 + i);
        EXPECT_EQ(row_text(s, 0, 0, 80),
                  " " + WHOLE_NUMBER_COMPLAINT + std::string(80 - 1 - WHOLE_NUMBER_COMPLAINT.size(), ' '));
        EXPECT_EQ(attr_at(s, 0, 2), ATTR_NORMAL);
        EXPECT_EQ(s.bells, i + 1);
        EXPECT_EQ(row_text(s, 22, 28, 1), "1");
    }
    EXPECT_EQ(row_text(screen_at(4 + refused.size()), 23), status_line("Master Clue", 1));
    EXPECT_EQ(settings.page_count, 1);
}

}  // namespace
}  // namespace casepad::test
