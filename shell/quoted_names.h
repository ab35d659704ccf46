// Names in messages: what a user typed or a file system holds is shown so
// that it cannot act on the terminal, quoted as ls quotes such names.
#pragma once

#include <string>
#include <string_view>

namespace casepad {

// In single quotes, with every control character or stray byte written as
// $'\n' or $'\033' outside them: 'a'$'\033''[2J'.
std::string quoted_name(std::string_view word);

// The name as it is when it holds nothing to escape; otherwise quoted.
std::string printable_name(std::string_view word);

}  // namespace casepad
