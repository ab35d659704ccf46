// Every wait on a CUPS server in short slices: between them the screen is
// presented, and a pending signal (Ctrl+C, SIGTERM, SIGHUP) or the end of the
// wait's time gives up on the server, so that it never holds the program.
// The libcups call then fails; its caller ends the program for the signal
// once it is back in code of ours (never from inside libcups).
#pragma once

#if CASEPAD_HAVE_CUPS
#include <cups/cups.h>

namespace casepad {

// How often a silent server is looked at, well under half a second.
inline constexpr double CUPS_WAIT_SLICE_SECONDS = 0.2;
inline constexpr int CUPS_CONNECT_MSEC = 2000;
// On the way out a server gets this long in all, whatever a wait asked for.
inline constexpr double CUPS_EXIT_WAIT_SECONDS = 0.5;

// The waits from now on give up after `seconds` without an answer.
void cups_wait_for(double seconds);

// httpSetTimeout's callback: 1 to go on waiting, 0 to give up.
int cups_keep_waiting(http_t* http, void* data);

// The cancel flag of httpConnect2: set when a signal is pending.
int* cups_connect_cancel();

// The time a connection attempt may take now.
int cups_connect_msec();

// libcups makes a few waits of its own without asking the callback (up to a
// second for a server's "100 Continue").  While a connection is watched, a
// signal also shuts its socket down (platform/signals.h), which ends any
// wait on it at once.
void cups_watch_connection(http_t* http);
void cups_unwatch_connection(http_t* http);

}  // namespace casepad

#endif
