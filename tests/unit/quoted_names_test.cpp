#include "shell/quoted_names.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/cases.h"

namespace casepad {
namespace {

using test::Case;

TEST(QuotedNames, ControlCharactersAndStrayBytesAreEscapedAsLsDoes) {
    // clang-format off
    const std::array<Case<std::string, std::string>, 13> cases{{
        {"notes.prn", "'notes.prn'"},
        {"", "''"},
        {"my notes", "'my notes'"},
        {"it's", "'it'\\''s'"},
        {"a\x1b[2Jb", "'a'$'\\033''[2Jb'"},
        {"two\nlines", "'two'$'\\n''lines'"},
        {"\t\r", "$'\\t\\r'"},
        {"del\x7f", "'del'$'\\177'"},
        {"bad\xff", "'bad'$'\\377'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},
        {"csi\xc2\x9b" "2J", "'csi'$'\\302\\233''2J'"},
        {"over\xc0\xaf", "'over'$'\\300\\257'"},
        {"cut\xe2\x82", "'cut'$'\\342\\202'"},
    }};
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(quoted_name(c.in), c.want) << c.in;
}

TEST(QuotedNames, PrintableKeepsHarmlessNamesAsTheyAre) {
    // clang-format off
    const std::array<Case<std::string, std::string>, 4> cases{{
        {"/dev/full", "/dev/full"},
        {"my notes.pdf", "my notes.pdf"},
        {"\xe2\x82\xac.prn", "\xe2\x82\xac.prn"},
        {"x\x1b]0;owned\x07", "'x'$'\\033'']0;owned'$'\\a'"},
    }};
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(printable_name(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace casepad
