// The address of a printer that CUPS found on the network, as the discovery
// child sends it back: outside input, taken only when it reads as one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace casepad {

// Longer is no printer's address (libcups's own limit, HTTP_MAX_URI, less one).
inline constexpr std::size_t NETWORK_URI_LIMIT = 1023;

// `answer` when it is one IPP printer's address: "ipp://" or "ipps://", a
// host (a DNS-SD service name such as "Office._ipp._tcp.local", a host name,
// or an address, an IPv6 one in brackets), an optional port of 1 to 65535,
// then a path or nothing; printable ASCII only, no user's part, at most
// NETWORK_URI_LIMIT bytes.  Nothing for anything else.
std::optional<std::string> network_printer_uri(std::string_view answer);

}  // namespace casepad
