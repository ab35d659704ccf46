/*
 * Checks the text helpers: ASCII-only case handling, PDF name detection, UTF-8 decoding and
 * encoding, and printf-style formatting. Most cases sit in tables of input and expected answer,
 * and a failing row prints itself. The decoder is tested first on chosen good and faulty
 * sequences, then against append_utf8 in a round trip.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "support/cases.h"

namespace casepad {
namespace {

using test::Case;

TEST(Text, AsciiCaseLeavesEveryOtherByteAlone) {
    EXPECT_TRUE(same_ascii_word("LPT1", "lpt1"));
    EXPECT_TRUE(same_ascii_word("", ""));
    EXPECT_FALSE(same_ascii_word("lpt1", "lpt12"));
    // UTF-8's bytes are not letters: "É" and "é" differ.
    EXPECT_FALSE(same_ascii_word("\xC3\x89", "\xC3\xA9"));
    // '@' and '`' sit beside the letters and stay themselves.
    EXPECT_FALSE(same_ascii_word("@[", "`{"));
    EXPECT_EQ(ascii_lowered("Na_Letter_8.5X11IN \xC3\x89"), "na_letter_8.5x11in \xC3\x89");
}

TEST(Text, PdfNames) {
    // The dot is required and the ending must come last, in either case; nothing need stand before
    // it.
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

TEST(Text, Utf8StepsAndTheirFaults) {
    // The length is how many bytes the step consumes, also on a fault, and the code is 0 unless a
    // character was read. A bad lead byte costs 1, while a surrogate is consumed whole, 3 bytes.
    struct Want {
        Utf8Status status;
        char32_t code;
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
        // Converted to a plain integer so that a failure prints a number.
        EXPECT_EQ(std::uint32_t{got.code}, std::uint32_t{c.want.code}) << c;
        EXPECT_EQ(got.length, c.want.length) << c;
    }
}

TEST(Text, EveryCodeReadsBackFromItsUtf8) {
    // Goes through every one-byte and two-byte code, then every 97th to keep the run short.
    for (char32_t code = 0; code <= 0x10FFFF; code += (code < 0x800 ? 1 : 97)) {
        // Surrogates have no valid UTF-8 form; the table above expects them to be refused.
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        std::string bytes;
        append_utf8(bytes, code);
        const Utf8Step got = utf8_step(bytes);
        // Stops at the first failure, which could otherwise repeat for thousands of codes.
        ASSERT_EQ(got.status, Utf8Status::CHARACTER) << std::hex << std::uint32_t{code};
        ASSERT_EQ(std::uint32_t{got.code}, std::uint32_t{code});
        ASSERT_EQ(got.length, bytes.size());
    }
}

TEST(Text, FormattingTakesWhatItNeeds) {
    EXPECT_EQ(format_text("Printing... %d pages", 9999), "Printing... 9999 pages");
    // The result is 1002 characters long, brackets included, and must arrive uncut.
    const std::string long_name(1000, 'n');
    EXPECT_EQ(format_text("[%s]", long_name.c_str()), "[" + long_name + "]");
    EXPECT_EQ(format_text("%s", ""), "");
}

}  // namespace
}  // namespace casepad
