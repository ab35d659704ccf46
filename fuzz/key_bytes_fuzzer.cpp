// Terminal bytes into key words, and through the same input path into the
// line editor.  After every step it checks what must always hold.
//
// Input: a header byte, then the bytes.
//   header bit 0    the locale is UTF-8
//   header bits 1-3 bytes per read (1, 2, 3, 7, 16, 64, 255, 256)
//   header bit 4    a read's keys are taken as the wait for the rest runs out
//   header bits 5-6 the field: 0 text, 1 whole number, 2 decimal, 3 text in insert mode
//   header bit 7    the bytes are a script of pieces (see below) rather than raw
//
// Raw bytes check the decoder alone (progress, only key words that exist)
// and the field's own rules (no control codes, only digits in a number).
// A script is built of pieces, each a kind byte and its length and text:
// typed characters, terminal replies, control strings (also far longer than
// the input buffer, also with C1 introducers) and over-long control
// sequences of arbitrary contents.  The field must then hold exactly the
// typed characters: nothing of a reply may reach it; the last cursor-shape
// reply among the pieces is the one the input path reports.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/key_source.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "platform/screen_model.h"
#include "screen/screen.h"
#include "shell/notebook.h"
#include "support/fakes.h"
#include "terminal/input_buffer.h"
#include "terminal/key_decoder.h"

namespace {

using namespace casepad;

constexpr std::int16_t FIELD_WIDTH = 40;
constexpr std::array<std::size_t, 8> READ_SIZES{1, 2, 3, 7, 16, 64, 255, 256};
// clang-format off
constexpr std::array<std::uint16_t, 17> EXTENDED_KEYS{
    kb::UP,     kb::DOWN,     kb::LEFT,      kb::RIGHT,      kb::HOME,  kb::END,
    kb::INSERT, kb::DELETE,   kb::PAGE_UP,   kb::PAGE_DOWN,  kb::CTRL_LEFT, kb::CTRL_RIGHT,
    kb::UNKNOWN, kb::F1,      0x3C00,        0x3D00,         0x3E00};

[[noreturn]] void finding(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "\n*** key_bytes_fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

// A key word the keyboard layer can give: a character's (ASCII with its scan
// code, or a code page 437 byte alone) or one of the extended keys.
bool is_key_word(std::uint16_t key) {
    const auto low = static_cast<unsigned char>(key & 0xFF);
    if (low != 0) return low >= 128 ? key == low : key == kb::for_char(low) || key == kb::CTRL_C;
    if (key == kb::for_char(0)) return true;  // Ctrl+@
    if (key >= kb::F1 && key <= 0x4400) return true;
    return std::find(EXTENDED_KEYS.begin(), EXTENDED_KEYS.end(), key) != EXTENDED_KEYS.end();
}

// ---- Building a script ----------------------------------------------------

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool done() const { return at >= size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }
};
// clang-format on

// Text that cannot end a control string early: printable, no Escape.
std::string string_body(Reader& r, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n && !r.done(); ++i) s.push_back(static_cast<char>(0x20 + r.next() % 95));
    return s;
}

std::string number(Reader& r) { return std::to_string(r.next() * 1000003u % 100000u); }

struct Script {
    std::string bytes;
    std::string typed;  // what the field must hold at the end
    std::int8_t cursor_reply = NO_CURSOR_REPLY;
};

// The cursor-shape reply a DCS piece is, as the terminal would send it.
std::int8_t cursor_reply_of(const std::string& body) {
    if (body == "0$r") return CURSOR_REPLY_REFUSED;
    const bool shape = body.size() == 6 && body.starts_with("1$r") && body.ends_with(" q");
    return shape && body[3] >= '0' && body[3] <= '6' ? static_cast<std::int8_t>(body[3] - '0') : NO_CURSOR_REPLY;
}

// A C1 control as the terminal sends it: one byte outside UTF-8, its
// character's two bytes in it.
std::string c1(std::uint8_t code, bool utf8) {
    return utf8 ? std::string{'\xc2', static_cast<char>(code)} : std::string(1, static_cast<char>(code));
}

Script build_script(Reader& r, std::size_t room, bool utf8) {
    Script s;
    while (!r.done()) {
        const std::uint8_t kind = r.next() % 12;
        const std::size_t n = r.next() % 64 + 1;
        switch (kind) {
            case 0:
            case 1: {  // typed characters; no digits lost to the width
                for (std::size_t i = 0; i < n && !r.done(); ++i) {
                    const char c = static_cast<char>('0' + r.next() % 10);
                    s.bytes.push_back(c);
                    if (s.typed.size() < room) s.typed.push_back(c);
                }
                break;
            }
            case 2: s.bytes += "\x1b]" + string_body(r, n) + (r.next() & 1 ? "\x07" : "\x1b\\"); break;
            case 3: {  // a DCS string, every fourth a cursor-shape reply
                const std::uint8_t pick = r.next();
                const std::string body = pick % 4 != 0 ? string_body(r, n)
                                         : pick % 32 == 0
                                             ? std::string("0$r")
                                             : "1$r" + std::string(1, static_cast<char>('0' + pick % 7)) + " q";
                s.bytes += "\x1bP" + body + "\x1b\\";
                if (const std::int8_t reply = cursor_reply_of(body); reply != NO_CURSOR_REPLY) s.cursor_reply = reply;
                break;
            }
            case 4: {
                const char intro[] = {'_', '^', 'X'};
                s.bytes += std::string("\x1b") + intro[r.next() % 3] + string_body(r, n) + "\x1b\\";
                break;
            }
            case 5: s.bytes += "\x1b[" + number(r) + ";" + number(r) + "R"; break;
            case 6: s.bytes += "\x1b[?" + number(r) + ";" + number(r) + (r.next() & 1 ? "c" : "$y"); break;
            case 7:
                s.bytes += "\x1b[<" + number(r) + ";" + number(r) + ";" + number(r) + (r.next() & 1 ? "M" : "m");
                break;
            case 8: {  // a control sequence too long to be a key
                std::string params;
                for (std::size_t i = 0; i < n + 32 && !r.done(); ++i) {
                    params.push_back(static_cast<char>(0x30 + r.next() % 16));
                }
                s.bytes += "\x1b[" + params + static_cast<char>(0x40 + r.next() % 63);
                break;
            }
            case 9: {  // a string far longer than the input buffer
                const char intro[] = {']', 'P', '_', '^', 'X'};
                s.bytes += std::string("\x1b") + intro[r.next() % 5] + std::string(n * 80, 'a') + "\x1b\\";
                break;
            }
            case 10: {  // C1 introducers: DCS, SOS, CSI, OSC, PM, APC
                const std::uint8_t intro[] = {0x90, 0x98, 0x9B, 0x9D, 0x9E, 0x9F};
                const std::uint8_t code = intro[r.next() % 6];
                if (code == 0x9B) {
                    s.bytes += c1(code, utf8) + number(r) + ";" + number(r) + "R";
                } else {
                    s.bytes += c1(code, utf8) + string_body(r, n) + (r.next() & 1 ? c1(0x9C, utf8) : "\x1b\\");
                }
                break;
            }
            default:  // keys that leave the field alone
                s.bytes += "\x1b[" + std::to_string(30 + r.next() % 60) + (r.next() & 1 ? "~" : ";5A");
                break;
        }
    }
    return s;
}

// ---- The input path -------------------------------------------------------

// The terminal's keyboard without the terminal: reads of a fixed size into
// the same input buffer, decoded the same way.
struct ByteKeys final : KeySource {
    std::string_view bytes;
    std::size_t read_size = 1;
    bool utf8 = true;
    bool overdue_each_read = false;
    KeyInput input;
    unsigned escapes = 0;

    std::uint16_t next_key() override {
        std::uint16_t key = 0;
        for (;;) {
            const bool overdue = bytes.empty() || overdue_each_read;
            if (key_input_next(input, overdue, utf8, {}, key) == 1) {
                if (!is_key_word(key)) finding("not a key word", std::to_string(key));
                return key;
            }
            if (overdue && input.used > 0) finding("bytes left undecided after the wait");
            // Then Enter ends the field, and Escape whatever asks again.
            if (bytes.empty()) return escapes++ == 0 ? kb::ENTER : kb::ESCAPE;
            const std::span<std::uint8_t> room = key_input_room(input);
            if (room.empty()) finding("the input buffer is full and nothing is decided");
            const std::size_t n = std::min({read_size, room.size(), bytes.size()});
            std::memcpy(room.data(), bytes.data(), n);
            key_input_added(input, n);
            bytes.remove_prefix(n);
        }
    }
};

// The decoder alone over the whole input at once, without a state.
void check_decoder_alone(std::span<const std::uint8_t> in, bool utf8) {
    while (!in.empty()) {
        const DecodedKey d = decode_key(in, true, utf8);
        if (d.length == 0 || d.length > in.size()) finding("the decoder made no progress on a complete input");
        if (d.key != NOT_A_KEY && !is_key_word(d.key)) finding("not a key word", std::to_string(d.key));
        in = in.subspan(d.length);
    }
}

void check_field(const char* text, std::int16_t input_type) {
    const std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(FIELD_WIDTH)) finding("field longer than its width");
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 126) finding("control code or high byte in the field", text);
        if (input_type == INPUT_WHOLE_NUMBER && (c < '0' || c > '9')) finding("not a digit in a whole number", text);
        if (input_type == INPUT_DECIMAL && (c < '0' || c > '9') && c != '.') finding("not a number", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t header = data[0];
    const bool utf8 = (header & 1) != 0;
    const std::int16_t field_kind = static_cast<std::int16_t>((header >> 5) & 3);
    const std::int16_t input_type = field_kind == 3 ? INPUT_ANY : field_kind;

    Script script;
    if (header & 0x80) {
        Reader r{data + 1, size - 1};
        script = build_script(r, static_cast<std::size_t>(FIELD_WIDTH), utf8);
    } else {
        script.bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        check_decoder_alone({data + 1, size - 1}, utf8);
    }

    test::reset_program_state();
    ByteKeys keys;
    keys.bytes = script.bytes;
    keys.read_size = READ_SIZES[(header >> 1) & 7];
    keys.utf8 = utf8;
    // A script's pieces come whole from the terminal: no wait runs out inside one.
    keys.overdue_each_read = (header & 0x10) != 0 && (header & 0x80) == 0;
    install_machine({.keys = &keys});
    set_insert_mode(field_kind == 3 ? 1 : 0);

    std::array<char, FIELD_WIDTH + 1> text{};
    move_cursor(5, 9);
    edit_field(text.data(), FIELD_WIDTH, input_type, "", "");
    check_field(text.data(), input_type);
    // Enter ends the edit only after every byte was read (a script has no
    // Enter of its own), so the field holds all that was typed.
    if ((header & 0x80) && script.typed != text.data()) {
        finding("the field is not what was typed", std::string(text.data()) + " | " + script.typed);
    }
    if ((header & 0x80) && keys.input.cursor_reply != script.cursor_reply) {
        finding("not the last cursor-shape reply", std::to_string(keys.input.cursor_reply));
    }

    install_machine({});
    test::reset_program_state();
    return 0;
}
