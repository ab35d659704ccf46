// The real terminal: the screen model drawn through ncursesw, keys read from
// the terminal and decoded, and the terminal given back on every way out
// (exit, Ctrl+C, SIGTERM, SIGHUP, a crash).
#pragma once

#include <cstddef>
#include <cstdint>

namespace casepad {

struct Display;
struct KeySource;

// Takes over the terminal on standard input and output.  1 when done, 0
// when curses cannot drive this terminal (nothing is changed then).
int terminal_start();

Display& terminal_display();
KeySource& terminal_key_source();

// Gives the terminal back as it was and shows what arrived on standard
// error meanwhile.  Safe to call more than once, or without a start.
void terminal_restore();

// ---- Shared by the terminal's own files --------------------------------

// Signals: SIGINT, SIGTERM and SIGHUP set pending_signal and wake the key
// wait; SIGWINCH only wakes it; crash signals restore the terminal and die.
void terminal_signals_install();
int terminal_wakeup_fd();   // readable when a signal has arrived
void terminal_wakeup_drain();
bool terminal_take_resize();  // true once after each SIGWINCH
bool terminal_resize_pending();  // the same without taking it

// What the crash handler writes and restores, prepared while it is safe.
void terminal_crash_prepare(const char* restore_bytes, std::size_t length);
// Arms or disarms the crash restore (the saved terminal modes are taken
// when it is armed).
void terminal_crash_arm(bool armed);

// Standard error goes to a private file while curses owns the screen.
void terminal_stderr_capture();
// Back to the real standard error, with what was captured.  Async-signal-safe.
void terminal_stderr_release();

// The display: set up for the locale and the terminal once curses runs.
void terminal_display_setup(bool utf8);
// Applies a pending resize (redrawing); the key wait calls it.
void terminal_display_check_resize();
// The terminal is smaller than the screen: only a notice is shown.
bool terminal_display_too_small();

// The cursor's shape (screen_model.h's CURSOR_UNDERLINE or CURSOR_BLOCK)
// where terminfo can set it; reset gives the terminal its own back.
void terminal_cursor_setup();
void terminal_cursor_shape(std::uint8_t shape);
void terminal_cursor_reset();
// What the reset sends, for the crash handler; nullptr when nothing.
const char* terminal_cursor_reset_bytes();

// The keyboard: the terminal's own key sequences, read once curses runs.
void terminal_keyboard_setup(bool utf8);

}  // namespace casepad
