// The program shell and the notebook: entry routine, title screen, main
// menu and settings, the game lists, the notebook page and the print run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/devices.h"
#include "platform/print_request.h"
#include "platform/report_stream.h"
#include "report/report.h"

namespace casepad {

inline constexpr std::int16_t NOTEBOOK_CLUE = 1;
inline constexpr std::int16_t NOTEBOOK_MASTER_CLUE = 2;

// What a run prints, where and how: the menus change it, the command line
// sets it, and each run takes it.  Every start begins with these.
struct Settings : OutputSettings {
    std::int16_t notebook_type = NOTEBOOK_MASTER_CLUE;  // the game: a number of games()
    std::int16_t page_count = 1;
    // 0: each name's one box per game; MIN_PLAYERS to MAX_PLAYERS: a cell per
    // player on each name's line, under the players' initials.
    std::int16_t player_count = 0;
};
inline constexpr std::int16_t MIN_PLAYERS = 2;
inline constexpr std::int16_t MAX_PLAYERS = 6;
// The status line's message, row 0 of the main menu: at most
// STATUS_MESSAGE_SIZE - 1 bytes of it show.
inline constexpr int STATUS_MESSAGE_SIZE = 81;

inline constexpr const char* PRINTER_NOT_READY = "Printer not ready";
inline constexpr const char* OUTPUT_ERROR = "Output error: report incomplete";

extern const std::array<const char*, 5> main_menu_items;
// The notebook type menu's title; its entries are the games' names.
inline constexpr const char* NOTEBOOK_TYPE_TITLE = "NOTEBOOK TYPE";

// ---- Game lists and column grid -------------------------------------------
extern const std::array<std::int16_t, 6> column_stops;  // 0, 16, 39, 56, 78, -1

// One game: what the menu, the status line, the command line and the page
// read.  Names are code page 437 bytes, as the screen and the printers take
// them.
struct Game {
    std::string name;                   // the game's own name ("Master Clue")
    std::string word;                   // what --game takes: "clue", or a file's name without .notebook
    std::vector<std::string> suspects;  // in the order the page prints them
    std::vector<std::string> rooms;
    std::vector<std::string> weapons;
    std::string origin;        // the file it was read from; empty: built in
    bool shares_name = false;  // another game has this name: the menus show the word beside it
};

inline constexpr std::size_t NAME_COLUMNS = 15;                // a name before its check box
inline constexpr std::size_t GAME_NAME_COLUMNS = 60;           // a game's name, as menus show it
inline constexpr int PAGE_LINES = 66;                          // a Plain or HP Laserjet sheet
inline constexpr std::size_t NOTEBOOK_FILE_BYTES = 64 * 1024;  // more is no notebook
// The lines of a game's page: heading, section heads, one a name, last rule;
// with players (MIN_PLAYERS to MAX_PLAYERS) the players' rows too.
int page_lines(const Game& game, std::int16_t players = 0);

// Why a notebook file is refused; line 0 speaks of the file as a whole.
struct NotebookRefusal {
    int line = 0;
    std::string reason;      // UTF-8
    bool run_fault = false;  // the system's limits (no descriptor left), not the file, are at fault
};
struct NotebookParse {
    std::optional<Game> game;  // word and origin left empty
    NotebookRefusal refusal;   // why there is no game
};
// A notebook file's bytes (UTF-8 text) to a game, or the reason it is refused.
NotebookParse parse_notebook(std::string_view bytes);
// The game as a notebook file, which parse_notebook reads back to the same game.
std::string notebook_text(const Game& game);
// Code page 437 bytes as UTF-8, for what leaves the program as text.
std::string utf8_from_cp437(std::string_view bytes);
// UTF-8 text for the screen: '?' for what code page 437 has not.
std::string cp437_text(std::string_view utf8);

// Clue and Master Clue, numbers NOTEBOOK_CLUE and NOTEBOOK_MASTER_CLUE.
std::span<const Game> built_in_games();
// Every game the program knows, numbered from 1: the built-in ones, then
// those found in the notebook folders (once looked for) in name order, then
// any read from a path the command line gave.  notebook_type is a number of it.
std::span<const Game> games();
// The game of the settings' notebook_type.
const Game& current_game(const Settings& settings);
// Its name as UTF-8 text ("Master Clue"), for titles outside the screen.
std::string current_game_name(const Settings& settings);
// What names a print run of it: "Master Clue detective notebook".
std::string notebook_title(const Settings& settings);

// A file or folder left out, and why.
struct NotebookProblem {
    std::string path;
    NotebookRefusal refusal;
};
// The game's name (code page 437) in at most columns, with its word beside
// it where another game has the same name: "Knife (knife-2)".
std::string game_label(const Game& game, std::size_t columns);
inline constexpr std::size_t GAME_LABEL_COLUMNS = 68;  // the longest a menu entry may be
// One line naming file, line and reason: "path:line: reason" (UTF-8).
std::string problem_line(const NotebookProblem& problem);
// Where notebook files are looked for, first folder first: the user's
// ($XDG_CONFIG_HOME/casepad/notebooks), then each of $XDG_DATA_DIRS'.
std::vector<std::string> notebook_folders_from_environment();
// Folders to look in from now on, in place of the environment's (tests).
void use_notebook_folders(std::vector<std::string> folders);
// Reads the notebook folders, once: the games found join games(); the
// answer is what was left out (the same at every call).
const std::vector<NotebookProblem>& find_notebooks();
bool notebooks_searched();  // whether find_notebooks has read the folders
// The number in games() of the game that a --game word names: a built-in
// word, a found game's word (the folders are read when no built-in one
// matches), or a path to a file (a word with a '/' or ending in .notebook),
// read now.  0 when there is none; a refused file fills problem.
std::int16_t game_number(std::string_view word, NotebookProblem& problem);

// ---- Notebook page ---------------------------------------------------------
inline constexpr std::int16_t RULE_LENGTH = NOTEBOOK_LINE_COLUMNS;
inline constexpr std::int16_t HEADING_COLUMN = 31;
// The players' layout: after the heading a rule and the players' row (their
// initials over the cells); on each name's line, from the game's box column,
// a cell per player, a rule and PLAYER_CELL_INSIDE box characters each, and
// one rule closing the last.
inline constexpr int PLAYERS_ROWS = 2;
inline constexpr std::int16_t PLAYER_CELL_INSIDE = 2;
inline constexpr std::int16_t PLAYER_CELL_COLUMNS = PLAYER_CELL_INSIDE + 1;
// A game's lists in the page's order: the heading the page prints over
// each and the part of a field's name that says it.
struct GameList {
    const char* title;
    const char* part;
    std::vector<std::string> Game::*names;
};
inline constexpr std::array<GameList, 3> GAME_LISTS{{
    {"SUSPECTS", "suspects", &Game::suspects},
    {"ROOMS", "rooms", &Game::rooms},
    {"WEAPONS", "weapons", &Game::weapons},
}};

// Where the page writer put a place a fillable PDF lays a field over: a
// player's initials place, a player's cell or a name's one box, on the
// page's character grid (line 0 the page's first line).
struct PagePlace {
    int side = 0;     // 0: the left game, 1: the right one
    int list = -1;    // of GAME_LISTS; -1: the players' row, for initials
    int item = 0;     // the name's place in its list, from 0
    int player = -1;  // from 0; -1: a name's one box without players
    int line = 0;
    int column = 0;  // the first column between the place's rules
    int columns = 0;
};

// The page's body, the page end left out, of `game` with `players` (0 or
// MIN_PLAYERS to MAX_PLAYERS); `places`, when given, gets every place as
// it is written.
void write_notebook_page(ReportStream* stream, ReportState& report, const Game& game, std::int16_t players,
                         std::vector<PagePlace>* places = nullptr);
// The page of the settings' game and players, and its page end.
std::int16_t print_notebook_page(ReportStream* stream, ReportState& report, const Settings& settings);
// Whether the game's page prints a byte outside ASCII.
bool page_leaves_ascii(const Game& game);
void print_page_heading(ReportStream* stream, ReportState& report, const Settings& settings);
void print_section_heading(ReportStream* stream, ReportState& report, const char* title);
void print_name_row(ReportStream* stream, ReportState& report, const Settings& settings, const char* name);
void print_rule(ReportStream* stream, std::int16_t count);

// ---- Program ---------------------------------------------------------------
// The entry routine over the settings a start begins with; returns the
// exit status.
int casepad_main(Settings& settings);
void show_title_screen();
// The main menu until Escape; `message` shows on its first screen.
void run_main_menu(Settings& settings, std::string message);
std::int16_t ask_page_count(Settings& settings);
// A print run from the menus.  What the status line is to say of it: why
// it failed, the output's notice, or nothing.
std::string print_notebooks(Settings& settings);

// What a print run came to.
struct PrintOutcome {
    bool got_to_print = false;                   // the printer took the set-up
    bool complete = false;                       // every page reached the device, which was closed cleanly
    int pages_written = 0;                       // whole pages in the output as it stands
    int error_number = 0;                        // errno of the failure, 0 when none is known
    OutputLeft left = OutputLeft::as_it_stands;  // what became of an unfinished output
    std::string notice;                          // what the output had to tell (a PDF scaled to fit its paper)
    std::string failure;                         // the receiver's own words for the failure, when it gave them
};
// Called before each page is written.
using PageProgress = void (*)(int page, int count);
// The print run after the opening: set-up, pages and close, on report_stream,
// the settings' port and current_driver as the opening left them.
PrintOutcome write_notebooks(const Settings& settings, PageProgress progress);

// Program start state of the games: none found yet, the folders the
// environment names.
void reset_notebook();
void reset_games();

}  // namespace casepad
