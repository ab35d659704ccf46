// client.conf's lines and variables as libcups takes them.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "printers/cups_client_conf.h"

namespace casepad {
namespace {

// Runs client_conf_chosen on a system text, a user text and a set of variables, and checks the
// server name, encryption and user it settles on. The parameterised test runs once per
// ClientConfCase and looks variables up in the row's own map, so the machine's real environment
// plays no part. Between them the rows fix the precedence: a later line over an earlier one, the
// user's text over the system's, variables over both. The last test checks the encryption words on
// their own.
struct ClientConfCase {
    const char* name;
    const char* system_text;
    const char* user_text;
    std::map<std::string, std::string> env;
    const char* server;
    std::optional<ClientEncryption> encryption;
    const char* user;
};
void PrintTo(const ClientConfCase& c, std::ostream* os) { *os << c.name; }

class CupsClientConfChosen : public ::testing::TestWithParam<ClientConfCase> {};

TEST_P(CupsClientConfChosen, AsLibcupsChoosesThem) {
    const ClientConfCase& c = GetParam();
    // A name missing from the map gives null, while a variable set to nothing gives "". The two
    // differ: in empty_variables the empty CUPS_SERVER and CUPS_USER blank out the file's values,
    // yet the empty CUPS_ENCRYPTION leaves Never standing.
    const CupsClientConf got = client_conf_chosen(c.system_text, c.user_text, [&c](const char* name) -> const char* {
        const auto found = c.env.find(name);
        return found != c.env.end() ? found->second.c_str() : nullptr;
    });
    EXPECT_EQ(got.server_name, c.server);
    EXPECT_EQ(got.encryption, c.encryption);
    EXPECT_EQ(got.user, c.user);
}

using E = ClientEncryption;

// Settings are merged one by one, not file by file: in users_over_systems the user's text replaces
// the server, while Never still comes from the system's text. Row names become test names, so they
// must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, CupsClientConfChosen,
    ::testing::Values(
        ClientConfCase{"nothing", "", "", {}, "", std::nullopt, ""},
        ClientConfCase{"system_file", "ServerName print.example:8631\nEncryption Required\nUser pat\n", "", {},
                       "print.example:8631", E::required, "pat"},
        ClientConfCase{"any_case_and_blanks", "  servername\t host \r\nENCRYPTION always\n", "", {}, "host",
                       E::always, ""},
        ClientConfCase{"comments", "# ServerName no\nServerName yes # not this\nUser a\\#b\n", "", {}, "yes",
                       std::nullopt, "a#b"},
        ClientConfCase{"later_line_wins", "ServerName one\nServerName two\n", "", {}, "two", std::nullopt, ""},
        ClientConfCase{"users_over_systems", "ServerName sys\nEncryption Never\n", "ServerName mine\n", {}, "mine",
                       E::never, ""},
        ClientConfCase{"directive_without_value", "ServerName sys\n", "ServerName\nServerName   \n", {}, "sys",
                       std::nullopt, ""},
        ClientConfCase{"unknown_encryption_kept_out", "Encryption IfRequested\n", "Encryption sometimes\n", {}, "",
                       E::if_requested, ""},
        ClientConfCase{"unknown_directives", "Foo bar\n<Section x>\nServerNames no\nGSSServiceName x\n", "", {}, "",
                       std::nullopt, ""},
        ClientConfCase{"no_final_newline", "", "ServerName last", {}, "last", std::nullopt, ""},
        ClientConfCase{"variables_over_files",
                       "ServerName sys\nEncryption Never\nUser a\n",
                       "ServerName mine\n",
                       {{"CUPS_SERVER", "/run/x.sock"}, {"CUPS_ENCRYPTION", "Required"}, {"CUPS_USER", "b"}},
                       "/run/x.sock", E::required, "b"},
        ClientConfCase{"empty_variables", "ServerName sys\nUser a\nEncryption Never\n", "",
                       {{"CUPS_SERVER", ""}, {"CUPS_ENCRYPTION", ""}, {"CUPS_USER", ""}}, "", E::never, ""}),
    [](const ::testing::TestParamInfo<ClientConfCase>& param_info) { return std::string(param_info.param.name); });

// A word that is not recognised gives nullopt rather than a default, which fits the rows above
// where a bad or empty value leaves the earlier setting alone.
TEST(CupsClientEncryption, TheFourWordsInAnyCase) {
    EXPECT_EQ(client_encryption("NEVER"), E::never);
    EXPECT_EQ(client_encryption("ifrequested"), E::if_requested);
    EXPECT_EQ(client_encryption("Required"), E::required);
    EXPECT_EQ(client_encryption("always"), E::always);
    EXPECT_EQ(client_encryption("if-requested"), std::nullopt);
    EXPECT_EQ(client_encryption(""), std::nullopt);
}

}  // namespace
}  // namespace casepad
