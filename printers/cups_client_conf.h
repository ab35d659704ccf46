// CUPS's client settings (client.conf and its environment variables), read
// by the program itself so that libcups never opens the files: its own
// reads block, and a FIFO or /dev/zero there would hold or spin the run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace casepad {

enum class ClientEncryption { if_requested, never, required, always };

// What the program hands to libcups; empty or unset where nothing said.
struct CupsClientConf {
    std::string server_name;  // "host", "host:port", "/path/to/socket"
    std::optional<ClientEncryption> encryption;
    std::string user;
};

// An Encryption value as libcups takes it (any case); none for another word.
std::optional<ClientEncryption> client_encryption(std::string_view word);

// The lines of one client.conf laid over `into`: a later line wins, unknown
// directives and comments are passed over.
void client_conf_read(std::string_view text, CupsClientConf& into);

using EnvLookup = std::function<const char*(const char*)>;

// The settings as libcups chooses them: the system's file, then the user's,
// then CUPS_SERVER, CUPS_ENCRYPTION and CUPS_USER (set empty, the first and
// the last leave libcups's default).
CupsClientConf client_conf_chosen(std::string_view system_text, std::string_view user_text, const EnvLookup& env);

// Both files read through the bounded reader (CUPS_SERVERROOT or /etc/cups,
// then ~/.cups) with the environment, as above.
CupsClientConf client_conf_of_this_user();

}  // namespace casepad
