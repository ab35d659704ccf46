// The terminal's terminfo entry, as curses has read it for the screen in
// use: the one place that reads tigetstr's two ways of saying "none".
#pragma once

namespace casepad {

// A string capability, or nullptr where the terminal has none (absent,
// cancelled, or the name is not a string capability).
const char* terminfo_string(const char* name);

// The terminal has the string capability, and it is not empty.
bool terminfo_has(const char* name);

// A numeric capability, or -1 where the terminal has none.
int terminfo_number(const char* name);

}  // namespace casepad
