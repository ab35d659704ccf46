// The command line, run in-process: its words on standard output and error,
// its exit status, and the bytes of each print compared with the same
// choices made through the menus.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "printers/cups_printer.h"
#include "program/print_run_support.h"
#include "shell/command_line.h"
#include "shell/notebook.h"
#include "support/command_output.h"

namespace casepad::test {
namespace {

// What one run of the command line gave.
struct Result {
    // command() overwrites this in each run; no process exits with a negative status, so a Result
    // that was never filled in matches no expected value.
    int status = -1;
    std::string out;
    std::string err;
    // Read back from the file whose descriptor the run was given as standard output. The program's
    // words to the user are in `out`, so pages and messages can be checked apart.
    std::string standard_output;  // the bytes of "--output -"
};

// The menus' way to the same run: port and driver items (0: the port's
// driver), the game and the page count.
struct MenuRun {
    // An empty {} in a table row leaves 0 here, and StatusWordsAndBytes takes that as "this run
    // must open nothing".
    int port_item = 0;  // 0: no print run through the menus
    int driver_item = 0;
    bool clue = false;
    int pages = 1;
};

// One row of CASES. The rows are filled in by position, so a new field belongs at the end with a
// default value, or every row shifts.
struct Case {
    const char* name;
    // Only an argument that is exactly "@" is replaced. Something like "--output=@" would reach
    // the program as it stands, which is why the rows give the file as a word of its own.
    std::vector<std::string> args;  // "@" stands for the output file
    int status;
    // Compared as a beginning, so the help rows can name two lines and leave the rest of the text
    // free to change.
    std::vector<std::string> out;  // the first lines on standard output (none: nothing)
    // Compared in full, unlike `out`: a line too many on standard error fails the row.
    std::vector<std::string> err;  // lines on standard error
    MenuRun menus;                 // the print whose bytes the run must give
    // Changes only where the run's bytes are looked for. The menus still print to a disk file in
    // these rows, so `menus` names ITEM_DISK_FILE.
    bool to_stdout = false;        // the pages go to "--output -"
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure, where
// it would otherwise dump the bytes of the object.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Splits at newlines. A newline at the end adds no empty last line, so "a\nb" and "a\nb\n" both
// give {a, b}, while "a\n\nb" keeps its empty middle line. Empty text gives no lines, which is how
// a row with an empty `err` demands silence.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without a further newline `end` is npos, and npos - start is a huge count that substr
        // cuts down to the rest of the text.
        out.push_back(text.substr(start, end - start));
        // Needed before the step below: npos + 1 wraps round to 0, and the loop would begin again
        // at the first line without end.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// The base of the parameterised suites and of the single tests below. A run goes through
// command(), and where its bytes have to be right, menu_bytes() gives the pattern to hold them
// against.
class CommandLineRun : public ProgramTest {
protected:
    // Runs the program in this process with `args` after its own name, and gathers what it said
    // and what it wrote. `file` takes the place of "@", and `progress` is set by the test that
    // wants the run treated as if standard error were a terminal.
    Result command(std::vector<std::string> args, const std::string& file = "", bool progress = false) {
        std::vector<std::string> words{"casepad"};
        // The program's name is already in place as word 0, as in a real argv, so the options
        // start at word 1.
        for (std::string& a : args) words.push_back(a == "@" ? file : a);
        const std::string stdout_path = dir.path + "/standard_output";
        // A real file plays standard output, because the run wants a descriptor to write pages to.
        // O_TRUNC matters when one test calls command() more than once: each Result then holds the
        // bytes of its own run only.
        const int stdout_fd = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // Taken as a starting count and not assumed to be 0, since the menus may have run earlier
        // in the same test.
        const std::size_t keys_before = script.screens.size();

        CommandRun run = run_command_kept(machine, words, stdout_fd, progress);
        ::close(stdout_fd);
        // The strings are moved out of `run`, so it must not be read after this line. The page
        // bytes follow once the descriptor is closed.
        Result r{run.status, std::move(run.out), std::move(run.err), ""};
        r.standard_output = read_file(stdout_path);
        // Nothing on the command line ever waits for a key.
        EXPECT_EQ(script.screens.size(), keys_before);
        return r;
    }

    // The bytes the menus give for the same choices, to a file or a printer.
    std::string menu_bytes(const MenuRun& m, const std::string& file) {
        // The keys are put together in the order in which the menus take them: past the opening
        // screen, port and driver, game, page count, print, and last the file name if the port is
        // a file.
        auto k = keys({{kb::ENTER}, setup_keys(m.port_item, m.driver_item)});
        // Master Clue is what the program starts with, so only Clue needs keys, just as the
        // command line needs "-g" only for Clue.
        if (m.clue) k = keys({k, pick_clue()});
        k = keys({k, set_pages(m.pages), choose(MENU_PRINT)});
        if (m.port_item == ITEM_DISK_FILE) k = keys({k, file_name(file)});
        // The Screen driver asks for a key after every page.
        if (m.driver_item == ITEM_SCREEN) k.insert(k.end(), static_cast<std::size_t>(m.pages), kb::ENTER);
        EXPECT_EQ(run(k), 0);
        // The bytes have to be copied out here, because the cleaning up below removes the file and
        // empties both printers.
        std::string bytes = m.port_item == ITEM_DISK_FILE ? read_file(file)
                            : m.port_item == ITEM_LPT1    ? printer1.received
                                                          : printer2.received;
        // If both ways printed nothing, the later comparison would pass and prove nothing. A run
        // of 0 pages is let through, since it may rightly give no bytes.
        EXPECT_FALSE(bytes.empty() && m.pages > 0) << "the menus printed nothing";
        // The command line begins from a fresh program, as a new process does.
        reset_program_state();
        // Otherwise a command line that wrote nothing could pass by having the menus' file read in
        // its place.
        std::filesystem::remove(file);
        // Only the received bytes are emptied here, not the counts of opens and closes. A test
        // that calls this first should therefore compare those counts with each other, not with
        // fixed numbers.
        printer1.received.clear();
        printer2.received.clear();
        return bytes;
    }

    // GoogleTest makes a new fixture for each test and each table row, so file names such as
    // notebook.txt can be used again without meeting an earlier test's output.
    TempDir dir;
};

// clang-format off
const std::vector<Case> CASES = {
    // Help, version, and words that are no options.
    {"help", {"--help"}, 0, {"Usage: casepad [OPTION]...", "Print blank Clue and Master Clue detective notebooks."}, {}, {}},
    {"help_short", {"-h"}, 0, {"Usage: casepad [OPTION]...", "Print blank Clue and Master Clue detective notebooks."}, {}, {}},
    {"help_after_settings", {"--pages", "3", "--help"}, 0, {"Usage: casepad [OPTION]...", "Print blank Clue and Master Clue detective notebooks."}, {}, {}},
    {"version", {"--version"}, 0, {"casepad " CASEPAD_EXPECTED_VERSION}, {}, {}},
    {"version_short", {"-V"}, 0, {"casepad " CASEPAD_EXPECTED_VERSION}, {}, {}},
    {"stray_word", {"notebook"}, 2, {}, {"casepad: unexpected argument 'notebook'", "Try 'casepad --help'."}, {}},
    {"stray_word_after_options", {"-o", "@", "extra"}, 2, {},
     {"casepad: unexpected argument 'extra'", "Try 'casepad --help'."}, {}},
    {"unknown_long_option", {"--colour"}, 2, {}, {"casepad: unknown option '--colour'", "Try 'casepad --help'."}, {}},
    {"unknown_short_option", {"-x"}, 2, {}, {"casepad: unknown option '-x'", "Try 'casepad --help'."}, {}},
    {"value_to_an_option_without_one", {"--help=x"}, 2, {},
     {"casepad: option '--help' takes no value", "Try 'casepad --help'."}, {}},
    {"value_to_an_abbreviation_without_one", {"-o", "@", "--vers=2"}, 2, {},
     {"casepad: option '--version' takes no value", "Try 'casepad --help'."}, {}},
    {"ambiguous_abbreviation", {"--p=3", "-o", "@"}, 2, {},
     {"casepad: option '--p=3' is ambiguous; possibilities: '--pages' '--printer' '--paper' '--players'", "Try 'casepad --help'."}, {}},
    {"unknown_long_option_with_a_value", {"--colour=red"}, 2, {},
     {"casepad: unknown option '--colour=red'", "Try 'casepad --help'."}, {}},
    {"unknown_option_with_an_escape", {"-\x1b"}, 2, {},
     {"casepad: unknown option '-'$'\\033'", "Try 'casepad --help'."}, {}},
    {"unknown_game_with_an_escape", {"--game", "x\x1b[2J\ny", "-o", "@"}, 2, {},
     {"casepad: unknown game 'x'$'\\033''[2J'$'\\n''y' (clue or master-clue)", "Try 'casepad --help'."}, {}},
    {"stray_word_with_an_escape", {"-o", "@", "\x1b]0;x\x07"}, 2, {},
     {"casepad: unexpected argument $'\\033'']0;x'$'\\a'", "Try 'casepad --help'."}, {}},
    {"missing_value", {"-o", "@", "--pages"}, 2, {},
     {"casepad: option '--pages' needs a value", "Try 'casepad --help'."}, {}},
    // Bad values: refused before anything is opened.
    {"pages_too_many", {"--pages", "10000", "-o", "@"}, 2, {},
     {"casepad: invalid page count '10000' (a whole number from 0 to 9999)", "Try 'casepad --help'."}, {}},
    {"pages_not_a_number", {"--pages", "x", "-o", "@"}, 2, {},
     {"casepad: invalid page count 'x' (a whole number from 0 to 9999)", "Try 'casepad --help'."}, {}},
    {"pages_leading_zeros_too_many", {"--pages", "0010000", "-o", "@"}, 2, {},
     {"casepad: invalid page count '0010000' (a whole number from 0 to 9999)", "Try 'casepad --help'."}, {}},
    {"pages_negative", {"-P", "lpt1", "-n", "-1"}, 2, {},
     {"casepad: invalid page count '-1' (a whole number from 0 to 9999)", "Try 'casepad --help'."}, {}},
    {"unknown_game", {"--game", "chess", "-o", "@"}, 2, {},
     {"casepad: unknown game 'chess' (clue or master-clue)", "Try 'casepad --help'."}, {}},
    {"unknown_driver", {"--driver=postscript", "-P", "lpt1"}, 2, {},
     {"casepad: unknown driver 'postscript' (screen, epson, hp or plain)", "Try 'casepad --help'."}, {}},
#if CASEPAD_HAVE_PDF
    // Without PDF output no paper is used, so none is refused.
    {"unknown_paper", {"--paper", "bogus", "-o", "@"}, 2, {},
     {"casepad: unknown paper 'bogus' (a libpaper name such as a4, letter or legal)", "Try 'casepad --help'."}, {}},
#endif
    {"empty_paper", {"--paper=", "-P", "lpt1"}, 2, {}, {"casepad: --paper needs a paper name", "Try 'casepad --help'."},
     {}},
    // A form is made only as a PDF, and only of so many pages.
    {"fillable_to_a_file_of_bytes", {"--fillable", "-o", "@"}, 2, {},
     {"casepad: --fillable needs a PDF: an --output name ending in .pdf", "Try 'casepad --help'."}, {}},
    {"fillable_to_standard_output", {"-o", "-", "--fillable"}, 2, {},
     {"casepad: --fillable needs a PDF: an --output name ending in .pdf", "Try 'casepad --help'."}, {}},
    {"fillable_to_a_printer", {"--fillable", "-P", "lpt1"}, 2, {},
     {"casepad: --fillable needs a PDF: an --output name ending in .pdf", "Try 'casepad --help'."}, {}},
    {"fillable_alone", {"--fillable"}, 2, {},
     {"casepad: where should the pages go? Give --output FILE or --printer PRINTER", "Try 'casepad --help'."}, {}},
    {"fillable_unknown_layout", {"--fillable=phone", "-o", "x.pdf"}, 2, {},
     {"casepad: option '--fillable' takes hand or paper, not 'phone'", "Try 'casepad --help'."}, {}},
    {"fillable_abbreviated_with_an_empty_layout", {"--fill=", "-o", "x.pdf"}, 2, {},
     {"casepad: option '--fill' takes hand or paper, not ''", "Try 'casepad --help'."}, {}},
    {"fillable_layout_as_the_next_word", {"--fillable", "paper", "-o", "x.pdf"}, 2, {},
     {"casepad: unexpected argument 'paper'", "Try 'casepad --help'."}, {}},
    {"fillable_paper_to_a_file_of_bytes", {"--fillable=paper", "-o", "@"}, 2, {},
     {"casepad: --fillable needs a PDF: an --output name ending in .pdf", "Try 'casepad --help'."}, {}},
    {"fillable_too_many_pages", {"--fillable", "-n", "101", "-o", "x.pdf"}, 2, {},
     {"casepad: --fillable makes at most 100 pages", "Try 'casepad --help'."}, {}},
    // The hand form is drawn from the game's lists: no driver, no paper.
    {"fillable_hand_with_a_driver", {"--fillable", "-d", "plain", "-o", "x.pdf"}, 2, {},
     {"casepad: --fillable=hand is drawn from the game's lists, on no printer's paper: -d and --paper go with "
      "--fillable=paper"}, {}},
    {"fillable_hand_with_a_paper", {"--fillable=hand", "--paper", "a4", "-o", "x.pdf"}, 2, {},
     {"casepad: --fillable=hand is drawn from the game's lists, on no printer's paper: -d and --paper go with "
      "--fillable=paper"}, {}},
    {"no_destination", {"--pages", "3"}, 2, {},
     {"casepad: where should the pages go? Give --output FILE or --printer PRINTER", "Try 'casepad --help'."},
     {}},
    // Prints, each against the same run through the menus.
    {"file_defaults", {"-o", "@"}, 0, {}, {}, {ITEM_DISK_FILE, 0, false, 1}},
    {"file_epson_clue", {"--game=clue", "--pages=3", "--driver=epson", "--output", "@"}, 0, {}, {},
     {ITEM_DISK_FILE, ITEM_EPSON, true, 3}},
    {"file_hp_zero_pages", {"-g", "clue", "-n", "0", "-d", "hp", "-o", "@"}, 0, {}, {},
     {ITEM_DISK_FILE, ITEM_HP, true, 0}},
    {"file_pages_leading_zeros", {"-n", "00005", "-o", "@"}, 0, {}, {}, {ITEM_DISK_FILE, 0, false, 5}},
    {"file_pages_all_zeros", {"--pages=00000", "-o", "@"}, 0, {}, {}, {ITEM_DISK_FILE, 0, false, 0}},
    {"file_screen_driver", {"-d", "screen", "-n", "2", "-o", "@"}, 0, {}, {}, {ITEM_DISK_FILE, ITEM_SCREEN, false, 2}},
    {"file_last_value_wins", {"-n", "5", "-g", "clue", "-n", "2", "-g", "master-clue", "-o", "@"}, 0, {}, {},
     {ITEM_DISK_FILE, 0, false, 2}},
    {"abbreviated_long_options", {"--pag", "2", "--dri", "hp", "--out", "@"}, 0, {}, {},
     {ITEM_DISK_FILE, ITEM_HP, false, 2}},
    {"standard_output", {"--pages", "2", "--driver", "plain", "--output", "-"}, 0, {}, {},
     {ITEM_DISK_FILE, ITEM_PLAIN, false, 2}, true},
    {"standard_output_hp", {"-o", "-", "-d", "hp", "-g", "clue"}, 0, {}, {}, {ITEM_DISK_FILE, ITEM_HP, true, 1}, true},
    {"lpt1_defaults", {"-n", "2", "-P", "lpt1"}, 0, {}, {}, {ITEM_LPT1, 0, false, 2}},
    {"lpt2_epson_clue", {"--printer", "LPT2", "-d", "epson", "-g", "clue"}, 0, {}, {}, {ITEM_LPT2, ITEM_EPSON, true, 1}},
    {"lpt1_plain", {"--printer=lpt1", "--driver=plain", "--pages=3"}, 0, {}, {}, {ITEM_LPT1, ITEM_PLAIN, false, 3}},
    {"printer_then_output", {"-P", "lpt1", "-o", "@", "-n", "2"}, 0, {}, {}, {ITEM_DISK_FILE, 0, false, 2}},
    // A paper is for a PDF: a file of the driver's bytes would drop it.
    {"paper_for_a_file_of_bytes", {"--paper", "a5", "-d", "hp", "-o", "@"}, 2, {},
     {"casepad: --paper needs a PDF, and @ gets the driver's bytes: an --output name ending in .pdf"}, {}},
    {"paper_for_standard_output", {"-o", "-", "--paper", "letter"}, 2, {},
     {"casepad: --paper needs a PDF, and standard output gets the driver's bytes: an --output name ending in .pdf"}, {}},
    {"paper_for_a_printer", {"--paper", "legal", "-P", "lpt1"}, 0, {}, {}, {ITEM_LPT1, 0, false, 1}},
};
// clang-format on

class CommandLineCases : public CommandLineRun, public ::testing::WithParamInterface<Case> {};

// Goes through one row in three steps: the menus give the expected bytes, the command line runs
// with the same choices, and then words, status and bytes are compared. Rows without a menu run
// stop early, after checking that nothing was opened.
TEST_P(CommandLineCases, StatusWordsAndBytes) {
    const Case& c = GetParam();
    const std::string file = dir.path + "/notebook.txt";
    // This must come before command(): menu_bytes() deletes the file and empties the printers when
    // it is done, and would wipe out the very output under test.
    const std::string expected = c.menus.port_item != 0 ? menu_bytes(c.menus, file) : "";

    const Result r = command(c.args, file);
    EXPECT_EQ(r.status, c.status);
    // " @ " in a line names the output file, as in the arguments.
    std::vector<std::string> err = c.err;
    // Works on a copy, as the row itself is const and shared.
    for (std::string& line : err) {
        // `at` is the space before the sign, so the one character at `at + 1` is replaced and both
        // spaces stay. In "casepad: --paper needs a PDF, and @ gets ..." the match is at 33 and
        // the "@" at 34. Only the first match in a line is replaced.
        if (const std::size_t at = line.find(" @ "); at != std::string::npos) line.replace(at + 1, 1, file);
    }
    EXPECT_EQ(lines_of(r.err), err);
    const std::vector<std::string> out = lines_of(r.out);
    // An ASSERT and not an EXPECT: with fewer lines than expected, the range built in the next
    // statement would run past the end of `out`.
    ASSERT_GE(out.size(), c.out.size()) << r.out;
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + static_cast<long>(c.out.size())), c.out);
    // Comparing the first 0 lines passes whatever was printed, so silence needs a check of its
    // own.
    if (c.out.empty()) {
        EXPECT_EQ(r.out, "");
    }

    // These are the refusals and the help and version rows. No menus ran for them, so the
    // printers' counts start from 0 and can be compared with it directly.
    if (c.menus.port_item == 0) {
        // Nothing was opened: no file, no printer asked.
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(printer1.status_queries + printer2.status_queries, 0u);
        EXPECT_EQ(printer1.opens + printer2.opens, 0u);
        EXPECT_EQ(r.standard_output, "");
        return;
    }
    // `to_stdout` has to be asked first: those rows also carry ITEM_DISK_FILE for the menus' side,
    // and would otherwise read a file that the command line never wrote.
    const std::string got = c.to_stdout                           ? r.standard_output
                            : c.menus.port_item == ITEM_DISK_FILE ? read_file(file)
                            : c.menus.port_item == ITEM_LPT1      ? printer1.received
                                                                  : printer2.received;
    EXPECT_EQ(got, expected);
    // Pages sent to a file or a printer must not turn up on standard output as well.
    if (!c.to_stdout) {
        EXPECT_EQ(r.standard_output, "");
    }
    // The counts may include the menus' run, so the rule is only that each open was matched by a
    // close. For a printer that was not used it holds as 0 == 0.
    EXPECT_EQ(printer1.closes, printer1.opens);
    EXPECT_EQ(printer2.closes, printer2.opens);
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineCases, ::testing::ValuesIn(CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A web page has no driver, printer, paper, copies or form of its own: one
// line, exit 2, nothing opened.
struct WebPageRefusal {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the page's file
    // Put into the expected line as it stands, so it may be more than an option's name: the page
    // count rows say "--pages other than 1", since a count of 1 is no conflict.
    const char* option;             // what the line names
};
void PrintTo(const WebPageRefusal& c, std::ostream* os) { *os << c.name; }

// clang-format off
const WebPageRefusal WEB_PAGE_REFUSALS[] = {
    {"fillable", {"--fillable", "-o", "@"}, "--fillable"},
    {"fillable_paper_layout", {"-o", "@", "--fillable=paper", "--players", "3"}, "--fillable"},
    {"driver", {"-d", "plain", "-o", "@"}, "--driver"},
    {"printer_before", {"-P", "lpt1", "-o", "@"}, "--printer"},
    {"printer_after", {"-o", "@", "-P", "office"}, "--printer"},
    {"paper", {"--paper", "a4", "-o", "@"}, "--paper"},
    {"two_pages", {"-n", "2", "-o", "@"}, "--pages other than 1"},
    {"no_pages", {"--pages=0", "-o", "@"}, "--pages other than 1"},
};
// clang-format on

class WebPageRefusals : public CommandLineRun, public ::testing::WithParamInterface<WebPageRefusal> {};

// Each row runs twice, with a small-letter .html and a capital .HTM, so both endings and the
// disregard of case are covered for every option.
TEST_P(WebPageRefusals, OneLineNothingOpened) {
    for (const char* name : {"/notebook.html", "/NOTEBOOK.HTM"}) {
        const std::string file = dir.path + name;
        const Result r = command(GetParam().args, file);
        EXPECT_EQ(r.status, 2);
        // A list of exactly one line: unlike the errors in the options themselves, this refusal is
        // not followed by "Try 'casepad --help'.".
        EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"casepad: " + std::string(GetParam().option) +
                                                            " does not go with a web page (an --output name ending in "
                                                            ".html or .htm)"});
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(file));
        // The fixture lasts for both names, so a query made in the first round would still show in
        // the second.
        EXPECT_EQ(printer1.status_queries + printer2.status_queries, 0u);
        EXPECT_EQ(printer1.opens + printer2.opens, 0u);
    }
}

// ValuesIn takes the plain array and makes one test of each element.
INSTANTIATE_TEST_SUITE_P(Table, WebPageRefusals, ::testing::ValuesIn(WEB_PAGE_REFUSALS),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A printer that is not ready: one line with the dialogue's text, exit 1,
// and nothing opened.
struct NotReadyCase {
    const char* name;
    std::uint8_t status;
    // 1 stands for printer1 and "lpt1"; any other value selects printer2 and "lpt2".
    int printer;
    const char* text;
};

void PrintTo(const NotReadyCase& c, std::ostream* os) { *os << c.name; }

class NotReady : public CommandLineRun, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(NotReady, OneLineAndNothingOpened) {
    const NotReadyCase& c = GetParam();
    // A reference, so that the statuses set below reach the printer the program will ask, not a
    // copy.
    FakePrinter& printer = c.printer == 1 ? printer1 : printer2;
    // The answers are given in turn. The second one is there as a trap: a run that asked again
    // would find the printer ready and print, and the checks for one query and no opens would
    // fail.
    printer.statuses = {c.status, 0x90};  // would be ready if asked again after a key
    const std::string port = c.printer == 1 ? "lpt1" : "lpt2";
    const Result r = command({"--printer", port, "--pages", "2"});
    EXPECT_EQ(r.status, 1);
    // The port's name stands where a file's path would in other errors, so the user can tell which
    // printer is meant.
    EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"casepad: " + port + ": " + c.text});
    EXPECT_EQ(printer.status_queries, 1u);
    EXPECT_EQ(printer.opens, 0u);
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Statuses, NotReady,
                         ::testing::Values(NotReadyCase{"switched_off", 0x00, 1, "Unable to detect printer"},
                                           NotReadyCase{"io_error", 0x08, 2, "Unable to detect printer"},
                                           NotReadyCase{"busy", 0x10, 1, "Printer is busy, off line, or out of paper"},
                                           NotReadyCase{"out_of_paper", 0x30, 2,
                                                        "Printer is busy, off line, or out of paper"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The paper of a PDF: --paper, else the system's, which must be one that
// libpaper knows; a page too wide for it is scaled and the user told.
TEST_F(CommandLineRun, PaperOfAPdf) {
    if (!have_tool("pdfinfo")) GTEST_SKIP() << "pdfinfo missing";
    const char* old = std::getenv("PAPERSIZE");
    // Copied at once, because the setenv calls that follow may make the pointer from getenv
    // invalid. After this `old` is only compared with nullptr.
    const std::string saved = old != nullptr ? old : "";
    const std::string path = dir.path + "/notebook.pdf";
    // Runs pdfinfo afresh at each call, so it tells the size of the PDF that was written last
    // under this path.
    const auto page_size = [&path] { return command_output("pdfinfo '" + path + "' 2>/dev/null | grep 'Page size'"); };

    ::setenv("PAPERSIZE", "bogus", 1);
    // This run has two uses. With PDF output the bad system paper must be refused with status 2; a
    // status of 1 means that no PDF can be made here, and the test is skipped.
    Result r = command({"-o", "@"}, path);
    if (r.status == 1) GTEST_SKIP() << "PDF output unavailable: " << r.err;
    EXPECT_EQ(r.status, 2);
    // The line names PAPERSIZE as the source of the bad name, which a wrong --paper value does not
    // do.
    EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"casepad: unknown paper 'bogus' in PAPERSIZE"});
    EXPECT_FALSE(std::filesystem::exists(path));

    // --paper wins over the system's paper, known or not.
    r = command({"--paper", "Legal", "-o", "@"}, path);
    // PAPERSIZE is still "bogus" at this point, so success shows that the system's paper is not
    // even looked up in a way that could refuse the run. The capital in "Legal" is accepted too.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Legal is 8.5 by 14 inches; at 72 points to the inch that is 612 x 1008.
    EXPECT_NE(page_size().find("612 x 1008 pts"), std::string::npos) << page_size();

    ::setenv("PAPERSIZE", "", 1);
    r = command({"--paper", "a5", "-o", "@"}, path);
    // Scaling is a remark and not an error: the line comes on standard error, but the PDF is made
    // and the status stays 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"casepad: " + path + ": page scaled to fit A5"});
    // A5 is 148 x 210 mm: 148 / 25.4 * 72 = 419.528 and 210 / 25.4 * 72 = 595.276 points.
    EXPECT_NE(page_size().find("419.528 x 595.276 pts"), std::string::npos) << page_size();

    ::setenv("PAPERSIZE", saved.c_str(), 1);
    // A variable set to nothing is not the same as one that is not there, so when there was none
    // before it has to be taken out again.
    if (old == nullptr) ::unsetenv("PAPERSIZE");
}

TEST_F(CommandLineRun, FullDiskNamesTheFileTheCauseAndThePagesWritten) {
    // On Linux /dev/full opens like any file and fails every write with ENOSPC. The error thus
    // comes while printing, not at the open, and the count of written pages is still 0.
    const Result r = command({"-n", "3", "-d", "epson", "-o", "/dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.err), std::vector<std::string>{
                                   "casepad: /dev/full: output error: No space left on device; 0 of 3 pages written"});
}

TEST_F(CommandLineRun, PrinterFailingMidRunCountsTheWholePagesItTook) {
    // The page that the run below prints: without -d and -g, lpt1 gets the HP driver and Master
    // Clue.
    const std::string page = golden_page("hp", "master_clue");
    // Room for the start sequence, two whole pages and 500 bytes of the third. The third page is
    // begun but not finished, so the message must say 2 of 5. This needs a page to be longer than
    // 500 bytes.
    printer1.fail_after_bytes = static_cast<long>(HP_START.size() + 2 * page.size() + 500);
    const Result r = command({"-P", "lpt1", "-n", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.err),
              std::vector<std::string>{"casepad: lpt1: output error: the device took no more; 2 of 5 pages written"});
    // Only the whole pages are compared; the piece of the third page behind them is cut off.
    EXPECT_EQ(printer1.received.substr(0, HP_START.size() + 2 * page.size()), HP_START + repeated(page, 2));
    // A print that fails must still give the port back, and only once.
    EXPECT_EQ(printer1.closes, 1u);
}

TEST_F(CommandLineRun, APrinterFailureNamesItsOwnCauseWhateverErrnoHoldsAfterIt) {
    const std::string page = golden_page("hp", "master_clue");
    struct Failure {
        // True lets all pages through and fails when the job is closed, which is why those cases
        // report 5 of 5 pages.
        bool at_close;
        // 0 stands for a failure without a known cause; the message then falls back to "the device
        // took no more".
        int error;
        std::string want;
    };
    // The fake printer leaves errno at EBADF after every failure.
    const std::array<Failure, 4> cases{{
        {false, EIO, "casepad: lpt1: output error: Input/output error; 2 of 5 pages written"},
        {false, 0, "casepad: lpt1: output error: the device took no more; 2 of 5 pages written"},
        {true, EPIPE, "casepad: lpt1: output error: Broken pipe; 5 of 5 pages written"},
        {true, 0, "casepad: lpt1: output error: the device took no more; 5 of 5 pages written"},
    }};
    // The message must come from the error the printer itself reported. Had the program read errno
    // when it wrote the line, the cases would speak of a bad file descriptor instead.
    for (const Failure& c : cases) {
        // One printer serves all four runs, so what it took in the last one is cleared before its
        // next failure is set up.
        printer1.received.clear();
        printer1.bytes_received = 0;
        printer1.fail_error = c.error;
        printer1.fail_close = c.at_close;
        // -1 sets no limit on the bytes, so that a case about closing does not fail earlier, in
        // the middle of a page.
        printer1.fail_after_bytes = c.at_close ? -1 : static_cast<long>(HP_START.size() + 2 * page.size() + 500);
        const Result r = command({"-P", "lpt1", "-n", "5"});
        EXPECT_EQ(r.status, 1) << c.want;
        EXPECT_EQ(lines_of(r.err), std::vector<std::string>{c.want});
    }
}

TEST_F(CommandLineRun, PrinterThatTakesNoJob) {
    // The printer reports no trouble when asked for its status and refuses only the job. The
    // message is therefore "cannot open", without a count of pages.
    printer1.refuse_open = true;
    const Result r = command({"-P", "lpt1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.err), std::vector<std::string>{"casepad: lpt1: cannot open: the printer did not take a job"});
}

TEST_F(CommandLineRun, FileThatCannotBeOpened) {
    // A name that holds escape sequences is shown with them escaped, so
    // that it cannot clear the screen or break the line.
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> names{
        {"/missing/notebook.txt", dir.path + "/missing/notebook.txt"},
        {"/missing\x1b[2J/note\nbook.txt", "'" + dir.path + "/missing'$'\\033''[2J/note'$'\\n''book.txt'"},
    };
    // clang-format on
    for (const auto& [name, shown] : names) {
        // The path is given directly and not through "@". The folder "missing" does not exist, so
        // the open fails with ENOENT. In the second name the escape byte 0x1b is shown in octal,
        // as \033, in the quoting of a shell.
        const Result r = command({"-o", dir.path + name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lines_of(r.err),
                  std::vector<std::string>{"casepad: " + shown + ": cannot open: No such file or directory"});
    }
}

// A device that takes its time: a FIFO whose reader starts late.  The
// progress line comes on a terminal's standard error only, and is cleared.
TEST_F(CommandLineRun, ProgressLineOnlyWhenTheRunTakesAMoment) {
    const std::string fifo = dir.path + "/slow";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the run starts, since opening a FIFO for writing waits until there is a
    // reader. O_NONBLOCK lets this open return at once, although no writer is there yet.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    std::thread drain([&] {
        // Until this is over nobody reads, so the program stalls as soon as the pipe is full, and
        // the run lasts long enough for a progress line.
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        ::fcntl(reader, F_SETFL, 0);
        char buffer[65536];
        // Reading waits for data by now, so the loop ends only when the program has closed the
        // FIFO and read gives 0, or on an error. If it did not wait, a moment with an empty pipe
        // would look like the end.
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
            received.append(buffer, static_cast<std::size_t>(n));
        }
    });
    const Result slow = command({"-n", "60", "-o", fifo}, "", true);
    // `received` belongs to the thread until it has ended; only after the join may it be read and
    // the descriptor closed.
    drain.join();
    ::close(reader);
    EXPECT_EQ(slow.status, 0);
    EXPECT_EQ(received, repeated(golden_page("plain", "master_clue"), 60));
    // rfind with position 0 can match only at the very beginning, so this asks whether the text
    // starts with the progress line.
    EXPECT_EQ(slow.err.rfind("\rcasepad: page ", 0), 0u) << slow.err;
    EXPECT_NE(slow.err.find(" of 60"), std::string::npos);
    // The line is written over itself with carriage returns; a newline would leave old counts
    // standing on the screen.
    EXPECT_EQ(slow.err.find('\n'), std::string::npos);
    // Keeps size() - 4 from wrapping round to a huge position when the text is too short.
    ASSERT_GE(slow.err.size(), 4u);
    // Four bytes: back to the first column, then the terminal's sequence for erasing to the end of
    // the line. Being last, they leave the line empty for the shell's prompt.
    EXPECT_EQ(slow.err.substr(slow.err.size() - 4), "\r\033[K");

    // A quick run says nothing, even to a terminal.
    const Result quick = command({"-n", "3", "-o", "@"}, dir.path + "/quick.txt", true);
    EXPECT_EQ(quick.status, 0);
    EXPECT_EQ(quick.err, "");
}

// A build without libcups knows no destinations by name (the CUPS tests
// print to named destinations where it has them).
TEST_F(CommandLineRun, NamedPrinterWithoutCups) {
    // A port for the default destination exists only in a build with CUPS, and there "office"
    // would be looked up as a real destination.
    if (cups_printer_port(CupsFallback::default_destination) != nullptr) GTEST_SKIP() << "built with CUPS: tests/cups prints to named destinations";
    const Result r = command({"--printer", "office", "-n", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.err),
              std::vector<std::string>{"casepad: office: this casepad was built without CUPS printing"});
    // An unknown name must not fall back to the first parallel port.
    EXPECT_EQ(printer1.status_queries + printer1.opens, 0u);
}

TEST_F(CommandLineRun, VersionIsOneLine) {
    // Compares the whole output with its newline, where the table's version rows check only how it
    // begins.
    EXPECT_EQ(command({"--version"}).out, "casepad " CASEPAD_EXPECTED_VERSION "\n");
}

TEST_F(CommandLineRun, NoArgumentsIsTheScreenProgram) {
    // A writable array, because argv holds plain char pointers and a string literal may not be
    // bound to one. The nullptr after it ends the list, as in main.
    char name[] = "casepad";
    char* argv[] = {name, nullptr};
    // Only the parser is called, so the screen program is chosen but not started.
    EXPECT_EQ(parse_command_line(1, argv, nullptr).action, CommandAction::screen);
}

TEST_F(CommandLineRun, ParsingTwiceGivesTheSameAnswer) {
    // Both runs share one process, so anything the parser kept from the first, such as its place
    // among the words, would change the second answer. The arguments are refused before the file
    // is opened, so the first run leaves nothing behind for the second.
    const Result first = command({"--pages", "x", "-o", "@"}, dir.path + "/a");
    const Result second = command({"--pages", "x", "-o", "@"}, dir.path + "/a");
    EXPECT_EQ(first.err, second.err);
    EXPECT_EQ(second.status, 2);
}

}  // namespace
}  // namespace casepad::test
