// Keys from the terminal: a blocking wait on standard input and the signal
// wake-up, the bytes decoded into BIOS key words.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/key_source.h"
#include "platform/keys.h"
#include "platform/signals.h"
#include "terminal/input_buffer.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_internal.h"
#include "terminal/terminfo.h"

namespace casepad {

namespace {

// Long enough for the rest of a key sequence to arrive, short enough that
// a lone Escape answers at once.
constexpr int ESCAPE_WAIT_MS = 25;
// The pause that ends a terminal's string or sequence: longer, as a reply
// of thousands of bytes reaches the program in pieces on a busy machine,
// and only bytes that follow an introducer at once begin one.
constexpr int STRING_PAUSE_MS = 100;

bool utf8_input = true;
std::vector<std::string> sequence_bytes;
std::vector<KeySequence> sequences;

struct Capability {
    const char* name;
    std::uint16_t key;
};

// clang-format off
constexpr std::array<Capability, 23> key_capabilities{{
    {"kcuu1", kb::UP},       {"kcud1", kb::DOWN},      {"kcub1", kb::LEFT},
    {"kcuf1", kb::RIGHT},    {"khome", kb::HOME},      {"kend", kb::END},
    {"kich1", kb::INSERT},   {"kdch1", kb::DELETE},    {"kpp", kb::PAGE_UP},
    {"knp", kb::PAGE_DOWN},  {"kent", kb::ENTER},      {"kLFT5", kb::CTRL_LEFT},
    {"kRIT5", kb::CTRL_RIGHT}, {"kf1", kb::function_key(1)},
    {"kf2", kb::function_key(2)}, {"kf3", kb::function_key(3)}, {"kf4", kb::function_key(4)},
    {"kf5", kb::function_key(5)}, {"kf6", kb::function_key(6)}, {"kf7", kb::function_key(7)},
    {"kf8", kb::function_key(8)}, {"kf9", kb::function_key(9)}, {"kf10", kb::function_key(10)},
}};
// clang-format on

struct TerminalKeys final : KeySource {
    std::uint16_t next_key() override;

    // Whether input has arrived; false when the wait timed out.
    bool wait_input(int timeout_ms);

    KeyInput input;
};

TerminalKeys the_keys;

void pass_cursor_reply() {
    if (the_keys.input.cursor_reply == NO_CURSOR_REPLY) return;
    terminal_cursor_reported(the_keys.input.cursor_reply);
    the_keys.input.cursor_reply = NO_CURSOR_REPLY;
}

// The terminal has gone (end of input): as if it had hung up.
void terminal_gone() { pending_signal = SIGHUP; }

bool TerminalKeys::wait_input(int timeout_ms) {
    std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    const int ready = poll(fds.data(), count, timeout_ms);
    if (ready < 0) {
        if (errno != EINTR && errno != EAGAIN) terminal_gone();
        return true;
    }
    if (ready == 0) return false;
    if (count == 2 && fds[1].revents != 0) signal_wake_drain();
    if (fds[0].revents != 0) {
        const std::span<std::uint8_t> room = key_input_room(input);
        if (room.empty()) return true;
        const ssize_t got = read(STDIN_FILENO, room.data(), room.size());
        if (got > 0) {
            key_input_added(input, static_cast<std::size_t>(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            terminal_gone();
        }
    }
    return true;
}

std::uint16_t TerminalKeys::next_key() {
    bool rest_overdue = false;
    for (;;) {
        service_pending_signal();
        terminal_display_check_resize();
        std::uint16_t key = 0;
        const int got = key_input_next(input, rest_overdue, utf8_input, sequences, key);
        pass_cursor_reply();
        if (got == 1) {
            rest_overdue = false;
            if (key == kb::CTRL_C) {
                // Ctrl+C as a byte (the terminal's interrupt key is set
                // to another): still the break.
                pending_signal = SIGINT;
                continue;
            }
            // The screen is not shown: a key would act blind.
            if (terminal_display_too_small()) continue;
            return key;
        }
        const int timeout = key_input_inside(input) ? STRING_PAUSE_MS : input.used > 0 ? ESCAPE_WAIT_MS : -1;
        const std::size_t before = input.used;
        if (!wait_input(timeout)) {
            rest_overdue = true;
        } else if (input.used != before) {
            rest_overdue = false;
        }
    }
}

}  // namespace

KeySource& terminal_key_source() { return the_keys; }

void terminal_keys_take_reply() {
    if (!terminal_cursor_awaited()) return;
    KeyInput& in = the_keys.input;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0) {
        const std::span<std::uint8_t> room = key_input_room(in);
        const ssize_t got = room.empty() ? 0 : read(STDIN_FILENO, room.data(), room.size());
        if (got > 0) key_input_added(in, static_cast<std::size_t>(got));
    }
    // The program is ending: what keys there are go with it.
    std::uint16_t key = 0;
    while (in.used > 0) {
        const std::size_t before = in.used;
        key_input_next(in, true, utf8_input, sequences, key);
        if (in.used == before) break;
    }
    pass_cursor_reply();
}

void terminal_keyboard_setup(bool utf8) {
    utf8_input = utf8;
    sequence_bytes.clear();
    sequences.clear();
    // Reserved, so the views stay on strings that never move.
    sequence_bytes.reserve(key_capabilities.size());
    for (const Capability& cap : key_capabilities) {
        const char* s = terminfo_string(cap.name);
        if (s == nullptr || s[0] != '\x1b' || s[1] == '\0') continue;
        sequences.push_back({sequence_bytes.emplace_back(s), cap.key});
    }
}

}  // namespace casepad
