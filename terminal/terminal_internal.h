// Shared by the terminal's own files; app/ sees terminal/terminal.h only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/terminal.h"

namespace casepad {

// The crash hook (platform/signals.h): the shell's terminal modes, taken
// before curses changes them, and the bytes that give the terminal back,
// prepared while it is safe.
void terminal_crash_take_modes();
void terminal_crash_prepare(const char* restore_bytes, std::size_t length);
// Arms or disarms the crash restore.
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
// The shape is sent again at the next terminal_cursor_shape.
void terminal_cursor_forget();
// What the reset sends, for the crash handler; nullptr when nothing.
const char* terminal_cursor_reset_bytes();

// The keyboard: the terminal's own key sequences, read once curses runs.
void terminal_keyboard_setup(bool utf8);
// Bytes read from the terminal before the key wait (keys typed while a
// reply was awaited, the reply itself), decoded as if read there.
void terminal_keys_take(const std::uint8_t* bytes, std::size_t length);

}  // namespace casepad
