/*
 * Runs a function in a forked child and brings the string it returns back through a pipe, so that
 * work which hangs or crashes cannot take the program with it. The parent reads until the child
 * closes its end, the answer grows past the limit, the deadline passes or a signal is pending.
 * Whichever comes first, the child is then killed and reaped before child_answer returns.
 */
#include "printers/child_answer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/signals.h"

namespace casepad {

namespace {

using Clock = std::chrono::steady_clock;

// Short enough that a signal is seen at once.
constexpr int SLICE_MSEC = 100;

// The child's answer on `fd` until it closes, the deadline or a signal.
std::optional<std::string> read_answer(int fd, std::size_t limit, Clock::time_point deadline) {
    std::string answer;
    std::array<char, 1024> chunk{};
    while (pending_signal == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Less than a whole millisecond counts as none left.
        if (left <= 0) return std::nullopt;
        pollfd ready{fd, POLLIN, 0};
        // With 30 ms left the wait is 30 ms, with 5 s left it is one slice.
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, SLICE_MSEC)));
        if (polled < 0 && errno != EINTR) return std::nullopt;
        if (polled <= 0) continue;
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(chunk.data(), static_cast<std::size_t>(n));
        // An answer past the limit is refused whole, not cut; at most one chunk is held beyond it.
        if (answer.size() > limit) return std::nullopt;
    }
    // A child that ended without writing counts as no answer, the same as an empty string from
    // work.
    if (pending_signal != 0 || answer.empty()) return std::nullopt;
    return answer;
}

// In the child: quiet, with the signals' default ends, then the work.
[[noreturn]] void run_child(const std::function<std::string()>& work, int answer_fd) {
    // The handlers inherited through fork only note a signal; with the defaults it ends the child.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // One the program's parent had ignored stays ignored.
        struct sigaction had {};
        if (::sigaction(signal, nullptr, &had) == 0 && had.sa_handler != SIG_IGN) ::signal(signal, SIG_DFL);
    }
    if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
        // If open gave a number from 0 to 2, that descriptor is itself one of the three and must
        // stay open.
        if (null > 2) ::close(null);
    }
    const std::string answer = work();
    std::size_t done = 0;
    while (done < answer.size()) {
        // A pipe may take only part of a long answer, so the rest goes round again.
        const ssize_t n = ::write(answer_fd, answer.data() + done, answer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
}

}  // namespace

std::optional<std::string> child_answer(const std::function<std::string()>& work, std::size_t limit,
                                        Clock::time_point deadline) {
    if (pending_signal != 0) return std::nullopt;
    int pipe_fds[2];
    // Close-on-exec keeps the pipe from a program that work may start, which could otherwise hold
    // the write end open and delay the end of file.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipe_fds[0]);
        run_child(work, pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    // The parent's own write end has to be closed before this, or the read would never see the end
    // of file.
    std::optional<std::string> answer = read_answer(pipe_fds[0], limit, deadline);
    ::close(pipe_fds[0]);
    ::kill(child, SIGKILL);
    // After SIGKILL this wait is short even if work was stuck; without it the child would remain
    // as a zombie.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return answer;
}

}  // namespace casepad
