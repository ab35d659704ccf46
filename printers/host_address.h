// A host name's address, looked up within a deadline: the system's resolver
// (getaddrinfo) has no bound of its own, so a name that is not numeric is
// looked up in a child process, which is ended at the deadline or on a
// signal.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace casepad {

// The first address of `host` as text ("192.0.2.7", "::1"), or nothing when
// it has none, or none came before `deadline` or a pending signal.
std::optional<std::string> host_address(const std::string& host, std::chrono::steady_clock::time_point deadline);

}  // namespace casepad
