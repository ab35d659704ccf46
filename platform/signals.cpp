#include "platform/signals.h"

#include "platform/program_exit.h"

namespace casepad {

volatile std::sig_atomic_t pending_signal = 0;

void service_pending_signal() {
    const int sig = pending_signal;
    if (sig == 0 || program_exiting()) return;
    pending_signal = 0;
    program_exit(sig == SIGINT ? EXIT_BREAK : 128 + sig);
}

}  // namespace casepad
