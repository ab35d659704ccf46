// The terminal given back when the program dies of a crash: what the hook
// does is async-signal-safe (write bytes, restore the modes).
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/signals.h"
#include "terminal/terminal_internal.h"

namespace casepad {

namespace {

struct termios shell_modes {};
bool have_shell_modes = false;
// Two copies: a new one is made beside the one a crash would send, then
// put in its place in one store.
char restore_bytes[2][512];
std::size_t restore_length[2] = {0, 0};
volatile std::sig_atomic_t current = 0;

void write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, data, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        data += done;
        n -= static_cast<std::size_t>(done);
    }
}

// The terminal as the shell had it, and what was said on standard error
// shown there: the last thing before a crash ends the process.
void crash_restore() {
    const int saved = errno;
    const std::sig_atomic_t at = current;
    write_all(STDOUT_FILENO, restore_bytes[at], restore_length[at]);
    if (have_shell_modes) tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
    terminal_stderr_release();
    errno = saved;
}

}  // namespace

void terminal_crash_take_modes() { have_shell_modes = tcgetattr(STDIN_FILENO, &shell_modes) == 0; }

void terminal_crash_prepare(const char* bytes, std::size_t length) {
    const std::sig_atomic_t next = 1 - current;
    const std::size_t n = length < sizeof restore_bytes[next] ? length : sizeof restore_bytes[next];
    for (std::size_t i = 0; i < n; ++i) restore_bytes[next][i] = bytes[i];
    restore_length[next] = n;
    current = next;
}

void terminal_crash_arm(bool armed) { set_crash_hook(armed ? crash_restore : nullptr); }

}  // namespace casepad
