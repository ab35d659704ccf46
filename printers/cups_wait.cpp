/*
 * Turns a time limit, a pending signal and the program's exit into one deadline for libcups calls.
 * effective_deadline() combines the three; the connect timeout, the timeout callback and
 * cups_wait_until() all go through it, and it updates the CupsWait it is given.
 */
#include "printers/cups_wait.h"

#if CASEPAD_HAVE_CUPS
#include <chrono>
#include <csignal>
#include <type_traits>

#include "printers/cups_library.h"

#include "platform/display.h"
#include "platform/program_exit.h"
#include "platform/signals.h"

namespace casepad {

namespace {

using Clock = std::chrono::steady_clock;

// When the exit was first seen here: from then on every wait is short.
bool exit_seen = false;
// Set once and shared by all waits, so that successive waits during the exit do not each get a
// fresh allowance.
Clock::time_point exit_deadline;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// A signal can only bring the deadline forward: 0.1 s into a 2 s wait it moves the end to 0.4 s,
// while at 1.9 s the end stays at 2 s. The exit's limit is applied to the result, not stored in
// the wait.
Clock::time_point effective_deadline(CupsWait& wait) {
    if (pending_signal != 0 && !wait.signal_seen) {
        wait.signal_seen = true;
        const Clock::time_point soon = after(CUPS_SIGNAL_WAIT_SECONDS);
        if (soon < wait.deadline) wait.deadline = soon;
    }
    Clock::time_point until = wait.deadline;
    if (program_exiting()) {
        if (!exit_seen) {
            exit_seen = true;
            exit_deadline = after(CUPS_EXIT_WAIT_SECONDS);
        }
        if (exit_deadline < until) until = exit_deadline;
    }
    return until;
}

}  // namespace

Clock::time_point cups_wait_until(CupsWait& wait) { return effective_deadline(wait); }

void cups_watch_connection(http_t* http) { signal_watch(cups_library()->httpGetFd(http), SignalAction::shut); }

// The descriptor is read from the connection, so this must come before the connection is closed.
void cups_unwatch_connection(http_t* http) { signal_unwatch(cups_library()->httpGetFd(http)); }

CupsWait cups_wait_for(double seconds, bool ends_on_signal) { return {after(seconds), ends_on_signal}; }

int cups_keep_waiting(http_t* /*http*/, void* data) {
    display_present_throttled();
    CupsWait& wait = *static_cast<CupsWait*>(data);
    // A wait that does not end on signals passes this line and gets its shortened deadline below.
    if (pending_signal != 0 && wait.ends_on_signal) return 0;
    return Clock::now() < effective_deadline(wait) ? 1 : 0;
}

int* cups_connect_cancel(const CupsWait& wait) {
    if (!wait.ends_on_signal) return nullptr;
    // libcups looks at the flag between its polls; the handler sets it.
    static_assert(std::is_same_v<std::sig_atomic_t, int>);
    return const_cast<int*>(&pending_signal);
}

int cups_connect_msec(CupsWait& wait) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(effective_deadline(wait) - Clock::now());
    // At least 1, since httpConnect2 does not take zero or a negative number as a short limit.
    if (left.count() <= 0) return 1;
    return left.count() < CUPS_CONNECT_MSEC ? static_cast<int>(left.count()) : CUPS_CONNECT_MSEC;
}

}  // namespace casepad

#endif
