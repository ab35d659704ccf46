// Every wait on a CUPS server in short slices: between them the screen is
// presented, and a pending signal (Ctrl+C, SIGTERM, SIGHUP) or the end of the
// wait's time gives up on the server, so that it never holds the program.
// The libcups call then fails; its caller ends the program for the signal
// once it is back in code of ours (never from inside libcups).
#pragma once

#if CASEPAD_HAVE_CUPS
#include <cups/cups.h>

#include <chrono>

namespace casepad {

// Every wait on the scheduler is bounded, so that a server that has stopped
// answering never freezes the readiness dialogue or the print run: a query
// gets this long.
inline constexpr double CUPS_QUERY_SECONDS = 2.0;

// A document's data may take its time, but not stand still: a piece that
// makes no headway for this long gives the server up.
inline constexpr double CUPS_STALL_SECONDS = CUPS_QUERY_SECONDS;

// How often a silent server is looked at, well under half a second.
inline constexpr double CUPS_WAIT_SLICE_SECONDS = 0.2;
inline constexpr int CUPS_CONNECT_MSEC = 2000;
// On the way out a server gets this long in all, whatever a wait asked for.
inline constexpr double CUPS_EXIT_WAIT_SECONDS = 0.5;

// What one libcups call on a connection may wait: until `deadline`, and,
// where `ends_on_signal`, only until a signal is pending.  A call that must
// get its answer even then (creating a job, whose number the cancel needs;
// the cancel itself) goes on for CUPS_SIGNAL_WAIT_SECONDS after the signal.
struct CupsWait {
    std::chrono::steady_clock::time_point deadline{};
    bool ends_on_signal = true;
    bool signal_seen = false;  // the deadline has been brought forward for a signal
};

// A server that answers at all answers in milliseconds; one that stalls
// such a call still lets the program end within half a second.
inline constexpr double CUPS_SIGNAL_WAIT_SECONDS = 0.3;

// A wait that gives up `seconds` from now.
CupsWait cups_wait_for(double seconds, bool ends_on_signal = true);

// When `wait` ends now: its deadline, brought forward by a pending signal
// and by the program's exit.
std::chrono::steady_clock::time_point cups_wait_until(CupsWait& wait);

// httpSetTimeout's callback, `data` the connection's CupsWait (which it
// keeps up to date): 1 to go on waiting, 0 to give up.
int cups_keep_waiting(http_t* http, void* data);

// The cancel flag of httpConnect2 for `wait`: the pending signal, or none.
int* cups_connect_cancel(const CupsWait& wait);

// The time a connection attempt with `wait` may take.
int cups_connect_msec(CupsWait& wait);

// libcups makes a few waits of its own without asking the callback (up to a
// second for a server's "100 Continue").  While a connection is watched, a
// signal also shuts its socket down (platform/signals.h), which ends any
// wait on it at once.
void cups_watch_connection(http_t* http);
void cups_unwatch_connection(http_t* http);

}  // namespace casepad

#endif
