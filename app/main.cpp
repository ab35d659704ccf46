// CASEPAD in the terminal it was started from, or as a command.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "devices/devices.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "printers/cups_printer.h"
#include "pdf/pdf_disk_file.h"
#include "pdf/pdf_output.h"
#include "printers/system_printer.h"
#include "shell/command_line.h"
#include "shell/notebook.h"
#include "terminal/terminal.h"
#include "web/web_page_file.h"

namespace {

// A standard descriptor the parent left closed is /dev/null before anything
// else opens a file: otherwise the next pipe or file takes its number, and
// what is meant for standard error (or read as the keys) lands there.
void open_closed_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// The machine's printer of each printer port, in the ports' printer order.
std::vector<casepad::PrinterPort*> port_printers() {
    std::vector<casepad::PrinterPort*> printers(casepad::printer_port_count());
    for (const casepad::OutputPort& port : casepad::port_table) {
        if (port.opening != casepad::PortOpening::printer) continue;
        printers[static_cast<std::size_t>(port.printer)] = &casepad::system_printer_port(port.route);
    }
    return printers;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace casepad;
    open_closed_standard_descriptors();
    Machine machine{.printers = port_printers(), .disk_files = open_disk_file, .web_pages = open_web_page_file, .pdf = pdf_rendition()};
    // Any argument is the command line's: help, version, or printing without the screen.
    if (argc > 1) {
        const CommandLine line = parse_command_line(argc, argv, machine.pdf.paper_known);
        add_command_line_parts(machine, line, cups_named_printer_port);
        install_signal_handlers(SignalMode::command_line);
        install_machine(machine);
        return run_command_line(line, {stdout, stderr, STDOUT_FILENO, isatty(STDERR_FILENO) != 0});
    }
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        std::fputs("casepad: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    install_signal_handlers(SignalMode::screen);
    if (terminal_start() != 1) {
        std::fputs("casepad: cannot use this terminal (check TERM)\n", stderr);
        return 1;
    }
    machine.display = &terminal_display();
    machine.keys = &terminal_key_source();
    machine.exit_cleanup = terminal_restore;
    install_machine(machine);
    Settings settings;
    program_exit(casepad_main(settings));
}
