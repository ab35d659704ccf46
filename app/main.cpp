// CASEPAD in the terminal it was started from.
#include <unistd.h>

#include <cstdio>

#include "platform/machine.h"
#include "platform/program_exit.h"
#include "printers/system_printer.h"
#include "shell/notebook.h"
#include "terminal/terminal.h"

int main() {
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
