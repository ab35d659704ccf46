// Every signal of the program, handled in one place.  The signals that end
// the program (Ctrl+C, SIGTERM, SIGHUP) are only noted by their handlers;
// the program acts on them at the next safe point: a key wait, or a call of
// the report stream once its sink's write has returned.  Whoever waits on a descriptor registers it here, so that a
// signal wakes or shuts it and no wait outlasts the signal.
#pragma once

#include <csignal>
#include <cstdint>

namespace casepad {

// The signal number received, 0 when none.
extern volatile std::sig_atomic_t pending_signal;

// Ends the program (program_exit) when a signal is pending and the program
// is not already ending: Ctrl+C with the break status 130, other signals
// with 128 + the signal number.  Never called from inside a write or a close.
void service_pending_signal();

// What the pending signal was to stop had already ended by itself (a print
// job that had finished): the signal still ends the program, with `status`.
void settle_pending_signal(int status);

enum class SignalMode : std::uint8_t {
    command_line,  // printing without the screen
    screen,        // the full-screen program: resizes noted, the terminal given back on a crash
};

// The program's handlers, installed once before anything else starts:
// - SIGINT, SIGTERM and SIGHUP set pending_signal and act on every
//   registered descriptor; one that the parent set to be ignored (nohup, a
//   shell's background job) stays ignored, and the run goes on;
// - SIGPIPE and SIGXFSZ are ignored: a reader that went away and a file
//   size limit are write errors (EPIPE, EFBIG), not the end of the program;
// - screen: SIGWINCH is noted and wakes, and a crash signal runs the crash
//   hook (on a stack of its own) before the program dies of it.
// Installing again replaces the handlers (tests).
void install_signal_handlers(SignalMode mode);

// ---- The descriptors a signal acts on -------------------------------------
enum class SignalAction : std::uint8_t {
    wake,  // one byte written: the write end of a pipe that a wait polls
    shut,  // shutdown(SHUT_RDWR): a socket, whose every wait then ends at once
    wake_on_end,  // as wake, but only for the signals that end the program
};
inline constexpr int SIGNAL_WATCH_SLOTS = 8;

// Registers fd; false when every slot is taken or fd is negative.
bool signal_watch(int fd, SignalAction action);
// Forgets fd (nothing when it is not registered).
void signal_unwatch(int fd);

// The read end of the program's own wake-up pipe, made and registered on
// first use: readable once a signal (or a resize) has arrived since the last
// drain.  -1 when no pipe can be made.
int signal_wake_fd();
void signal_wake_drain();

// SIGWINCH, in the screen mode: true once after each resize.
bool signal_take_resize();
// The same without taking it.
bool signal_resize_pending();

// What a crash signal, or a sanitizer's report, runs before the process
// dies: it must be async-signal-safe.  nullptr: nothing.
using CrashHook = void (*)();
void set_crash_hook(CrashHook hook);

}  // namespace casepad
