// client.conf files at their bytes, as the program reads them for libcups,
// with what must hold of what they give.
//
// Input: the text of a client.conf; its first half is taken for the system's
// file, the rest for the user's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "printers/cups_client_conf.h"

namespace {

using namespace casepad;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "\n*** client_conf_fuzzer: %s\n", what);
    std::abort();
}

constexpr std::string_view BLANKS = " \t\r\v\f\n";

// A value is one line, trimmed: libcups is handed it as it stands.
void check_value(std::string_view value) {
    if (value.find('\n') != std::string_view::npos) finding("a value over two lines");
    if (!value.empty() && (BLANKS.find(value.front()) != std::string_view::npos ||
                           BLANKS.find(value.back()) != std::string_view::npos)) {
        finding("a value not trimmed");
    }
}

const char* no_variable(const char*) { return nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view system_text = text.substr(0, size / 2);
    const std::string_view user_text = text.substr(size / 2);
    const CupsClientConf both = client_conf_chosen(system_text, user_text, no_variable);
    check_value(both.server_name);
    check_value(both.user);

    // The user's file decides whatever it says.
    CupsClientConf user_only;
    client_conf_read(user_text, user_only);
    if (!user_only.server_name.empty() && user_only.server_name != both.server_name) finding("system over user");
    if (user_only.encryption && user_only.encryption != both.encryption) finding("system's encryption over user's");

    // A variable decides over both files.
    const CupsClientConf varied = client_conf_chosen(system_text, user_text, [](const char* name) -> const char* {
        return std::string_view(name) == "CUPS_SERVER" ? "/v.sock" : nullptr;
    });
    if (varied.server_name != "/v.sock") finding("a file over CUPS_SERVER");
    if (varied.user != both.user) finding("CUPS_SERVER changed the user");
    return 0;
}
