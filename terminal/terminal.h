// The real terminal: the screen model drawn through ncursesw, keys read from
// the terminal and decoded, and the terminal given back on every way out
// (exit, Ctrl+C, SIGTERM, SIGHUP, a crash).  What the program's wiring needs;
// the terminal's files share terminal/terminal_internal.h besides.
#pragma once

namespace casepad {

struct Display;
struct KeySource;

// Takes over the terminal on standard input and output, once the signal
// handlers are installed (platform/signals.h, the screen mode).  1 when
// done, 0 when curses cannot drive this terminal (nothing is changed then).
int terminal_start();

Display& terminal_display();
KeySource& terminal_key_source();

// Gives the terminal back as it was and shows what arrived on standard
// error meanwhile.  Safe to call more than once, or without a start.
void terminal_restore();

}  // namespace casepad
