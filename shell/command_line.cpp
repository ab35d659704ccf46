// Reading the command line, the help and the version.
#include "shell/command_line.h"

#include <getopt.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf_rendition.h"
#include "platform/text.h"
#include "shell/option_table.h"
#include "shell/quoted_names.h"

namespace casepad {

namespace {

#ifndef CASEPAD_VERSION
#define CASEPAD_VERSION "unknown"
#endif

constexpr const char* USAGE_HEAD =
    "Usage: casepad [OPTION]...\n"
    "Print blank Clue and Master Clue detective notebooks.\n"
    "\n"
    "Without options casepad is a full-screen program in the terminal.\n"
    "With --output or --printer it prints without the screen:\n"
    "\n";
constexpr const char* USAGE_TAIL =
    "\n"
    "Exit status: 0 when every page was written; 1 when the printer is not ready\n"
    "or the output failed; 2 for a bad option or value.\n"
    "\n"
    "Example: casepad --pages 20 --driver plain --output - | lp\n";

// The drivers' words as a sentence: "screen, epson, hp or plain".
std::string driver_words() {
    std::string words;
    const auto& drivers = default_drivers();
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        if (i > 0) words += i + 1 == drivers.size() ? " or " : ", ";
        words += drivers[i].word;
    }
    return words;
}

// The ports' --printer words, for the help: "lpt1, lpt2".
std::string port_words() {
    std::string words;
    for (const OutputPort& port : port_table) {
        if (port.word.empty()) continue;
        if (!words.empty()) words += ", ";
        words += port.word;
    }
    return words;
}

// A count within its option's range.
bool read_count(OptionId id, std::string_view word, std::int16_t& value) {
    int n = 0;
    if (!read_option_number(option_record(id), word, n)) return false;
    value = static_cast<std::int16_t>(n);
    return true;
}

// The option word of a value getopt_long has just taken, as it was typed:
// "--play" of "--play=7" or of "--play 7".
std::string_view typed_option(char* const argv[], int index) {
    if (optarg == argv[index - 1]) return argv[index - 2];
    const std::string_view last = argv[index - 1];
    return last.substr(0, last.find('='));
}

CommandLine refuse(std::string complaint, bool usage_hint = true) {
    CommandLine line;
    line.action = CommandAction::refuse;
    line.complaint = std::move(complaint);
    line.usage_hint = usage_hint;
    return line;
}

// The words --game takes, for a complaint: all of them while they are few.
std::string game_words() {
    const std::span<const Game> all = games();
    std::string out;
    const std::size_t shown = all.size() <= 6 ? all.size() : 2;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) out += i + 1 == shown && shown == all.size() ? " or " : ", ";
        out += shell_word(all[i].word);
    }
    if (shown < all.size()) out += " or one of casepad --list-games";
    return out;
}

// getopt_long's value of an option: its letter, else past every char.
constexpr int LONG_ONLY = 256;

constexpr int option_value(const OptionRecord& record) {
    return record.short_name != 0 ? record.short_name : LONG_ONLY + static_cast<int>(&record - option_table.data());
}

// The option of getopt_long's value; nullptr for ':' and '?'.
const OptionRecord* option_of_value(int c) {
    for (const OptionRecord& record : option_table) {
        if (option_value(record) == c) return &record;
    }
    return nullptr;
}

constexpr int getopt_argument(OptionValue value) {
    switch (value) {
        case OptionValue::none: return no_argument;
        case OptionValue::required: return required_argument;
        case OptionValue::optional: return optional_argument;
    }
    return no_argument;
}

// getopt_long's table, ended by a record of zeros.
using GetoptTable = std::array<option, option_table.size() + 1>;
const GetoptTable& getopt_table() {
    static const GetoptTable table = [] {
        GetoptTable made{};
        for (std::size_t i = 0; i < option_table.size(); ++i) {
            const OptionRecord& record = option_table[i];
            made[i] = option{record.long_name.data(), getopt_argument(record.value), nullptr, option_value(record)};
        }
        return made;
    }();
    return table;
}

// ':' first: a missing value is reported as ':', not as an unknown option.
const std::string& short_options() {
    static const std::string letters = [] {
        std::string made = ":";
        for (const OptionRecord& record : option_table) {
            if (record.short_name == 0) continue;
            made += record.short_name;
            if (record.value == OptionValue::required) made += ':';
            if (record.value == OptionValue::optional) made += "::";
        }
        return made;
    }();
    return letters;
}

// Why getopt_long refused word, in the words the user typed: a long option
// it does not know or that fits several, a value given to one that takes
// none; short_option is the option character getopt reports.
std::string refused_option(std::string_view word, int short_option) {
    if (!word.starts_with("--")) {
        return "unknown option " +
               quoted_name(short_option != 0 ? std::string("-") + char(short_option) : std::string(word));
    }
    const std::string_view name = word.substr(2, word.find('=') - 2);
    std::string fits;
    int count = 0;
    for (const OptionRecord& record : option_table) {
        const std::string long_name = "--" + std::string(record.long_name);
        if (short_option != 0 && option_value(record) == short_option) {
            return "option " + quoted_name(long_name) + " takes no value";
        }
        if (record.long_name.starts_with(name)) {
            fits += " " + quoted_name(long_name);
            ++count;
        }
    }
    if (short_option == 0 && count > 1) return "option " + quoted_name(word) + " is ambiguous; possibilities:" + fits;
    return "unknown option " + quoted_name(word);
}

// Writes text and reports whether all of it got out.
bool put(std::FILE* stream, const char* text) { return std::fputs(text, stream) >= 0 && std::fflush(stream) == 0; }

// Whether a file left out was the run's fault (no descriptor left), not the file's.
bool warn_left_out(const CommandIo& io) {
    bool run_fault = false;
    for (const NotebookProblem& problem : find_notebooks()) {
        std::fprintf(io.err, "casepad: %s\n", problem_line(problem).c_str());
        run_fault = run_fault || problem.refusal.run_fault;
    }
    return run_fault;
}

// A refusal stands alone: the files left out, by their number only.
void count_left_out(const CommandIo& io) {
    const std::size_t n = find_notebooks().size();
    if (n == 0) return;
    std::fprintf(io.err, "casepad: %zu notebook file%s left out (casepad --list-games names %s)\n", n,
                 n == 1 ? "" : "s", n == 1 ? "it" : "them");
}

// One game a line: its word, its name and where it was found, between tabs,
// the word and the path as a shell takes them.
int list_games(const CommandIo& io) {
    find_notebooks();
    std::string text;
    for (const Game& game : games()) {
        text += shell_word(game.word) + "\t" + utf8_from_cp437(game_label(game, GAME_LABEL_COLUMNS)) + "\t" +
                (game.origin.empty() ? std::string("built in") : shell_word(game.origin)) + "\n";
    }
    if (warn_left_out(io)) return EXIT_FAILED;
    if (put(io.out, text.c_str())) return EXIT_DONE;
    std::fprintf(io.err, "casepad: write error: %s\n", std::strerror(errno));
    return EXIT_FAILED;
}

// --game or --show-game: a game by word or file; true when the parse ends.
bool read_game(OptionId id, std::string_view value, CommandLine& line) {
    NotebookProblem problem;
    line.game = game_number(value, problem);
    if (line.game == 0) {
        if (!problem.path.empty()) {
            line = refuse(problem_line(problem), false);
            line.failed = problem.refusal.run_fault;
        } else {
            line = refuse("unknown game " + quoted_name(value) + " (" + game_words() + ")");
        }
        return true;
    }
    if (id != OptionId::show_game) return false;
    line.action = CommandAction::show_game;
    return true;
}

// --paper: a name the PDF rendition knows; true when refused.
bool read_paper(std::string_view value, PdfPaperCheck paper_known, CommandLine& line) {
    if (trimmed(value, " \t").empty()) {
        line = refuse("--paper needs a paper name");
        return true;
    }
    if (paper_known != nullptr) {
        const Check known = paper_known(value);
        if (!known.value) {
            line = refuse(lower_first(known.why.words("unknown paper")) +
                          " (a libpaper name such as a4, letter or legal)");
            return true;
        }
    }
    line.paper = value;
    return false;
}

// --fillable's layout: hand without a value.
bool read_fillable(std::string_view value, std::string_view word, CommandLine& line) {
    if (value == FILLABLE_CHOICES[0]) {
        line.fillable = FillableLayout::hand;
    } else if (value == FILLABLE_CHOICES[1]) {
        line.fillable = FillableLayout::paper;
    } else {
        line = refuse("option " + quoted_name(word) + " takes hand or paper, not " + quoted_name(value));
        return true;
    }
    return false;
}

std::string not_with_web_page(std::string_view option) {
    return std::string(option) + " does not go with a web page (an --output name ending in .html or .htm)";
}

// A --output or --printer name; true when refused.
bool read_destination(OptionId id, std::string_view value, CommandLine& line) {
    if (value.empty()) {
        line = refuse(id == OptionId::output ? "--output needs a file name" : "--printer needs a printer name");
        return true;
    }
    // Elsewhere the last of the two wins; a web page is never a printer's.
    if (id == OptionId::output ? is_web_page_name(value) && !line.printer.empty() : is_web_page_name(line.output)) {
        line = refuse(not_with_web_page("--printer"), false);
        return true;
    }
    (id == OptionId::output ? line.output : line.printer) = value;
    (id == OptionId::output ? line.printer : line.output).clear();
    return false;
}

// One option getopt_long returned, with its value, into line; true when the
// parse ends there (an action that needs no more words, or a refusal).
bool read_option(const OptionRecord& record, std::string_view value, std::string_view word, PdfPaperCheck paper_known,
                 CommandLine& line) {
    switch (record.id) {
        case OptionId::help: line.action = CommandAction::help; return true;
        case OptionId::version: line.action = CommandAction::version; return true;
        case OptionId::game:
        case OptionId::show_game: return read_game(record.id, value, line);
        case OptionId::list_games: line.action = CommandAction::list_games; return true;
        case OptionId::pages:
            if (read_count(record.id, value, line.pages)) return false;
            line = refuse("invalid page count " + quoted_name(value) + " (a whole number from " +
                          std::to_string(record.min) + " to " + std::to_string(record.max) + ")");
            return true;
        case OptionId::driver:
            line.driver = driver_of_word(value);
            if (line.driver >= 0) return false;
            line = refuse("unknown driver " + quoted_name(value) + " (" + driver_words() + ")");
            return true;
        case OptionId::output:
        case OptionId::printer: return read_destination(record.id, value, line);
        case OptionId::paper: return read_paper(value, paper_known, line);
        case OptionId::players:
            if (read_count(record.id, value, line.players)) return false;
            line = refuse("option " + quoted_name(word) + " takes a player count from " + std::to_string(record.min) +
                          " to " + std::to_string(record.max) + ", not " + quoted_name(value));
            return true;
        case OptionId::fillable: return read_fillable(value, word, line);
    }
    return false;
}

// What a web page (an --output name ending in .html or .htm) cannot take:
// it has no driver, paper, copies or form of its own.  Empty when it takes the line.
std::string web_page_refusal(const CommandLine& line) {
    if (!is_web_page_name(line.output)) return {};
    const char* option = line.fillable != FillableLayout::none ? "--fillable"
                         : line.driver >= 0                    ? "--driver"
                         : !line.paper.empty()                 ? "--paper"
                         : line.pages != 1                     ? "--pages other than 1"
                                                               : nullptr;
    return option != nullptr ? not_with_web_page(option) : std::string();
}

// Only paper has a last line: a web page scrolls and a hand form's page
// grows with its game.
bool pages_have_a_last_line(const CommandLine& line) {
    return !is_web_page_name(line.output) && line.fillable != FillableLayout::hand;
}

// The words read: a print where they say where the pages go.
CommandLine print_or_refuse(CommandLine line, bool print_option) {
    if (line.output.empty() && line.printer.empty()) {
        if (print_option) return refuse("where should the pages go? Give --output FILE or --printer PRINTER");
        return refuse("nothing to do");
    }
    if (std::string why = web_page_refusal(line); !why.empty()) return refuse(std::move(why), false);
    if (line.fillable != FillableLayout::none && !is_pdf_name(line.output)) {
        return refuse("--fillable needs a PDF: an --output name ending in .pdf");
    }
    if (line.fillable != FillableLayout::none && line.pages > FILLABLE_PAGES) {
        return refuse("--fillable makes at most " + std::to_string(FILLABLE_PAGES) + " pages");
    }
    if (line.fillable == FillableLayout::hand && (line.driver >= 0 || !line.paper.empty())) {
        return refuse("--fillable=hand is drawn from the game's lists, on no printer's paper: -d and --paper "
                      "go with --fillable=paper",
                      false);
    }
    if (line.players > 0 && pages_have_a_last_line(line)) {
        const Game& game = games()[static_cast<std::size_t>(line.game - 1)];
        if (const int lines = page_lines(game, line.players); lines > PAGE_LINES) {
            // A file's game, not the words: no usage hint.
            return refuse(quoted_name(utf8_from_cp437(game.name)) + " is too long for --players: its page takes " +
                              std::to_string(lines) + " lines of " + std::to_string(PAGE_LINES) + " (at most " +
                              std::to_string(PAGE_LINES - page_lines(Game{}, line.players)) + " names)",
                          false);
        }
    }
    line.action = CommandAction::print;
    return line;
}

}  // namespace

std::string lower_first(std::string text) {
    if (!text.empty()) text[0] = ascii_lower(text[0]);
    return text;
}

CommandLine parse_command_line(int argc, char* const argv[], PdfPaperCheck paper_known) {
    CommandLine line;
    if (argc <= 1) return line;
    bool print_option = false;
    opterr = 0;
    optind = 0;  // glibc: start afresh, also for a second parse
    for (;;) {
        const int previous = optind;
        const int c = getopt_long(argc, argv, short_options().c_str(), getopt_table().data(), nullptr);
        if (c == -1) break;
        const OptionRecord* record = option_of_value(c);
        // An optional value left out is the option's default; "--fillable=" is a value, and empty.
        const std::string_view value = optarg != nullptr ? optarg
                                       : record != nullptr && record->value == OptionValue::optional
                                           ? record->default_value
                                           : "";
        // The word getopt stopped at, for its complaints; a player count's
        // and a layout's complaint name their option.
        const bool names_option =
            record != nullptr && (record->id == OptionId::players || record->id == OptionId::fillable);
        const std::string_view word =
            names_option ? typed_option(argv, optind) : argv[optind > previous ? optind - 1 : previous];
        if (record == nullptr) {
            line = refuse(c == ':' ? "option " + quoted_name(word) + " needs a value" : refused_option(word, optopt));
            return line;
        }
        if (read_option(*record, value, word, paper_known, line)) return line;
        print_option = print_option || record->shapes_print;
    }
    if (optind < argc) return refuse("unexpected argument " + quoted_name(argv[optind]));
    return print_or_refuse(std::move(line), print_option);
}

std::vector<std::string> command_line_words() {
    std::vector<std::string> words;
    for (const OptionRecord& record : option_table) {
        words.push_back("--" + std::string(record.long_name));
        if (record.short_name != 0) words.push_back({'-', record.short_name});
    }
    for (const Game& game : built_in_games()) words.push_back(game.word);
    for (const PrinterDriver& driver : default_drivers()) words.emplace_back(driver.word);
    for (const OutputPort& port : port_table) {
        if (!port.word.empty()) words.emplace_back(port.word);
    }
    return words;
}

int run_command_line(const CommandLine& line, const CommandIo& io) {
    if (line.action == CommandAction::list_games) return list_games(io);
    // Files left out of the folders, when reading them was needed.
    if (notebooks_searched() && line.usage_hint && line.action != CommandAction::refuse) warn_left_out(io);
    switch (line.action) {
        case CommandAction::help:
            if (put(io.out, (USAGE_HEAD + option_help(driver_words(), port_words()) + USAGE_TAIL).c_str())) {
                return EXIT_DONE;
            }
            break;
        case CommandAction::version:
            if (put(io.out, "casepad " CASEPAD_VERSION "\n")) return EXIT_DONE;
            break;
        case CommandAction::print: return run_print_command(line, io);
        case CommandAction::show_game: {
            const std::string text = notebook_text(games()[static_cast<std::size_t>(line.game - 1)]);
            if (put(io.out, text.c_str())) return EXIT_DONE;
            break;
        }
        case CommandAction::list_games:
        case CommandAction::screen:
        case CommandAction::refuse:
            std::fprintf(io.err, "casepad: %s\n", line.complaint.c_str());
            if (notebooks_searched() && line.usage_hint) count_left_out(io);
            if (line.usage_hint) std::fputs("Try 'casepad --help'.\n", io.err);
            return line.failed ? EXIT_FAILED : EXIT_USAGE;
    }
    std::fprintf(io.err, "casepad: write error: %s\n", std::strerror(errno));
    return EXIT_FAILED;
}

}  // namespace casepad
