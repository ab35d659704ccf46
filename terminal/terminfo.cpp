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

int terminfo_number(const char* name) {
    // -2: the name is no numeric capability; -1: absent or cancelled.
    const int n = tigetnum(name);
    return n < 0 ? -1 : n;
}

}  // namespace casepad
