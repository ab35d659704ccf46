// Names in messages: what a user typed or a file system holds is shown so
// that it cannot act on the terminal, quoted as ls quotes such names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace casepad {

// A quoted name's room in a message; a longer one is cut and ends in "...".
inline constexpr std::size_t QUOTED_NAME_COLUMNS = 60;

// In single quotes, with every control character, stray byte or character
// that shows as nothing written as $'\n' or $'\033' outside them:
// 'a'$'\033''[2J'.  At most QUOTED_NAME_COLUMNS columns.
std::string quoted_name(std::string_view word);

// The name as it is when it holds nothing to escape; otherwise quoted,
// whole (a path the user must find).
std::string printable_name(std::string_view word);

// As ls's shell-escape style writes a name: as it is when a shell takes it
// as one word that means itself, otherwise quoted (whole: a word to type).
std::string shell_word(std::string_view word);

// Characters a terminal shows as nothing or as part of the one before:
// format characters, fillers, spaces other than the ASCII one, combining
// marks.
bool invisible_character(char32_t code);

}  // namespace casepad
