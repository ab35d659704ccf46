// The numbered pop-up menu: a bar moved with Up and Down, or the item's
// number typed into a small field; every menu of the program is one call.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/keys.h"
#include "platform/screen_model.h"
#include "screen/screen.h"

namespace casepad {

namespace {

// Up and Down end the field, so that they move the bar.
constexpr const char MENU_END_SCANS[] = {static_cast<char>(kb::scan_code(kb::UP)),
                                         static_cast<char>(kb::scan_code(kb::DOWN)), '\0'};

std::int16_t digits_of(std::int16_t count) {
    std::int16_t width = 1;
    for (std::int16_t w = count; w >= 10; w = static_cast<std::int16_t>(w / 10)) ++width;
    return width;
}

// The field holds digits only; an empty text reads as 0.
long entry_value(const char* text) {
    long n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + (*text - '0');
    return n;
}

void write_title(const char* title, std::int16_t top, std::int16_t left, std::int16_t right) {
    std::uint16_t vp_top = 0, vp_left = 0, vp_bottom = 0, vp_right = 0;
    get_viewport(vp_top, vp_left, vp_bottom, vp_right);
    const int inner_width = vp_right - vp_left + 1;
    const auto length = static_cast<int>(std::strlen(title));
    const int offset = length > inner_width ? 0 : (inner_width - length) / 2;
    // A title wider than the window is cut at its right frame: cells beyond
    // the window are not saved, so closing could not put them back.
    const int room = right - left + 1 - offset;
    move_cursor(top, static_cast<std::int16_t>(left + offset));
    console_write(std::string_view(title, static_cast<std::size_t>(length < room ? length : room)));
    console_putc('\n');
}

// Re-colours the current item's row of the interior, all but its last column.
void paint_bar(std::int16_t current, std::uint8_t attr) {
    std::uint16_t vp_top = 0, vp_left = 0, vp_bottom = 0, vp_right = 0;
    get_viewport(vp_top, vp_left, vp_bottom, vp_right);
    window_goto(current, 0);
    highlight(attr, static_cast<std::int16_t>(vp_right - vp_left));
}

}  // namespace

std::int16_t choose_from_list(std::int16_t count, std::int16_t default_choice, std::int16_t top,
                              std::int16_t left, std::int16_t bottom, std::int16_t right,
                              std::span<const char* const> items) {
    if (open_window(top, left, bottom, right, double_box) == nullptr) return MENU_NO_WINDOW;
    const std::int16_t saved_insert_mode = insert_mode;
    insert_mode = 0;

    const std::int16_t field_width = digits_of(count);
    write_title(items[0], top, left, right);
    for (std::int16_t i = 1; i <= count; ++i) {
        window_goto(i, 1);
        console_printf(" %2d  %s", i, items[static_cast<std::size_t>(i)]);
    }

    std::int16_t current = default_choice;
    char entry[7];  // a 16-bit number in decimal and its terminator
    for (;;) {
        paint_bar(current, ATTR_REVERSE);
        std::snprintf(entry, sizeof entry, "%d", current);
        window_goto(static_cast<std::int16_t>(count + 2), 1);
        console_write("Number of Choice");
        const std::uint16_t key = edit_field(entry, field_width, INPUT_WHOLE_NUMBER, MENU_END_SCANS, "");
        paint_bar(current, ATTR_NORMAL);

        const std::uint8_t code = kb::character(key);
        if (code == 0) {
            const std::uint8_t scan = kb::scan_code(key);
            if (scan == kb::scan_code(kb::UP)) --current;
            if (scan == kb::scan_code(kb::DOWN)) ++current;
            if (current < 1) current = count;
            if (current > count) current = 1;
        } else if (code == kb::character(kb::ENTER)) {
            const long n = entry_value(entry);
            if (n >= 1 && n <= count) {
                current = static_cast<std::int16_t>(n);
                break;
            }
        } else if (code == kb::character(kb::ESCAPE)) {
            current = MENU_ESCAPE;
            break;
        }
    }

    close_window();
    insert_mode = saved_insert_mode;
    return current;
}

}  // namespace casepad
