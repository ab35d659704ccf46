#include "printers/cups_client_settings.h"

#if CASEPAD_HAVE_CUPS
#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "printers/cups_client_conf.h"

namespace casepad {

namespace {

// libcups's own fallbacks, for what no file or variable says.
constexpr const char* DEFAULT_SOCKET = "/run/cups/cups.sock";
constexpr int DEFAULT_IPP_PORT = 631;

std::string default_server() { return ::access(DEFAULT_SOCKET, R_OK) == 0 ? DEFAULT_SOCKET : "localhost"; }

int default_port() {
    if (const char* port = std::getenv("IPP_PORT"); port != nullptr) {
        const int n = std::atoi(port);
        return n > 0 ? n : DEFAULT_IPP_PORT;
    }
    const servent* service = ::getservbyname("ipp", nullptr);
    return service != nullptr && service->s_port > 0 ? ntohs(static_cast<std::uint16_t>(service->s_port))
                                                     : DEFAULT_IPP_PORT;
}

// USER when it names this process's user (not after su or sudo), else the
// account of the user id.
std::string default_user() {
    const passwd* account = nullptr;
    if (const char* user = std::getenv("USER"); user != nullptr) {
        account = ::getpwnam(user);
        if (account != nullptr && account->pw_uid != ::getuid()) account = nullptr;
    }
    if (account == nullptr) account = ::getpwuid(::getuid());
    return account != nullptr ? account->pw_name : "unknown";
}

http_encryption_t http_encryption(ClientEncryption e) {
    switch (e) {
        case ClientEncryption::never: return HTTP_ENCRYPTION_NEVER;
        case ClientEncryption::required: return HTTP_ENCRYPTION_REQUIRED;
        case ClientEncryption::always: return HTTP_ENCRYPTION_ALWAYS;
        case ClientEncryption::if_requested: break;
    }
    return HTTP_ENCRYPTION_IF_REQUESTED;
}

}  // namespace

void cups_hand_client_settings(const CupsLibrary& cups) {
    const CupsClientConf conf = client_conf_of_this_user();
    // The port first: a ServerName of "host:port" then sets its own.
    cups.ippSetPort(default_port());
    cups.cupsSetServer(conf.server_name.empty() ? default_server().c_str() : conf.server_name.c_str());
    cups.cupsSetEncryption(http_encryption(conf.encryption.value_or(ClientEncryption::if_requested)));
    cups.cupsSetUser(conf.user.empty() ? default_user().c_str() : conf.user.c_str());
}

}  // namespace casepad

#endif
