// The numbered pop-up menu: a bar moved with Up and Down, or the item's
// number typed into a small field; every menu of the program is one call.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/keys.h"
#include "platform/screen_model.h"
#include "platform/text.h"
#include "screen/screen.h"

namespace casepad {

namespace {

// Up and Down end the field, so that they move the bar.
constexpr const char MENU_END_SCANS[] = {static_cast<char>(kb::scan_code(kb::UP)),
                                         static_cast<char>(kb::scan_code(kb::DOWN)), '\0'};

constexpr std::uint8_t ARROW_UP = 24;  // code page 437
constexpr std::uint8_t ARROW_DOWN = 25;

std::int16_t digits_of(std::int16_t count) {
    std::int16_t width = 1;
    for (std::int16_t w = count; w >= 10; w = static_cast<std::int16_t>(w / 10)) ++width;
    return width;
}

// The field holds digits only; an empty text reads as 0.
long entry_value(const char* text) {
    long n = 0;
    for (; ascii_digit(*text); ++text) n = n * 10 + (*text - '0');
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

// Re-colours the row of the current item, all but the interior's last column.
void paint_bar(std::int16_t row, std::uint8_t attr) {
    std::uint16_t vp_top = 0, vp_left = 0, vp_bottom = 0, vp_right = 0;
    get_viewport(vp_top, vp_left, vp_bottom, vp_right);
    window_goto(row, 0);
    highlight(attr, static_cast<std::int16_t>(vp_right - vp_left));
}

// The items that fit, from first on; each row blanked to the interior's
// last column but one, so that a shorter item leaves nothing behind.  Arrows
// in the right frame tell of items above and below.
void show_items(std::span<const char* const> items, std::int16_t count, std::int16_t first, std::int16_t shown,
                std::int16_t top, std::int16_t right) {
    std::uint16_t vp_top = 0, vp_left = 0, vp_bottom = 0, vp_right = 0;
    get_viewport(vp_top, vp_left, vp_bottom, vp_right);
    const int width = vp_right - vp_left;
    for (std::int16_t row = 1; row <= shown; ++row) {
        const std::int16_t item = static_cast<std::int16_t>(first + row - 1);
        window_goto(row, 1);
        put_char_attr(' ', ATTR_NORMAL, static_cast<std::int16_t>(width - 1));
        console_printf(" %2d  %s", item, items[static_cast<std::size_t>(item)]);
    }
    const std::int16_t first_row = static_cast<std::int16_t>(top + 2);
    const std::int16_t last_row = static_cast<std::int16_t>(top + 1 + shown);
    move_cursor(first_row, right);
    put_char_attr(first > 1 ? ARROW_UP : double_box[3], ATTR_NORMAL, 1);
    move_cursor(last_row, right);
    put_char_attr(first + shown <= count ? ARROW_DOWN : double_box[3], ATTR_NORMAL, 1);
}

// Where the items stand: when not all fit between the blank rows and the
// entry line, as many as do, scrolled to keep the bar in sight.
struct ItemView {
    std::int16_t count;
    std::int16_t shown;
    std::int16_t first = 1;  // the item on the first row
    bool scrolls;
};

ItemView view_for(std::int16_t count, std::int16_t default_choice, std::int16_t top, std::int16_t bottom) {
    // A blank row, the items, a blank row and the entry line.
    const std::int16_t rows = static_cast<std::int16_t>(bottom - top - 1);
    const bool scrolls = count + 3 > rows && rows > 3;
    ItemView view{count, scrolls ? static_cast<std::int16_t>(rows - 3) : count, 1, scrolls};
    if (scrolls && default_choice > view.shown) view.first = static_cast<std::int16_t>(default_choice - view.shown + 1);
    return view;
}

void show_first_items(std::span<const char* const> items, const ItemView& view, std::int16_t top, std::int16_t right) {
    if (view.scrolls) {
        show_items(items, view.count, view.first, view.shown, top, right);
        return;
    }
    for (std::int16_t i = 1; i <= view.count; ++i) {
        window_goto(i, 1);
        console_printf(" %2d  %s", i, items[static_cast<std::size_t>(i)]);
    }
}

// The bar on the current item and its number in the entry field until a key
// ends the field; `entry` holds what was typed.
std::uint16_t ask_with_bar(const ItemView& view, std::int16_t current, std::span<char, 7> entry) {
    const auto bar_row = static_cast<std::int16_t>(current - view.first + 1);
    paint_bar(bar_row, ATTR_REVERSE);
    std::snprintf(entry.data(), entry.size(), "%d", current);
    window_goto(static_cast<std::int16_t>(view.shown + 2), 1);
    console_write("Number of Choice");
    const std::uint16_t key = edit_field(entry.data(), digits_of(view.count), INPUT_WHOLE_NUMBER, MENU_END_SCANS, "");
    paint_bar(bar_row, ATTR_NORMAL);
    return key;
}

// Up and Down move the bar round the list, scrolling it where it left the rows.
std::int16_t move_bar(std::uint8_t scan, std::int16_t current, ItemView& view, std::span<const char* const> items,
                      std::int16_t top, std::int16_t right) {
    if (scan == kb::scan_code(kb::UP)) --current;
    if (scan == kb::scan_code(kb::DOWN)) ++current;
    if (current < 1) current = view.count;
    if (current > view.count) current = 1;
    if (view.scrolls && (current < view.first || current >= view.first + view.shown)) {
        view.first = current < view.first ? current : static_cast<std::int16_t>(current - view.shown + 1);
        show_items(items, view.count, view.first, view.shown, top, right);
    }
    return current;
}

}  // namespace

std::int16_t choose_from_list(std::int16_t count, std::int16_t default_choice, std::int16_t top, std::int16_t left,
                              std::int16_t bottom, std::int16_t right, std::span<const char* const> items) {
    if (open_window(top, left, bottom, right, double_box) == nullptr) return MENU_NO_WINDOW;
    const std::int16_t saved_insert_mode = insert_mode();
    set_insert_mode(0);
    write_title(items[0], top, left, right);
    ItemView view = view_for(count, default_choice, top, bottom);
    show_first_items(items, view, top, right);

    std::int16_t current = default_choice;
    std::array<char, 7> entry{};  // a 16-bit number in decimal and its terminator
    for (;;) {
        const std::uint16_t key = ask_with_bar(view, current, entry);
        const std::uint8_t code = kb::character(key);
        if (code == 0) {
            current = move_bar(kb::scan_code(key), current, view, items, top, right);
        } else if (code == kb::character(kb::ENTER)) {
            const long n = entry_value(entry.data());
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
    set_insert_mode(saved_insert_mode);
    return current;
}

MenuWindow menu_window(std::int16_t top, std::int16_t half, std::span<const char* const> items) {
    std::size_t longest = 0;
    for (std::size_t i = 1; i < items.size(); ++i) longest = std::max(longest, std::strlen(items[i]));
    // The frame, the number column (" 12  ") and the bar's last column.
    const auto needed = static_cast<std::int16_t>((longest + 8 + 1) / 2);
    if (needed > half) half = needed;
    return {top, static_cast<std::int16_t>(40 - half), static_cast<std::int16_t>(top + items.size() + 4),
            static_cast<std::int16_t>(40 + half)};
}

std::int16_t choose_from_menu(const MenuWindow& window, std::int16_t default_choice,
                              std::span<const char* const> items) {
    return choose_from_list(static_cast<std::int16_t>(items.size() - 1), default_choice, window.top, window.left,
                            window.bottom, window.right, items);
}

}  // namespace casepad
