// The terminal's signal handling.  Every handler here only does what is
// async-signal-safe: set a flag, write a byte, restore the terminal modes.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/signals.h"
#include "terminal/terminal.h"

namespace casepad {

namespace {

int wake_pipe[2] = {-1, -1};
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t crash_armed = 0;

struct termios shell_modes {};
bool have_shell_modes = false;
char restore_bytes[512];
std::size_t restore_length = 0;

// A stack overflow still gets its terminal back.
alignas(16) unsigned char crash_stack[64 * 1024];

void write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, data, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        data += done;
        n -= static_cast<std::size_t>(done);
    }
}

void wake() {
    const int saved = errno;
    if (wake_pipe[1] >= 0 && ::write(wake_pipe[1], "!", 1) < 0) {
        // Full pipe: a wake-up is already waiting.
    }
    errno = saved;
}

void on_ending_signal(int sig) {
    pending_signal = sig;
    wake();
}

void on_resize(int) {
    resize_pending = 1;
    wake();
}

// The terminal as the shell had it, and what was said on standard error
// shown there: the last thing before a crash ends the process.
void crash_restore() {
    if (!crash_armed) return;
    crash_armed = 0;
    const int saved = errno;
    write_all(STDOUT_FILENO, restore_bytes, restore_length);
    if (have_shell_modes) tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
    terminal_stderr_release();
    errno = saved;
}

void on_crash(int sig) {
    crash_restore();
    // SA_RESETHAND has put the default action back: die of the signal.
    raise(sig);
}

void handle(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

}  // namespace

// A sanitizer's report ends the process without a signal; its runtime calls
// this hook after the report (only linked in with the sanitizers).
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

void terminal_signals_install() {
    have_shell_modes = tcgetattr(STDIN_FILENO, &shell_modes) == 0;
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    stack_t stack{};
    stack.ss_sp = crash_stack;
    stack.ss_size = sizeof crash_stack;
    sigaltstack(&stack, nullptr);

    // No SA_RESTART: a write blocked on a slow printer returns, and the
    // writer serves the break.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) handle(sig, on_ending_signal, 0);
    handle(SIGWINCH, on_resize, SA_RESTART);
    // A reader that goes away (a FIFO as the disk file) is an output error,
    // not the end of the program.
    handle(SIGPIPE, SIG_IGN, 0);
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) {
        handle(sig, on_crash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    }
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(crash_restore);
}

int terminal_wakeup_fd() { return wake_pipe[0]; }

void terminal_wakeup_drain() {
    char sink[64];
    while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], sink, sizeof sink) > 0) {
    }
}

bool terminal_take_resize() {
    if (resize_pending == 0) return false;
    resize_pending = 0;
    return true;
}

bool terminal_resize_pending() { return resize_pending != 0; }

void terminal_crash_prepare(const char* bytes, std::size_t length) {
    restore_length = length < sizeof restore_bytes ? length : sizeof restore_bytes;
    for (std::size_t i = 0; i < restore_length; ++i) restore_bytes[i] = bytes[i];
}

void terminal_crash_arm(bool armed) { crash_armed = armed ? 1 : 0; }

}  // namespace casepad
