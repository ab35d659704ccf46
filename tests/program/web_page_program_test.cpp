// Whole-program runs to a Disk File named *.html: the notebook page for a
// browser, from the menus and the command line, replaced whole or not at all.

#include <csignal>
#include <filesystem>
#include <string>
#include <tuple>

#include "devices/devices.h"
#include "platform/program_exit.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"
#include "shell/notebook_web.h"
#include "support/file_size_limit.h"
#include "web/page_text.h"

namespace casepad::test {
namespace {

// The expected page comes from the same web_notebook and web_page calls on the built-in game, so
// these tests check which page is written and not its markup. Games count from 1 here: game 1
// reads element 0. Every call overwrites the one static string, so a reference from an earlier
// call then shows the later page.
const std::string& page_of(std::int16_t game, std::int16_t players) {
    static std::string page;
    page = web_page(web_notebook(built_in_games()[static_cast<std::size_t>(game - 1)], players));
    return page;
}

class WebPageRun : public ProgramTest {
protected:
    // The order follows the program's screens: the first Enter leaves the title screen, and the
    // file name is typed last, after Print is chosen. The signal test relies on the final key
    // being the Enter that ends the name.
    std::vector<std::uint16_t> menu_keys(int driver_item, int count, const std::string& path) {
        return keys({{kb::ENTER}, setup_keys(ITEM_DISK_FILE, driver_item), set_pages(count), choose(MENU_PRINT),
                     file_name(path)});
    }
    // Leaves known text at the path, to tell a replaced file from an untouched one. A failed
    // ASSERT returns from this helper only; the calling test goes on.
    void write_old(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("the old page", f);
        std::fclose(f);
    }
    TempDir dir;
};

// The menus' page count and driver do not matter: a web page is one page,
// the game's, whatever a printer would have been sent.
class WebPageFromMenus : public WebPageRun, public ::testing::WithParamInterface<std::tuple<int, int, const char*>> {};

TEST_P(WebPageFromMenus, TheDiskFileGetsThePage) {
    const auto& [driver_item, count, name] = GetParam();
    const std::string path = dir.path + name;
    write_old(path);
    auto script_keys = menu_keys(driver_item, count, path);
    // With n scripted keys, requests 0 to n-1 take them, and request n is the first one answered
    // by the automatic Escape. Its screen shows where the program stood once the file was done.
    const std::size_t after_run = script_keys.size();
    EXPECT_EQ(run(script_keys), 0);
    EXPECT_EQ(read_file(path), page_of(NOTEBOOK_MASTER_CLUE, 0));
    const ScreenModel& after = screen_at(after_run);
    EXPECT_TRUE(is_main_menu(after));
    EXPECT_EQ(bar_message(after), "");
}

// The three names end in .html, .HTM and .Html, so both lengths of the ending and its letter case
// are covered.
INSTANTIATE_TEST_SUITE_P(DriversAndCounts, WebPageFromMenus,
                         ::testing::Values(std::tuple{0, 1, "/notebook.html"}, std::tuple{ITEM_EPSON, 3, "/n.HTM"},
                                           std::tuple{ITEM_HP, 0, "/n.Html"}),
                         [](const auto& param_info) {
                             // The first case is named driver0_pages1. The path stays out because
                             // a test name may hold only letters, digits and underscores, so each
                             // case needs its own pair of driver and count.
                             return "driver" + std::to_string(std::get<0>(param_info.param)) + "_pages" +
                                    std::to_string(std::get<1>(param_info.param));
                         });

TEST_F(WebPageRun, TheCommandLineWritesThePageOfItsGameAndPlayers) {
    for (const std::int16_t players : {0, 2, 6}) {
        const std::string path = dir.path + "/clue.html";
        // Old text goes back in every round; otherwise a run that wrote nothing would be compared
        // with the page of the round before.
        write_old(path);
        std::vector<std::string> words{"casepad", "-g", "clue", "-o", path};
        // A count of 0 stands for the option being left out.
        if (players > 0) words.insert(words.end(), {"--players", std::to_string(players)});
        const CommandRun r = run_command_kept(machine, words);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(path), page_of(NOTEBOOK_CLUE, players)) << players;
        // The fixture resets state only around a whole test, so each further command in the loop
        // needs its own reset.
        reset_program_state();
    }
}

// The page scrolls: a game too long for the players' paper page is no
// trouble to it.
TEST_F(WebPageRun, AGameTooLongForThePlayersPaperPageMakesAPage) {
    std::string text = "Long Game\n[Suspects]\n";
    for (int i = 0; i < 30; ++i) text += "Suspect " + std::to_string(i) + "\n";
    text += "[Rooms]\nHall\n[Weapons]\n";
    for (int i = 0; i < 20; ++i) text += "Weapon " + std::to_string(i) + "\n";
    const std::string game = dir.path + "/long.notebook";
    std::FILE* f = std::fopen(game.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    const std::string path = dir.path + "/long.html";
    const CommandRun r = run_command_kept(machine, {"casepad", "-g", game, "--players", "6", "-o", path});
    EXPECT_EQ(r.status, 0) << r.err;
    // The game has 30 suspects, 1 room and 20 weapons, numbered from 0, so "Weapon 19" is its very
    // last entry and shows that the list was not cut short.
    EXPECT_NE(read_file(path).find("\"Weapon 19\""), std::string::npos);
    // On paper it is refused, as before.
    reset_program_state();
    // Only the ending of the output name differs from the run above.
    const CommandRun paper = run_command_kept(machine, {"casepad", "-g", game, "--players", "6", "-o", dir.path + "/long.txt"});
    EXPECT_EQ(paper.status, 2);
    EXPECT_NE(paper.err.find("is too long for --players"), std::string::npos) << paper.err;
}

// A file that can grow no further: the old page stays whole, the run fails.
TEST_F(WebPageRun, AFullDiskLeavesTheOldFile) {
    const std::string path = dir.path + "/full.html";
    write_old(path);
    CommandRun r;
    // A failed ASSERT inside the helper would return from the helper alone; this wrapper stops the
    // test before it checks a run that never took place.
    ASSERT_NO_FATAL_FAILURE(with_file_size_limit(4096, [&] {
        r = run_command_kept(machine, {"casepad", "--players", "6", "-o", path});
    }));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("output error: File too large"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(path), "the old page");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "a temporary was left";
}

TEST_F(WebPageRun, ASignalDuringTheRunLeavesTheOldFile) {
    const std::string path = dir.path + "/stopped.html";
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        write_old(path);
        SignalAt source;
        source.keys = menu_keys(0, 9999, path);
        // With at_key_wait left false, the Enter is still handed out, so the signal is pending
        // when the file output begins.
        source.at = source.keys.size() - 1;  // the Enter on the file name
        source.signal = sig;
        // SIGTERM is 15, so the status expected for it is 143; SIGINT has its own exit code.
        run_until_signal(source, sig == SIGINT ? EXIT_BREAK : 128 + sig);
        EXPECT_EQ(read_file(path), "the old page");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "a temporary was left";
    }
}

}  // namespace
}  // namespace casepad::test
