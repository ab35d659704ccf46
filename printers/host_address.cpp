#include "printers/host_address.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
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

// The first address getaddrinfo gives with `flags`, as text.
std::optional<std::string> resolved(const std::string& host, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
    std::array<char, NI_MAXHOST> text{};
    const int named =
        ::getnameinfo(found->ai_addr, found->ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST);
    ::freeaddrinfo(found);
    if (named != 0) return std::nullopt;
    return std::string(text.data());
}

// The child's answer on `fd` until the deadline or a signal; nothing then.
std::optional<std::string> read_answer(int fd, Clock::time_point deadline) {
    std::string answer;
    std::array<char, NI_MAXHOST> chunk{};
    while (pending_signal == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, SLICE_MSEC)));
        if (polled < 0 && errno != EINTR) return std::nullopt;
        if (polled <= 0) continue;
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(chunk.data(), static_cast<std::size_t>(n));
        if (answer.size() > NI_MAXHOST) return std::nullopt;
    }
    if (pending_signal != 0 || answer.empty()) return std::nullopt;
    return answer;
}

}  // namespace

std::optional<std::string> host_address(const std::string& host, Clock::time_point deadline) {
    if (host.empty()) return std::nullopt;
    if (std::optional<std::string> numeric = resolved(host, AI_NUMERICHOST)) return numeric;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipe_fds[0]);
        const std::optional<std::string> address = resolved(host, 0);
        if (address) {
            [[maybe_unused]] const ssize_t written = ::write(pipe_fds[1], address->data(), address->size());
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::optional<std::string> address = read_answer(pipe_fds[0], deadline);
    ::close(pipe_fds[0]);
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return address;
}

}  // namespace casepad
