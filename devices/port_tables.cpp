// The output ports: where a report can go, and what each port does.
#include "platform/text.h"
#include "devices/devices.h"

// Comma-separated string literals, set by the build.
#ifndef CASEPAD_LPT1_PATHS
#define CASEPAD_LPT1_PATHS "/dev/lp0", "/dev/usb/lp0"
#endif
#ifndef CASEPAD_LPT2_PATHS
#define CASEPAD_LPT2_PATHS "/dev/lp1", "/dev/usb/lp1"
#endif

namespace casepad {

namespace {

// The macro expands to a bare list of literals, and the array's length is deduced from it. A build
// may therefore give any number of paths, but an empty list would not compile.
constexpr std::array lpt1_paths{CASEPAD_LPT1_PATHS};
constexpr std::array lpt2_paths{CASEPAD_LPT2_PATHS};

// 6 lines and 10 columns to the inch on every port.
constexpr PortPitch SIX_LINES_TEN_COLUMNS{100, 20, 72};

}  // namespace

// clang-format off
constexpr std::array<OutputPort, PORT_COUNT> port_table{{
    {
        .port_type = PORT_SCREEN, .menu_name = "Screen", .word = "",
        .default_driver = DRIVER_SCREEN, .pitch = SIX_LINES_TEN_COLUMNS,
        .readiness = PortReadiness::always, .opening = PortOpening::console,
        .printer = -1, .route = {}, .asks_file_name = false,
    },
    {
        .port_type = PORT_LPT1, .menu_name = "Parallel Printer 1", .word = "lpt1",
        .default_driver = DRIVER_HP_LASERJET, .pitch = SIX_LINES_TEN_COLUMNS,
        .readiness = PortReadiness::printer_status, .opening = PortOpening::printer,
        .printer = 0, .route = {lpt1_paths, CupsFallback::default_destination}, .asks_file_name = false,
    },
    {
        .port_type = PORT_LPT2, .menu_name = "Parallel Printer 2", .word = "lpt2",
        .default_driver = DRIVER_HP_LASERJET, .pitch = SIX_LINES_TEN_COLUMNS,
        .readiness = PortReadiness::printer_status, .opening = PortOpening::printer,
        .printer = 1, .route = {lpt2_paths, CupsFallback::first_other_destination}, .asks_file_name = false,
    },
    {
        .port_type = PORT_DISK_FILE, .menu_name = "Disk File", .word = "",
        .default_driver = DRIVER_PLAIN, .pitch = SIX_LINES_TEN_COLUMNS,
        .readiness = PortReadiness::always, .opening = PortOpening::disk_file,
        .printer = -1, .route = {}, .asks_file_name = true,
    },
}};
// clang-format on

namespace {

// Slot 0 holds the menu's title, so port p is named at p + 1: Screen, port 0, is at 1 and Disk
// File, port 3, at 4. Code that indexes the result must add that 1, and code that turns a menu
// item into a port must take it off.
constexpr std::array<const char*, PORT_COUNT + 1> menu_of(const std::array<OutputPort, PORT_COUNT>& records) {
    std::array<const char*, PORT_COUNT + 1> menu{"DEVICE TO PRINT ON"};
    for (std::size_t i = 0; i < records.size(); ++i) menu[i + 1] = records[i].menu_name;
    return menu;
}

// Each record's place is its port_type, as the menus and the map count them;
// the printer ports number the machine's printers 0, 1, ... in table order.
constexpr bool well_ordered(const std::array<OutputPort, PORT_COUNT>& records) {
    std::int16_t next_printer = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].port_type != static_cast<std::int16_t>(i)) return false;
        const bool prints = records[i].opening == PortOpening::printer;
        // A port that is no printer must hold -1. With this table the expected values run -1, 0,
        // 1, -1, the counter moving on only after a printer port has matched.
        if (records[i].printer != (prints ? next_printer : -1)) return false;
        if (prints) ++next_printer;
    }
    return true;
}

// Checked while compiling, so a record moved or misnumbered stops the build. port_record relies on
// this, as it indexes by port number without looking at port_type.
static_assert(well_ordered(port_table));

}  // namespace

const std::array<const char*, PORT_COUNT + 1> port_names = menu_of(port_table);

// Gives a fresh copy in port order, so changing a port's driver later leaves the table's defaults
// as they are.
std::array<std::int16_t, PORT_COUNT> initial_port_drivers() {
    std::array<std::int16_t, PORT_COUNT> drivers{};
    for (std::size_t i = 0; i < port_table.size(); ++i) drivers[i] = port_table[i].default_driver;
    return drivers;
}

// The range test comes before the cast, which would turn a negative port into a huge index. The -1
// that the searches below return for no match thus gives null here.
const OutputPort* port_record(std::int16_t port) {
    if (port < 0 || port >= PORT_COUNT) return nullptr;
    return &port_table[static_cast<std::size_t>(port)];
}

std::int16_t port_of_word(std::string_view word) {
    for (const OutputPort& port : port_table) {
        // Screen and Disk File have an empty word; skipping them keeps an empty argument from
        // matching either.
        if (!port.word.empty() && same_ascii_word(port.word, word)) return port.port_type;
    }
    return -1;
}

// Table order decides between ports that open alike: for PortOpening::printer the answer is
// PORT_LPT1, not PORT_LPT2.
std::int16_t first_port_opening(PortOpening opening) {
    for (const OutputPort& port : port_table) {
        if (port.opening == opening) return port.port_type;
    }
    return -1;
}

bool port_is_console(std::int16_t port) {
    const OutputPort* record = port_record(port);
    return record != nullptr && record->opening == PortOpening::console;
}

// As well_ordered numbers the printers from 0 without gaps, the valid printer numbers are those
// below this count.
std::size_t printer_port_count() {
    std::size_t count = 0;
    for (const OutputPort& port : port_table) count += port.opening == PortOpening::printer ? 1 : 0;
    return count;
}

}  // namespace casepad
