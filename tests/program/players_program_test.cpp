// The players' layout from the command line: what --players refuses, the
// bytes it prints on every driver, and the heading that names the game.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/pdf_output.h"
#include "program/print_run_support.h"
#include "shell/command_line.h"
#include "shell/notebook.h"
#include "support/cases.h"
#include "support/command_output.h"
#include "support/pdf_text.h"

namespace casepad::test {
namespace {

// A game of `names` names in all, its suspects, rooms and weapons about even.
std::string notebook_of(const std::string& title, int names) {
    std::string text = title + "\n";
    const char* lists[] = {"Suspects", "Rooms", "Weapons"};
    for (int list = 0; list < 3; ++list) {
        text += std::string("[") + lists[list] + "]\n";
        // Numbers are dealt out in turn, so each from 0 to names - 1 is used once: 50 names give
        // 17, 17 and 16, and 49 give 17, 16 and 16. The names come out as "Susp 0", "Room 1",
        // "Weap 2" and so on, no two alike.
        for (int i = list; i < names; i += 3)
            text += std::string(lists[list]).substr(0, 4) + " " + std::to_string(i) + "\n";
    }
    return text;
}

// Holds a pair of games on either side of the length limit, 50 names and 49, and runs the command
// line on them. Tests name files by short marks that `command` turns into paths in the temporary
// directory.
class Players : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        write(long_game, notebook_of("Long Game", 50));
        write(fitting_game, notebook_of("Fitting Game", 49));
    }
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    CommandRun command(std::vector<std::string> args) {
        reset_program_state();
        std::vector<std::string> words{"casepad"};
        for (const std::string& a : args) {
            // The table of refusals is built before any test has a temporary directory, so it can
            // hold marks but not paths. Only a whole argument is matched; anything else, such as
            // "--players=1", goes through unchanged.
            words.push_back(a == "@"       ? output
                            : a == "@pdf"  ? output_pdf
                            : a == "%long" ? long_game
                            : a == "%fits" ? fitting_game
                                           : a);
        }
        return run_command_kept(machine, words, STDOUT_FILENO);
    }
    // The bytes of a print to the output file.
    std::string printed(std::vector<std::string> args) {
        // The file of an earlier print is removed first, so that the bytes read back can only be
        // this run's. Tests that print twice and compare rely on it.
        std::filesystem::remove(output);
        args.insert(args.end(), {"-o", output});
        const CommandRun r = command(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return read_file(output);
    }
    // Declared before the paths below, whose initialisers read dir.path.
    TempDir dir;
    std::string output = dir.path + "/pages.out";
    std::string output_pdf = dir.path + "/pages.pdf";
    std::string long_game = dir.path + "/long.notebook";
    std::string fitting_game = dir.path + "/fitting.notebook";
};

// "@": the output file, "%long": a game of 50 names, one page of 65 lines.
// clang-format off
const Case<std::vector<std::string>, std::vector<std::string>> REFUSALS[] = {
    {{"--players", "0", "-o", "@"},
     {"casepad: option '--players' takes a player count from 2 to 6, not '0'", "Try 'casepad --help'."}, "zero"},
    {{"--players=1", "-o", "@"},
     {"casepad: option '--players' takes a player count from 2 to 6, not '1'", "Try 'casepad --help'."}, "one"},
    {{"-o", "@", "--play", "7"},
     {"casepad: option '--play' takes a player count from 2 to 6, not '7'", "Try 'casepad --help'."}, "seven_abbreviated"},
    {{"--players", "six", "-P", "lpt1"},
     {"casepad: option '--players' takes a player count from 2 to 6, not 'six'", "Try 'casepad --help'."}, "word"},
    {{"--players=", "-o", "@"},
     {"casepad: option '--players' takes a player count from 2 to 6, not ''", "Try 'casepad --help'."}, "empty"},
    {{"-o", "@", "stray", "--players", "9"},
     {"casepad: option '--players' takes a player count from 2 to 6, not '9'", "Try 'casepad --help'."},
     "after_a_stray_word"},
    {{"-o", "@", "--players"},
     {"casepad: option '--players' needs a value", "Try 'casepad --help'."}, "nothing"},
    {{"-g", "%long", "--players", "2", "-o", "@"},
     {"casepad: 'Long Game' is too long for --players: its page takes 67 lines of 66 (at most 49 names)"},
     "game_too_long"},
    {{"--players", "6", "-P", "lpt1", "--game", "%long"},
     {"casepad: 'Long Game' is too long for --players: its page takes 67 lines of 66 (at most 49 names)"},
     "game_too_long_named_after"},
    {{"-g", "%long", "--players", "2", "--fillable=paper", "-o", "@pdf"},
     {"casepad: 'Long Game' is too long for --players: its page takes 67 lines of 66 (at most 49 names)"},
     "paper_form_too_long"},
};
// clang-format on

TEST_F(Players, RefusedWithOneLineAndNothingOpened) {
    for (const auto& c : REFUSALS) {
        SCOPED_TRACE(c.name);
        const CommandRun r = command(c.in);
        EXPECT_EQ(r.status, EXIT_USAGE);
        std::vector<std::string> err;
        // Takes complete lines only. Text after the last line feed would be dropped, so every
        // expected message has to end its line.
        for (std::size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1) {
            err.push_back(r.err.substr(at, end - at));
        }
        EXPECT_EQ(err, c.want);
        EXPECT_EQ(r.out, "");
        // Both possible outputs are checked, since the cases name one or the other. A refusal must
        // come before the file is created, not leave an empty one.
        EXPECT_FALSE(std::filesystem::exists(output));
        EXPECT_FALSE(std::filesystem::exists(output_pdf));
        // For the cases that print to lpt1: the printer may not even be asked for its status
        // before the arguments and the length of the game have been checked.
        EXPECT_EQ(printer1.status_queries + printer1.opens, 0u);
    }
}

TEST_F(Players, TheLongestGameThatFitsFillsThePlainSheet) {
    // Without players the long game prints: the refusal is the players' rows'.
    EXPECT_NE(printed({"-g", "%long", "-d", "plain"}), "");
    // The players' page takes 17 lines besides the names: 49 + 17 = 66 just fills the sheet, while
    // the 50 names of the long game need 67 and are refused.
    const std::string page = printed({"-g", "%fits", "--players", "6", "-d", "plain"});
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), PAGE_LINES);
    // The last line is the closing rule: the lists came out whole.
    EXPECT_TRUE(page.ends_with(std::string(RULE_LENGTH, '-') + "\r\n")) << page.substr(page.size() - 200);
}

// A hand form has no last line: its pages grow with the game.
TEST_F(Players, AHandFormTakesAGameTooLongForASheet) {
    if (!pdf_output_available()) GTEST_SKIP() << "PDF output unavailable (cairo or font)";
    // The option without a value must act as "hand" does. The value "paper" is among the refusals
    // above, with the same game.
    for (const char* hand : {"--fillable", "--fillable=hand"}) {
        SCOPED_TRACE(hand);
        // Without this the file from the first spelling would satisfy the existence check for the
        // second.
        std::filesystem::remove(output_pdf);
        const CommandRun r = command({"-g", "%long", "--players", "6", hand, "-o", "@pdf"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(std::filesystem::exists(output_pdf));
    }
}

TEST_F(Players, EveryDriverPrintsThePlayersPages) {
    const std::pair<const char*, const char*> drivers[] = {
        {"screen", "screen"}, {"epson", "epson"}, {"hp", "hp"}, {"plain", "plain"}};
    const std::pair<const char*, const char*> games[] = {{"clue", "clue"}, {"master-clue", "master_clue"}};
    for (const auto& [driver, driver_file] : drivers) {
        for (const auto& [game, game_file] : games) {
            for (const char* players : {"2", "6"}) {
                SCOPED_TRACE(std::string(driver) + " " + game + " players " + players);
                // The run as without players, each page the players' page.
                std::string expected = printed({"-g", game, "-d", driver, "-n", "2"});
                const std::string plain_page = golden_page(driver_file, game_file);
                const std::string players_page =
                    golden_page(driver_file, std::string(game_file) + "_players" + players);
                int pages = 0;
                // The search goes on behind the page just put in, so replaced text is not looked
                // at again. The count matters: if the stored page were not found, nothing would be
                // replaced and `expected` would still be the print without players.
                for (std::size_t at = 0; (at = expected.find(plain_page, at)) != std::string::npos; ++pages) {
                    expected.replace(at, plain_page.size(), players_page);
                    at += players_page.size();
                }
                EXPECT_EQ(pages, 2);
                EXPECT_EQ(printed({"-g", game, "-d", driver, "-n", "2", "--players", players}), expected);
            }
        }
    }
}

TEST_F(Players, ThePdfOfEveryDriverShowsThePlayersPage) {
    if (!pdf_output_available()) GTEST_SKIP() << "PDF output unavailable (cairo or font)";
    // The check reads the PDF back with outside programs; where one is missing the test is
    // skipped, not failed.
    if (std::system("command -v pdftotext >/dev/null && command -v qpdf >/dev/null") != 0) {
        GTEST_SKIP() << "poppler-utils or qpdf missing";
    }
    const std::string pdf = dir.path + "/notebook.pdf";
    for (const char* driver : {"screen", "epson", "hp", "plain"}) {
        SCOPED_TRACE(driver);
        std::filesystem::remove(pdf);
        const CommandRun r = command({"--players", "6", "-d", driver, "-n", "2", "--paper", "letter", "-o", pdf});
        ASSERT_EQ(r.status, 0) << r.err;
        bool valid = false;
        command_output("qpdf --check '" + pdf + "' 2>&1", &valid);
        EXPECT_TRUE(valid);
        // No game is named in the command, so it prints the default, Master Clue. The plain
        // driver's page serves as the text for all four drivers, since the PDF is compared by its
        // words and columns, not by printer bytes.
        std::vector<std::string> expected = tidy(split(golden_page("plain", "master_clue_players6"), "\r\n"));
        if (std::string(driver) == "screen") {
            for (std::string& line : expected) {
                // The screen driver's PDF has the box-drawing vertical line where the plain page
                // has a bar. That character is three bytes in UTF-8, hence the step of 3 to get
                // past it.
                for (std::size_t at = line.find('|'); at != std::string::npos; at = line.find('|', at + 3)) {
                    line.replace(at, 1, "\u2502");
                }
            }
        }
        // Lays the text out on a fixed grid of 7.2 points a character, ten to the inch, so columns
        // can be compared. pdftotext ends a page with a form feed, which is where the pages are
        // split.
        const std::vector<std::string> pages =
            split(command_output("pdftotext -layout -fixed 7.2 '" + pdf + "' - 2>/dev/null"), "\f");
        ASSERT_EQ(pages.size(), 2u);
        for (const std::string& page : pages) EXPECT_EQ(tidy(split(page, "\n")), expected);
    }
}

TEST_F(Players, TheHeadingNamesTheGameCentredOnTheRule) {
    const std::string longest(GAME_NAME_COLUMNS, 'x');
    // clang-format off
    const Case<std::string, std::string> cases[] = {
        {"Orchid Mystery", "ORCHID MYSTERY DETECTIVE NOTEBOOK", "short"},
        {"Caf\xc3\xa9 night", "CAF\x82 NIGHT DETECTIVE NOTEBOOK", "past ASCII"},
        {longest, std::string(GAME_NAME_COLUMNS, 'X') + " DETECTIVE NOTEBOOK", "longest"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes over the 49-name game from SetUp, so "%fits" now stands for this small game.
        write(fitting_game, c.in + "\n[Suspects]\nHost\n[Rooms]\nAttic\n[Weapons]\nAxe\n");
        const std::string page = printed({"-g", "%fits", "--players", "3", "-d", "plain"});
        // The expected heading is in code page 437, one byte a column, so its size is its width.
        // An odd column left over falls to the right, as the division rounds down. Only ASCII
        // letters are raised to capitals: the accented letter stays 0x82.
        const std::size_t left = (RULE_LENGTH - c.want.size()) / 2;
        const std::string rule(RULE_LENGTH, '-');
        // Three empty lines of two bytes each come first, which is the 6, then the rule and its
        // own two-byte line end.
        EXPECT_EQ(page.substr(0, 6 + RULE_LENGTH + 2), "\r\n\r\n\r\n" + rule + "\r\n");
        const std::size_t heading = 6 + RULE_LENGTH + 2;
        // Compares up to the line end, so blanks after the heading would fail as well as a wrong
        // indent before it.
        EXPECT_EQ(page.substr(heading, page.find("\r\n", heading) - heading), std::string(left, ' ') + c.want);
    }
}

}  // namespace
}  // namespace casepad::test
