#include "platform/signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <utility>

#include "platform/program_exit.h"

namespace casepad {

volatile std::sig_atomic_t pending_signal = 0;

namespace {
int settled_status = -1;
}  // namespace

void service_pending_signal() {
    const int sig = pending_signal;
    if (sig == 0 || program_exiting()) return;
    pending_signal = 0;
    const int settled = std::exchange(settled_status, -1);
    program_exit(settled >= 0 ? settled : sig == SIGINT ? EXIT_BREAK : 128 + sig);
}

void settle_pending_signal(int status) {
    if (pending_signal != 0) settled_status = status;
}

namespace {

// The registry, read by the handlers: a slot's action is set before its
// descriptor, so a handler never sees a descriptor with a stale action.
volatile std::sig_atomic_t watched_fd[SIGNAL_WATCH_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
volatile std::sig_atomic_t watched_action[SIGNAL_WATCH_SLOTS] = {};

int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t resize_pending = 0;
CrashHook crash_hook = nullptr;

// A stack overflow still runs the crash hook.
alignas(16) unsigned char crash_stack[64 * 1024];

void act_on_watched(bool shut) {
    const int saved = errno;
    for (int i = 0; i < SIGNAL_WATCH_SLOTS; ++i) {
        const int fd = watched_fd[i];
        if (fd < 0) continue;
        const int action = watched_action[i];
        if (action == static_cast<int>(SignalAction::wake) ||
            (shut && action == static_cast<int>(SignalAction::wake_on_end))) {
            if (::write(fd, "!", 1) < 0) {
                // A full pipe already holds a wake-up.
            }
        } else if (shut && action == static_cast<int>(SignalAction::shut)) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    errno = saved;
}

void on_ending_signal(int sig) {
    pending_signal = sig;
    act_on_watched(true);
}

void on_resize(int) {
    resize_pending = 1;
    act_on_watched(false);
}

void run_crash_hook() {
    const CrashHook hook = crash_hook;
    crash_hook = nullptr;
    if (hook != nullptr) hook();
}

void on_crash(int sig) {
    run_crash_hook();
    // SA_RESETHAND has put the default action back: die of the signal.
    ::raise(sig);
}

void handle(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
}

// Whether sig is ignored now, as the parent may have left it.
bool ignored(int sig) {
    struct sigaction now {};
    return ::sigaction(sig, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

// A sanitizer's report ends the process without a signal; its runtime calls
// this hook after the report (only linked in with the sanitizers).
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

void install_signal_handlers(SignalMode mode) {
    // No SA_RESTART: a write blocked on a slow device returns, and the
    // writer serves the signal.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        if (!ignored(sig)) handle(sig, on_ending_signal, 0);
    }
    handle(SIGPIPE, SIG_IGN, 0);
    handle(SIGXFSZ, SIG_IGN, 0);
    if (mode != SignalMode::screen) return;

    handle(SIGWINCH, on_resize, SA_RESTART);
    stack_t stack{};
    stack.ss_sp = crash_stack;
    stack.ss_size = sizeof crash_stack;
    ::sigaltstack(&stack, nullptr);
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) {
        handle(sig, on_crash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    }
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(run_crash_hook);
}

bool signal_watch(int fd, SignalAction action) {
    if (fd < 0) return false;
    for (int i = 0; i < SIGNAL_WATCH_SLOTS; ++i) {
        if (watched_fd[i] < 0) {
            watched_action[i] = static_cast<int>(action);
            watched_fd[i] = fd;
            return true;
        }
    }
    return false;
}

void signal_unwatch(int fd) {
    if (fd < 0) return;
    for (volatile std::sig_atomic_t& slot : watched_fd) {
        if (slot == fd) slot = -1;
    }
}

int signal_wake_fd() {
    if (wake_pipe[0] < 0) {
        if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0 || !signal_watch(wake_pipe[1], SignalAction::wake)) {
            if (wake_pipe[0] >= 0) {
                ::close(wake_pipe[0]);
                ::close(wake_pipe[1]);
            }
            wake_pipe[0] = wake_pipe[1] = -1;
        }
    }
    return wake_pipe[0];
}

void signal_wake_drain() {
    char sink[64];
    while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], sink, sizeof sink) > 0) {
    }
}

bool signal_take_resize() {
    if (resize_pending == 0) return false;
    resize_pending = 0;
    return true;
}

bool signal_resize_pending() { return resize_pending != 0; }

void set_crash_hook(CrashHook hook) { crash_hook = hook; }

}  // namespace casepad
