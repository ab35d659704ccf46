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
#include "shell/quoted_names.h"

namespace casepad {

namespace {

// The Screen driver's prompt after each page: always go on.
struct GoOnKeys final : KeySource {
    std::uint16_t next_key() override { return kb::ENTER; }
};
GoOnKeys go_on;

bool names_a_destination(const CommandLine& command) {
    return !command.printer.empty() && !same_ascii_word(command.printer, "lpt1") &&
           !same_ascii_word(command.printer, "lpt2");
}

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
ReportStream* open_output(std::int16_t port, const CommandLine& command, int output_fd) {
    if (command.output == "-") return stream_open_fd(::fcntl(output_fd, F_DUPFD_CLOEXEC, 0));
    return open_port_stream(port, command.output.c_str());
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
        machine.printers[0] = named_printer != nullptr ? named_printer(line.printer) : nullptr;
    }
}

int run_print_command(const CommandLine& command, const CommandIo& io) {
    init_drivers();
    notebook_type = command.game;
    page_count = command.pages;
    player_count = command.players;
    report_title = notebook_title();
    report_paper = command.paper;
    report_form = command.fillable ? notebook_form(current_game(), player_count) : std::vector<FormField>{};
    // A PDF file on the system's paper: a paper name it does not know is a
    // bad value, found before anything is opened.
    const char* unknown_paper = nullptr;
    if (command.paper.empty() && is_pdf_name(command.output) && !pdf_paper_known("", &unknown_paper)) {
        std::fprintf(io.err, "casepad: %s\n",
                     lower_first(unknown_paper != nullptr ? unknown_paper : "unknown paper").c_str());
        return EXIT_USAGE;
    }

    // The port the menus would print on, and the name the messages give it.
    std::int16_t port = PORT_DISK_FILE;
    std::string where = command.output == "-" ? std::string("standard output") : printable_name(command.output);
    if (!command.printer.empty()) {
        where = printable_name(command.printer);
        if (same_ascii_word(command.printer, "lpt1")) {
            port = PORT_LPT1;
        } else if (same_ascii_word(command.printer, "lpt2")) {
            port = PORT_LPT2;
        } else {
            // The destination is Parallel Printer 1 (add_command_line_parts).
            if (!printer_installed(0)) {
                std::fprintf(io.err, "casepad: %s: this casepad was built without CUPS printing\n", where.c_str());
                return EXIT_FAILED;
            }
            port = PORT_LPT1;
        }
    }
    if (command.driver >= 0) port_driver_map[static_cast<std::size_t>(port)] = command.driver;
    current_port = port;

    const PortStatus status = port_status(port);
    if (status != PORT_READY) {
        std::fprintf(io.err, "casepad: %s: %s\n", where.c_str(), port_status_text(status));
        return EXIT_FAILED;
    }
    errno = 0;
    if (start_report_stream(port, open_output(port, command, io.output_fd)) == nullptr) {
        const char* why = device_open_complaint != nullptr ? device_open_complaint
                          : errno != 0                     ? std::strerror(errno)
                                                           : "the printer did not take a job";
        // A server's or a library's reason may hold anything.
        std::fprintf(io.err, "casepad: %s: cannot open: %s\n", where.c_str(), printable_name(why).c_str());
        return EXIT_FAILED;
    }

    progress = Progress{io.err, std::chrono::steady_clock::now(), {}, false};
    const PrintOutcome outcome = write_notebooks(io.progress ? show_progress : nullptr);
    end_progress_line();
    // A signal that an output which took nothing cut short ends the program
    // now, as the screen program's next key wait would.
    service_pending_signal();

    if (!outcome.complete) {
        std::fprintf(io.err, "casepad: %s: output error: %s; %d of %d pages written%s\n", where.c_str(),
                     cause(outcome.error_number), outcome.pages_written, static_cast<int>(page_count),
                     left_words(outcome.left));
        return EXIT_FAILED;
    }
    if (!outcome.notice.empty()) std::fprintf(io.err, "casepad: %s: %s\n", where.c_str(), outcome.notice.c_str());
    return EXIT_DONE;
}

}  // namespace casepad
