// The cursor's shape in the terminal, through terminfo's Ss and Se where the
// terminal has them (xterm, VTE, tmux): an underline shows overtype, a block
// insert.  A terminal without them keeps its own cursor.  The user's own
// shape, as the terminal reports it at start, is set again at exit.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_model.h"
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
    const bool digits = number.find_first_not_of("0123456789") == std::string_view::npos;
    return digits && number.find_first_not_of('0') != std::string_view::npos;
}

constexpr int REPLY_WAIT_MS = 100;
constexpr std::string_view SHAPE_QUERY = "\033P$q q\033\\";  // DECRQSS for DECSCUSR
constexpr std::string_view REPLY_START = "\033P1$r";
constexpr std::string_view REPLY_END = " q\033\\";

long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// The DECSCUSR number in a reply among `bytes` (ESC P 1 $ r N SP q ESC \),
// or -1: none yet, or a refusal (ESC P 0 $ r).
int reported_shape(std::string_view bytes) {
    const std::size_t start = bytes.find(REPLY_START);
    if (start == std::string_view::npos) return -1;
    const std::string_view rest = bytes.substr(start + REPLY_START.size());
    if (rest.empty() || rest[0] < '0' || rest[0] > '6' || !rest.substr(1).starts_with(REPLY_END)) return -1;
    return rest[0] - '0';
}

// Asks the terminal for its cursor's shape and waits for the reply a short
// while; a terminal that keeps quiet costs that wait once.  Whatever else
// arrives meanwhile, and the reply, goes on to the key input, which drops
// the reply as it drops every terminal string.
int ask_user_shape() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return -1;
    out_length = 0;
    for (const char c : SHAPE_QUERY) put_out(c);
    for (std::size_t at = 0; at < out_length;) {
        const ssize_t put = write(STDOUT_FILENO, out.data() + at, out_length - at);
        if (put <= 0) return -1;
        at += static_cast<std::size_t>(put);
    }
    std::array<std::uint8_t, 128> got{};
    std::size_t used = 0;
    int shape = -1;
    const long deadline = now_ms() + REPLY_WAIT_MS;
    for (long left = REPLY_WAIT_MS; left > 0 && used < got.size(); left = deadline - now_ms()) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t n = read(STDIN_FILENO, got.data() + used, got.size() - used);
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
        const std::string_view bytes(reinterpret_cast<const char*>(got.data()), used);
        shape = reported_shape(bytes);
        if (shape >= 0 || bytes.find("\033P0$r") != std::string_view::npos) break;
    }
    terminal_keys_take(got.data(), used);
    return shape;
}

}  // namespace

void terminal_cursor_setup() {
    set_shape = terminfo_string("Ss");
    reset_shape.clear();
    if (set_shape != nullptr) {
        const char* se = terminfo_string("Se");
        const int user_shape = ask_user_shape();
        if (user_shape >= 0) {
            reset_shape = tiparm(set_shape, user_shape);
        } else {
            reset_shape = se != nullptr && !sets_fixed_shape(se) ? se : tiparm(set_shape, 0);
        }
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

const char* terminal_cursor_reset_bytes() { return set_shape != nullptr ? reset_shape.c_str() : nullptr; }

}  // namespace casepad
