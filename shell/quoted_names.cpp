#include "shell/quoted_names.h"

#include <array>
#include <cstdint>

namespace casepad {

namespace {

// The length of a UTF-8 character from at that may be shown as it is: a
// printable character (no C1 control), or 0 for a byte to escape.
std::size_t printable_length(std::string_view word, std::size_t at) {
    const auto b = static_cast<std::uint8_t>(word[at]);
    if (b >= 0x20 && b < 0x7F) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        code = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        code = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        code = b & 0x07u;
    } else {
        return 0;
    }
    if (at + length > word.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<std::uint8_t>(word[at + i]);
        if ((c & 0xC0) != 0x80) return 0;
        code = code << 6 | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and beyond U+10FFFF are not characters.
    constexpr std::array<std::uint32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return code < 0xA0 ? 0 : length;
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

}  // namespace

std::string quoted_name(std::string_view word) {
    std::string out;
    out.reserve(word.size() + 2);
    bool in_quotes = false;
    bool in_escapes = false;
    for (std::size_t at = 0; at < word.size();) {
        const std::size_t n = printable_length(word, at);
        if (n == 0) {
            if (in_quotes) out += '\'';
            in_quotes = false;
            if (!in_escapes) out += "$'";
            in_escapes = true;
            append_escape(out, static_cast<std::uint8_t>(word[at]));
            ++at;
            continue;
        }
        if (in_escapes) out += '\'';
        in_escapes = false;
        if (!in_quotes) out += '\'';
        in_quotes = true;
        if (word[at] == '\'') {
            out += "'\\''";
        } else {
            out.append(word.substr(at, n));
        }
        at += n;
    }
    if (in_escapes || in_quotes) out += '\'';
    if (out.empty()) out = "''";
    return out;
}

std::string printable_name(std::string_view word) {
    return needs_escapes(word) ? quoted_name(word) : std::string(word);
}

}  // namespace casepad
