// Standard error while curses owns the screen: whatever a library or the
// runtime says there would garble the display, so it waits in a private
// anonymous file and follows once the terminal is back.
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "terminal/terminal_internal.h"

namespace casepad {

namespace {
int real_stderr = -1;
int captured = -1;
}  // namespace

void terminal_stderr_capture() {
    if (real_stderr >= 0) return;
    std::fflush(stderr);
    captured = memfd_create("casepad-stderr", MFD_CLOEXEC);
    // Without a private file the messages are lost, which beats a garbled screen.
    if (captured < 0) captured = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (captured < 0) return;
    real_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (real_stderr < 0 || dup2(captured, STDERR_FILENO) < 0) {
        if (real_stderr >= 0) close(real_stderr);
        real_stderr = -1;
        close(captured);
        captured = -1;
    }
}

void terminal_stderr_release() {
    const int real = real_stderr;
    if (real < 0) return;
    real_stderr = -1;
    dup2(real, STDERR_FILENO);
    close(real);
    const int from = captured;
    captured = -1;
    if (from < 0) return;
    if (lseek(from, 0, SEEK_SET) == 0) {
        char chunk[4096];
        for (;;) {
            const ssize_t got = read(from, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const ssize_t put = write(STDERR_FILENO, chunk + at, static_cast<std::size_t>(got - at));
                if (put < 0 && errno == EINTR) continue;
                if (put <= 0) break;
                at += put;
            }
        }
    }
    close(from);
}

}  // namespace casepad
