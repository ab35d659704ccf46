// The output ports, the printer drivers and the current selection.
#include "devices/devices.h"

namespace casepad {

const std::array<const char*, 5> port_names{"DEVICE TO PRINT ON", "Screen", "Parallel Printer 1",
                                            "Parallel Printer 2", "Disk File"};
const std::array<const char*, 5> driver_names{"PRINTER DRIVER", "Screen", "Epson", "HP Laserjet",
                                              "Plain"};

namespace {
constexpr std::array<std::int16_t, PORT_COUNT> initial_port_driver_map{
    DRIVER_SCREEN, DRIVER_HP_LASERJET, DRIVER_HP_LASERJET, DRIVER_PLAIN};

// Field order as in PrinterDriver; lengths in decipoints (720 to the inch).
constexpr std::array<PrinterDriver, DRIVER_COUNT> default_drivers{{
    // Screen
    {1, 0, 0, 25, 80, 0, 1, 0, 0, 0, 0, 0, 0, 0, 120, 0, 0, 1, 0, 0, 0,
     32, 32, 0, 0, 179, 219, 95, 0, 0},
    // Epson
    {1, 1, 1, 66, 80, 3, 0, 0, 0, 2, 3, 144, 216, 0, 0, 0, 0, 0, 1, 12, 17,
     14, 20, 10, 12, 124, 88, 95, 27, 9},
    // HP Laserjet
    {1, 2, 2, 66, 80, 3, 3, 0, 0, 0, 0, 180, 180, 0, 0, 0, 0, 0, 1, 17, 17,
     32, 32, 10, 12, 124, 88, 95, 27, 9},
    // Plain
    {1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 17,
     32, 32, 0, 0, 124, 88, 95, 0, 0},
}};
}  // namespace

// Set at load, not by init_drivers.
std::array<std::int16_t, PORT_COUNT> port_driver_map = initial_port_driver_map;
std::array<PrinterDriver, DRIVER_COUNT> driver_table{};
std::int16_t current_port = PORT_SCREEN;
PrinterDriver* current_driver = &driver_table[DRIVER_SCREEN];
ReportStream* report_stream = nullptr;

void init_drivers() {
    current_port = PORT_SCREEN;
    current_driver = &driver_table[DRIVER_SCREEN];
    driver_table = default_drivers;
}

void reset_devices() {
    port_driver_map = initial_port_driver_map;
    driver_table = {};
    current_port = PORT_SCREEN;
    current_driver = &driver_table[DRIVER_SCREEN];
    report_stream = nullptr;
}

}  // namespace casepad
