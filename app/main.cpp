// CASEPAD in the terminal it was started from, or as a command.
#include <unistd.h>

#include <cstdio>

#include "platform/machine.h"
#include "platform/program_exit.h"
#include "printers/cups_printer.h"
#include "printers/system_printer.h"
#include "shell/command_line.h"
#include "shell/notebook.h"
#include "terminal/terminal.h"

int main(int argc, char* argv[]) {
    // Any argument is the command line's: help, version, or printing without the screen.
    if (argc > 1) {
        casepad::install_machine({nullptr, nullptr,
                                  {&casepad::system_printer_port(0), &casepad::system_printer_port(1)}});
        return casepad::run_command_line(argc, argv,
                                         {stdout, stderr, STDOUT_FILENO, isatty(STDERR_FILENO) != 0,
                                          casepad::cups_named_printer_port});
    }
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        std::fputs("casepad: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    if (casepad::terminal_start() != 1) {
        std::fputs("casepad: cannot use this terminal (check TERM)\n", stderr);
        return 1;
    }
    casepad::install_machine({&casepad::terminal_display(), &casepad::terminal_key_source(),
                              {&casepad::system_printer_port(0), &casepad::system_printer_port(1)},
                              casepad::terminal_restore});
    casepad::program_exit(casepad::casepad_main());
}
