// Small text helpers that every layer needs: ASCII case-insensitive
// comparison, one step of UTF-8 decoding and its encoding, the ".pdf" name
// test and printf-style formatting into a string.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace casepad {

// ---- ASCII case ------------------------------------------------------------
// Only A-Z and a-z change case; every other byte (UTF-8's included) is itself.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string ascii_lowered(std::string_view text);
// Equal but for the case of ASCII letters.
bool same_ascii_word(std::string_view a, std::string_view b);
// text ends in suffix, but for the case of ASCII letters.
bool ends_with_ascii_word(std::string_view text, std::string_view suffix);
// A name that asks for a PDF: it ends in ".pdf", in any case.
bool is_pdf_name(std::string_view name);
// A name that asks for the notebook page for a browser: ".html" or ".htm", in any case.
bool is_web_page_name(std::string_view name);

// ---- UTF-8 -----------------------------------------------------------------
enum class Utf8Status : unsigned char {
    CHARACTER,   // a whole character: code and length
    INVALID,     // not UTF-8 here: length is the bytes to skip (at least 1)
    INCOMPLETE,  // the bytes end inside a character that may still be whole
};
struct Utf8Step {
    Utf8Status status = Utf8Status::INVALID;
    char32_t code = 0;
    std::size_t length = 0;
};
// The character that bytes begin with.  A stray continuation byte, a lead
// that no character has, an overlong form, a surrogate or a code past
// U+10FFFF is INVALID; at least one byte is always given.
Utf8Step utf8_step(std::string_view bytes);
// The code as UTF-8 at the end of out.
void append_utf8(std::string& out, char32_t code);

// ---- Formatting ------------------------------------------------------------
// printf's formatting into a string of whatever length it takes.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text_v(const char* format, std::va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace casepad
