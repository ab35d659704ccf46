// Signals that end the program (Ctrl+C, SIGTERM, SIGHUP) are only noted by
// their handlers; the program acts on them at the next safe point: a key
// wait or a write to a device.
#pragma once

#include <csignal>

namespace casepad {

// The signal number received, 0 when none.
extern volatile std::sig_atomic_t pending_signal;

// Ends the program (program_exit) when a signal is pending: Ctrl+C with the
// break status 130, other signals with 128 + the signal number.
void service_pending_signal();

// Handlers that only note Ctrl+C, SIGTERM and SIGHUP, for a run without the
// terminal (which installs its own): the output is then closed as it
// stands, a PDF finished, before the program ends.
void note_ending_signals();

}  // namespace casepad
