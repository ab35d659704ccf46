/*
 * Turns names of unknown content into text for a terminal, in which control bytes, malformed UTF-8
 * and characters that show as nothing appear as shell escapes. One helper decides, position by
 * position, whether a character may stand as it is; another joins the pieces, switching between
 * plain and escaping quotes. The public functions differ in when they quote and whether they cut.
 * No state is kept between calls.
 */
#include "shell/quoted_names.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/text.h"

namespace casepad {

namespace {

// Both ends belong to the range. The table must stay sorted without overlaps, as
// invisible_character searches it by halving.
struct Range {
    char32_t first, last;
};
// clang-format off
constexpr std::array<Range, 46> INVISIBLE{{
    {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489},
    {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
    {0x05C7, 0x05C7}, {0x0600, 0x0605}, {0x0610, 0x061A}, {0x061C, 0x061C},
    {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DD}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x070F, 0x070F}, {0x115F, 0x1160},
    {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180F}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F},
    {0x20D0, 0x20FF}, {0x2800, 0x2800}, {0x3000, 0x3000}, {0x302A, 0x302F},
    {0x3099, 0x309A}, {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x110BD, 0x110BD},
    {0x1BCA0, 0x1BCA3}, {0x1D165, 0x1D169}, {0x1D16D, 0x1D182}, {0xE0000, 0xE007F},
    {0xE0100, 0xE01EF}, {0x10FFFF, 0x10FFFF},
}};
// clang-format on

// The length of a UTF-8 character from at that may be shown as it is: a
// printable character (no C1 control, nothing invisible), or 0 for a byte
// to escape.
std::size_t printable_length(std::string_view word, std::size_t at) {
    const auto b = static_cast<std::uint8_t>(word[at]);
    if (b >= 0x20 && b < 0x7F) return 1;
    const Utf8Step step = utf8_step(word.substr(at));
    // Below 0xA0 only controls are left here, since printable ASCII returned above. A 0 makes the
    // caller escape one byte, so U+00AD comes out as \302\255.
    if (step.status != Utf8Status::CHARACTER || step.code < 0xA0 || invisible_character(step.code)) return 0;
    return step.length;
}

void append_escape(std::string& out, std::uint8_t b) {
    switch (b) {
        case '\a': out += "\\a"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\v': out += "\\v"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: break;
    }
    // Three octal digits whatever the value: 0x1B gives \033, 0xFF gives \377.
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
}

bool needs_escapes(std::string_view word) {
    for (std::size_t at = 0; at < word.size();) {
        const std::size_t n = printable_length(word, at);
        if (n == 0) return true;
        at += n;
    }
    return false;
}

// Columns of quoted text: every character one, as the escapes are ASCII.
std::size_t columns(std::string_view text) { return utf8_length(text); }

// Stops before the first piece that would overrun `room`, so no character or escape is split;
// `taken` tells how many bytes of `word` went in. An empty word gives an empty string, which
// callers must handle.
std::string quoted_whole(std::string_view word, std::size_t& taken, std::size_t room) {
    std::string out;
    bool in_quotes = false;
    bool in_escapes = false;
    std::size_t used = 0;  // columns, the closing quote counted ahead
    std::size_t at = 0;
    while (at < word.size()) {
        const std::size_t n = printable_length(word, at);
        std::string piece;
        if (n == 0) {
            if (in_quotes) piece += '\'';
            if (!in_escapes) piece += "$'";
            append_escape(piece, static_cast<std::uint8_t>(word[at]));
        } else {
            if (in_escapes) piece += '\'';
            if (!in_quotes) piece += '\'';
            // A single quote cannot stand inside single quotes: close, escape it, reopen, so it's
            // becomes 'it'\''s'.
            piece += word[at] == '\'' ? std::string_view("'\\''") : word.substr(at, n);
        }
        const std::size_t width = columns(piece);
        // The 1 is the closing quote: a room of 60 holds 58 plain letters.
        if (used + width + 1 > room) break;
        used += width;
        out += piece;
        // Changed only once the piece is in `out`, so after a break the flags still tell whether a
        // quote is open.
        in_escapes = n == 0;
        in_quotes = n != 0;
        at += n == 0 ? 1 : n;
    }
    if (in_escapes || in_quotes) out += '\'';
    taken = at;
    return out;
}

// Characters a shell gives a meaning of their own, anywhere in a word.
constexpr std::string_view SHELL_SPECIAL = " !\"$&'()*;<=>?[\\^`|";

// A path or a word to type: quoted whole, however long.
std::string quoted_uncut(std::string_view word) {
    std::size_t taken = 0;
    std::string out = quoted_whole(word, taken, static_cast<std::size_t>(-1));
    return out.empty() ? "''" : out;
}

}  // namespace

bool invisible_character(char32_t code) {
    // Finds the first range ending at or after `code`, the only one that could hold it. For 0x0400
    // that is 0x0483-0x0489, which starts later, so the answer is false.
    const auto* range = std::lower_bound(INVISIBLE.begin(), INVISIBLE.end(), code,
                                         [](const Range& r, char32_t c) { return r.last < c; });
    return range != INVISIBLE.end() && code >= range->first;
}

std::string quoted_name(std::string_view word) {
    if (word.empty()) return "''";
    std::size_t taken = 0;
    std::string out = quoted_whole(word, taken, QUOTED_NAME_COLUMNS);
    if (taken < word.size()) {
        // Quoted afresh with room for the dots: 59 letters do not fit, so 55 are kept, plus two
        // quotes and "...", 60 columns.
        out = quoted_whole(word, taken, QUOTED_NAME_COLUMNS - 3);
        out += "...";
    }
    return out;
}

std::string printable_name(std::string_view word) {
    return needs_escapes(word) ? quoted_uncut(word) : std::string(word);
}

std::string shell_word(std::string_view word) {
    // The empty test must come first, as front() needs a character. '#' and '~' count only at the
    // start, a brace only as the whole word.
    const bool plain = !word.empty() && !needs_escapes(word) &&
                       word.find_first_of(SHELL_SPECIAL) == std::string_view::npos && word.front() != '#' &&
                       word.front() != '~' && word != "{" && word != "}";
    return plain ? std::string(word) : quoted_uncut(word);
}

}  // namespace casepad
