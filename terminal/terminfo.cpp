#include "terminal/terminfo.h"

// After our headers: terminfo names its capabilities as macros.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace casepad {

const char* terminfo_string(const char* name) {
    // (char*) -1: the name is no string capability; nullptr: absent or cancelled.
    const char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

bool terminfo_has(const char* name) {
    const char* s = terminfo_string(name);
    return s != nullptr && *s != '\0';
}

}  // namespace casepad
