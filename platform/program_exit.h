// Ending the program from anywhere (the title screen's Escape, Ctrl+C),
// with what the C runtime does at exit: open outputs finished and closed.
//
// The way out, whatever the cause:
// 1. a signal is only noted (platform/signals.h); a wait it cuts short
//    gives up, and whoever called the wait or the write, once it has
//    returned (a key wait, the report stream's calls between two
//    deliveries, a CUPS query), calls service_pending_signal, which calls
//    program_exit.  No write and no close ends the program from inside;
// 2. program_exit runs the closers registered with it, newest first (the
//    report streams: a last flush within a short time limit, a disk file
//    cut at its last whole page, a PDF finished as it stands);
// 3. the cleanup hook that the machine installed: the terminal given back,
//    or the command line's progress line ended;
// 4. the process ends with the status (tests: their handler throws).
// A crash skips 2 and 3: the crash hook gives the terminal back.
//
// The one rule against re-entrance: from program_exit's start,
// program_exiting() is true; service_pending_signal then does nothing, and
// an output writes only within the exit's limits.
#pragma once

#include <string_view>

namespace casepad {

// Exit status of the DOS break (Ctrl+C).
inline constexpr int EXIT_BREAK = 130;

using ExitHandler = void (*)(int status);
using CleanupHook = void (*)();
using ExitCloser = void (*)();

// Runs the closers, then the cleanup hook (the terminal restores itself
// there), then ends the process, or calls the handler installed by tests
// (which must not return).
[[noreturn]] void program_exit(int status);

// True once program_exit has begun.
bool program_exiting();

// Adds a closer for program_exit to run (once each, however often added).
void add_exit_closer(ExitCloser closer);

// A line that program_exit writes on standard error once the cleanup hook
// has given the terminal back: what the way out left undone (a print job
// that could not be cancelled).  `line` ends with its newline.
void add_exit_note(std::string_view line);

}  // namespace casepad
