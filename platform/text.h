// Small text helpers that every layer needs: ASCII classes and case,
// trimming, UTF-8 decoding, encoding and counting, the ".pdf" name test and
// printf-style formatting into a string.  Nothing here depends on the locale.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace casepad {

// ---- ASCII classes and case --------------------------------------------------
constexpr bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool ascii_alphanumeric(char c) { return ascii_letter(c) || ascii_digit(c); }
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

// ---- Trimming --------------------------------------------------------------
inline constexpr std::string_view ASCII_BLANKS = " \t\r\n";
// text without the bytes of `blanks` at either end.
std::string_view trimmed(std::string_view text, std::string_view blanks = ASCII_BLANKS);
// text without the bytes of `blanks` at its end.
std::string_view trimmed_end(std::string_view text, std::string_view blanks = ASCII_BLANKS);
// A Unicode space: the ASCII space and tab, no-break, Ogham, the typographic
// spaces U+2000-U+200A, the line and paragraph separators, the narrow and
// medium mathematical spaces and the ideographic space.
bool unicode_space(char32_t code);
// UTF-8 text without the Unicode spaces at either end.
std::string_view unicode_trimmed(std::string_view text);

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
// A byte that continues a character begun before it.
constexpr bool utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
// The characters of UTF-8 text: the bytes that are no continuation.
std::size_t utf8_length(std::string_view text);
// Where the last character of text begins (0 for empty text).
std::size_t utf8_last_start(std::string_view text);

// ---- Formatting ------------------------------------------------------------
// printf's formatting into a string of whatever length it takes.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text_v(const char* format, std::va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace casepad
