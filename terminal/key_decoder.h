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

// Bytes taken that are no key: terminal replies, control strings, mouse
// reports, control sequences too long to be a key.  Nothing sees them.
inline constexpr std::uint16_t NOT_A_KEY = 0;

// A reply to the cursor-shape query (DECRQSS for DECSCUSR): the DECSCUSR
// number 0-6 it reports, or one of these.
inline constexpr std::int8_t NO_CURSOR_REPLY = -1;
inline constexpr std::int8_t CURSOR_REPLY_REFUSED = -2;

struct DecodedKey {
    // Bytes the key took from the input; 0 when the input is the start of a
    // sequence whose rest has not arrived yet.
    std::size_t length;
    std::uint16_t key;
    // Set when the bytes taken (NOT_A_KEY) are such a reply.
    std::int8_t cursor_reply = NO_CURSOR_REPLY;
};

// What a control string (OSC, DCS, APC, PM, SOS) or an over-long control
// sequence still swallows when it goes on past the bytes read so far: of any
// length, none of it kept.  It ends at its terminator, a CAN or SUB, an
// Escape or C1 control that begins something else, a control byte that is a
// key (Enter), or a pause in the input (key_input_next).
struct DecoderState {
    enum class Inside : std::uint8_t { NOTHING, STRING, SEQUENCE };
    Inside inside = Inside::NOTHING;
};

// The first key of `input`.  `complete`: nothing more is coming for now
// (the short wait after an Escape is over), so a lone Escape is the Escape
// key and a cut-off sequence is an unknown key.  `utf8`: the locale's
// characters are UTF-8; otherwise bytes above 159 are unknown keys.  The C1
// controls (bytes 0x80-0x9F outside UTF-8, U+0080-U+009F in it) are taken
// as their 7-bit forms: CSI, SS3, DCS, OSC, SOS, PM and APC begin what ESC [,
// ESC O, ESC P, ESC ], ESC X, ESC ^ and ESC _ begin, ST ends a string.
// `terminal_keys` are sequences that start with Escape, tried before the
// built-in ones.  An unknown key sequence is taken whole and gives
// kb::UNKNOWN; what a terminal sends that is no key press gives NOT_A_KEY.
// The start of a cursor-shape reply waits for its rest unless `complete`.
// `state` carries a string or sequence that goes on past the input into the
// next call; without it such a one ends with the input.
DecodedKey decode_key(std::span<const std::uint8_t> input, bool complete, bool utf8,
                      std::span<const KeySequence> terminal_keys = {}, DecoderState* state = nullptr);

}  // namespace casepad
