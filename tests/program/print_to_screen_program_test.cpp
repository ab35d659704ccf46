// Whole-program runs: printing on the Screen port, and the Screen driver's
// key prompt after each page.
#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/stream_sinks.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"

namespace casepad::test {
namespace {

const std::string PROMPT = "Press ESC to stop, any other key to continue";

std::vector<std::string> page_lines(const std::string& page) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = page.find("\r\n"); end != std::string::npos; end = page.find("\r\n", from)) {
        lines.push_back(page.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// The screen at a page's prompt: the page has scrolled up from the bottom
// row, its last 23 lines above the prompt, which covers its last line.
ScreenModel expected_prompt_screen(const std::string& game) {
    const std::vector<std::string> lines = page_lines(golden_page("screen", game));
    ScreenModel s = blank_screen();
    const std::size_t n = lines.size();
    for (std::size_t row = 0; row < 23; ++row) put_text(s, static_cast<int>(row), 0, lines[n - 24 + row]);
    put_text(s, 23, 0, std::string(80, ' '), ATTR_REVERSE);
    put_text(s, 23, 18, PROMPT, ATTR_REVERSE);
    s.cursor_row = 24;
    s.cursor_col = 0;
    return s;
}

class PrintToScreen : public ProgramTest {};

TEST_F(PrintToScreen, PagesScrollUpWithAPromptAfterEachAndAnyKeyGoesOn) {
    const auto before = keys({{kb::ENTER}, pick_clue(), set_pages(3), choose(MENU_PRINT)});
    const auto script_keys = keys({before, {kb::for_char('a'), kb::ENTER, kb::DOWN}});
    EXPECT_EQ(run(script_keys), 0);

    ASSERT_EQ(page_lines(golden_page("screen", "clue")).size(), 36u);
    const ScreenModel expected = expected_prompt_screen("clue");
    for (std::size_t page = 0; page < 3; ++page) {
        SCOPED_TRACE("prompt after page " + std::to_string(page + 1));
        EXPECT_EQ(screen_differences(screen_at(before.size() + page), expected), "");
    }
    // After the third page the main menu is back with an empty bar.
    const ScreenModel& after = screen_at(before.size() + 3);
    EXPECT_TRUE(is_main_menu(after));
    EXPECT_EQ(bar_message(after), "");
    EXPECT_EQ(row_text(after, 23), status_line("Clue", 3));
    // Title, menus, three prompts, the main menu that the script leaves.
    EXPECT_EQ(script.screens.size(), before.size() + 4);
    // The console is the Screen port's stream; it stays.
    EXPECT_EQ(report_stream, console_stream());
}

TEST_F(PrintToScreen, EscapeAtTheFirstPromptStopsTheRun) {
    const auto before = keys({{kb::ENTER}, set_pages(3), choose(MENU_PRINT)});
    EXPECT_EQ(run(keys({before, {kb::ESCAPE}})), 0);

    EXPECT_EQ(screen_differences(screen_at(before.size()), expected_prompt_screen("master_clue")), "");
    const ScreenModel& after = screen_at(before.size() + 1);
    EXPECT_TRUE(is_main_menu(after));
    EXPECT_EQ(bar_message(after), "");
    EXPECT_EQ(script.screens.size(), before.size() + 2);
}

TEST_F(PrintToScreen, ZeroPagesGoesStraightBackToTheMainMenu) {
    const auto before = keys({{kb::ENTER}, set_pages(0), choose(MENU_PRINT)});
    EXPECT_EQ(run(before), 0);
    const ScreenModel& after = screen_at(before.size());
    EXPECT_TRUE(is_main_menu(after));
    EXPECT_EQ(bar_message(after), "");
    EXPECT_EQ(row_text(after, 23), status_line("Master Clue", 0));
}

// The Screen driver on the Disk File port: the pages go to the file, the
// prompts to the screen, so the progress line stays in view above them.
class ScreenDriverToFile : public ProgramTest, public ::testing::WithParamInterface<int> {
protected:
    TempDir dir;
};

TEST_P(ScreenDriverToFile, ProgressLineStandsOnRow22AboveEachPrompt) {
    const int count = GetParam();
    const std::string path = dir.path + "/screen.txt";
    const auto before = keys(
        {{kb::ENTER}, setup_keys(ITEM_DISK_FILE, ITEM_SCREEN), set_pages(count), choose(MENU_PRINT), file_name(path)});
    std::vector<std::uint16_t> prompts(static_cast<std::size_t>(count), kb::ENTER);
    EXPECT_EQ(run(keys({before, prompts})), 0);

    std::string progress = "  Printing... " + std::to_string(count) + " pages";
    progress += std::string(80 - progress.size(), ' ');
    for (int page = 0; page < count; ++page) {
        SCOPED_TRACE("prompt after page " + std::to_string(page + 1));
        const ScreenModel& s = screen_at(before.size() + static_cast<std::size_t>(page));
        EXPECT_EQ(row_text(s, 22), progress);
        EXPECT_EQ(attr_at(s, 22, 2), ATTR_NORMAL);
        EXPECT_EQ(row_text(s, 23, 18, 44), PROMPT);
        EXPECT_EQ(attr_at(s, 23, 0), ATTR_REVERSE);
        EXPECT_EQ(row_text(s, 5, 28, 24), "Print Detective Notebook");
    }
    EXPECT_TRUE(is_main_menu(screen_at(before.size() + static_cast<std::size_t>(count))));
    EXPECT_EQ(read_file(path), repeated(golden_page("screen", "master_clue"), count));
}

INSTANTIATE_TEST_SUITE_P(Counts, ScreenDriverToFile, ::testing::Values(1, 2));

}  // namespace
}  // namespace casepad::test
