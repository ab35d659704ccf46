/*
 * Translates between code page 437 bytes and what a terminal can show, by lookup in constant
 * tables. Both forward lookups split the byte the same way: 0 to 31 and 128 to 255 index a table,
 * 32 to 126 stand for themselves, and 127 has a constant of its own. The Unicode and narrow tables
 * are parallel, so a glyph's position in one must match its fallback's position in the other. The
 * reverse lookup searches the upper Unicode table. No state is kept, so the calls need no order.
 */
#include "platform/cp437.h"

#include <array>

namespace casepad {

namespace {

// Bytes 0 to 31, then 127, then 128 to 255; 32 to 126 are ASCII.
constexpr char32_t low_glyphs[32 + 1] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"   // 0x00
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼";  // 0x10

constexpr char32_t house = U'⌂';

// The position is the byte less 128, so moving one character changes both directions of the
// translation. The extra element holds the literal's terminating zero, which the search below
// stops short of.
constexpr char32_t high_glyphs[128 + 1] =
    U"ÇüéâäàåçêëèïîìÄÅ"        // 0x80
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"        // 0x90
    U"áíóúñÑªº¿⌐¬½¼¡«»"        // 0xA0
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"        // 0xB0
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"        // 0xC0
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"        // 0xD0
    U"αßΓπΣσµτΦΘΩδ∞φε∩"        // 0xE0
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";  // 0xF0, the last a no-break space

using A = AcsGlyph;

// clang-format off
constexpr std::array<NarrowGlyph, 32> low_narrow{{
    {' ', A::NONE},  {'o', A::NONE},      {'o', A::NONE},      {'*', A::NONE},
    {'*', A::DIAMOND}, {'*', A::NONE},    {'*', A::NONE},      {'o', A::BULLET},
    {'#', A::NONE},  {'o', A::NONE},      {'#', A::NONE},      {'*', A::NONE},
    {'*', A::NONE},  {'*', A::NONE},      {'*', A::NONE},      {'*', A::NONE},
    {'>', A::RARROW}, {'<', A::LARROW},   {'|', A::NONE},      {'!', A::NONE},
    {'P', A::NONE},  {'S', A::NONE},      {'-', A::NONE},      {'|', A::NONE},
    {'^', A::UARROW}, {'v', A::DARROW},   {'>', A::RARROW},    {'<', A::LARROW},
    {'L', A::LLCORNER}, {'-', A::NONE},   {'^', A::UARROW},    {'v', A::DARROW},
}};
// clang-format on

constexpr NarrowGlyph house_narrow{'^', A::NONE};

// Letters lose their accents; single and double lines alike become the
// terminal's lines, in ASCII '-' and '|' for single, '=' and '|' for double.
// clang-format off
constexpr std::array<NarrowGlyph, 128> high_narrow{{
    // 0x80
    {'C', A::NONE}, {'u', A::NONE}, {'e', A::NONE}, {'a', A::NONE},
    {'a', A::NONE}, {'a', A::NONE}, {'a', A::NONE}, {'c', A::NONE},
    {'e', A::NONE}, {'e', A::NONE}, {'e', A::NONE}, {'i', A::NONE},
    {'i', A::NONE}, {'i', A::NONE}, {'A', A::NONE}, {'A', A::NONE},
    // 0x90
    {'E', A::NONE}, {'a', A::NONE}, {'A', A::NONE}, {'o', A::NONE},
    {'o', A::NONE}, {'o', A::NONE}, {'u', A::NONE}, {'u', A::NONE},
    {'y', A::NONE}, {'O', A::NONE}, {'U', A::NONE}, {'c', A::NONE},
    {'L', A::STERLING}, {'Y', A::NONE}, {'P', A::NONE}, {'f', A::NONE},
    // 0xA0
    {'a', A::NONE}, {'i', A::NONE}, {'o', A::NONE}, {'u', A::NONE},
    {'n', A::NONE}, {'N', A::NONE}, {'a', A::NONE}, {'o', A::NONE},
    {'?', A::NONE}, {'-', A::NONE}, {'-', A::NONE}, {'/', A::NONE},
    {'/', A::NONE}, {'!', A::NONE}, {'<', A::NONE}, {'>', A::NONE},
    // 0xB0: shades, then lines
    {'#', A::CKBOARD}, {'#', A::CKBOARD}, {'#', A::CKBOARD}, {'|', A::VLINE},
    {'+', A::RTEE}, {'+', A::RTEE}, {'+', A::RTEE}, {'+', A::URCORNER},
    {'+', A::URCORNER}, {'+', A::RTEE}, {'|', A::VLINE}, {'+', A::URCORNER},
    {'+', A::LRCORNER}, {'+', A::LRCORNER}, {'+', A::LRCORNER}, {'+', A::URCORNER},
    // 0xC0
    {'+', A::LLCORNER}, {'+', A::BTEE}, {'+', A::TTEE}, {'+', A::LTEE},
    {'-', A::HLINE}, {'+', A::PLUS}, {'+', A::LTEE}, {'+', A::LTEE},
    {'+', A::LLCORNER}, {'+', A::ULCORNER}, {'+', A::BTEE}, {'+', A::TTEE},
    {'+', A::LTEE}, {'=', A::HLINE}, {'+', A::PLUS}, {'+', A::BTEE},
    // 0xD0: lines, then blocks
    {'+', A::BTEE}, {'+', A::TTEE}, {'+', A::TTEE}, {'+', A::LLCORNER},
    {'+', A::LLCORNER}, {'+', A::ULCORNER}, {'+', A::ULCORNER}, {'+', A::PLUS},
    {'+', A::PLUS}, {'+', A::LRCORNER}, {'+', A::ULCORNER}, {'#', A::BLOCK},
    {'#', A::BLOCK}, {'#', A::BLOCK}, {'#', A::BLOCK}, {'#', A::BLOCK},
    // 0xE0: Greek and mathematics
    {'a', A::NONE}, {'B', A::NONE}, {'G', A::NONE}, {'p', A::PI},
    {'S', A::NONE}, {'s', A::NONE}, {'u', A::NONE}, {'t', A::NONE},
    {'F', A::NONE}, {'O', A::NONE}, {'O', A::NONE}, {'d', A::NONE},
    {'8', A::NONE}, {'f', A::NONE}, {'e', A::NONE}, {'n', A::NONE},
    // 0xF0
    {'=', A::NONE}, {'+', A::PLMINUS}, {'>', A::GEQUAL}, {'<', A::LEQUAL},
    {'|', A::NONE}, {'|', A::NONE}, {'/', A::NONE}, {'~', A::NONE},
    {'\'', A::DEGREE}, {'.', A::BULLET}, {'.', A::NONE}, {'v', A::NONE},
    {'n', A::NONE}, {'2', A::NONE}, {'#', A::BLOCK}, {' ', A::NONE},
}};
// clang-format on

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
    if (byte < 32) return low_glyphs[byte];
    if (byte < 127) return byte;
    if (byte == 127) return house;
    // The byte is at least 128 here, so the index runs from 0 to 127. For example 0xC9 (201) gives
    // index 73, the tenth glyph of the 0xC0 row, '╔'.
    return high_glyphs[byte - 128u];
}

int cp437_from_unicode(char32_t code_point) {
    // ASCII gets the same -1 as a character the code page lacks, so a caller must deal with typed
    // ASCII itself.
    if (code_point < 0x80) return -1;
    // 'é' is found at index 2 and gives 130 (0x82). The pictures of bytes 1 to 31 and 127 are not
    // searched, so '☺' gives -1.
    for (std::size_t i = 0; i < 128; ++i) {
        if (high_glyphs[i] == code_point) return static_cast<int>(i + 128);
    }
    return -1;
}

NarrowGlyph cp437_narrow(std::uint8_t byte) {
    if (byte < 32) return low_narrow[byte];
    if (byte < 127) return {static_cast<char>(byte), AcsGlyph::NONE};
    if (byte == 127) return house_narrow;
    // 0xCD gives index 77, '=' with HLINE, and 0xC4 gives index 68, '-' with the same HLINE: only
    // the ASCII form keeps double and single lines apart.
    return high_narrow[byte - 128u];
}

}  // namespace casepad
