// Reading the command line, the help and the version.
#include "shell/command_line.h"

#include <getopt.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace casepad {

namespace {

#ifndef CASEPAD_VERSION
#define CASEPAD_VERSION "unknown"
#endif

constexpr const char* USAGE =
    "Usage: casepad [OPTION]...\n"
    "Print blank Clue and Master Clue detective notebooks.\n"
    "\n"
    "Without options casepad is a full-screen program in the terminal.\n"
    "With --output or --printer it prints without the screen:\n"
    "\n"
    "  -g, --game=GAME        clue or master-clue (default master-clue)\n"
    "  -n, --pages=N          number of pages, 0 to 9999 (default 1)\n"
    "  -d, --driver=DRIVER    %s (default: the port's,\n"
    "                         plain for a file, hp for a printer)\n"
    "  -o, --output=FILE      write the pages to FILE; '-' is standard output\n"
    "  -P, --printer=PRINTER  print on lpt1, lpt2 or the CUPS destination PRINTER\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Exit status: 0 when every page was written; 1 when the printer is not ready\n"
    "or the output failed; 2 for a bad option or value.\n"
    "\n"
    "Example: casepad --pages 20 --driver plain --output - | lp\n";

struct Name {
    std::string_view word;
    std::int16_t value;
};

constexpr std::array<Name, 2> GAMES{{{"clue", NOTEBOOK_CLUE}, {"master-clue", NOTEBOOK_MASTER_CLUE}}};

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

template <std::size_t N>
bool look_up(const std::array<Name, N>& names, std::string_view word, std::int16_t& value) {
    for (const Name& name : names) {
        if (name.word == word) {
            value = name.value;
            return true;
        }
    }
    return false;
}

// 0 to 9999 in decimal digits, as the page-count field takes it.
bool read_page_count(std::string_view word, std::int16_t& value) {
    if (word.empty() || word.size() > 4) return false;
    int n = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    value = static_cast<std::int16_t>(n);
    return true;
}

CommandLine refuse(std::string complaint) {
    CommandLine line;
    line.action = CommandAction::refuse;
    line.complaint = std::move(complaint);
    return line;
}

std::string quoted(std::string_view word) {
    std::string out;
    out.reserve(word.size() + 2);
    out += '\'';
    out += word;
    out += '\'';
    return out;
}

constexpr std::array<option, 8> OPTIONS{{
    {"game", required_argument, nullptr, 'g'},
    {"pages", required_argument, nullptr, 'n'},
    {"driver", required_argument, nullptr, 'd'},
    {"output", required_argument, nullptr, 'o'},
    {"printer", required_argument, nullptr, 'P'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
}};

// ':' first: a missing value is reported as ':', not as an unknown option.
constexpr const char* SHORT_OPTIONS = ":g:n:d:o:P:hV";

// Writes text and reports whether all of it got out.
bool put(std::FILE* stream, const char* text) {
    return std::fputs(text, stream) >= 0 && std::fflush(stream) == 0;
}

}  // namespace

CommandLine parse_command_line(int argc, char* const argv[]) {
    CommandLine line;
    if (argc <= 1) return line;
    bool print_option = false;
    opterr = 0;
    optind = 0;  // glibc: start afresh, also for a second parse
    for (;;) {
        const int previous = optind;
        const int c = getopt_long(argc, argv, SHORT_OPTIONS, OPTIONS.data(), nullptr);
        if (c == -1) break;
        const std::string_view value = optarg != nullptr ? optarg : "";
        // The word getopt stopped at, for its complaints.
        const std::string_view word = argv[optind > previous ? optind - 1 : previous];
        switch (c) {
            case 'h':
                line.action = CommandAction::help;
                return line;
            case 'V':
                line.action = CommandAction::version;
                return line;
            case 'g':
                if (!look_up(GAMES, value, line.game)) {
                    return refuse("unknown game " + quoted(value) + " (clue or master-clue)");
                }
                print_option = true;
                break;
            case 'n':
                if (!read_page_count(value, line.pages)) {
                    return refuse("invalid page count " + quoted(value) + " (a whole number from 0 to 9999)");
                }
                print_option = true;
                break;
            case 'd':
                line.driver = driver_of_word(value);
                if (line.driver < 0) return refuse("unknown driver " + quoted(value) + " (" + driver_words() + ")");
                print_option = true;
                break;
            case 'o':
                if (value.empty()) return refuse("--output needs a file name");
                line.output = value;
                line.printer.clear();
                break;
            case 'P':
                if (value.empty()) return refuse("--printer needs a printer name");
                line.printer = value;
                line.output.clear();
                break;
            case ':':
                return refuse("option " + quoted(word) + " needs a value");
            default:
                if (optopt != 0) return refuse("unknown option " + quoted(std::string("-") + char(optopt)));
                return refuse("unknown option " + quoted(word));
        }
    }
    if (optind < argc) return refuse("unexpected argument " + quoted(argv[optind]));
    if (line.output.empty() && line.printer.empty()) {
        if (print_option) return refuse("where should the pages go? Give --output FILE or --printer PRINTER");
        return refuse("nothing to do");
    }
    line.action = CommandAction::print;
    return line;
}

std::vector<std::string> command_line_words() {
    std::vector<std::string> words;
    for (const option& o : OPTIONS) {
        if (o.name == nullptr) continue;
        words.push_back(std::string("--") + o.name);
        words.push_back({'-', static_cast<char>(o.val)});
    }
    for (const Name& game : GAMES) words.emplace_back(game.word);
    for (const PrinterDriver& driver : default_drivers()) words.emplace_back(driver.word);
    return words;
}

int run_command_line(int argc, char* const argv[], const CommandIo& io) {
    const CommandLine line = parse_command_line(argc, argv);
    switch (line.action) {
        case CommandAction::help:
            if (std::fprintf(io.out, USAGE, driver_words().c_str()) >= 0 && std::fflush(io.out) == 0) return EXIT_DONE;
            break;
        case CommandAction::version:
            if (put(io.out, "casepad " CASEPAD_VERSION "\n")) return EXIT_DONE;
            break;
        case CommandAction::print:
            return run_print_command(line, io);
        case CommandAction::screen:
        case CommandAction::refuse:
            std::fprintf(io.err, "casepad: %s\nTry 'casepad --help'.\n", line.complaint.c_str());
            return EXIT_USAGE;
    }
    std::fprintf(io.err, "casepad: write error: %s\n", std::strerror(errno));
    return EXIT_FAILED;
}

}  // namespace casepad
