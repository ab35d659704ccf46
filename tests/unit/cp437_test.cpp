/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions, and the narrow
 * form of a byte: one ASCII character and a line-drawing glyph, or NONE. Fixed rows pin single
 * bytes, then sweeps over byte ranges hold rules that samples would miss, such as no two high
 * bytes sharing a character. The directions are not symmetrical: the letter A and the smiling face
 * translate from their bytes but not back to them.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "support/cases.h"

namespace casepad {
namespace {

using test::Case;

TEST(Cp437, BoxDrawingShadesAndBlocks) {
    // clang-format off
    const std::array<Case<std::uint8_t, char32_t>, 16> glyphs{{
        {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xBB, U'\u2557'}, {0xBA, U'\u2551'},
        {0xC8, U'\u255A'}, {0xBC, U'\u255D'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'},
        {0xDA, U'\u250C'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xD9, U'\u2518'},
        {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'}, {0xDB, U'\u2588'},
    }};
    // clang-format on
    for (const auto& g : glyphs) EXPECT_EQ(cp437_to_unicode(g.in), g.want) << std::hex << int{g.in};
}

TEST(Cp437, PicturesOfTheControlCodes) {
    // clang-format off
    const std::array<char32_t, 32> pictures{
        U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
        U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
        U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
        U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    };
    // clang-format on
    for (int b = 0; b < 32; ++b) {
        // The index is the byte itself, so reordering the array would shift the expectations: byte
        // 3 must give pictures[3], the heart U+2665.
        EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(b)), pictures[static_cast<std::size_t>(b)]) << b;
    }
    // Byte 127 lies outside the run of 0 to 31, yet it too has a picture.
    EXPECT_EQ(cp437_to_unicode(127), U'\u2302');
}

TEST(Cp437, AsciiAndLettersAndSigns) {
    EXPECT_EQ(cp437_to_unicode('A'), U'A');
    EXPECT_EQ(cp437_to_unicode(' '), U' ');
    EXPECT_EQ(cp437_to_unicode('~'), U'~');
    EXPECT_EQ(cp437_to_unicode(0x80), U'\u00C7');
    EXPECT_EQ(cp437_to_unicode(0x82), U'\u00E9');
    EXPECT_EQ(cp437_to_unicode(0x9C), U'\u00A3');
    EXPECT_EQ(cp437_to_unicode(0xE1), U'\u00DF');
    EXPECT_EQ(cp437_to_unicode(0xE3), U'\u03C0');
    EXPECT_EQ(cp437_to_unicode(0xF8), U'\u00B0');
    EXPECT_EQ(cp437_to_unicode(0xFE), U'\u25A0');
    // The last byte is the no-break space, not U+0020, which keeps it distinct from byte 32.
    EXPECT_EQ(cp437_to_unicode(0xFF), U'\u00A0');
}

TEST(Cp437, TypedCharactersFindTheirByte) {
    EXPECT_EQ(cp437_from_unicode(U'\u00E9'), 0x82);
    EXPECT_EQ(cp437_from_unicode(U'\u2554'), 0xC9);
    EXPECT_EQ(cp437_from_unicode(U'\u00A0'), 0xFF);
    EXPECT_EQ(cp437_from_unicode(U'A'), -1);  // ASCII is no business of this table
    // The euro sign is not in the code page; -1 is a value no byte can have.
    EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);
    EXPECT_EQ(cp437_from_unicode(U'\u263A'), -1);  // a picture of a control code, not a character
}

TEST(Cp437, EveryHighByteHasItsOwnCharacter) {
    std::set<char32_t> seen;
    for (int b = 128; b < 256; ++b) {
        const char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(b));
        // U+00A0, from byte 0xFF, is the lowest character allowed, so a high byte that came out as
        // ASCII fails here.
        EXPECT_GE(u, 0xA0u) << b;
        EXPECT_TRUE(seen.insert(u).second) << "twice: " << b;
        // The way back needs the uniqueness checked above: 0x82 gives U+00E9, which must give 0x82
        // again.
        EXPECT_EQ(cp437_from_unicode(u), b);
    }
}

// Double and single frames share their glyphs: 0xC9 and 0xDA are both '+' and ULCORNER. Of the
// straight lines, just the horizontal ones differ in ASCII, '=' against '-'.
TEST(Cp437, NarrowFormsOfTheFrames) {
    // clang-format off
    const std::array<Case<std::uint8_t, NarrowGlyph>, 18> rows{{
        {0xC9, {'+', AcsGlyph::ULCORNER}}, {0xCD, {'=', AcsGlyph::HLINE}},    {0xBB, {'+', AcsGlyph::URCORNER}},
        {0xBA, {'|', AcsGlyph::VLINE}},    {0xC8, {'+', AcsGlyph::LLCORNER}}, {0xBC, {'+', AcsGlyph::LRCORNER}},
        {0xDA, {'+', AcsGlyph::ULCORNER}}, {0xC4, {'-', AcsGlyph::HLINE}},    {0xBF, {'+', AcsGlyph::URCORNER}},
        {0xB3, {'|', AcsGlyph::VLINE}},    {0xC0, {'+', AcsGlyph::LLCORNER}}, {0xD9, {'+', AcsGlyph::LRCORNER}},
        {0xC5, {'+', AcsGlyph::PLUS}},     {0xC3, {'+', AcsGlyph::LTEE}},     {0xB4, {'+', AcsGlyph::RTEE}},
        {0xB1, {'#', AcsGlyph::CKBOARD}},  {0xDB, {'#', AcsGlyph::BLOCK}},    {0x18, {'^', AcsGlyph::UARROW}},
    }};
    // clang-format on
    for (const auto& r : rows) EXPECT_EQ(cp437_narrow(r.in), r.want) << std::hex << int{r.in};
}

TEST(Cp437, NarrowFormsOfLettersAndText) {
    EXPECT_EQ(cp437_narrow('A').ascii, 'A');
    EXPECT_EQ(cp437_narrow('A').acs, AcsGlyph::NONE);
    // Accented letters fall back to their base letter and keep its case.
    EXPECT_EQ(cp437_narrow(0x82).ascii, 'e');
    EXPECT_EQ(cp437_narrow(0x80).ascii, 'C');
    EXPECT_EQ(cp437_narrow(0x9A).ascii, 'U');
    EXPECT_EQ(cp437_narrow(0).ascii, ' ');
    EXPECT_EQ(cp437_narrow(0xFF).ascii, ' ');
}

TEST(Cp437, EveryNarrowFormIsPrintableAscii) {
    for (int b = 0; b < 256; ++b) {
        const char c = cp437_narrow(static_cast<std::uint8_t>(b)).ascii;
        // A high byte passed through unchanged fails here where char is signed, being negative,
        // and at the upper bound where it is unsigned.
        EXPECT_GE(c, ' ') << b;
        EXPECT_LE(c, '~') << b;
    }
}

}  // namespace
}  // namespace casepad
