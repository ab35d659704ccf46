// The command line's options, one record each: the parse, --help, the
// manual's option list and the completion are made from this table or held
// to it by the tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/notebook.h"

namespace casepad {

enum class OptionId : std::uint8_t {
    game,
    pages,
    driver,
    output,
    printer,
    paper,
    players,
    fillable,
    list_games,
    show_game,
    help,
    version,
};

// Whether an option takes a value: none, always (the next word or after
// '='), or only after '='.
enum class OptionValue : std::uint8_t { none, required, optional };

// What words a value is, for the completion and the help: a game, a number
// in the record's range, a driver, a file name, a printer, a paper, or one
// of the record's choices.
enum class OptionWords : std::uint8_t { none, game, number, driver, file, printer, paper, choice };

struct OptionRecord {
    OptionId id;
    std::string_view long_name;  // without "--"
    char short_name;             // 0: a long option only
    OptionValue value;
    std::string_view value_name;  // as --help shows it: "GAME"
    OptionWords words;
    int min;                                   // a number's range
    int max;
    std::span<const std::string_view> choices;  // OptionWords::choice
    std::string_view default_value;             // what the option is without it (or without its value); empty: none
    bool shapes_print;                          // shapes the pages, which alone leave open where they go
    // The help's lines after the option's column; "{drivers}" and
    // "{ports}" stand for the tables' words.
    std::string_view help;
};

inline constexpr std::array<std::string_view, 2> FILLABLE_CHOICES{"hand", "paper"};

// clang-format off
inline constexpr std::array<OptionRecord, 12> option_table{{
    {OptionId::game, "game", 'g', OptionValue::required, "GAME", OptionWords::game, 0, 0, {}, "master-clue", true,
     "clue, master-clue (default), a notebook's name\n"
     "(see --list-games) or a notebook file's path"},
    {OptionId::pages, "pages", 'n', OptionValue::required, "N", OptionWords::number, 0, 9999, {}, "1", true,
     "number of pages, 0 to 9999 (default 1)"},
    {OptionId::driver, "driver", 'd', OptionValue::required, "DRIVER", OptionWords::driver, 0, 0, {}, "", true,
     "{drivers} (default: the port's,\n"
     "plain for a file, hp for a printer)"},
    {OptionId::output, "output", 'o', OptionValue::required, "FILE", OptionWords::file, 0, 0, {}, "", false,
     "write the pages to FILE; '-' is standard output;\n"
     "a .pdf FILE is a PDF; a .html or .htm FILE is one\n"
     "page for a phone's browser, to tap, keep and print"},
    {OptionId::printer, "printer", 'P', OptionValue::required, "PRINTER", OptionWords::printer, 0, 0, {}, "", false,
     "print on {ports} or the CUPS destination PRINTER"},
    {OptionId::paper, "paper", 0, OptionValue::required, "NAME", OptionWords::paper, 0, 0, {}, "", true,
     "lay a PDF (a .pdf file, a CUPS job in PDF) out on\n"
     "paper NAME: a4, letter, legal or another libpaper name"},
    {OptionId::players, "players", 0, OptionValue::required, "N", OptionWords::number, MIN_PLAYERS, MAX_PLAYERS, {}, "", true,
     "a cell for each of N players (2 to 6) on each name's\n"
     "line, under their initials; the game named on top"},
    {OptionId::fillable, "fillable", 0, OptionValue::optional, "LAYOUT", OptionWords::choice, 0, 0,
     FILLABLE_CHOICES, "hand", true,
     "make the PDF (a .pdf --output) a form to fill in:\n"
     "hand (the default) or paper (at most 100 pages)"},
    {OptionId::list_games, "list-games", 0, OptionValue::none, "", OptionWords::none, 0, 0, {}, "", false,
     "list every game and where it was found"},
    {OptionId::show_game, "show-game", 0, OptionValue::required, "GAME", OptionWords::game, 0, 0, {}, "", false,
     "write GAME as a notebook file, to start a new one"},
    {OptionId::help, "help", 'h', OptionValue::none, "", OptionWords::none, 0, 0, {}, "", false,
     "show this help and exit"},
    {OptionId::version, "version", 'V', OptionValue::none, "", OptionWords::none, 0, 0, {}, "", false,
     "show the version and exit"},
}};
// clang-format on

const OptionRecord& option_record(OptionId id);

// "  -g, --game=GAME        clue, ..." : every option's lines of the help,
// the tables' words put in.
std::string option_help(std::string_view drivers, std::string_view ports);

// A whole number in digits within the option's range; leading zeros do not
// count. False for anything else.
bool read_option_number(const OptionRecord& record, std::string_view word, int& value);

}  // namespace casepad
