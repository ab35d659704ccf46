/*
 * Checks helpers that work on the bytes of a text: ASCII comparing, lowering, classing and
 * trimming, UTF-8 decoding, encoding and counting, trimming of Unicode spaces, and printf-style
 * formatting. Most tests are tables of inputs and wanted results run through one loop, with the
 * row streamed into the message so that a failure names its case. The ASCII helpers must pass
 * bytes from 0x80 up through untouched, while the Unicode ones must treat a whole byte sequence as
 * one character.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/cases.h"

namespace casepad {
namespace {

using test::Case;

// ASCII capitals and small letters differ only in the bit 0x20, but so do other pairs: 0x89 and
// 0xA9, '@' (0x40) and '`' (0x60), '[' (0x5B) and '{' (0x7B). Setting that bit without first
// checking for a letter would make them equal.
TEST(Text, AsciiCaseLeavesEveryOtherByteAlone) {
    EXPECT_TRUE(same_ascii_word("LPT1", "lpt1"));
    EXPECT_TRUE(same_ascii_word("", ""));
    EXPECT_FALSE(same_ascii_word("lpt1", "lpt12"));
    // UTF-8's bytes are not letters: "É" and "é" differ.
    EXPECT_FALSE(same_ascii_word("\xC3\x89", "\xC3\xA9"));
    // '@' and '`' sit beside the letters and stay themselves.
    EXPECT_FALSE(same_ascii_word("@[", "`{"));
    // '_' is 0x5F and would turn into 0x7F if the case bit were set on it blindly.
    EXPECT_EQ(ascii_lowered("Na_Letter_8.5X11IN \xC3\x89"), "na_letter_8.5x11in \xC3\x89");
}

TEST(Text, PdfNames) {
    // The name must end in the dot and the three letters, in either case; nothing need stand
    // before the dot.
    const std::array<Case<const char*, bool>, 7> names{{
        {"x.pdf", true},
        {"X.PDF", true},
        {".Pdf", true},
        {"pdf", false},
        {"x.pdf.prn", false},
        {"x.pdff", false},
        {"", false},
    }};
    for (const auto& c : names) EXPECT_EQ(is_pdf_name(c.in), c.want) << c;
}

// A good sequence joins its payload bits: E2 82 AC gives 0x2000 + 0x80 + 0x2C = U+20AC.
// Well-formed bytes can still be refused for their value: E0 80 AF is only 0x2F, ED A0 80 is
// 0xD800, and F4 90 80 80 is 0x110000.
TEST(Text, Utf8StepsAndTheirFaults) {
    struct Want {
        Utf8Status status;
        char32_t code;
        // The bytes the step covers, faults included. An impossible lead counts alone, a refused
        // value counts its whole sequence, and a broken sequence stops before the byte that broke
        // it, so that byte can start the next step.
        std::size_t length;
    };
    // clang-format off
    const std::array<Case<std::string, Want>, 14> steps{{
        {"A",                {Utf8Status::CHARACTER, U'A', 1}},
        {"\xC3\xA9x",        {Utf8Status::CHARACTER, U'\u00E9', 2}},
        {"\xE2\x82\xAC",     {Utf8Status::CHARACTER, U'\u20AC', 3}},
        {"\xF0\x9F\x94\x8D", {Utf8Status::CHARACTER, U'\U0001F50D', 4}},
        {"\xF4\x8F\xBF\xBF", {Utf8Status::CHARACTER, U'\U0010FFFF', 4}},
        {"\x80",             {Utf8Status::INVALID, 0, 1}, "stray continuation"},
        {"\xC0\xAF",         {Utf8Status::INVALID, 0, 1}, "overlong lead"},
        {"\xE0\x80\xAF",     {Utf8Status::INVALID, 0, 3}, "overlong three"},
        {"\xED\xA0\x80",     {Utf8Status::INVALID, 0, 3}, "surrogate"},
        {"\xF4\x90\x80\x80", {Utf8Status::INVALID, 0, 4}, "past U+10FFFF"},
        {"\xF5\x80",         {Utf8Status::INVALID, 0, 1}, "no such lead"},
        {"\xE2\x82x",        {Utf8Status::INVALID, 0, 2}, "broken: x begins the next"},
        {"\xE2\x82",         {Utf8Status::INCOMPLETE, 0, 2}, "cut short"},
        {"",                 {Utf8Status::INCOMPLETE, 0, 0}, "nothing"},
    }};
    // clang-format on
    for (const auto& c : steps) {
        const Utf8Step got = utf8_step(c.in);
        EXPECT_EQ(got.status, c.want.status) << c;
        // Compared as plain integers, so that a failure shows the code's number.
        EXPECT_EQ(std::uint32_t{got.code}, std::uint32_t{c.want.code}) << c;
        EXPECT_EQ(got.length, c.want.length) << c;
    }
}

TEST(Text, EveryCodeReadsBackFromItsUtf8) {
    // All one- and two-byte codes are tried, and above 0x800 each 97th, about 11,000 instead of
    // over a million. As 97 is odd, the steps still run through all 64 values of the last byte's
    // payload.
    for (char32_t code = 0; code <= 0x10FFFF; code += (code < 0x800 ? 1 : 97)) {
        // Surrogates are no characters, and utf8_step refuses their bytes, so they cannot make the
        // round trip.
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        std::string bytes;
        append_utf8(bytes, code);
        const Utf8Step got = utf8_step(bytes);
        ASSERT_EQ(got.status, Utf8Status::CHARACTER) << std::hex << std::uint32_t{code};
        ASSERT_EQ(std::uint32_t{got.code}, std::uint32_t{code});
        // The one step must use up all that append_utf8 wrote.
        ASSERT_EQ(got.length, bytes.size());
    }
}

// The rows are the ends of each range and neighbours just outside them. Where char is signed,
// '\xE9' is negative, and it must still come out as no letter.
TEST(Text, AsciiClassesAreAsciiOnly) {
    struct Want {
        bool digit;
        bool letter;
        bool alphanumeric;
    };
    // clang-format off
    const std::array<Case<char, Want>, 12> classes{{
        {'0', {true, false, true}},
        {'9', {true, false, true}},
        {'A', {false, true, true}},
        {'Z', {false, true, true}},
        {'a', {false, true, true}},
        {'z', {false, true, true}},
        {'/', {false, false, false}, "before the digits"},
        {':', {false, false, false}, "after the digits"},
        {'@', {false, false, false}, "before the capitals"},
        {'[', {false, false, false}, "after the capitals"},
        {'`', {false, false, false}, "before the small letters"},
        {'\xE9', {false, false, false}, "a Latin-1 letter's byte"},
    }};
    // clang-format on
    for (const auto& c : classes) {
        EXPECT_EQ(ascii_digit(c.in), c.want.digit) << c;
        EXPECT_EQ(ascii_letter(c.in), c.want.letter) << c;
        EXPECT_EQ(ascii_alphanumeric(c.in), c.want.alphanumeric) << c;
    }
}

TEST(Text, TrimmingTakesOnlyTheGivenBlanksAtTheEnds) {
    struct In {
        std::string_view text;
        // A set of single bytes, not a string to be matched as a whole.
        std::string_view blanks;
    };
    const std::array<Case<In, std::string_view>, 7> cases{{
        {{"  a4  ", " "}, "a4"},
        {{" \t\r\nletter\r\n", ASCII_BLANKS}, "letter"},
        {{"a b", ASCII_BLANKS}, "a b", "a space inside stays"},
        {{"   ", " "}, "", "nothing but blanks"},
        {{"", ASCII_BLANKS}, ""},
        {{"\tx ", " "}, "\tx", "a tab that is not one of the blanks"},
        {{"\xC2\xA0x\xC2\xA0", ASCII_BLANKS}, "\xC2\xA0x\xC2\xA0", "a no-break space is no ASCII blank"},
    }};
    for (const auto& c : cases) EXPECT_EQ(trimmed(c.in.text, c.in.blanks), c.want) << c;
}

TEST(Text, TrimmingTheEndLeavesTheStart) {
    struct In {
        std::string_view text;
        std::string_view blanks;
    };
    // Characters of the set go in any order and number: ". . " is used up entirely, and "Large. "
    // loses its space and then its full stop.
    const std::array<Case<In, std::string_view>, 5> cases{{
        {{"  Request Entity Too Large. ", ". "}, "  Request Entity Too Large", "the start stays"},
        {{"done...", ". "}, "done"},
        {{". . ", ". "}, "", "nothing but blanks"},
        {{"", " "}, ""},
        {{"a.b", ". "}, "a.b", "a full stop inside stays"},
    }};
    for (const auto& c : cases) EXPECT_EQ(trimmed_end(c.in.text, c.in.blanks), c.want) << c;
}

// Some literals are split because a \x escape takes in all hex digits after it: "\xA0Ann" would
// read the A as a third digit. At the end a space has to be recognised as a whole character: A0 is
// the last byte of the no-break space C2 A0, but alone it is not one and stays.
TEST(Text, UnicodeTrimmingTakesEverySpaceAtTheEnds) {
    // clang-format off
    const std::array<Case<std::string_view, std::string_view>, 10> cases{{
        {" \tAnn\t ", "Ann"},
        {"\xC2\xA0" "Ann" "\xE3\x80\x80", "Ann", "no-break, ideographic"},
        {"\xE2\x80\x80\xE2\x80\x8A" "Bo" "\xE2\x80\xAF\xE2\x81\x9F", "Bo", "U+2000, U+200A; U+202F, U+205F"},
        {"\xE1\x9A\x80x\xE2\x80\xA8\xE2\x80\xA9", "x", "Ogham; line and paragraph separators"},
        {" \xC2\xA0 \xE3\x80\x80 ", "", "nothing but spaces"},
        {"Ann \xC2\xA0 Bo", "Ann \xC2\xA0 Bo", "spaces inside stay"},
        {"\xE2\x80\x8B" "Ann", "\xE2\x80\x8B" "Ann", "a zero-width space is no space"},
        {"Ann\xC3\xA9 ", "Ann\xC3\xA9", "a character before the space stays whole"},
        {"Ann\xA0", "Ann\xA0", "a stray continuation byte is no space"},
        {"\xE2\x80 Ann", "\xE2\x80 Ann", "a broken character is no space"},
    }};
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(unicode_trimmed(c.in), c.want) << c;
}

// Both results rest on the bytes that are not continuations: the length is their number, and the
// last start is the index of the last one. When there is none the start is 0, the same as for a
// single character, so only the length tells these apart.
TEST(Text, Utf8CharactersCountedAndTheLastFound) {
    struct Want {
        std::size_t length;
        std::size_t last_start;
    };
    // clang-format off
    const std::array<Case<std::string_view, Want>, 7> cases{{
        {"", {0, 0}},
        {"abc", {3, 2}},
        {"a\xC3\xA9", {2, 1}},
        {"\xE2\x82\xAC", {1, 0}},
        {"x\xF0\x9F\x94\x8D", {2, 1}},
        {"\x80\x80", {0, 0}, "stray continuations begin nothing"},
        {"\xC3\xA9\xA9", {1, 0}, "one continuation too many"},
    }};
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_length(c.in), c.want.length) << c;
        EXPECT_EQ(utf8_last_start(c.in), c.want.last_start) << c;
    }
}

TEST(Text, FormattingTakesWhatItNeeds) {
    EXPECT_EQ(format_text("Printing... %d pages", 9999), "Printing... 9999 pages");
    // The result is 1002 characters long and must come back whole, so its size has to follow the
    // arguments and not a small fixed buffer.
    const std::string long_name(1000, 'n');
    EXPECT_EQ(format_text("[%s]", long_name.c_str()), "[" + long_name + "]");
    EXPECT_EQ(format_text("%s", ""), "");
}

}  // namespace
}  // namespace casepad
