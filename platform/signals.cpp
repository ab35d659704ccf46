#include "platform/signals.h"

#include <initializer_list>

#include "platform/program_exit.h"

namespace casepad {

volatile std::sig_atomic_t pending_signal = 0;

void service_pending_signal() {
    const int sig = pending_signal;
    if (sig == 0 || program_exiting()) return;
    pending_signal = 0;
    program_exit(sig == SIGINT ? EXIT_BREAK : 128 + sig);
}

namespace {
void note_signal(int sig) { pending_signal = sig; }
}  // namespace

void note_ending_signals() {
    struct sigaction sa {};
    sa.sa_handler = note_signal;
    // No SA_RESTART: a write blocked on a slow device returns to serve it.
    sigemptyset(&sa.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

}  // namespace casepad
