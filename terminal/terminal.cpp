// Taking the terminal over and giving it back.
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <initializer_list>
#include <cstring>

#include "platform/signals.h"
#include "terminal/terminal_internal.h"
#include "terminal/terminfo.h"

// After our headers: terminfo names its capabilities as macros, bell among them.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace casepad {

namespace {

SCREEN* the_screen = nullptr;

std::array<char, 512> restore_bytes{};
std::size_t restore_length = 0;

int append_restore_byte(int ch) {
    if (restore_length < restore_bytes.size()) restore_bytes[restore_length++] = static_cast<char>(ch);
    return ch;
}

void append_capability(const char* name) {
    if (const char* s = terminfo_string(name)) tputs(s, 1, append_restore_byte);
}

// A terminal without an alternate screen keeps what was drawn: it is
// blanked at exit, the cursor at the top left, as leaving the program leaves
// the screen.
bool blank_at_exit() { return !terminfo_has("smcup"); }

// What the crash handler sends: plain attributes and colours, the cursor
// shown in the terminal's own shape, the alternate screen left (or the
// screen blanked).
void prepare_crash_restore() {
    restore_length = 0;
    for (const char* name : {"sgr0", "op", "cnorm", "rmcup"}) append_capability(name);
    if (const char* reset = terminal_cursor_reset_bytes()) tputs(reset, 1, append_restore_byte);
    if (blank_at_exit()) append_capability("clear");
    terminal_crash_prepare(restore_bytes.data(), restore_length);
}

// After endwin: curses has flushed, so the bytes go straight out.
void blank_screen() {
    restore_length = 0;
    append_capability("clear");
    for (std::size_t at = 0; at < restore_length;) {
        const ssize_t put = write(STDOUT_FILENO, restore_bytes.data() + at, restore_length - at);
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
    }
}

// Ctrl+letters are keys, as on the PC; only Ctrl+C stays a signal (the
// break).  So Ctrl+\ and Ctrl+Z neither kill nor suspend, and Ctrl+S and
// Ctrl+Q do not stop the output.
void keep_control_keys() {
    struct termios modes {};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0) def_prog_mode();
}

}  // namespace

int terminal_start() {
    if (the_screen != nullptr) return 1;
    std::setlocale(LC_ALL, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Before curses changes the modes; the key wait's wake-up made now,
    // while nothing waits.
    terminal_crash_take_modes();
    signal_wake_fd();
    the_screen = newterm(nullptr, stdout, stdin);
    if (the_screen == nullptr) return 0;
    set_term(the_screen);
    // Without cursor addressing the screens cannot be drawn at all.
    if (terminfo_string("cup") == nullptr) {
        terminal_restore();
        return 0;
    }
    prepare_crash_restore();
    terminal_crash_arm(true);
    // Signals stay on for Ctrl+C; keys are decoded by us, not by curses.
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    // Our own keyboard reads the input; curses need not look at it while it
    // draws, and without that it sends each redraw in one piece.
    typeahead(-1);
    keep_control_keys();
    terminal_display_setup(utf8);
    terminal_keyboard_setup(utf8);
    // Once the cursor's shape capabilities are known.
    prepare_crash_restore();
    terminal_stderr_capture();
    return 1;
}

void terminal_crash_update() {
    if (the_screen != nullptr) prepare_crash_restore();
}

void terminal_restore() {
    if (the_screen == nullptr) return;
    terminal_crash_arm(false);
    terminal_keys_take_reply();
    terminal_cursor_reset();
    endwin();
    if (blank_at_exit()) blank_screen();
    delscreen(the_screen);
    the_screen = nullptr;
    terminal_stderr_release();
}

}  // namespace casepad
