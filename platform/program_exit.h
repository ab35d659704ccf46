// Ending the program from anywhere (the title screen's Escape, Ctrl+C),
// with what the C runtime does at exit: open streams flushed and closed.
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

void set_exit_handler(ExitHandler handler);
void set_exit_cleanup(CleanupHook hook);

}  // namespace casepad
