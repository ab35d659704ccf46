// The cursor's shape in the terminal, through terminfo's Ss and Se where the
// terminal has them (xterm, VTE, tmux): an underline shows overtype, a block
// insert.  A terminal without them keeps its own cursor.  The user's own
// shape, as the terminal reports it to the query sent at start, is set
// again at exit.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_model.h"
#include "platform/text.h"
#include "terminal/terminal_internal.h"
#include "terminal/terminfo.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace casepad {

namespace {

const char* set_shape = nullptr;
std::string reset_shape;
int shown = -1;  // the shape last sent, -1 the terminal's own

std::array<char, 64> out{};
std::size_t out_length = 0;

int put_out(int ch) {
    if (out_length < out.size()) out[out_length++] = static_cast<char>(ch);
    return ch;
}

// Straight to the terminal: putp would leave it in the C library's buffer
// until exit, and curses has sent all it had once a refresh is over.
void send(const char* sequence) {
    if (sequence == nullptr) return;
    out_length = 0;
    tputs(sequence, 1, put_out);
    for (std::size_t at = 0; at < out_length;) {
        const ssize_t put = write(STDOUT_FILENO, out.data() + at, out_length - at);
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
    }
}

// DECSCUSR numbers: 3 blinking underline, 5 blinking bar, 0 the user's.  In
// insert the program draws the block itself (curses_display.cpp); a
// terminal's block cursor over it would invert it back to the field's look.
int style_number(std::uint8_t shape) { return shape == CURSOR_BLOCK ? 5 : 3; }

// Se that names one shape (xterm's and tmux's is ESC [ 2 SP q, a steady
// block) would take a user's underline or blinking cursor away; DECSCUSR 0
// is the terminal's own default, whatever the user made it.
bool sets_fixed_shape(std::string_view reset) {
    if (!reset.starts_with("\033[") || !reset.ends_with(" q") || reset.size() < 5) return false;
    const std::string_view number = reset.substr(2, reset.size() - 4);
    const bool digits = std::all_of(number.begin(), number.end(), ascii_digit);
    return digits && number.find_first_not_of('0') != std::string_view::npos;
}

constexpr std::string_view SHAPE_QUERY = "\033P$q q\033\\";  // DECRQSS for DECSCUSR

bool awaited = false;

// Asks the terminal for its cursor's shape and goes on at once: the reply,
// whenever it comes, is taken out of the key input (terminal_cursor_reported).
// The terminal answers in order, so it tells the shape from before ours.
bool ask_user_shape() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return false;
    for (std::size_t at = 0; at < SHAPE_QUERY.size();) {
        const ssize_t put = write(STDOUT_FILENO, SHAPE_QUERY.data() + at, SHAPE_QUERY.size() - at);
        if (put <= 0) return false;
        at += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

void terminal_cursor_setup() {
    set_shape = terminfo_string("Ss");
    reset_shape.clear();
    awaited = false;
    if (set_shape != nullptr) {
        const char* se = terminfo_string("Se");
        reset_shape = se != nullptr && !sets_fixed_shape(se) ? se : tiparm(set_shape, 0);
        // Before the first screen, so before the first shape of ours.
        awaited = ask_user_shape();
    }
    shown = -1;
}

void terminal_cursor_shape(std::uint8_t shape) {
    if (set_shape == nullptr || style_number(shape) == shown) return;
    shown = style_number(shape);
    send(tiparm(set_shape, shown));
}

void terminal_cursor_reset() {
    if (set_shape == nullptr || shown < 0) return;
    send(reset_shape.c_str());
    shown = -1;
}

void terminal_cursor_forget() {
    if (shown >= 0) shown = 0;
}

void terminal_cursor_reported(int reply) {
    if (!awaited) return;
    awaited = false;
    if (set_shape == nullptr || reply < 0 || reply > 6) return;
    reset_shape = tiparm(set_shape, reply);
    terminal_crash_update();
}

bool terminal_cursor_awaited() { return awaited; }

const char* terminal_cursor_reset_bytes() { return set_shape != nullptr ? reset_shape.c_str() : nullptr; }

}  // namespace casepad
