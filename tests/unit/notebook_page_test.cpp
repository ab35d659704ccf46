/*
 * Prints notebook pages and single line groups into a memory sink and compares the bytes with
 * stored pages or spelled-out strings. SetUp fills the driver table and opens the stream;
 * start_run then picks driver and game and computes the page geometry, which has to come before
 * any printing. A page's bytes can lie partly in the delivered string and partly in the stream's
 * buffer, so a loop that compares page by page clears both.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "devices/devices.h"
#include "platform/stream_sinks.h"
#include "report/report.h"
#include "screen/screen.h"
#include "shell/notebook.h"
#include "support/harness.h"
#include "support/memory_sink.h"

namespace casepad::test {
namespace {

std::string fixture(const std::string& name) {
    const std::string bytes = read_file(std::string(CASEPAD_FIXTURES) + "/" + name);
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

// One expected page. The two sizes differ by the number of lines: 2649 bytes less 2613 characters
// is 36 line ends. The Epson's sizes are smaller because tabs take the place of runs of spaces.
struct PageCase {
    std::int16_t driver;
    std::int16_t game;
    const char* fixture;
    std::size_t characters;  // without the page end, each line end one character
    std::size_t bytes;       // the same, each line end written as CR LF
    std::string page_end;    // what the printer gets after the last line
};

// Builds the filler that ends a page on the Plain driver, which sends no form feed: 66 lines less
// the 36 or 45 printed leave 30 or 21.
std::string line_ends(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "\r\n";
    return out;
}

// clang-format off
const PageCase page_cases[] = {
    {DRIVER_SCREEN, NOTEBOOK_CLUE, "page_screen_clue.bin", 2613, 2649, ""},
    {DRIVER_SCREEN, NOTEBOOK_MASTER_CLUE, "page_screen_master_clue.bin", 3333, 3378, ""},
    {DRIVER_HP_LASERJET, NOTEBOOK_CLUE, "page_hp_clue.bin", 2613, 2649, "\x0c"},
    {DRIVER_HP_LASERJET, NOTEBOOK_MASTER_CLUE, "page_hp_master_clue.bin", 3333, 3378, "\x0c"},
    {DRIVER_PLAIN, NOTEBOOK_CLUE, "page_plain_clue.bin", 2613, 2649, line_ends(30)},
    {DRIVER_PLAIN, NOTEBOOK_MASTER_CLUE, "page_plain_master_clue.bin", 3333, 3378, line_ends(21)},
    {DRIVER_EPSON, NOTEBOOK_CLUE, "page_epson_clue.bin", 1376, 1412, "\x0c"},
    {DRIVER_EPSON, NOTEBOOK_MASTER_CLUE, "page_epson_master_clue.bin", 1685, 1730, "\x0c"},
};
// clang-format on

class NotebookPage : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        init_drivers();
        stream = stream_open(std::make_unique<MemorySink>(delivered));
    }
    // The state of a run on this driver and game, at its first page.
    void start_run(std::int16_t driver, std::int16_t game) {
        current_driver = &driver_table[static_cast<std::size_t>(driver)];
        settings.notebook_type = game;
        compute_page_geometry(*current_driver, report, port_table[PORT_SCREEN].pitch, paper_sizes[0]);
        // Set after the geometry, which puts the page number back to 0; at 0 the page would be
        // printed without its page end.
        report.page_number = 1;
    }
    // Everything the page wrote, delivered or still in the buffer.
    std::string written() const { return delivered + buffered(stream); }
    std::string delivered;
    ReportStream* stream = nullptr;
};

TEST_F(NotebookPage, WholePagesMatchTheGoldenPages) {
    for (const PageCase& c : page_cases) {
        SCOPED_TRACE(c.fixture);
        delivered.clear();
        // Drops buffered bytes without delivering them, so a Screen page's tail does not turn up
        // at the front of the next case.
        stream->used = 0;
        script.keys = {kb::for_char(' ')};  // the Screen's prompt
        script.next = 0;
        start_run(c.driver, c.game);
        EXPECT_EQ(print_notebook_page(stream, report, settings), 1);
        const std::string page = written();
        EXPECT_EQ(page, fixture(c.fixture));

        // Keeps the subtraction below from wrapping: both sizes are unsigned, and a page shorter
        // than its page end would give a huge length.
        ASSERT_GE(page.size(), c.page_end.size());
        const std::string body = page.substr(0, page.size() - c.page_end.size());
        EXPECT_EQ(page.substr(body.size()), c.page_end);
        EXPECT_EQ(body.size(), c.bytes);
        const auto crs = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\r'));
        EXPECT_EQ(body.size() - crs, c.characters);
        EXPECT_EQ(crs, c.game == NOTEBOOK_CLUE ? 36u : 45u);

        if (c.driver == DRIVER_SCREEN) {
            // Nothing ejected: the page ends with a key prompt and the lines are counted.
            EXPECT_EQ(script.next, 1u);
            EXPECT_EQ(report.page_line, c.game == NOTEBOOK_CLUE ? 36 : 45);
        } else {
            // Printed pages go out whole and leave the counters at the top of the next sheet.
            EXPECT_EQ(stream->used, 0u);
            EXPECT_EQ(script.next, 0u);
            EXPECT_EQ(report.page_line, 0);
            EXPECT_EQ(report.print_column, 0);
        }
    }
}

TEST_F(NotebookPage, PlayersPagesMatchTheGoldenPages) {
    const std::pair<std::int16_t, const char*> drivers[] = {
        {DRIVER_SCREEN, "screen"}, {DRIVER_EPSON, "epson"}, {DRIVER_HP_LASERJET, "hp"}, {DRIVER_PLAIN, "plain"}};
    const std::pair<std::int16_t, const char*> games[] = {{NOTEBOOK_CLUE, "clue"},
                                                          {NOTEBOOK_MASTER_CLUE, "master_clue"}};
    for (const auto& [driver, driver_word] : drivers) {
        for (const auto& [game, game_word] : games) {
            for (const std::int16_t players : {MIN_PLAYERS, MAX_PLAYERS}) {
                const std::string name = std::string("page_") + driver_word + "_" + game_word + "_players" +
                                         std::to_string(players) + ".bin";
                SCOPED_TRACE(name);
                delivered.clear();
                stream->used = 0;
                script.keys = {kb::for_char(' ')};
                script.next = 0;
                start_run(driver, game);
                settings.player_count = players;
                EXPECT_EQ(print_notebook_page(stream, report, settings), 1);
                const std::string page = written();
                EXPECT_EQ(page, fixture(name));
                // The sheet holds it: no line past the rule, none past the sheet's end.
                const auto lines = std::count(page.begin(), page.end(), '\n');
                // The Plain driver fills the sheet with line ends, so its count is the full sheet;
                // the others end with a form feed or nothing, and their count is the printed
                // lines.
                EXPECT_EQ(lines, driver == DRIVER_PLAIN ? PAGE_LINES : page_lines(current_game(settings), players));
                // A tab is one byte but can move several columns, so byte distances do not give
                // the line width on the Epson.
                if (driver != DRIVER_EPSON) {
                    // The line starts at "at" and "end" is its carriage return, so end - at is the
                    // width without the line end, and adding 2 steps over CR LF. Bytes after the
                    // last line end, such as a form feed, are not measured.
                    for (std::size_t at = 0, end; (end = page.find("\r\n", at)) != std::string::npos; at = end + 2) {
                        EXPECT_LE(end - at, std::size_t{RULE_LENGTH});
                    }
                }
            }
        }
    }
}

TEST_F(NotebookPage, ScreenPagesNeverUseTabs) {
    // The HP has a tab character too; only the Epson pads with it.
    for (const std::int16_t d : {DRIVER_SCREEN, DRIVER_HP_LASERJET, DRIVER_PLAIN}) {
        stream->used = 0;
        delivered.clear();
        start_run(d, NOTEBOOK_MASTER_CLUE);
        report.page_number = 0;  // no page end
        print_notebook_page(stream, report, settings);
        EXPECT_EQ(written().find('\t'), std::string::npos) << d;
    }
}

// The prompt comes after the page's last byte, so the answer 0 stops the run while the page itself
// is already complete in the stream.
TEST_F(NotebookPage, EscapeAtTheScreenPromptStopsTheRun) {
    script.keys = {kb::ESCAPE};
    start_run(DRIVER_SCREEN, NOTEBOOK_CLUE);
    EXPECT_EQ(print_notebook_page(stream, report, settings), 0);
    EXPECT_EQ(written(), fixture("page_screen_clue.bin"));
}

// The geometry is computed once per game and three pages follow, so a page that left the line
// counter wrong would change the filler of the next: 36 lines and 30 line ends have to make 66
// each time.
TEST_F(NotebookPage, EveryPlainPageFillsItsOwnSheet) {
    for (const std::int16_t game : {NOTEBOOK_CLUE, NOTEBOOK_MASTER_CLUE}) {
        delivered.clear();
        start_run(DRIVER_PLAIN, game);
        const std::string one = fixture(game == NOTEBOOK_CLUE ? "page_plain_clue.bin" : "page_plain_master_clue.bin");
        std::string expected;
        for (std::int16_t page = 1; page <= 3; ++page) {
            report.page_number = page;
            EXPECT_EQ(print_notebook_page(stream, report, settings), 1);
            expected += one;
        }
        EXPECT_EQ(delivered, expected);
        EXPECT_EQ(std::count(delivered.begin(), delivered.end(), '\n'), 3 * 66);
    }
}

// Points the global report_stream elsewhere, so a page end that wrote there in place of the stream
// it was given would show up in that second stream.
TEST_F(NotebookPage, ThePageEndGoesToThePagesStream) {
    std::string other;
    report_stream = stream_open(std::make_unique<MemorySink>(other));
    start_run(DRIVER_HP_LASERJET, NOTEBOOK_CLUE);
    EXPECT_EQ(print_notebook_page(stream, report, settings), 1);
    EXPECT_EQ(delivered, fixture("page_hp_clue.bin"));
    EXPECT_EQ(other, "");
    EXPECT_EQ(report_stream->used, 0u);
}

TEST_F(NotebookPage, LineGroupsByColumn) {
    start_run(DRIVER_PLAIN, NOTEBOOK_CLUE);
    report.print_column = 11;
    print_rule(stream, 5);
    EXPECT_EQ(buffered(stream), "-----");
    EXPECT_EQ(report.print_column, 11);  // a rule does not move the print column

    stream->used = 0;
    report.page_line = 0;
    // The column is still 11 from above, yet the row has to be laid out from column 0: Hall and 12
    // spaces reach 16, the box and 20 spaces reach 39, the second name is padded to 56, and 19
    // spaces after its box reach 78.
    print_name_row(stream, report, settings, "Hall");
    EXPECT_EQ(buffered(stream), "Hall" + std::string(12, ' ') + "|_|" + std::string(20, ' ') + "|Hall" +
                                    std::string(12, ' ') + "|_|" + std::string(19, ' ') + "|\r\n");
    EXPECT_EQ(report.print_column, 0);
    EXPECT_EQ(report.page_line, 1);

    stream->used = 0;
    // Three lines, two rules and the text between them, take the line counter from 1 to 4.
    print_section_heading(stream, report, "ROOMS");
    const std::string rule(79, '-');
    EXPECT_EQ(buffered(stream),
              rule + "\r\nROOMS" + std::string(34, ' ') + "|ROOMS" + std::string(33, ' ') + "|\r\n" + rule + "\r\n");
    EXPECT_EQ(report.print_column, 0);
    EXPECT_EQ(report.page_line, 4);

    stream->used = 0;
    print_page_heading(stream, report, settings);
    EXPECT_EQ(buffered(stream), "\r\n\r\n\r\n" + rule + "\r\n" + std::string(31, ' ') + "DETECTIVE NOTEBOOK\r\n");
    EXPECT_EQ(report.print_column, 0);
    EXPECT_EQ(report.page_line, 9);
}

TEST_F(NotebookPage, EpsonLineGroupsUseTheTabStops) {
    start_run(DRIVER_EPSON, NOTEBOOK_MASTER_CLUE);
    // Carriage House is 14 columns wide, so one tab reaches 16, and the later ones reach 39, 56
    // and 78.
    print_name_row(stream, report, settings, "Carriage House");
    print_section_heading(stream, report, "WEAPONS");
    // The title starts at column 31: a tab to 16, then 15 spaces, since the next stop, 39, lies
    // beyond it.
    print_page_heading(stream, report, settings);
    const std::string rule(79, '-');
    EXPECT_EQ(buffered(stream), "Carriage House\t|_|\t|Carriage House\t|_|\t|\r\n" + rule +
                                    "\r\nWEAPONS\t\t|WEAPONS\t\t|\r\n" + rule + "\r\n" + "\r\n\r\n\r\n" + rule +
                                    "\r\n\t" + std::string(15, ' ') + "DETECTIVE NOTEBOOK\r\n");
}

TEST_F(NotebookPage, ScreenPagesScrollUpTheConsole) {
    script.keys = {kb::for_char('x')};
    start_run(DRIVER_SCREEN, NOTEBOOK_MASTER_CLUE);
    // Starts on row 23, so the line ends scroll the page up, and a page of 45 lines leaves just
    // its last rows in view.
    move_cursor(23, 0);
    EXPECT_EQ(print_notebook_page(console_stream(), report, settings), 1);
    ASSERT_EQ(script.screens.size(), 1u);
    const ScreenModel& shown = script.screens[0];
    // The last name row stands above the prompt, which covers the closing rule.
    const std::string bar("\xb3");
    EXPECT_EQ(row_text(shown, 22, 0, 79), "Horseshoe" + std::string(7, ' ') + bar + "_" + bar + std::string(20, ' ') +
                                              bar + "Horseshoe" + std::string(7, ' ') + bar + "_" + bar +
                                              std::string(19, ' ') + bar);
    EXPECT_EQ(row_text(shown, 21, 0, 6), "Poison");
    EXPECT_EQ(row_text(shown, 23, 18, 44), "Press ESC to stop, any other key to continue");
}

}  // namespace
}  // namespace casepad::test
