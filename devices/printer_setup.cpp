// The printer setup menu: the port to print on and each port's driver.
#include <array>

#include "devices/devices.h"
#include "screen/screen.h"

namespace casepad {

namespace {

// Items count from 1 because entry 0 of setup_menu is its title.
constexpr std::int16_t CHOICE_PORT = 1;
constexpr std::int16_t CHOICE_DRIVER = 2;

constexpr std::array<const char*, 3> setup_menu{"PRINTER SETUP", "Change destination port for printing",
                                                "Pick Driver for Current Port"};

// The port is not checked here, so it must already be a valid index into the map; a negative one
// would wrap to a huge value.
std::int16_t driver_of(const OutputSettings& settings, std::int16_t port) {
    return settings.port_driver_map[static_cast<std::size_t>(port)];
}

void show_selection(const OutputSettings& settings, std::int16_t port) {
    clear_screen();
    move_cursor(3, 18);
    console_printf("Destination port selected: %s\n", port_names[static_cast<std::size_t>(port + 1)]);
    move_cursor(4, 18);
    console_printf("Destination driver selected: %s\n",
                   driver_names[static_cast<std::size_t>(driver_of(settings, port) + 1)]);
}

}  // namespace

// Loops until the setup menu returns neither of its two choices. Driver picks go straight into
// settings, with no way to undo them on leaving, but the port is a copy, so the caller must take
// the returned value.
std::int16_t printer_setup(OutputSettings& settings, std::int16_t port) {
    for (;;) {
        show_selection(settings, port);
        const std::int16_t choice = choose_from_menu(menu_window(6, 22, setup_menu), 1, setup_menu);
        if (choice == CHOICE_PORT) {
            const std::int16_t item =
                choose_from_menu(menu_window(6, 14, port_names), static_cast<std::int16_t>(port + 1), port_names);
            if (item >= 1) {
                port = static_cast<std::int16_t>(item - 1);
                // Each port has its own driver, so current_driver has to follow the port or it
                // would still be the previous port's.
                current_driver = &driver_table[static_cast<std::size_t>(driver_of(settings, port))];
            }
        } else if (choice == CHOICE_DRIVER) {
            const std::int16_t item =
                choose_from_menu(menu_window(6, 11, driver_names),
                                 static_cast<std::int16_t>(driver_of(settings, port) + 1), driver_names);
            if (item >= 1) {
                // The map remembers the pick for this port and current_driver puts it into force.
                // Item 3, for example, stores 2, the HP Laserjet.
                settings.port_driver_map[static_cast<std::size_t>(port)] = static_cast<std::int16_t>(item - 1);
                current_driver = &driver_table[static_cast<std::size_t>(item - 1)];
            }
        } else {
            return port;
        }
    }
}

}  // namespace casepad
