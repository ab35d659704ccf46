/*
 * Turns a code page 437 byte into a Unicode character, or into an ASCII character with an optional
 * line-drawing symbol, and turns a Unicode character back into a byte. Both outward lookups divide
 * the bytes alike, so a wide table and its narrow partner must keep the same order. The way back
 * searches the high table alone and is no full inverse. The tables are constant, so calls may come
 * in any order. The display fills its glyph table from the outward lookups; the key decoder uses
 * the way back for typed characters.
 */
#include "terminal/cp437.h"

#include <array>

namespace casepad {

namespace {

// Bytes 0 to 31, then 127, then 128 to 255; 32 to 126 are ASCII.
constexpr std::array<char32_t, 32> low_glyphs{
    U' ',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Kept apart because 127 falls between the two tables. The reverse search does not look here, so
// U+2302 gives -1.
constexpr char32_t house = U'\u2302';

// The position is the meaning: entry i belongs to byte 128 + i. An entry left out still compiles;
// those after it move down one byte and the last becomes 0.
constexpr std::array<char32_t, 128> high_glyphs{
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

using A = AcsGlyph;

// The character is what shows when the terminal has no line drawing or the symbol is NONE. Several
// bytes may share a symbol: 16 and 26 both give RARROW, so this table cannot be read backwards.
// Control codes get printable characters here, so 27 is drawn as '<' and never reaches the
// terminal as an Escape.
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

constexpr NarrowGlyph house_narrow{'^', A::NONE};

// Letters lose their accents; single and double lines alike become the
// terminal's lines, in ASCII '-' and '|' for single, '=' and '|' for double.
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

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
    if (byte < 32) return low_glyphs[byte];
    if (byte < 127) return byte;
    // Must come before the subtraction below: 127 - 128u wraps round to a huge index.
    if (byte == 127) return house;
    return high_glyphs[byte - 128u];
}

// Gives 128 to 255, or -1 when the high table lacks the character. U+00E9 is entry 2, so it gives
// 130; U+263A is only in the low table, so it gives -1.
int cp437_from_unicode(char32_t code_point) {
    // No high entry is below 0x80, so this only saves a search that would fail. The decoder turns
    // ASCII bytes into keys without coming here.
    if (code_point < 0x80) return -1;
    for (std::size_t i = 0; i < high_glyphs.size(); ++i) {
        if (high_glyphs[i] == code_point) return static_cast<int>(i + 128);
    }
    return -1;
}

// Both halves are returned and the caller picks one: 0xC4 is entry 68, HLINE or '-', while 0xCD is
// entry 77, HLINE or '='.
NarrowGlyph cp437_narrow(std::uint8_t byte) {
    if (byte < 32) return low_narrow[byte];
    if (byte < 127) return {static_cast<char>(byte), AcsGlyph::NONE};
    if (byte == 127) return house_narrow;
    return high_narrow[byte - 128u];
}

}  // namespace casepad
