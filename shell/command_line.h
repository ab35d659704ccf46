// The command line: --help, --version, and printing without the screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "devices/devices.h"
#include "platform/pdf_rendition.h"
#include "shell/notebook.h"

namespace casepad {

struct Machine;
struct PrinterPort;

enum class CommandAction {
    screen,  // no arguments: the full-screen program
    help,
    version,
    print,       // pages to a file or a printer, no screen
    list_games,  // every game, and where it was found
    show_game,   // a game as a notebook file
    refuse,      // a bad command line: complaint says why
};

// A fillable PDF's layout: none (a PDF only printed), one game a page laid
// out for a hand, or the printed page's own.
enum class FillableLayout : std::uint8_t { none, hand, paper };

// What the command line asks for; the print settings are the menus' own.
struct CommandLine {
    CommandAction action = CommandAction::screen;
    std::int16_t game = NOTEBOOK_MASTER_CLUE;
    std::int16_t pages = 1;
    std::int16_t driver = -1;  // DRIVER_SCREEN ... DRIVER_PLAIN; -1: the port's driver
    std::string output;        // --output FILE; "-" is standard output
    std::string printer;       // --printer lpt1, lpt2 or a CUPS destination
    std::string paper;         // --paper NAME for a PDF; empty: the destination's or the system's
    std::int16_t players = 0;  // --players N, MIN_PLAYERS to MAX_PLAYERS; 0: one box per name
    FillableLayout fillable = FillableLayout::none;  // --fillable[=hand|paper]: the PDF is a form
    std::string complaint;
    bool usage_hint = true;  // the complaint is about the words, not a file
    bool failed = false;     // the complaint is the run's failure (exit 1), not the words'
};

// The most pages of a fillable PDF: every page's fields are objects of
// their own (about 60 KB a page with six players' cells), and readers slow
// down long before a form of thousands of pages.
inline constexpr std::int16_t FILLABLE_PAGES = 100;

// Exit statuses of the command line.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;  // printer not ready, output error
inline constexpr int EXIT_USAGE = 2;   // bad option or value; nothing opened

// Where the command line's words and pages go.
struct CommandIo {
    std::FILE* out;
    std::FILE* err;
    int output_fd;  // what "--output -" writes to
    bool progress;  // err is a terminal: keep a progress line on it
};

// The port of a CUPS destination by name; nullptr where the program has no
// CUPS printing.
using NamedPrinter = PrinterPort* (*)(std::string_view name);
// The parts of the machine that a command line's run takes, set in `machine`
// for the wiring point to install: keys that always go on (the Screen
// driver's prompt after each page), the progress line ended at exit, and as
// Parallel Printer 1 the CUPS destination that --printer names, if it names
// one, found by named_printer.
void add_command_line_parts(Machine& machine, const CommandLine& line, NamedPrinter named_printer);

// A status-line message ("Unknown paper ...") as the command line words its
// own, after "casepad: ".
std::string lower_first(std::string text);

// Reads argv with getopt_long; refuses a bad value before anything opens.
// paper_known judges a --paper name (nullptr: no PDF is made, any will do).
CommandLine parse_command_line(int argc, char* const argv[], PdfPaperCheck paper_known);
// Every option (long and short) and every game, driver and port word the command
// line takes: what its manual and its completion must name.
std::vector<std::string> command_line_words();
// Everything but CommandAction::screen, on the machine that
// add_command_line_parts filled; the exit status.
int run_command_line(const CommandLine& line, const CommandIo& io);
// The print run of CommandAction::print: nothing waits for a key.
int run_print_command(const CommandLine& command, const CommandIo& io);
// Clears the progress line, if one is shown, so that what follows starts on
// an empty line: every way out of a run passes here (the exit cleanup of the
// command line, for a signal).
void end_progress_line();

}  // namespace casepad
