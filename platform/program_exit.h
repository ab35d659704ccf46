// Ending the program from anywhere (the title screen's Escape, Ctrl+C),
// with what the C runtime does at exit: open streams flushed and closed.
//
// The way out, whatever the cause:
// 1. a signal is only noted (platform/signals.h); a wait it cuts short
//    gives up, and the next safe point (a key wait, a device write between
//    two blocks) calls service_pending_signal, which calls program_exit;
// 2. program_exit closes the open report streams: a last flush within a
//    short time limit (a device that takes nothing loses the rest), a PDF
//    finished as it stands;
// 3. the cleanup hook that the machine installed: the terminal given back,
//    or the command line's progress line ended;
// 4. the process ends with the status (tests: their handler throws).
// A crash skips 2 and 3: the crash hook gives the terminal back.
#pragma once

namespace casepad {

// Exit status of the DOS break (Ctrl+C).
inline constexpr int EXIT_BREAK = 130;

using ExitHandler = void (*)(int status);
using CleanupHook = void (*)();

// Flushes and closes open report streams, runs the cleanup hook (the
// terminal restores itself there), then ends the process, or calls the
// handler installed by tests (which must not return).
[[noreturn]] void program_exit(int status);

// True once program_exit has begun: the last flush must not start the exit
// again, and a further signal gives up on a device that takes no more.
bool program_exiting();

}  // namespace casepad
