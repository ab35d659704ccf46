// The printer setup menu: the port to print on and each port's driver.
#include <array>

#include "devices/devices.h"
#include "screen/screen.h"

namespace casepad {

namespace {

constexpr std::int16_t CHOICE_PORT = 1;
constexpr std::int16_t CHOICE_DRIVER = 2;

constexpr std::array<const char*, 3> setup_menu{"PRINTER SETUP", "Change destination port for printing",
                                                "Pick Driver for Current Port"};

// A list menu's window from row `top`: a row for each item, centred on
// column 40 and at least 2 * half + 1 columns wide, wider where a name needs it.
struct ListWindow {
    std::int16_t top, left, bottom, right;
};
template <std::size_t N>
constexpr ListWindow list_window(std::int16_t top, std::int16_t half, const std::array<const char*, N>& items) {
    std::size_t longest = 0;
    for (std::size_t i = 1; i < N; ++i) {
        std::size_t length = 0;
        while (items[i][length] != '\0') ++length;
        if (length > longest) longest = length;
    }
    // The frame, the number column (" 12  ") and the bar's last column.
    const auto needed = static_cast<std::int16_t>((longest + 8 + 1) / 2);
    if (needed > half) half = needed;
    return {top, static_cast<std::int16_t>(40 - half), static_cast<std::int16_t>(top + N + 4),
            static_cast<std::int16_t>(40 + half)};
}

template <std::size_t N>
std::int16_t choose_item(const ListWindow& w, std::int16_t default_choice, const std::array<const char*, N>& items) {
    return choose_from_list(static_cast<std::int16_t>(N - 1), default_choice, w.top, w.left, w.bottom, w.right, items);
}

constexpr ListWindow SETUP_WINDOW = list_window(6, 22, setup_menu);

std::int16_t driver_of(std::int16_t port) { return port_driver_map[static_cast<std::size_t>(port)]; }

void show_selection(std::int16_t port) {
    clear_screen();
    move_cursor(3, 18);
    console_printf("Destination port selected: %s\n", port_names[static_cast<std::size_t>(port + 1)]);
    move_cursor(4, 18);
    console_printf("Destination driver selected: %s\n",
                   driver_names[static_cast<std::size_t>(driver_of(port) + 1)]);
}

}  // namespace

std::int16_t printer_setup(std::int16_t port) {
    for (;;) {
        show_selection(port);
        const std::int16_t choice = choose_item(SETUP_WINDOW, 1, setup_menu);
        if (choice == CHOICE_PORT) {
            const std::int16_t item =
                choose_item(list_window(6, 14, port_names), static_cast<std::int16_t>(port + 1), port_names);
            if (item >= 1) {
                port = static_cast<std::int16_t>(item - 1);
                current_driver = &driver_table[static_cast<std::size_t>(driver_of(port))];
            }
        } else if (choice == CHOICE_DRIVER) {
            const std::int16_t item = choose_item(list_window(6, 11, driver_names),
                                                  static_cast<std::int16_t>(driver_of(port) + 1), driver_names);
            if (item >= 1) {
                port_driver_map[static_cast<std::size_t>(port)] = static_cast<std::int16_t>(item - 1);
                current_driver = &driver_table[static_cast<std::size_t>(item - 1)];
            }
        } else {
            return port;
        }
    }
}

}  // namespace casepad
