#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/text.h"

namespace casepad {

namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t BEL = 0x07;
constexpr std::uint8_t CAN = 0x18;
constexpr std::uint8_t SUB = 0x1A;
// Longer than any key sequence a terminal sends; past it we stop waiting.
constexpr std::size_t MAX_SEQUENCE = 32;

using Bytes = std::span<const std::uint8_t>;

DecodedKey wait_for_more(std::size_t have, bool complete) {
    return complete ? DecodedKey{have, kb::UNKNOWN} : DecodedKey{0, 0};
}

bool is_parameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
// rxvt ends its shifted keys with '$', which is an intermediate byte in ECMA-48.
bool is_final(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || b == '$'; }

struct Parameters {
    bool valid = true;
    int count = 0;
    int first = 1;     // key number, 1 when left out
    int modifier = 1;  // xterm modifier: 1 none, 5 Ctrl
};

// "n" or "n;m", digits only; private markers and sub-parameters are not keys.
Parameters parse_parameters(Bytes params) {
    Parameters p;
    std::array<int, 2> values{-1, -1};
    int index = 0;
    for (const std::uint8_t b : params) {
        if (b == ';') {
            if (++index >= 2) p.valid = false;
            continue;
        }
        if (b < '0' || b > '9' || index >= 2) {
            p.valid = false;
            continue;
        }
        int& v = values[static_cast<std::size_t>(index)];
        if (v < 0) v = 0;
        // Held once past any key number, so a long run of digits cannot overflow.
        if (v <= 999) v = v * 10 + (b - '0');
        if (v > 999) p.valid = false;
    }
    p.count = params.empty() ? 0 : index + 1;
    if (values[0] >= 0) p.first = values[0];
    if (values[1] >= 0) p.modifier = values[1];
    return p;
}

std::uint16_t arrow_key(std::uint8_t final, int modifier) {
    if (modifier == 5) {
        if (final == 'D') return kb::CTRL_LEFT;
        if (final == 'C') return kb::CTRL_RIGHT;
        return kb::UNKNOWN;
    }
    if (modifier != 1) return kb::UNKNOWN;
    switch (final) {
        case 'A': return kb::UP;
        case 'B': return kb::DOWN;
        case 'C': return kb::RIGHT;
        case 'D': return kb::LEFT;
        default: return kb::UNKNOWN;
    }
}

// ESC [ params final
std::uint16_t csi_key(Bytes params, std::uint8_t final) {
    // clang-format off
    switch (final) {
        // Replies to queries (cursor position, status, window size, device
        // attributes, modes) and focus reports: no key was pressed.
        case 'R': case 'n': case 't': case 'c': case 'y': case 'I': case 'O':
            return NOT_A_KEY;
        default:
            break;
    }
    // clang-format on
    Parameters p = parse_parameters(params);
    if (!p.valid) return kb::UNKNOWN;
    // The marks around a bracketed paste.
    if (final == '~' && p.count == 1 && (p.first == 200 || p.first == 201)) return NOT_A_KEY;
    // Older xterms and rxvt put the Ctrl modifier first: ESC [ 5 D.
    if (p.count == 1 && p.first == 5 && (final == 'C' || final == 'D')) return arrow_key(final, 5);
    switch (final) {
        case 'A':
        case 'B':
        case 'C':
        case 'D': return p.first == 1 ? arrow_key(final, p.modifier) : kb::UNKNOWN;
        case 'H': return p.first == 1 && p.modifier == 1 ? kb::HOME : kb::UNKNOWN;
        case 'F': return p.first == 1 && p.modifier == 1 ? kb::END : kb::UNKNOWN;
        case '~': break;
        default: return kb::UNKNOWN;
    }
    if (p.modifier != 1) return kb::UNKNOWN;
    // clang-format off
    switch (p.first) {
        case 1: case 7: return kb::HOME;  // 7 and 8: rxvt
        case 2: return kb::INSERT;
        case 3: return kb::DELETE;
        case 4: case 8: return kb::END;
        case 5: return kb::PAGE_UP;
        case 6: return kb::PAGE_DOWN;
        case 11: case 12: case 13: case 14: case 15: return kb::function_key(p.first - 10);
        case 17: case 18: case 19: case 20: case 21: return kb::function_key(p.first - 11);
        default: return kb::UNKNOWN;
    }
    // clang-format on
}

// ESC O params final
std::uint16_t ss3_key(Bytes params, std::uint8_t final) {
    const Parameters p = parse_parameters(params);
    if (!p.valid) return kb::UNKNOWN;
    // A lone digit here is the modifier (ESC O 5 D), not a key number.
    const int modifier = p.count == 1 ? p.first : p.modifier;
    if (p.count > 1 && p.first != 1) return kb::UNKNOWN;
    if (final >= 'A' && final <= 'D') return arrow_key(final, modifier);
    if (modifier != 1) return kb::UNKNOWN;
    // clang-format off
    switch (final) {
        case 'H': return kb::HOME;
        case 'F': return kb::END;
        case 'P': case 'Q': case 'R': case 'S': return kb::function_key(final - 'P' + 1);
        case 'M': return kb::ENTER;  // keypad Enter
        case 'd': return kb::CTRL_LEFT;  // rxvt
        case 'c': return kb::CTRL_RIGHT;
        default: return kb::UNKNOWN;
    }
    // clang-format on
}

// A C1 control: one byte 0x80-0x9F outside UTF-8, U+0080-U+009F (C2 80 ..
// C2 9F) in it.  `kind` is the final byte of its 7-bit form, ESC kind.
struct C1 {
    std::uint8_t kind = 0;
    std::size_t length = 0;  // 0: no C1 control at that place
};

C1 c1_at(Bytes in, std::size_t i, bool utf8) {
    const auto control = [](std::uint8_t b) { return b >= 0x80 && b <= 0x9F; };
    if (i >= in.size()) return {};
    if (!utf8) return control(in[i]) ? C1{static_cast<std::uint8_t>(in[i] - 0x40), 1} : C1{};
    if (in[i] == 0xC2 && i + 1 < in.size() && control(in[i + 1])) {
        return {static_cast<std::uint8_t>(in[i + 1] - 0x40), 2};
    }
    return {};
}

// A control sequence from `start` (just past its introducer) up to its final
// byte, however long: what does not fit the input is swallowed as it comes.
DecodedKey decode_sequence(Bytes in, std::size_t start, bool complete, bool csi, DecoderState& state) {
    // Private markers (< = > ?) start replies and mouse reports, never keys;
    // in them '$' is an intermediate byte, not rxvt's final.
    const bool marked = csi && start < in.size() && in[start] >= '<' && in[start] <= '?';
    std::size_t i = start;
    while (i < in.size() && is_parameter(in[i])) ++i;
    while (i < in.size() && is_intermediate(in[i]) && (marked || in[i] != '$')) ++i;
    if (i == in.size()) {
        if (i < MAX_SEQUENCE) return wait_for_more(in.size(), complete);
        // Too long for a key: swallowed up to its final byte as it comes.
        state.inside = DecoderState::Inside::SEQUENCE;
        return {i, NOT_A_KEY};
    }
    // A byte that cannot end a sequence ends it unfinished; it starts the next key.
    if (!is_final(in[i])) return {i, i >= MAX_SEQUENCE || marked ? NOT_A_KEY : kb::UNKNOWN};
    if (i >= MAX_SEQUENCE || marked) return {i + 1, NOT_A_KEY};
    const Bytes params = in.subspan(start, i - start);
    return {i + 1, csi ? csi_key(params, in[i]) : ss3_key(params, in[i])};
}

// The rest of an over-long control sequence from an earlier read.
std::size_t sequence_rest(Bytes in, DecoderState& state) {
    std::size_t i = 0;
    while (i < in.size() && (is_parameter(in[i]) || is_intermediate(in[i]))) ++i;
    if (i == in.size()) return i;
    state = {};
    return in[i] >= 0x40 && in[i] <= 0x7E ? i + 1 : i;
}

// The body of a control string (OSC, DCS, APC, PM, SOS) from `at` on, kept
// nowhere, however long.
struct Swallowed {
    std::size_t length;  // bytes of `in` that belong to the string, its end included
    bool open;           // it goes on past the input
};

Swallowed string_body(Bytes in, std::size_t at, bool complete, bool utf8) {
    for (std::size_t i = at; i < in.size(); ++i) {
        const std::uint8_t b = in[i];
        // BEL and ST end it; CAN and SUB cancel it.
        if (b == BEL || b == CAN || b == SUB) return {i + 1, false};
        if (b == ESC) {
            if (i + 1 < in.size()) return {in[i + 1] == '\\' ? i + 2 : i, false};
            // Perhaps the start of ST: decided with the next byte, or as a
            // lone Escape once the wait is over.
            return {i, i > at || !complete};
        }
        // ST in eight bits ends it; any other C1 control begins something else.
        const C1 control = c1_at(in, i, utf8);
        if (control.length > 0) return {control.kind == '\\' ? i + control.length : i, false};
        if (utf8 && b == 0xC2 && i + 1 == in.size()) return {i, i > at || !complete};
        // Any other control byte is a key pressed (Enter, Backspace, ...):
        // the string was cut off before it.
        if (b < 0x20 || b == 0x7F) return {i, false};
    }
    return {in.size(), true};
}

// The replies to the cursor-shape query; '#' stands for the number 0-6.
struct ReplyForm {
    std::string_view bytes;
    bool shape;
};
constexpr std::array<ReplyForm, 2> cursor_replies{{{"\033P1$r# q\033\\", true}, {"\033P0$r\033\\", false}}};

enum class ReplyMatch : std::uint8_t { NONE, START, WHOLE };

ReplyMatch match_reply(Bytes in, std::string_view form) {
    const std::size_t n = std::min(in.size(), form.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool same = form[i] == '#' ? in[i] >= '0' && in[i] <= '6' : in[i] == static_cast<std::uint8_t>(form[i]);
        if (!same) return ReplyMatch::NONE;
    }
    return n == form.size() ? ReplyMatch::WHOLE : ReplyMatch::START;
}

// A control string whose introducer ends before `at`.
DecodedKey decode_string(Bytes in, std::size_t at, bool complete, bool utf8, DecoderState& state) {
    if (at == 2 && in[0] == ESC && in[1] == 'P') {
        for (const ReplyForm& form : cursor_replies) {
            const ReplyMatch m = match_reply(in, form.bytes);
            if (m == ReplyMatch::WHOLE) {
                const std::int8_t reply = form.shape ? static_cast<std::int8_t>(in[5] - '0') : CURSOR_REPLY_REFUSED;
                return {form.bytes.size(), NOT_A_KEY, reply};
            }
            // A reply split between two reads is not swallowed half.
            if (m == ReplyMatch::START && !complete) return {0, 0};
        }
    }
    // Alt with ] P _ ^ X when nothing follows at once; a terminal's string
    // comes in one piece.
    if (in.size() == at) return wait_for_more(at, complete);
    const Swallowed s = string_body(in, at, complete, utf8);
    if (s.open) state.inside = DecoderState::Inside::STRING;
    return {s.length, NOT_A_KEY};
}

DecodedKey decode_csi(Bytes in, std::size_t at, bool complete, DecoderState& state) {
    if (in.size() == at) return wait_for_more(at, complete);
    if (in[at] == '[') {
        // Linux console: ESC [ [ A .. E are F1 .. F5.
        if (in.size() == at + 1) return wait_for_more(at + 1, complete);
        const std::uint8_t k = in[at + 1];
        return {at + 2, k >= 'A' && k <= 'E' ? kb::function_key(k - 'A' + 1) : kb::UNKNOWN};
    }
    if (in[at] == 'M') {
        // X10 mouse report: three raw bytes follow.
        if (in.size() < at + 4) return wait_for_more(in.size(), complete);
        return {at + 4, NOT_A_KEY};
    }
    return decode_sequence(in, at, complete, true, state);
}

// What an introducer (ESC kind, or its C1 control) that ends before `at`
// begins: a control sequence, a control string, or a key of its own.
DecodedKey decode_introduced(Bytes in, std::uint8_t kind, std::size_t at, bool complete, bool utf8,
                             DecoderState& state) {
    // clang-format off
    switch (kind) {
        case '[':
            return decode_csi(in, at, complete, state);
        case 'O':
            if (in.size() == at) return wait_for_more(at, complete);
            return decode_sequence(in, at, complete, false, state);
        case ']': case 'P': case '_': case '^': case 'X':
            return decode_string(in, at, complete, utf8, state);
        default:
            return {at, kb::UNKNOWN};
    }
    // clang-format on
}

// Called for a lead byte of 0x80 or more.
DecodedKey decode_utf8(Bytes in, bool complete) {
    const Utf8Step step = utf8_step(std::string_view(reinterpret_cast<const char*>(in.data()), in.size()));
    if (step.status == Utf8Status::INCOMPLETE) return wait_for_more(in.size(), complete);
    if (step.status == Utf8Status::INVALID) return {step.length, kb::UNKNOWN};
    const int byte = cp437_from_unicode(step.code);
    return {step.length, byte < 0 ? kb::UNKNOWN : kb::for_char(static_cast<unsigned char>(byte))};
}

// The longest terminal sequence that the input starts with; length 0 when
// none matches yet but one might once more bytes arrive.
DecodedKey match_terminal_key(Bytes in, bool complete, std::span<const KeySequence> keys, bool& may_follow) {
    DecodedKey best{0, 0};
    may_follow = false;
    for (const KeySequence& k : keys) {
        if (k.bytes.size() < 2 || static_cast<std::uint8_t>(k.bytes[0]) != ESC) continue;
        const std::size_t n = std::min(k.bytes.size(), in.size());
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i) same = static_cast<std::uint8_t>(k.bytes[i]) == in[i];
        if (!same) continue;
        if (k.bytes.size() <= in.size()) {
            if (k.bytes.size() > best.length) best = {k.bytes.size(), k.key};
        } else if (!complete) {
            may_follow = true;
        }
    }
    return best;
}

DecodedKey decode_escape(Bytes in, bool complete, bool utf8, std::span<const KeySequence> keys, DecoderState& state) {
    bool may_follow = false;
    const DecodedKey own = match_terminal_key(in, complete, keys, may_follow);
    if (may_follow) return {0, 0};
    if (own.length > 0) return own;
    if (in.size() == 1) return complete ? DecodedKey{1, kb::ESCAPE} : DecodedKey{0, 0};
    const std::uint8_t kind = in[1];
    if (kind == '[' || kind == 'O' || kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
        return decode_introduced(in, kind, 2, complete, utf8, state);
    }
    if (kind == ESC) {
        // Escape pressed twice, or Alt with a key sequence (rxvt: ESC ESC [ A).
        if (in.size() == 2) return complete ? DecodedKey{1, kb::ESCAPE} : DecodedKey{0, 0};
        if (in[2] != '[' && in[2] != 'O') return {1, kb::ESCAPE};
        const DecodedKey rest = decode_escape(in.subspan(1), complete, utf8, {}, state);
        if (rest.length == 0) return rest;
        return {rest.length + 1, rest.key == NOT_A_KEY ? NOT_A_KEY : kb::UNKNOWN};
    }
    // An Escape before a C1 control is alone: the control begins what it begins.
    if (c1_at(in, 1, utf8).length > 0) return {1, kb::ESCAPE};
    // Alt with a character: the whole character goes.
    if (in[1] >= 0x80 && utf8) {
        const DecodedKey ch = decode_utf8(in.subspan(1), complete);
        return ch.length == 0 ? ch : DecodedKey{ch.length + 1, kb::UNKNOWN};
    }
    return {2, kb::UNKNOWN};
}

}  // namespace

DecodedKey decode_key(std::span<const std::uint8_t> input, bool complete, bool utf8,
                      std::span<const KeySequence> terminal_keys, DecoderState* state) {
    if (input.empty()) return {0, 0};
    DecoderState none;
    DecoderState& carried = state != nullptr ? *state : none;
    if (carried.inside == DecoderState::Inside::STRING) {
        const Swallowed s = string_body(input, 0, complete, utf8);
        // Length 0: waits for what follows its Escape.
        if (s.open) return {s.length, NOT_A_KEY};
        carried = {};
        if (s.length > 0) return {s.length, NOT_A_KEY};
    } else if (carried.inside == DecoderState::Inside::SEQUENCE) {
        const std::size_t n = sequence_rest(input, carried);
        if (n > 0) return {n, NOT_A_KEY};
    }
    const std::uint8_t first = input[0];
    if (first == ESC) return decode_escape(input, complete, utf8, terminal_keys, carried);
    if (first < 0x80) return {1, kb::for_char(first)};
    if (const C1 control = c1_at(input, 0, utf8); control.length > 0) {
        return decode_introduced(input, control.kind, control.length, complete, utf8, carried);
    }
    if (!utf8) return {1, kb::UNKNOWN};
    return decode_utf8(input, complete);
}

}  // namespace casepad
