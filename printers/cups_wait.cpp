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

Clock::time_point deadline = Clock::now();
// When the exit was first seen here: from then on every wait is short.
bool exit_seen = false;
Clock::time_point exit_deadline;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

Clock::time_point effective_deadline() {
    if (!program_exiting()) return deadline;
    if (!exit_seen) {
        exit_seen = true;
        exit_deadline = after(CUPS_EXIT_WAIT_SECONDS);
    }
    return exit_deadline < deadline ? exit_deadline : deadline;
}

}  // namespace

void cups_watch_connection(http_t* http) { signal_watch(cups_library()->httpGetFd(http), SignalAction::shut); }

void cups_unwatch_connection(http_t* http) { signal_unwatch(cups_library()->httpGetFd(http)); }

void cups_wait_for(double seconds) { deadline = after(seconds); }

int cups_keep_waiting(http_t* /*http*/, void* /*data*/) {
    display_present_throttled();
    if (pending_signal != 0) return 0;
    return Clock::now() < effective_deadline() ? 1 : 0;
}

int* cups_connect_cancel() {
    // libcups looks at the flag between its polls; the handler sets it.
    static_assert(std::is_same_v<std::sig_atomic_t, int>);
    return const_cast<int*>(&pending_signal);
}

int cups_connect_msec() {
    if (!program_exiting()) return CUPS_CONNECT_MSEC;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(effective_deadline() - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 1;
}

}  // namespace casepad

#endif
