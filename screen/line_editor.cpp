// The one-line field editor behind every typed entry: number prompts, the
// menus' choice field and the file-name dialogue.
#include <array>
#include <cstring>

#include "platform/keys.h"
#include "platform/screen_model.h"
#include "platform/text.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"

namespace casepad {

std::int16_t insert_mode() { return screen_state().insert_mode; }
void set_insert_mode(std::int16_t mode) { screen_state().insert_mode = mode; }

namespace {

constexpr std::uint8_t SHADE = 177;
constexpr std::uint8_t FIELD_ATTR = ATTR_REVERSE;
constexpr std::size_t COPY_LIMIT = 80;  // longest initial text that Ctrl+Right can bring back

constexpr const char* MSG_WHOLE = " Enter a positive whole number without commas.";
constexpr const char* MSG_ONE_POINT = " Only one decimal point in a number.";
constexpr const char* MSG_DECIMAL = " Enter a positive number without commas.";

// A byte in a zero-terminated list.  Zero is never a member: an extended
// key's ASCII byte or an unknown scan code must not match the terminator.
bool in_list(const char* list, std::uint8_t code) {
    if (list == nullptr || code == 0) return false;
    for (; *list != '\0'; ++list) {
        if (static_cast<std::uint8_t>(*list) == code) return true;
    }
    return false;
}

struct Field {
    char* text;
    std::int16_t width;
    std::int16_t start_row;
    std::int16_t start_col;
    std::int16_t length;
    std::int16_t pos;
};

void cursor_to(const Field& f, std::int16_t offset) {
    move_cursor(f.start_row, static_cast<std::int16_t>(f.start_col + offset));
}

void paint_bar(const Field& f) {
    cursor_to(f, 0);
    put_char_attr(SHADE, FIELD_ATTR, f.width);
}

// Bar and text again, then the cursor back on the edit position.
void redraw(const Field& f) {
    paint_bar(f);
    console_write(f.text);
    cursor_to(f, f.pos);
}

void remove_at(Field& f, std::int16_t at) {
    std::memmove(f.text + at, f.text + at + 1, static_cast<std::size_t>(f.length - at));
    --f.length;
}

// The complaint for a character the input type refuses, or nullptr.
const char* refusal(const Field& f, std::uint8_t c, std::int16_t input_type) {
    if (ascii_digit(static_cast<char>(c))) return nullptr;
    if (input_type == INPUT_WHOLE_NUMBER) return MSG_WHOLE;
    if (input_type == INPUT_DECIMAL) {
        if (c != '.') return MSG_DECIMAL;
        if (std::strchr(f.text, '.') != nullptr) return MSG_ONE_POINT;
    }
    return nullptr;
}

void enter_char(Field& f, std::uint8_t c) {
    if (f.length >= f.width && (insert_mode() != 0 || f.pos == f.length)) {
        beep(1);  // overtyping inside a full field is the only way in
        return;
    }
    if (insert_mode() == 1 && f.pos < f.length) {
        std::memmove(f.text + f.pos + 1, f.text + f.pos, static_cast<std::size_t>(f.length - f.pos + 1));
        ++f.length;
        f.text[f.pos] = static_cast<char>(c);
        ++f.pos;
        redraw(f);
        return;
    }
    console_putc(c);
    f.text[f.pos] = static_cast<char>(c);
    ++f.pos;
    if (f.pos > f.length) {
        f.length = f.pos;
        f.text[f.length] = '\0';
    }
}

struct EditEnd {
    std::uint16_t key;  // the key word read last
    std::uint8_t code;  // 13 or 27
    std::int16_t length;
};

// The text as the edit began, which Ctrl+Right brings back; none when it
// is longer than COPY_LIMIT.
struct InitialText {
    std::array<char, COPY_LIMIT + 1> text{};
    bool kept = false;
};

// The field at the cursor, after a space: the shaded bar with the text on
// it, the cursor on its first cell.
Field open_field(char* text, std::int16_t width) {
    Field f{text, width, 0, 0, static_cast<std::int16_t>(std::strlen(text)), 0};
    console_putc(' ');
    f.start_row = cursor_row();
    f.start_col = cursor_col();
    put_char_attr(SHADE, FIELD_ATTR, width);
    console_write(text);
    cursor_to(f, 0);
    return f;
}

// An extended key: the cursor moves, the field is cleared or given its
// first text back, the insert mode changes, a character is deleted.
void apply_extended_key(Field& f, std::uint8_t scan, const InitialText& initial) {
    switch (scan) {
        case kb::scan_code(kb::LEFT):
            if (f.pos > 0) {
                cursor_back();
                --f.pos;
            }
            break;
        case kb::scan_code(kb::RIGHT):
            if (f.pos < f.length) {
                cursor_advance();
                ++f.pos;
            }
            break;
        case kb::scan_code(kb::CTRL_LEFT):
            paint_bar(f);
            f.length = 0;
            f.pos = 0;
            f.text[0] = '\0';
            break;
        case kb::scan_code(kb::CTRL_RIGHT):
            if (initial.kept) {
                std::memcpy(f.text, initial.text.data(), std::strlen(initial.text.data()) + 1);
                f.length = static_cast<std::int16_t>(std::strlen(f.text));
                f.pos = 0;
                redraw(f);
            }
            break;
        case kb::scan_code(kb::HOME):
            f.pos = 0;
            cursor_to(f, 0);
            break;
        case kb::scan_code(kb::END):
            f.pos = f.length;
            cursor_to(f, f.length);
            break;
        case kb::scan_code(kb::INSERT): set_insert_mode(insert_mode() == 1 ? 0 : 1); break;
        case kb::scan_code(kb::DELETE):
            if (f.pos < f.length) {
                remove_at(f, f.pos);
                redraw(f);
            }
            break;
        default: break;
    }
}

// Both variants: edit_number is this with no extra ending keys.
EditEnd run_edit(char* text, std::int16_t width, std::int16_t input_type, const char* end_scans,
                 const char* end_chars) {
    if (width < 0) width = 0;  // a negative width would write before the buffer
    text[width] = '\0';

    InitialText initial;
    initial.kept = std::strlen(text) <= COPY_LIMIT;
    if (initial.kept) std::memcpy(initial.text.data(), text, std::strlen(text) + 1);
    Field f = open_field(text, width);

    std::uint16_t key = 0;
    std::uint8_t code = 0;
    do {
        video_set_cursor_shape(insert_mode() == 1 ? CURSOR_BLOCK : CURSOR_UNDERLINE);
        key = read_key();
        code = kb::character(key);

        if (code == 0) {
            const std::uint8_t scan = kb::scan_code(key);
            apply_extended_key(f, scan, initial);
            if (in_list(end_scans, scan)) code = kb::character(kb::ENTER);
        }

        if (code == kb::character(kb::BACKSPACE) && f.length > 0 && f.pos > 0) {
            --f.pos;
            remove_at(f, f.pos);
            redraw(f);
        }

        if (in_list(end_chars, code)) code = kb::character(kb::ENTER);

        // Control codes, and 128..255 as a signed byte, go no further.
        if (static_cast<std::int8_t>(code) >= 32) {
            if (const char* message = refusal(f, code, input_type)) {
                show_message_line(0, message, ATTR_NORMAL, ATTR_NORMAL);
                beep(1);
            } else {
                enter_char(f, code);
            }
        }
    } while (code != kb::character(kb::ENTER) && code != kb::character(kb::ESCAPE));

    video_set_cursor_shape(CURSOR_HIDDEN);
    console_putc('\n');
    show_message_line(0, "", ATTR_NORMAL, ATTR_NORMAL);
    return EditEnd{key, code, f.length};
}

}  // namespace

std::int16_t edit_number(char* text, std::int16_t width, std::int16_t input_type) {
    const EditEnd end = run_edit(text, width, input_type, "", "");
    return end.code == kb::character(kb::ENTER) ? end.length : static_cast<std::int16_t>(-1);
}

std::uint16_t edit_field(char* text, std::int16_t width, std::int16_t input_type, const char* end_scans,
                         const char* end_chars) {
    return run_edit(text, width, input_type, end_scans, end_chars).key;
}

}  // namespace casepad
