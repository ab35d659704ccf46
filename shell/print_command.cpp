// Printing from the command line: the menus' print run on the options'
// settings, with a line on standard error where the menus would wait for a key.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "devices/devices.h"
#include "platform/key_source.h"
#include "platform/machine.h"
#include "platform/keys.h"
#include "platform/pdf_rendition.h"
#include "platform/printer_port.h"
#include "platform/report_stream.h"
#include "platform/signals.h"
#include "platform/stream_sinks.h"
#include "platform/text.h"
#include "shell/command_line.h"
#include "shell/notebook.h"
#include "shell/notebook_form.h"
#include "shell/notebook_web.h"
#include "shell/quoted_names.h"

namespace casepad {

namespace {

// The Screen driver's prompt after each page: always go on.
struct GoOnKeys final : KeySource {
    std::uint16_t next_key() override { return kb::ENTER; }
};
GoOnKeys go_on;

bool names_a_destination(const CommandLine& command) {
    return !command.printer.empty() && port_of_word(command.printer) < 0;
}

// A CUPS destination by name prints as the first printer port's printer.
std::int16_t destination_port() { return first_port_opening(PortOpening::printer); }

// The progress line, kept on standard error once the run has taken longer
// than a moment.
struct Progress {
    std::FILE* err = nullptr;
    std::chrono::steady_clock::time_point started{};
    std::chrono::steady_clock::time_point shown{};
    bool showing = false;
};
Progress progress;

constexpr auto MOMENT = std::chrono::milliseconds(500);
constexpr auto REDRAW = std::chrono::milliseconds(100);

void show_progress(int page, int count) {
    const auto now = std::chrono::steady_clock::now();
    if (now - progress.started < MOMENT) return;
    if (progress.showing && now - progress.shown < REDRAW) return;
    std::fprintf(progress.err, "\rcasepad: page %d of %d", page, count);
    std::fflush(progress.err);
    progress.showing = true;
    progress.shown = now;
}

// "-" is standard output: a copy of it, so that closing the report's stream
// leaves the program's own descriptor open.
OpenResult open_output(const Settings& settings, std::int16_t port, const CommandLine& command, int output_fd) {
    if (command.output != "-") return open_port_stream(settings, port, command.output.c_str());
    const int copy = ::fcntl(output_fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return {nullptr, Reason::from_errno()};
    return stream_open_fd(copy);
}

// What became of a file that could not be finished.
const char* left_words(OutputLeft left) {
    switch (left) {
        case OutputLeft::removed: return ", the unfinished file removed";
        case OutputLeft::emptied: return ", the unfinished file emptied";
        case OutputLeft::as_it_stands: break;
    }
    return "";
}

const char* cause(int error_number) {
    return error_number != 0 ? std::strerror(error_number) : "the device took no more";
}

}  // namespace

void end_progress_line() {
    // Leaves the terminal's line empty for what follows.
    if (progress.showing) {
        std::fputs("\r\033[K", progress.err);
        std::fflush(progress.err);
    }
    progress.showing = false;
}

void add_command_line_parts(Machine& machine, const CommandLine& line, NamedPrinter named_printer) {
    machine.keys = &go_on;
    machine.exit_cleanup = end_progress_line;
    if (line.action == CommandAction::print && names_a_destination(line)) {
        const OutputPort* port = port_record(destination_port());
        if (port == nullptr) return;
        const auto printer = static_cast<std::size_t>(port->printer);
        if (machine.printers.size() <= printer) machine.printers.resize(printer + 1);
        machine.printers[printer] = named_printer != nullptr ? named_printer(line.printer) : nullptr;
    }
}

namespace {

// Where a run's pages go: the port the menus would print on, and the name
// the messages give it.
struct Destination {
    std::int16_t port = -1;
    std::string where;
};

// The menus' settings, as the options give them.
Settings settings_of(const CommandLine& command) {
    init_drivers();
    Settings settings;
    settings.notebook_type = command.game;
    settings.page_count = command.pages;
    settings.player_count = command.players;
    settings.report_title = notebook_title(settings);
    settings.report_paper = command.paper;
    settings.report_notebook = web_notebook_of(settings);
    const Game& game = current_game(settings);
    if (command.fillable == FillableLayout::paper) settings.report_form = notebook_form(game, settings.player_count);
    if (command.fillable == FillableLayout::hand)
        settings.report_hand = notebook_hand_form(game, settings.player_count);
    if (command.fillable != FillableLayout::none) settings.report_form_marks = notebook_form_marks();
    return settings;
}

// A PDF file on the system's paper: a paper name it does not know is a bad
// value, found before anything is opened.  False once that is said.
bool system_paper_fits(const CommandLine& command, std::FILE* err) {
    if (!command.paper.empty() || !is_pdf_name(command.output)) return true;
    const Check known = pdf_paper_known("");
    if (known.value) return true;
    std::fprintf(err, "casepad: %s\n", lower_first(known.why.words("unknown paper")).c_str());
    return false;
}

// --paper lays out a PDF: a file that gets the driver's bytes (one not named
// .pdf, standard output) would drop it without a word.  False once that is
// said; a printer's port judges its own at the open.
bool paper_has_a_pdf(const CommandLine& command, std::FILE* err) {
    if (command.paper.empty() || !command.printer.empty() || is_pdf_name(command.output)) return true;
    std::fprintf(err, "casepad: --paper needs a PDF, and %s gets the driver's bytes: an --output name ending in .pdf\n",
                 command.output == "-" ? "standard output" : printable_name(command.output).c_str());
    return false;
}

// The port -1 once it is said that there is none.
Destination destination_of(const CommandLine& command, std::FILE* err) {
    if (command.printer.empty()) {
        return {first_port_opening(PortOpening::disk_file),
                command.output == "-" ? std::string("standard output") : printable_name(command.output)};
    }
    Destination to{port_of_word(command.printer), printable_name(command.printer)};
    if (to.port >= 0) return to;
    // The destination's port (add_command_line_parts).
    to.port = destination_port();
    if (to.port < 0 || !printer_installed(port_table[static_cast<std::size_t>(to.port)].printer)) {
        std::fprintf(err, "casepad: %s: this casepad was built without CUPS printing\n", to.where.c_str());
        to.port = -1;
    }
    return to;
}

// The port's stream as the menus open it, once the printer is ready; false
// once it is said why there is none.
bool open_destination(Settings& settings, const Destination& to, const CommandLine& command, const CommandIo& io) {
    const PortStatusKept one_look(to.port);
    const PortStatus status = port_status(to.port);
    if (status != PORT_READY) {
        // The port's own words where the status says less ("not accepting jobs").
        const std::string words = port_status_words(to.port);
        std::fprintf(io.err, "casepad: %s: %s\n", to.where.c_str(),
                     words.empty() ? port_status_text(status) : printable_name(words).c_str());
        return false;
    }
    const OpenResult opened =
        start_report_stream(settings, to.port, open_output(settings, to.port, command, io.output_fd));
    if (opened.value != nullptr) return true;
    // A server's or a library's reason may hold anything.
    std::fprintf(io.err, "casepad: %s: cannot open: %s\n", to.where.c_str(),
                 printable_name(opened.why.words("the printer did not take a job")).c_str());
    return false;
}

// The pages, with the progress line; the exit status, and a line for what
// went wrong or for the output's notice.
int write_pages(const Settings& settings, const Destination& to, const CommandIo& io) {
    progress = Progress{io.err, std::chrono::steady_clock::now(), {}, false};
    const PrintOutcome outcome = write_notebooks(settings, io.progress ? show_progress : nullptr);
    end_progress_line();
    // A signal that an output which took nothing cut short ends the program
    // now, as the screen program's next key wait would.
    service_pending_signal();

    if (!outcome.complete) {
        std::fprintf(io.err, "casepad: %s: output error: %s; %d of %d pages written%s\n", to.where.c_str(),
                     !outcome.failure.empty() ? printable_name(outcome.failure).c_str() : cause(outcome.error_number),
                     outcome.pages_written, static_cast<int>(settings.page_count), left_words(outcome.left));
        return EXIT_FAILED;
    }
    if (!outcome.notice.empty()) std::fprintf(io.err, "casepad: %s: %s\n", to.where.c_str(), outcome.notice.c_str());
    return EXIT_DONE;
}

}  // namespace

int run_print_command(const CommandLine& command, const CommandIo& io) {
    Settings settings = settings_of(command);
    if (!system_paper_fits(command, io.err) || !paper_has_a_pdf(command, io.err)) return EXIT_USAGE;
    const Destination to = destination_of(command, io.err);
    if (to.port < 0) return EXIT_FAILED;
    if (command.driver >= 0) settings.port_driver_map[static_cast<std::size_t>(to.port)] = command.driver;
    settings.current_port = to.port;
    if (!open_destination(settings, to, command, io)) return EXIT_FAILED;
    return write_pages(settings, to, io);
}

}  // namespace casepad
