/*
 * Turns the text of client.conf files and a few environment variables into one set of client
 * settings. Each source is laid over the same struct in turn, so what is read later replaces what
 * was read before: the system's file, the user's file, then the environment. A file's text is cut
 * into lines, each line loses its comment and outer blanks, and its first word picks the field
 * that the rest fills. A field that no source names keeps its empty or unset value.
 */
#include "printers/cups_client_conf.h"

#include <cstdlib>

#include "platform/small_file.h"
#include "platform/text.h"

namespace casepad {

namespace {

// client.conf holds a handful of lines: more is no such file.
constexpr std::size_t CLIENT_CONF_LIMIT = 16 * 1024;

// No '\n' here, as lines are already split on it; '\r' makes the end of a CRLF line trim away.
constexpr std::string_view BLANKS = " \t\r\v\f";

// The result is a view into `s`, so it lasts only as long as the text behind it.
std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(BLANKS) - first + 1);
}

// A line without its comment: '#' starts one unless a backslash escapes it.
std::string uncommented(std::string_view line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Only a backslash before '#' is dropped, others stay: `a\#b # c` gives "a#b ".
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '#') {
            out += '#';
            ++i;
        } else if (line[i] == '#') {
            break;
        } else {
            out += line[i];
        }
    }
    return out;
}

void client_conf_line(std::string_view line, CupsClientConf& into) {
    const std::string text = uncommented(line);
    const std::string_view body = trimmed(text);
    const std::size_t gap = body.find_first_of(BLANKS);
    // A directive without a value is passed over, so an earlier value stands.
    if (gap == std::string_view::npos) return;
    const std::string_view name = body.substr(0, gap);
    const std::string_view value = trimmed(body.substr(gap));
    if (same_ascii_word(name, "ServerName")) {
        into.server_name = value;
    } else if (same_ascii_word(name, "User")) {
        into.user = value;
    } else if (same_ascii_word(name, "Encryption")) {
        // An unknown word leaves the encryption chosen so far.
        if (const auto e = client_encryption(value)) into.encryption = e;
    }
}

}  // namespace

std::optional<ClientEncryption> client_encryption(std::string_view word) {
    if (same_ascii_word(word, "never")) return ClientEncryption::never;
    if (same_ascii_word(word, "ifrequested")) return ClientEncryption::if_requested;
    if (same_ascii_word(word, "required")) return ClientEncryption::required;
    if (same_ascii_word(word, "always")) return ClientEncryption::always;
    return std::nullopt;
}

void client_conf_read(std::string_view text, CupsClientConf& into) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        client_conf_line(text.substr(0, end), into);
        // The last line may lack its newline: `end` is then npos, the whole rest was taken, and
        // the empty view ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
}

CupsClientConf client_conf_chosen(std::string_view system_text, std::string_view user_text, const EnvLookup& env) {
    CupsClientConf out;
    client_conf_read(system_text, out);
    client_conf_read(user_text, out);
    // A variable set empty still replaces the files' word, as in libcups.
    if (const char* v = env("CUPS_SERVER")) out.server_name = v;
    if (const char* v = env("CUPS_ENCRYPTION")) {
        if (const auto e = client_encryption(v)) out.encryption = e;
    }
    if (const char* v = env("CUPS_USER")) out.user = v;
    return out;
}

CupsClientConf client_conf_of_this_user() {
    const char* root = std::getenv("CUPS_SERVERROOT");
    // CUPS_SERVERROOT set empty counts as unset.
    const std::string system_file = std::string(root != nullptr && *root != '\0' ? root : "/etc/cups") + "/client.conf";
    std::string user_text;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        user_text = regular_file_start(std::string(home) + "/.cups/client.conf", CLIENT_CONF_LIMIT);
    }
    return client_conf_chosen(regular_file_start(system_file, CLIENT_CONF_LIMIT), user_text,
                              [](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

}  // namespace casepad
