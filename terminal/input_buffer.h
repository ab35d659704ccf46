// Bytes from the terminal on their way to key words: the buffer they are
// read into and what the decoder carries from one read to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "terminal/key_decoder.h"

namespace casepad {

struct KeyInput {
    std::array<std::uint8_t, 256> buffer{};
    std::size_t used = 0;
    DecoderState state{};
    // The last cursor-shape reply among the bytes dropped, until taken.
    std::int8_t cursor_reply = NO_CURSOR_REPLY;
};

// Where the next read goes (empty when the buffer is full), and how many
// bytes it brought.
std::span<std::uint8_t> key_input_room(KeyInput& in);
void key_input_added(KeyInput& in, std::size_t n);

// The next key word of the bytes held, into `key`: 1 when there is one, 0
// when what is held is nothing yet (the start of a sequence, or no bytes).
// Bytes that are no key are dropped on the way.  `overdue`: the short wait
// for the rest of a sequence is over, a pause that also ends a control
// string or sequence still being swallowed.
int key_input_next(KeyInput& in, bool overdue, bool utf8, std::span<const KeySequence> terminal_keys,
                   std::uint16_t& key);

// Whether a control string or sequence is being swallowed, which a pause
// ends.
bool key_input_inside(const KeyInput& in);

}  // namespace casepad
