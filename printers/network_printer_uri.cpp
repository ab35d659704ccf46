/*
 * Accepts or refuses a printer address by taking it apart from the outside in. network_printer_uri
 * checks the length and the characters, removes the scheme and cuts at the path; authority then
 * judges the host and port between them. Nothing is decoded or rewritten, so an accepted address
 * is returned byte for byte.
 */
#include "printers/network_printer_uri.h"

#include <algorithm>
#include <array>

namespace casepad {

namespace {

// Bytes from 0x80 up fail whether char is signed or not: they are either negative or above the
// limit.
bool printable(char c) { return c > ' ' && c < 0x7f; }

bool digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool port_number(std::string_view text) {
    // Five digits reach 99999 at most, so the sum below cannot overflow; "00631" still passes as
    // 631.
    if (!digits(text) || text.size() > 5) return false;
    unsigned value = 0;
    for (const char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
    return value >= 1 && value <= 65535;
}

// A host name's or service name's characters (percent-encoded spaces and
// the like included), or an IPv4 address.
bool host_text(std::string_view host) {
    // Neither '@' nor '/' is in the set, so "user@host" is refused here.
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_' || c == '%' || c == '~';
    });
}

// host[:port], where host may be an IPv6 address in brackets.
bool authority(std::string_view text) {
    std::string_view host = text;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        // Position 1 means empty brackets, "[]".
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view inside = text.substr(1, close - 1);
        const bool address = std::all_of(inside.begin(), inside.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
        });
        if (!address) return false;
        const std::string_view rest = text.substr(close + 1);
        if (rest.empty()) return true;
        return rest.front() == ':' && port_number(rest.substr(1));
    }
    // A second colon falls into the port text and fails there, so "fe80::1" without brackets is
    // refused.
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (!port_number(port)) return false;
    }
    return host_text(host);
}

}  // namespace

std::optional<std::string> network_printer_uri(std::string_view answer) {
    if (answer.empty() || answer.size() > NETWORK_URI_LIMIT) return std::nullopt;
    if (!std::all_of(answer.begin(), answer.end(), printable)) return std::nullopt;
    std::string_view rest;
    for (const std::string_view scheme : std::array<std::string_view, 2>{"ipp://", "ipps://"}) {
        if (answer.substr(0, scheme.size()) == scheme) rest = answer.substr(scheme.size());
    }
    if (rest.empty()) return std::nullopt;
    const std::size_t path = rest.find_first_of("/?#");
    // A '?' or '#' may not follow the host directly, though either may appear after a slash.
    if (path != std::string_view::npos && rest[path] != '/') return std::nullopt;
    if (!authority(rest.substr(0, path))) return std::nullopt;
    return std::string(answer);
}

}  // namespace casepad
