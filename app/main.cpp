// CASEPAD in the terminal it was started from.
#include <unistd.h>

#include <cstdio>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "platform/terminal.h"
#include "shell/command_line.h"
#include "shell/notebook.h"

int main(int argc, char* argv[]) {
    // Any argument is the command line's: help, version, or printing without the screen.
    if (argc > 1) {
        return casepad::run_command_line(argc, argv,
                                         {stdout, stderr, STDOUT_FILENO, isatty(STDERR_FILENO) != 0});
    }
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        std::fputs("casepad: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    if (casepad::terminal_start() != 1) {
        std::fputs("casepad: cannot use this terminal (check TERM)\n", stderr);
        return 1;
    }
    casepad::set_display(&casepad::terminal_display());
    casepad::set_key_source(&casepad::terminal_key_source());
    casepad::set_exit_cleanup(casepad::terminal_restore);
    casepad::program_exit(casepad::casepad_main());
}
