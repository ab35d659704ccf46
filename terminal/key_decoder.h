// Terminal input bytes to BIOS key words: the escape sequences of xterm,
// tmux, rxvt and the Linux console, control codes, ASCII and UTF-8.
// A pure function over a byte buffer, so the terminal reads and this decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/keys.h"

namespace casepad {

// A key's byte sequence as the terminal's own description gives it.
struct KeySequence {
    std::string_view bytes;
    std::uint16_t key;
};

struct DecodedKey {
    // Bytes the key took from the input; 0 when the input is the start of a
    // sequence whose rest has not arrived yet.
    std::size_t length;
    std::uint16_t key;
};

// The first key of `input`.  `complete`: nothing more is coming for now
// (the short wait after an Escape is over), so a lone Escape is the Escape
// key and a cut-off sequence is an unknown key.  `utf8`: the locale's
// characters are UTF-8; otherwise bytes above 127 are unknown keys.
// `terminal_keys` are sequences that start with Escape, tried before the
// built-in ones.  An unknown sequence is taken whole and gives kb::UNKNOWN.
DecodedKey decode_key(std::span<const std::uint8_t> input, bool complete, bool utf8,
                      std::span<const KeySequence> terminal_keys = {});

}  // namespace casepad
