#include "printers/host_address.h"

#include <netdb.h>
#include <sys/socket.h>

#include <array>

#include "printers/child_answer.h"

namespace casepad {

namespace {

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

}  // namespace

std::optional<std::string> host_address(const std::string& host, std::chrono::steady_clock::time_point deadline) {
    if (host.empty()) return std::nullopt;
    if (std::optional<std::string> numeric = resolved(host, AI_NUMERICHOST)) return numeric;
    // The child's answer is taken as an address only when it reads as one.
    const std::optional<std::string> answer =
        child_answer([&host] { return resolved(host, 0).value_or(std::string()); }, NI_MAXHOST, deadline);
    if (!answer) return std::nullopt;
    return resolved(*answer, AI_NUMERICHOST);
}

}  // namespace casepad
