#include "printers/cups_wait.h"

#if CASEPAD_HAVE_CUPS
#include <sys/socket.h>

#include <array>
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
Clock::time_point exit_deadline;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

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

// The sockets of the open connections, -1 for a free place.
constexpr int WATCH_SLOTS = 4;
volatile std::sig_atomic_t watched[WATCH_SLOTS] = {-1, -1, -1, -1};

constexpr std::array<int, 3> ENDING_SIGNALS = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[NSIG];

void shut_watched(int sig, siginfo_t* info, void* context) {
    const struct sigaction& before = previous[sig];
    if ((before.sa_flags & SA_SIGINFO) != 0) {
        if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
    }
    for (const std::sig_atomic_t fd : watched) {
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_DFL) {
        ::sigaction(sig, &before, nullptr);
        ::raise(sig);
    }
}

// Ours goes in front of whatever handler is there now, once.
void install_handlers() {
    for (const int sig : ENDING_SIGNALS) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) != 0) continue;
        if ((now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == shut_watched) continue;
        if ((now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN) continue;
        previous[sig] = now;
        struct sigaction ours = now;
        ours.sa_sigaction = shut_watched;
        ours.sa_flags = (now.sa_flags & ~SA_RESETHAND) | SA_SIGINFO;
        ::sigaction(sig, &ours, nullptr);
    }
}

}  // namespace

void cups_watch_connection(http_t* http) {
    const int fd = cups_library()->httpGetFd(http);
    if (fd < 0) return;
    install_handlers();
    for (volatile std::sig_atomic_t& slot : watched) {
        if (slot < 0) {
            slot = fd;
            return;
        }
    }
}

void cups_unwatch_connection(http_t* http) {
    const int fd = cups_library()->httpGetFd(http);
    for (volatile std::sig_atomic_t& slot : watched) {
        if (slot == fd) slot = -1;
    }
}

CupsWait cups_wait_for(double seconds, bool ends_on_signal) { return {after(seconds), ends_on_signal}; }

int cups_keep_waiting(http_t* /*http*/, void* data) {
    display_present_throttled();
    CupsWait& wait = *static_cast<CupsWait*>(data);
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
    if (left.count() <= 0) return 1;
    return left.count() < CUPS_CONNECT_MSEC ? static_cast<int>(left.count()) : CUPS_CONNECT_MSEC;
}

}  // namespace casepad

#endif
