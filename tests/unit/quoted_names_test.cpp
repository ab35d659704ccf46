/*
 * Compares three ways of writing a name as text with exact expected strings, table by table.
 * quoted_name puts even a harmless name in quotes and cuts a long one, printable_name quotes only
 * for characters that would not show plainly, and shell_word quotes what a shell would read
 * otherwise; the last two keep long names whole. They share one notation: readable runs stand in
 * '...', escaped bytes in $'...', and the shell joins the adjacent pieces.
 */
#include "shell/quoted_names.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/cases.h"

namespace casepad {
namespace {

using test::Case;

// Valid UTF-8 stays readable, but c2 9b is a control character and is escaped byte by byte in
// octal: 302 233. So are c0 af, an overlong form, and e2 82, a sequence cut before its third byte.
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

// A space alone brings no quotes here, but one control character puts the whole name in quotes.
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

TEST(QuotedNames, CharactersThatShowAsNothingAreEscaped) {
    // clang-format off
    const std::array<Case<std::string, std::string>, 6> cases{{
        {"a\xd8\x9c" "b", "'a'$'\\330\\234''b'", "arabic_letter_mark"},
        {"a\xe1\xa0\x8e" "b", "'a'$'\\341\\240\\216''b'", "mongolian_vowel_separator"},
        {"\xe3\x85\xa4", "$'\\343\\205\\244'", "hangul_filler"},
        {"e\xcc\x81", "'e'$'\\314\\201'", "combining_acute"},
        {"Knife\xc2\xa0", "'Knife'$'\\302\\240'", "no_break_space"},
        {"\xe2\x80\x8b", "$'\\342\\200\\213'", "zero_width_space"},
    }};
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(quoted_name(c.in), c.want) << c;
        EXPECT_EQ(printable_name(c.in), c.want) << c;
    }
}

// The limit counts quotes and dots: 58 letters and 2 quotes make 60, while 59 would make 61, so 55
// letters, 2 quotes and 3 dots remain. For newlines 2 + 27 * 2 + 1 + 3 is 60; an escape is not
// split.
TEST(QuotedNames, ALongNameIsCutToSixtyColumns) {
    // clang-format off
    const std::array<Case<std::string, std::string>, 4> cases{{
        {std::string(58, 'a'), "'" + std::string(58, 'a') + "'", "fits"},
        {std::string(59, 'a'), "'" + std::string(55, 'a') + "'...", "one_too_many"},
        {std::string(60000, 'a'), "'" + std::string(55, 'a') + "'...", "sixty_thousand"},
        {std::string(60000, '\n'), "$'" + [] { std::string s; for (int i = 0; i < 27; ++i) s += "\\n"; return s; }() + "'...",
         "escapes"},
    }};
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(quoted_name(c.in), c.want) << c;
        EXPECT_LE(quoted_name(c.in).size(), QUOTED_NAME_COLUMNS) << c;
    }
    // A path is shown whole: the user must find it.
    const std::string path = "/tmp/" + std::string(100, 'p') + "\n";
    EXPECT_EQ(printable_name(path), "'/tmp/" + std::string(100, 'p') + "'$'\\n'");
}

// Position matters: ~ is special at the start of a word but not inside it, and # inside a word
// starts no comment. An empty word needs its quotes, or the shell would drop the argument.
TEST(QuotedNames, AShellWordIsQuotedOnlyWhenAShellWouldReadItOtherwise) {
    // clang-format off
    const std::array<Case<std::string, std::string>, 14> cases{{
        {"party", "party"},
        {"master-clue", "master-clue"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"/a/b.notebook", "/a/b.notebook"},
        {"x.notebook", "x.notebook"},
        {"", "''"},
        {"my game", "'my game'"},
        {"$(touch PWNED)", "'$(touch PWNED)'"},
        {"`touch PWNED`", "'`touch PWNED`'"},
        {"it's", "'it'\\''s'"},
        {"tab\tgame", "'tab'$'\\t''game'"},
        {"esc\x1b]0;PWNED\a\x1b[2J", "'esc'$'\\033'']0;PWNED'$'\\a\\033''[2J'"},
        {"~user", "'~user'"},
        {"a~b#c", "a~b#c"},
    }};
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(shell_word(c.in), c.want) << c;
    // No cut: the word must be typed whole.
    EXPECT_EQ(shell_word(std::string(100, 'w') + " x"), "'" + std::string(100, 'w') + " x'");
}

}  // namespace
}  // namespace casepad
