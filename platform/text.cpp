/*
 * The strings here are handled byte by byte, without the C library's locale-dependent character
 * functions. Case folding and the name tests come down to ascii_lower, one byte at a time. On the
 * UTF-8 side utf8_step is the one decoder: unicode_trimmed peels an end by asking it for a
 * character and stopping at the first that is no space. The trimming functions return views into
 * the caller's text, so that text must outlive the result. No function keeps state between calls.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstdio>

namespace casepad {

std::string ascii_lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

bool same_ascii_word(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool ends_with_ascii_word(std::string_view text, std::string_view suffix) {
    // The size test comes first: with a longer suffix the subtraction would wrap round and substr
    // would throw.
    return text.size() >= suffix.size() && same_ascii_word(text.substr(text.size() - suffix.size()), suffix);
}

bool is_pdf_name(std::string_view name) { return ends_with_ascii_word(name, ".pdf"); }
bool is_web_page_name(std::string_view name) {
    return ends_with_ascii_word(name, ".html") || ends_with_ascii_word(name, ".htm");
}

std::string_view trimmed(std::string_view text, std::string_view blanks) {
    const std::size_t start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos) return {};
    // A byte that is no blank exists by now, so the second search cannot fail. With "  ab " start
    // is 2, the last such byte 3, and the length 3 - 2 + 1 = 2.
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

std::string_view trimmed_end(std::string_view text, std::string_view blanks) {
    const std::size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

bool unicode_space(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view unicode_trimmed(std::string_view text) {
    // Most names have no space at the ends, or only ASCII ones.
    text = trimmed(text, " \t");
    while (!text.empty()) {
        const Utf8Step step = utf8_step(text);
        // Bytes that do not decode are no space: they stay and end the trimming.
        if (step.status != Utf8Status::CHARACTER || !unicode_space(step.code)) break;
        text.remove_prefix(step.length);
    }
    while (!text.empty()) {
        const std::size_t last = utf8_last_start(text);
        const Utf8Step step = utf8_step(text.substr(last));
        if (step.status != Utf8Status::CHARACTER || !unicode_space(step.code)) break;
        text.remove_suffix(text.size() - last);
    }
    return text;
}

Utf8Step utf8_step(std::string_view bytes) {
    if (bytes.empty()) return {Utf8Status::INCOMPLETE, 0, 0};
    // Unsigned, because a plain char may be negative from 0x80 up and would pass the ASCII test
    // below.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {Utf8Status::CHARACTER, lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and leads from 0xF5 up only codes
    // past U+10FFFF, so no branch takes them.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u;
    } else {
        return {Utf8Status::INVALID, 0, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        // The bytes present fit so far; length is how many there are, so a caller can wait for
        // more.
        if (k >= bytes.size()) return {Utf8Status::INCOMPLETE, 0, k};
        const auto next = static_cast<unsigned char>(bytes[k]);
        // The byte that breaks the sequence may begin the next character.
        if ((next & 0xC0) != 0x80) return {Utf8Status::INVALID, 0, k};
        code = code << 6 | (next & 0x3Fu);
    }
    // Indexed by length: the smallest code that needs that many bytes. E0 80 AF decodes to 0x2F,
    // below 0x800, so it is an overlong form and INVALID.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {Utf8Status::INVALID, 0, length};
    return {Utf8Status::CHARACTER, code, length};
}

void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+20AC, for example, splits into 2, 0x02 and 0x2C and becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::size_t utf8_length(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !utf8_continuation(c); }));
}

std::size_t utf8_last_start(std::string_view text) {
    if (text.empty()) return 0;
    std::size_t last = text.size() - 1;
    while (last > 0 && utf8_continuation(text[last])) --last;
    return last;
}

std::string format_text_v(const char* format, std::va_list args) {
    std::va_list again;
    // The first vsnprintf uses up args, so a second pass over a long text needs its own copy.
    va_copy(again, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    std::string out;
    // A negative count is a formatting error, and gives an empty string.
    if (n < 0) {
        out.clear();
    } else if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        // One byte more for the zero that vsnprintf writes; the last resize drops it again.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

std::string format_text(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string out = format_text_v(format, args);
    va_end(args);
    return out;
}

}  // namespace casepad
