// Games from notebook files in whole-program runs: the notebook type menu
// and the status line, the message of a file left out, the menu of more
// games than fit, and the command line's --show-game, --list-games and
// --game with the pages it prints.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "printers/cups_printer.h"
#include "program/print_run_support.h"
#include "shell/command_line.h"
#include "shell/notebook.h"
#include "support/cases.h"

namespace casepad::test {
namespace {

// Binary mode keeps the line ends and the UTF-8 bytes as given. The stream is a temporary, so the
// file is flushed and closed at the end of the statement and a run started next reads the whole of
// it.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The least a game file needs to be accepted: the name on the first line, then the three lists
// with a name in each. Rooms and weapons are fixed, so tests tell their games apart by name and
// suspects. An empty `suspects` would give a file that is left out, as the listing test shows for
// a [Suspects] heading with nothing under it.
std::string notebook(const std::string& name, const std::vector<std::string>& suspects) {
    std::string text = name + "\n[Suspects]\n";
    for (const std::string& s : suspects) text += s + "\n";
    return text + "[Rooms]\nAttic\n[Weapons]\nAxe\n";
}

// Splits at line feeds. A line feed at the very end adds no empty line, so "a\n" gives one line
// and an empty text none, while a blank line in the middle is kept as an empty string.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        // A last line without a line feed is already stored whole, as substr stops at the end of
        // the text. The loop must end here: npos + 1 wraps to 0 and would start again at the first
        // line.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// Fills up to `width` and also cuts what is longer. It counts bytes, which equal screen columns
// only for text already in the one-byte code page: "Caf\x82" is four columns, its UTF-8 form would
// count as five.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

using Result = CommandRun;

// Gives a test two empty game folders in a temporary directory, standing for the user's and the
// system's. Tests drop files there and then drive the menus with `run` or the command line with
// `command`; a file outside both folders is reached by its path.
class NotebookFiles : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(system);
        // The order is the precedence: where both folders hold a file of one name, the game of the
        // first folder is taken.
        use_notebook_folders({user, system});
    }
    // The command line in this process, as a fresh program would run it.
    Result command(std::vector<std::string> args) {
        // The folders are named after the reset, so that nothing the reset does to program state
        // can undo the choice.
        reset_program_state();
        use_notebook_folders({user, system});
        std::vector<std::string> words{"casepad"};
        words.insert(words.end(), args.begin(), args.end());
        return run_command_kept(machine, words, STDOUT_FILENO);
    }
    // The bytes of a print to a file.
    std::string printed(const std::string& game, const std::string& driver, int pages = 1) {
        const std::string file = dir.path + "/pages.out";
        // One output path serves every call. Without the removal, a print that wrote nothing would
        // hand back the bytes of the print before it, and a test comparing two prints would pass
        // on the same file read twice.
        std::filesystem::remove(file);
        const Result r = command({"-g", game, "-d", driver, "-n", std::to_string(pages), "-o", file});
        EXPECT_EQ(r.status, 0) << r.err;
        // Because nothing may be on the error stream, the folders must hold no bad file when this
        // is called: a file left out is reported even when another game prints well.
        EXPECT_EQ(r.err, "");
        return read_file(file);
    }
    // Must stay above the two paths, which are built from dir.path: members are initialised in the
    // order they are declared.
    TempDir dir;
    std::string user = dir.path + "/config";
    std::string system = dir.path + "/share";
};

// Wherever files are left out, the message line points to where all of them
// are named, cut or not, within the bar's 78 columns.
struct LeftOut {
    int files;          // bad files, a.notebook first
    const char* first;  // a.notebook's text
};

TEST_F(NotebookFiles, TheMessageOfFilesLeftOutAlwaysPointsToTheList) {
    // The cut in the third case falls before the word "the". As it stands the message takes 75
    // columns; the next word and its blank would bring it to 79, one more than the bar's 78.
    const Case<LeftOut, const char*> cases[] = {
        {{1, "A\n[Rooms]\n"}, "a.notebook: no [Suspects] list (casepad --list-games)", "one file, not cut"},
        {{5, "A\n[Rooms]\n"}, "a.notebook: no [Suspects] list (+4 more: casepad --list-games)", "five files, not cut"},
        {{5, "Bad\n[Suspects]\nAnn\n[Motives]\n"},
         "a.notebook:4: unknown heading [Motives]:... (+4 more: casepad --list-games)",
         "five files, cut"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each round, so the bad files of an earlier round do not add to the "+4
        // more" of a later one.
        const std::string folder = dir.path + "/left_out_" + std::to_string(++round);
        std::filesystem::create_directories(folder);
        write(folder + "/a.notebook", c.in.first);
        // The names z1 to z4 sort after a.notebook, which is therefore the file the message
        // quotes. With a.notebook counted in, 5 files give 4 others, and 1 file gives no turn of
        // this loop.
        for (int i = 1; i < c.in.files; ++i) write(folder + "/z" + std::to_string(i) + ".notebook", "Z\n");
        reset_program_state();
        use_notebook_folders({user, folder});
        // Emptied between runs in one test, so that screen_at(1) is this round's main menu and not
        // the first round's.
        script.screens.clear();
        EXPECT_EQ(run(keys({{kb::ENTER}, {kb::ESCAPE}})), 0);
        EXPECT_EQ(bar_message(screen_at(1)), c.want);
    }
}

// Four files make two games more: the system's party.notebook is hidden by the user's and
// bad.notebook is left out. After the two built-in games Café Game is item 3 and Murder Party item
// 4. A `choose` is a digit and Enter, so after the opening Enter the type menu is screen 3 and the
// next main menu screen 5.
TEST_F(NotebookFiles, TheMenuListsTheFoundGamesAndTheStatusLineNamesTheChoice) {
    write(user + "/party.notebook", notebook("Murder Party", {"Host"}));
    write(system + "/party.notebook", notebook("System Party", {"Guest"}));
    write(system + "/cafe.notebook", notebook("Caf\xc3\xa9 Game", {"Jos\xc3\xa9"}));
    write(system + "/bad.notebook", "Bad\n[Suspects]\nAnn\n[Motives]\n");
    const std::string file = dir.path + "/party.txt";
    const auto script_keys = keys({{kb::ENTER},
                                   choose(MENU_TYPE),
                                   choose(4),
                                   setup_keys(ITEM_DISK_FILE, ITEM_PLAIN),
                                   choose(MENU_PRINT),
                                   file_name(file)});
    EXPECT_EQ(run(script_keys), 0);

    // The file left out, by name, on the first main menu only; cut at a
    // word, with where to read the whole of it.
    EXPECT_EQ(bar_message(screen_at(1)),
              "bad.notebook:4: unknown heading [Motives]: the lists... (casepad --list-games)");
    EXPECT_EQ(row_text(screen_at(1), 23), status_line("Master Clue", 1));

    // Widened by one column for "Murder Party": rows 10 to 19, columns 30 to 53.
    const ScreenModel& menu = screen_at(3);
    // The window is 12 columns wider than the longest name: 12 + 12 = 24 here, against 23 for
    // "Master Clue". The title starts (22 - 13) / 2 = 4 columns from the corner, hence three line
    // characters before it.
    EXPECT_EQ(row_text(menu, 10, 30, 24),
              "\xc9\xcd\xcd\xcd"
              "NOTEBOOK TYPE"
              "\xcd\xcd\xcd\xcd\xcd\xcd\xbb");
    EXPECT_EQ(row_text(menu, 12, 32, 21), padded("  1  Clue", 21));
    EXPECT_EQ(row_text(menu, 13, 32, 21), padded("  2  Master Clue", 21));
    // The two UTF-8 bytes of the accented letter become one code page 437 byte, 0x82, so the name
    // takes nine cells and the columns after it stay in line.
    EXPECT_EQ(row_text(menu, 14, 32, 21), padded("  3  Caf\x82 Game", 21));
    EXPECT_EQ(row_text(menu, 15, 32, 21), padded("  4  Murder Party", 21));
    EXPECT_EQ(row_text(menu, 17, 31, 18), " Number of Choice ");
    EXPECT_EQ(row_text(menu, 19, 30, 24), "\xc8" + std::string(22, '\xcd') + "\xbc");
    EXPECT_EQ(attr_at(menu, 13, 31), ATTR_REVERSE);
    EXPECT_EQ(attr_at(menu, 13, 51), ATTR_REVERSE);
    // The bar covers the inside columns but the last: 31 to 51 of 31 to 52.
    EXPECT_EQ(attr_at(menu, 13, 52), ATTR_NORMAL);

    EXPECT_EQ(bar_message(screen_at(5)), "");
    EXPECT_EQ(row_text(screen_at(5), 23), status_line("Murder Party", 1));
    // The user's file, not the system's of the same name.
    const std::string page = read_file(file);
    // Names are filled to 16 columns, so "Host" is followed by twelve blanks. The row carries the
    // name twice because two notebooks stand side by side on the sheet.
    EXPECT_NE(page.find("Host            |_|                    |Host            |_|"), std::string::npos);
    EXPECT_EQ(page.find("Guest"), std::string::npos);
}

// The second name ends in a no-break space, so the two differ in bytes but look the same. Both
// must still get their word, the file name without its ending, and the space must not show before
// the bracket.
TEST_F(NotebookFiles, GamesOfOneNameShowTheirWordsInTheMenuAndTheStatusLine) {
    write(user + "/knife.notebook", notebook("Knife", {"Ann"}));
    write(system + "/knife-2.notebook", notebook("Knife\xc2\xa0", {"Bob"}));
    EXPECT_EQ(run(keys({{kb::ENTER}, choose(MENU_TYPE), choose(4)})), 0);
    const ScreenModel& menu = screen_at(3);
    EXPECT_EQ(row_text(menu, 14, 32, 21), padded("  3  Knife (knife)", 21));
    EXPECT_EQ(row_text(menu, 15, 32, 21), padded("  4  Knife (knife-2)", 21));
    EXPECT_EQ(row_text(screen_at(5), 23), status_line("Knife (knife-2)", 1));
}

TEST_F(NotebookFiles, MoreGamesThanFitScrollAndAllAreReachable) {
    // Two digits in the names keep them in number order when sorted as text. With the two built-in
    // games in front, "Game n" is item n + 2.
    for (int i = 1; i <= 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Game %02d", i);
        write(system + "/g" + std::to_string(i) + ".notebook", notebook(name, {"Ann"}));
    }
    // Key by key: the first menu opens on item 2, Up goes to 1, Up again to 32, Down back to 1.
    // Escape keeps Master Clue, so the second menu opens on 2 again and eighteen Downs, keys 9 to
    // 26, reach 20. In the third, Ctrl-Left empties the field before 25 is typed. Adding or
    // dropping a key shifts every later screen_at number.
    const auto script_keys = keys({{kb::ENTER},       choose(MENU_TYPE), {kb::UP, kb::UP, kb::DOWN},
                                   {kb::ESCAPE},      choose(MENU_TYPE), {kb::DOWN},
                                   {kb::DOWN},        {kb::DOWN},        {kb::DOWN},
                                   {kb::DOWN},        {kb::DOWN},        {kb::DOWN},
                                   {kb::DOWN},        {kb::DOWN},        {kb::DOWN},
                                   {kb::DOWN},        {kb::DOWN},        {kb::DOWN},
                                   {kb::DOWN},        {kb::DOWN},        {kb::DOWN},
                                   {kb::DOWN},        {kb::DOWN},        {kb::ENTER},  // bar past the last row: item 20
                                   choose(MENU_TYPE), {kb::CTRL_LEFT},   typed("25"),
                                   {kb::ENTER}});
    EXPECT_EQ(run(script_keys), 0);

    // 32 games: the window from row 1 to 24, 19 items shown, the entry line on row 23.
    const ScreenModel& opened = screen_at(3);
    EXPECT_EQ(row_text(opened, 1, 30, 1), "\xc9");
    EXPECT_EQ(row_text(opened, 24, 30, 1), "\xc8");
    EXPECT_EQ(row_text(opened, 3, 32, 14), padded("  1  Clue", 14));
    EXPECT_EQ(row_text(opened, 21, 32, 14), padded(" 19  Game 17", 14));
    EXPECT_EQ(row_text(opened, 22, 32, 14), std::string(14, ' '));
    EXPECT_EQ(row_text(opened, 23, 32, 16), "Number of Choice");
    EXPECT_EQ(attr_at(opened, 4, 31), ATTR_REVERSE);  // Master Clue
    EXPECT_EQ(row_text(opened, 3, 52, 1), "\xba");    // nothing above
    // The right border doubles as the scroll mark: beside the first and last shown items it turns
    // into an up or down arrow when more items lie that way, and is plain border otherwise.
    EXPECT_EQ(row_text(opened, 21, 52, 1), "\x19");   // more below

    // Up past the first item wraps to the last, scrolled into view.
    const ScreenModel& last = screen_at(5);
    // With 19 items shown, item 32 on the last row puts 32 - 19 + 1 = 14 on the first.
    EXPECT_EQ(row_text(last, 3, 32, 14), padded(" 14  Game 12", 14));
    EXPECT_EQ(row_text(last, 21, 32, 14), padded(" 32  Game 30", 14));
    EXPECT_EQ(attr_at(last, 21, 31), ATTR_REVERSE);
    EXPECT_EQ(row_text(last, 3, 52, 1), "\x18");
    EXPECT_EQ(row_text(last, 21, 52, 1), "\xba");
    EXPECT_EQ(row_text(last, 23, 49, 2), "32");
    // Down from the last wraps to the first.
    EXPECT_EQ(row_text(screen_at(6), 3, 32, 14), padded("  1  Clue", 14));
    EXPECT_EQ(attr_at(screen_at(6), 3, 31), ATTR_REVERSE);

    // Eighteen times Down from item 2: the bar on item 20, one row scrolled.
    const ScreenModel& moved = screen_at(27);
    // Just 14 columns are read, so "Master Clue" loses its last two letters here; on the screen it
    // is whole. Item 20 at the bottom leaves 20 - 19 + 1 = 2 at the top.
    EXPECT_EQ(row_text(moved, 3, 32, 14), "  2  Master Cl");
    EXPECT_EQ(row_text(moved, 21, 32, 14), padded(" 20  Game 18", 14));
    EXPECT_EQ(attr_at(moved, 21, 31), ATTR_REVERSE);
    EXPECT_EQ(row_text(screen_at(28), 23), status_line("Game 18", 1));

    // A number typed reaches a game that is not shown.
    EXPECT_EQ(settings.notebook_type, 25);
    EXPECT_EQ(current_game(settings).name, "Game 23");
}

TEST_F(NotebookFiles, TheStatusLineCutsALongNameToItsField) {
    const std::string name = "The Very Long Name Of A Murder Mystery Party Game At The Inn";
    // The numbers below rest on this length: it is past the 40 columns of the status field, and 60
    // + 12 makes a window of 72 columns, which ends at column 79 when it starts at 8.
    ASSERT_EQ(name.size(), 60u);
    write(user + "/long.notebook", notebook(name, {"Ann"}));
    EXPECT_EQ(run(keys({{kb::ENTER}, choose(MENU_TYPE), choose(3)})), 0);
    EXPECT_EQ(row_text(screen_at(5), 23), status_line(name.substr(0, 40).c_str(), 1));
    // The menu widens and moves left to stay on the screen: columns 8 to 79.
    EXPECT_EQ(row_text(screen_at(3), 14, 10, 66), "  3  " + name + " ");
    EXPECT_EQ(row_text(screen_at(3), 12, 79, 1), "\xba");
}

// A window that reaches the screen's last row and column: framed whole in
// place, the screen never scrolled, the frame intact after a key.
TEST_F(NotebookFiles, TheTypeMenuReachingTheLastCellStaysInPlace) {
    struct In {
        int files;
        std::size_t name_columns;
    };
    // Two built-in games come on top of the files: 35 + 2 = 37 and 7 + 2 = 9. The second case is
    // the tightest: 39 + 12 = 51 columns from the usual column 30 would end at 80, so the window
    // moves left by one, and nine items bring its bottom from row 10 down to exactly row 24.
    const Case<In, Rect> cases[] = {
        {{35, 57}, {1, 11, 24, 79}, "37 games, a 57-column name"},
        {{7, 39}, {10, 29, 24, 79}, "9 games, a 39-column name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c);
        // Both cases use the same folder; the 35 files of the first would otherwise be counted in
        // the second.
        std::filesystem::remove_all(system);
        std::filesystem::create_directories(system);
        write(system + "/long.notebook", notebook(std::string(c.in.name_columns, 'N'), {"Ann"}));
        for (int i = 2; i <= c.in.files; ++i) {
            write(system + "/g" + std::to_string(i) + ".notebook", notebook("Game " + std::to_string(i), {"Ann"}));
        }
        reset_program_state();
        use_notebook_folders({user, system});
        script.screens.clear();
        EXPECT_EQ(run(keys({{kb::ENTER}, choose(MENU_TYPE), {kb::DOWN}, {kb::ESCAPE}, {kb::ESCAPE}})), 0);
        const Rect& w = c.want;
        const int width = w.right - w.left + 1;
        // Screen 3 is the menu as opened, screen 4 the same menu after Down, to catch a frame
        // damaged by redrawing.
        for (const std::size_t shot : {std::size_t{3}, std::size_t{4}}) {
            SCOPED_TRACE(shot);
            const ScreenModel& menu = screen_at(shot);
            const std::string top = row_text(menu, w.top, w.left, width);
            EXPECT_EQ(top.front(), '\xc9');
            EXPECT_EQ(top.back(), '\xbb');
            // The first character after the corner that is not a line must be the title, and the
            // first one after the title's 13 letters must be the closing corner. This checks the
            // border without fixing the title's column.
            EXPECT_EQ(top.find_first_not_of('\xcd', 1), top.find("NOTEBOOK TYPE")) << top;
            EXPECT_EQ(top.find_first_not_of('\xcd', top.find("NOTEBOOK TYPE") + 13), width - 1) << top;
            EXPECT_EQ(row_text(menu, w.bottom, w.left, width), "\xc8" + std::string(width - 2, '\xcd') + "\xbc");
            for (int row = w.top + 1; row < w.bottom; ++row) {
                EXPECT_EQ(row_text(menu, row, w.left, 1), "\xba") << row;
                EXPECT_EQ(row_text(menu, row, w.right, 1).find_first_of("\xba\x18\x19"), 0u) << row;
            }
            int entry_row = 0;
            // The row of the entry line depends on the number of items and on scrolling, so it is
            // searched for. If it is missing, the loop stops at SCREEN_ROWS, which is past the
            // window's bottom and fails the check below.
            while (entry_row < SCREEN_ROWS && row_text(menu, entry_row).find("Number of Choice") == std::string::npos) {
                ++entry_row;
            }
            EXPECT_GT(entry_row, w.top + 1);
            EXPECT_LT(entry_row, w.bottom);
            // One Down from item 2 does not scroll even the long list, so item 1 is on top in both
            // screens.
            EXPECT_EQ(row_text(menu, w.top + 2, w.left + 2, 9), "  1  Clue");
        }
        // The screen under the window comes back whole.
        EXPECT_EQ(row_text(screen_at(5), 5, 28, 24), "Print Detective Notebook");
    }
}

// The text of --show-game must be a complete game file: written to disk and printed by its path,
// it has to give byte for byte what the built-in game gives on every driver.
TEST_F(NotebookFiles, BuiltInGamesWrittenOutAndReadBackPrintTheSamePages) {
    for (const std::string game : {"clue", "master-clue"}) {
        const Result shown = command({"--show-game", game});
        ASSERT_EQ(shown.status, 0) << shown.err;
        const std::string copy = dir.path + "/" + game + "-copy.notebook";
        write(copy, shown.out);
        const std::string fixture_game = game == "clue" ? "clue" : "master_clue";
        for (const std::string driver : {"screen", "epson", "hp", "plain"}) {
            SCOPED_TRACE(game + " " + driver);
            const std::string built_in = printed(game, driver, 2);
            EXPECT_EQ(printed(copy, driver, 2), built_in);
            // The comparison above would also hold if both prints were wrong in the same way; the
            // stored page rules that out. It is searched for, not compared whole, because a driver
            // may send bytes before and after the pages.
            EXPECT_NE(built_in.find(repeated(golden_page(driver, fixture_game), 2)), std::string::npos);
        }
    }
}

TEST_F(NotebookFiles, NamesOutsideAsciiReachThePrintersInCodePage437) {
    // The e after the sharp s is written \x65 because a hex escape runs on over every hex digit
    // that follows: "\x9fe" would be read as one character.
    write(user + "/accents.notebook",
          "Accents\n[Suspects]\nJos\xc3\xa9\n[Rooms]\nBa\xc3\xb1o\n[Weapons]\nStra\xc3\x9f\x65\n");
    // The whole line expected for a name. The Epson gets tabs between the cells, the others
    // blanks: "Jos\x82" is four bytes, so twelve blanks fill its 16 columns.
    const auto row = [](const std::string& name, bool epson) {
        const std::string fill(16 - name.size(), ' ');
        if (epson) return name + "\t|_|\t|" + name + "\t|_|\t|\r\n";
        return name + fill + "|_|" + std::string(20, ' ') + "|" + name + fill + "|_|" + std::string(19, ' ') + "|\r\n";
    };
    for (const std::string driver : {"epson", "hp", "plain"}) {
        SCOPED_TRACE(driver);
        const std::string page = printed("accents", driver);
        for (const std::string name : {"Jos\x82", "Ba\xa4o", "Stra\xe1\x65"}) {
            // The line feed in front ties the match to the start of a line, and the row ends in
            // its own line end, so nothing else can stand on that line.
            EXPECT_NE(page.find("\n" + row(name, driver == "epson")), std::string::npos) << name;
        }
        // The Epson is set to its PC table first, whatever table it was set to.
        const std::size_t table =
            page.find(std::string("\x1b"
                                  "2"
                                  "\x1bt\x01",
                                  5));
        // One check for all three drivers: the sequence must come before the first name on the
        // Epson, and must not do so on the other two.
        EXPECT_EQ(table != std::string::npos && table < page.find("Jos"), driver == "epson");
    }
    const std::string ascii_only = dir.path + "/plain.notebook";
    write(ascii_only, notebook("Plain", {"Ann"}));
    // A game in plain ASCII prints without any table command, even on the Epson.
    EXPECT_EQ(printed(ascii_only, "epson").find("\x1bt"), std::string::npos);
}

TEST_F(NotebookFiles, ACharacterOutsideCodePage437IsRefusedWithItsLine) {
    const std::string path = dir.path + "/cjk.notebook";
    write(path, "CJK\n[Suspects]\nAnn\n\xe7\x8e\x8b\n[Rooms]\nAttic\n[Weapons]\nAxe\n");
    const std::string out = dir.path + "/never.txt";
    const Result r = command({"-g", path, "-o", out});
    EXPECT_EQ(r.status, EXIT_USAGE);
    EXPECT_EQ(
        lines_of(r.err),
        std::vector<std::string>{"casepad: " + path + ":4: character '\xe7\x8e\x8b' (U+738B) is not in code page 437"});
    // The game is read and refused before the output is opened, so a bad game leaves no file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(out));

    // The same from the folder, by its word; the other files still work.
    write(user + "/cjk.notebook", read_file(path));
    write(user + "/good.notebook", notebook("Good", {"Ann"}));
    const Result by_word = command({"--game", "cjk", "-o", out});
    EXPECT_EQ(by_word.status, EXIT_USAGE);
    EXPECT_EQ(lines_of(by_word.err),
              std::vector<std::string>{"casepad: " + user +
                                       "/cjk.notebook:4: character '\xe7\x8e\x8b' (U+738B) is not in code page 437"});
    // The same line that refused the print above is a mere warning here: the bad file is not the
    // game asked for, so the print goes through and ends as done.
    const Result good = command({"-g", "good", "-o", out});
    EXPECT_EQ(good.status, EXIT_DONE);
    EXPECT_EQ(lines_of(good.err),
              std::vector<std::string>{"casepad: " + user +
                                       "/cjk.notebook:4: character '\xe7\x8e\x8b' (U+738B) is not in code page 437"});
}

// What --list-games lists after the built-in games, what it warns of, and
// what an unknown game is told; {user} and {system} stand for the folders.
struct Listing {
    std::vector<std::string> listed;
    std::vector<std::string> warnings;
    std::vector<std::string> unknown;
};
// A file in the user's folder or the system's, its name and its text.
struct FolderFile {
    bool in_system;
    std::string name;
    std::string text;
};

TEST_F(NotebookFiles, ListGamesNamesEachGameAndWhereItWasFoundAndTheUnknownGameQuotesTheWords) {
    // clang-format off
    const Case<std::vector<FolderFile>, Listing> cases[] = {
        {{{false, "my game.notebook", notebook("Knife", {"Ann"})},
          {true, "$(x).notebook", notebook("Knife", {"Bob"})}},
         {{"'$(x)'\tKnife ($(x))\t'{system}/$(x).notebook'",
           "'my game'\tKnife (my game)\t'{user}/my game.notebook'"},
          {},
          // The words as a shell takes them; games of one name told apart.
          {"casepad: unknown game 'chess' (clue, master-clue, '$(x)' or 'my game')",
           "Try 'casepad --help'."}},
         "quoted_words_and_games_of_one_name"},
        {{{false, "party.notebook", notebook("Murder Party", {"Host"})},
          {true, "party.notebook", notebook("System Party", {"Guest"})},
          {true, "cafe.notebook", notebook("Caf\xc3\xa9 Game", {"Ann"})},
          {true, "empty.notebook", "Empty\n[Suspects]\n[Rooms]\n"}},
         {{"cafe\tCaf\xc3\xa9 Game\t{system}/cafe.notebook",
           "party\tMurder Party\t{user}/party.notebook"},
          {"casepad: {system}/empty.notebook:2: [Suspects] lists no name"},
          // The files left out have nothing to do with it: only their number.
          {"casepad: unknown game 'chess' (clue, master-clue, cafe or party)",
           "casepad: 1 notebook file left out (casepad --list-games names it)",
           "Try 'casepad --help'."}},
         "each_game_once_and_where_it_was_found"},
    };
    // clang-format on
    const auto in_folders = [&](std::vector<std::string> lines) {
        for (std::string& line : lines) {
            for (const auto& [word, folder] : {std::pair{"{user}", user}, std::pair{"{system}", system}}) {
                // Searches from the start again after each replacement. It ends because the folder
                // put in does not contain the placeholder itself.
                for (std::size_t at; (at = line.find(word)) != std::string::npos;) {
                    line.replace(at, std::string_view(word).size(), folder);
                }
            }
        }
        return lines;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& folder : {user, system}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
        for (const FolderFile& f : c.in) write((f.in_system ? system : user) + "/" + f.name, f.text);
        const Result r = command({"--list-games"});
        EXPECT_EQ(r.status, EXIT_DONE);
        std::vector<std::string> listed{"clue\tClue\tbuilt in", "master-clue\tMaster Clue\tbuilt in"};
        for (const std::string& line : in_folders(c.want.listed)) listed.push_back(line);
        // Whole lists are compared, so an extra line fails too, such as the system's
        // party.notebook hidden by the user's.
        EXPECT_EQ(lines_of(r.out), listed);
        EXPECT_EQ(lines_of(r.err), in_folders(c.want.warnings));
        const Result unknown = command({"-g", "chess", "-o", "x"});
        EXPECT_EQ(lines_of(unknown.err), in_folders(c.want.unknown));
    }
}

}  // namespace
}  // namespace casepad::test
