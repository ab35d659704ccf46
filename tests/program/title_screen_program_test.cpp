// Whole-program runs: the title screen and the way out of it.
#include <string>

#include "support/harness.h"

namespace casepad::test {
namespace {

constexpr std::uint8_t DOUBLE_TOP_LEFT = 201;
constexpr std::uint8_t DOUBLE_HORIZONTAL = 205;
constexpr std::uint8_t DOUBLE_TOP_RIGHT = 187;
constexpr std::uint8_t DOUBLE_VERTICAL = 186;
constexpr std::uint8_t DOUBLE_BOTTOM_LEFT = 200;
constexpr std::uint8_t DOUBLE_BOTTOM_RIGHT = 188;

// The title screen as it stands while it waits for its key.
ScreenModel expected_title_screen() {
    ScreenModel s = blank_screen();
    // Double frame from row 1, column 1 to row 23, column 78.
    const std::string top = std::string(1, static_cast<char>(DOUBLE_TOP_LEFT)) +
                            std::string(76, static_cast<char>(DOUBLE_HORIZONTAL)) +
                            std::string(1, static_cast<char>(DOUBLE_TOP_RIGHT));
    const std::string bottom = std::string(1, static_cast<char>(DOUBLE_BOTTOM_LEFT)) +
                               std::string(76, static_cast<char>(DOUBLE_HORIZONTAL)) +
                               std::string(1, static_cast<char>(DOUBLE_BOTTOM_RIGHT));
    put_text(s, 1, 1, top);
    put_text(s, 23, 1, bottom);
    for (int row = 2; row <= 22; ++row) {
        put_text(s, row, 1, std::string(1, static_cast<char>(DOUBLE_VERTICAL)));
        put_text(s, row, 78, std::string(1, static_cast<char>(DOUBLE_VERTICAL)));
    }
    put_text(s, 3, 25, "CASEPAD   V1.1");
    put_text(s, 9, 15, "I hope you enjoy this program.  It prints detective");
    put_text(s, 10, 15, "notebooks for either the Clue or Master Clue games.");
    put_text(s, 11, 15, "They are redesigned to print two games per page and");
    put_text(s, 12, 15, "provide more room for notes.  The lists are in");
    put_text(s, 13, 15, "Suspect, Room, Weapon order to conform to the");
    put_text(s, 14, 15, "Master Clue computer game play order.");
    put_text(s, 16, 15, "To use the program, turn on your Printer and insert");
    put_text(s, 17, 15, "paper.  Select the type of notebook to print and the");
    put_text(s, 18, 15, "number of pages you want. (No pause between pages.)");
    put_text(s, 19, 15, "The notebooks should print on any 80 column printer.");
    // The prompt bar covers the whole of row 22, frame sides included.
    put_text(s, 22, 0, std::string(80, ' '), ATTR_REVERSE);
    put_text(s, 22, 18, "Press ESC to stop, any other key to continue", ATTR_REVERSE);
    s.cursor_row = 23;
    s.cursor_col = 0;
    return s;
}

class TitleScreen : public ProgramTest {};

TEST_F(TitleScreen, ShowsTheFramedTextAndThePromptCellByCell) {
    run({kb::ESCAPE});
    EXPECT_EQ(screen_differences(screen_at(0), expected_title_screen()), "");
    EXPECT_EQ(screen_at(0).bells, 0u);
}

TEST_F(TitleScreen, EscapeClearsTheScreenAndEndsWithStatusZeroBeforeTheMainMenu) {
    EXPECT_EQ(run({kb::ESCAPE}), 0);
    // The title's key was the only one asked for: no main menu was drawn.
    EXPECT_EQ(script.screens.size(), 1u);
    EXPECT_EQ(screen_differences(screen_model(), blank_screen()), "");
}

class TitleScreenKey : public ProgramTest, public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(TitleScreenKey, AnyOtherKeyGoesOnToTheMainMenu) {
    EXPECT_EQ(run({GetParam()}), 0);
    // Key 1 is the main menu's; the script then answers Escape, which ends it.
    ASSERT_EQ(script.screens.size(), 2u);
    EXPECT_EQ(row_text(screen_at(1), 5, 28, 24), "Print Detective Notebook");
    EXPECT_EQ(row_text(screen_at(1), 3, 25, 14), std::string(14, ' '));
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleScreenKey,
                         ::testing::Values(kb::for_char('a'), kb::for_char(' '), kb::ENTER, kb::UP, kb::LEFT, kb::F1,
                                           static_cast<std::uint16_t>(0x4400), kb::UNKNOWN));

}  // namespace
}  // namespace casepad::test
