#include "terminal/input_buffer.h"

#include <cstring>

namespace casepad {

std::span<std::uint8_t> key_input_room(KeyInput& in) {
    return {in.buffer.data() + in.used, in.buffer.size() - in.used};
}

// A count beyond the free room is ignored whole, not cut down, so `used` cannot pass the buffer's
// size.
void key_input_added(KeyInput& in, std::size_t n) { in.used += n <= in.buffer.size() - in.used ? n : 0; }

int key_input_next(KeyInput& in, bool overdue, bool utf8, std::span<const KeySequence> terminal_keys,
                   std::uint16_t& key) {
    while (in.used > 0) {
        // A full buffer cannot wait for more: what it holds is decided now.
        const bool complete = overdue || in.used == in.buffer.size();
        const DecodedKey d = decode_key({in.buffer.data(), in.used}, complete, utf8, terminal_keys, &in.state);
        if (d.length == 0) return 0;
        std::memmove(in.buffer.data(), in.buffer.data() + d.length, in.used - d.length);
        in.used -= d.length;
        if (d.cursor_reply != NO_CURSOR_REPLY) in.cursor_reply = d.cursor_reply;
        if (d.key == NOT_A_KEY) continue;
        key = d.key;
        return 1;
    }
    // A pause ends a string or sequence: what is typed after it is keys.
    if (overdue) in.state = {};
    return 0;
}

bool key_input_inside(const KeyInput& in) { return in.state.inside != DecoderState::Inside::NOTHING; }

}  // namespace casepad
