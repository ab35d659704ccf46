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
// The crash restore's bytes made again (the cursor's shape to give back
// has changed).
void terminal_crash_update();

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
// The terminal's reply to the setup's shape query, whenever it comes: a
// DECSCUSR number 0-6 or CURSOR_REPLY_REFUSED (key_decoder.h).  Only the
// first counts.
void terminal_cursor_reported(int reply);
// The query went out and no reply has come yet.
bool terminal_cursor_awaited();

// The keyboard: the terminal's own key sequences, read once curses runs.
void terminal_keyboard_setup(bool utf8);
// At exit, while the shape reply is awaited: what input is there already
// (no wait), searched for it.
void terminal_keys_take_reply();

}  // namespace casepad
