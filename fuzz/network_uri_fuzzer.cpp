// A discovery child's answer at its bytes: what is taken as a network
// printer's address, with what must hold of it.
//
// Input: the bytes the child sent back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "printers/network_printer_uri.h"

namespace {

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "\n*** network_uri_fuzzer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> uri = casepad::network_printer_uri(answer);
    if (!uri) return 0;
    if (*uri != answer) finding("an address other than the answer");
    if (uri->size() > casepad::NETWORK_URI_LIMIT) finding("an address past the limit");
    if (!uri->starts_with("ipp://") && !uri->starts_with("ipps://")) finding("an address of another scheme");
    if (std::any_of(uri->begin(), uri->end(), [](char c) { return c <= ' ' || c >= 0x7f; })) {
        finding("a control, space or 8-bit byte in the address");
    }
    const std::string_view rest = std::string_view(*uri).substr(uri->find("//") + 2);
    const std::string_view authority = rest.substr(0, rest.find('/'));
    if (authority.empty() || authority.find('@') != std::string_view::npos) finding("no host, or a user's part");
    // Taken once, taken again: nothing in it depends on more than its bytes.
    if (casepad::network_printer_uri(*uri) != uri) finding("the address not taken again");
    return 0;
}
