// The terminal given back when the program dies of a crash: what the hook
// does is async-signal-safe (write bytes, restore the modes).
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"
#include "terminal/terminal_internal.h"

namespace casepad {

namespace {

struct termios shell_modes {};
bool have_shell_modes = false;
char restore_bytes[512];
std::size_t restore_length = 0;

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
    write_all(STDOUT_FILENO, restore_bytes, restore_length);
    if (have_shell_modes) tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
    terminal_stderr_release();
    errno = saved;
}

}  // namespace

void terminal_crash_take_modes() { have_shell_modes = tcgetattr(STDIN_FILENO, &shell_modes) == 0; }

void terminal_crash_prepare(const char* bytes, std::size_t length) {
    restore_length = length < sizeof restore_bytes ? length : sizeof restore_bytes;
    for (std::size_t i = 0; i < restore_length; ++i) restore_bytes[i] = bytes[i];
}

void terminal_crash_arm(bool armed) { set_crash_hook(armed ? crash_restore : nullptr); }

}  // namespace casepad
