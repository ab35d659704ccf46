// Turning a port into an open report stream for a print run: the file name
// for the disk file, the printer's readiness, the stream and the reset.
#include <array>

#include "devices/devices.h"
#include "platform/printer_port.h"
#include "printers/pdf_disk_file.h"
#include "report/report.h"
#include "screen/screen.h"

namespace casepad {

namespace {

constexpr std::uint8_t EPSON_RESET = 64;  // ESC @
constexpr std::uint8_t HP_RESET_ESCAPE = 27;
constexpr std::uint8_t HP_RESET = 69;  // ESC E

// Returns 0 when the user left with Escape or typed no name.
std::int16_t ask_file_name(std::array<char, FILE_NAME_LENGTH + 1>& name) {
    name[0] = '\0';
    // Without memory for the window the field is drawn on the bare screen.
    const SavedWindow* window = open_window(4, 5, 9, 75, double_box);
    move_cursor(6, 7);
    console_write("Name of file to receive printed report\n");
    move_cursor(7, 6);
    const std::uint16_t key = edit_field(name.data(), FILE_NAME_LENGTH, INPUT_ANY, "", "");
    if (window != nullptr) close_window();
    return (key & 0xFF) == 27 || name[0] == '\0' ? 0 : 1;
}

void reset_printer(ReportStream* stream, const PrinterDriver& driver) {
    if (driver.driver_type == DRIVER_EPSON) {
        stream_putc(stream, driver.escape_char);
        stream_putc(stream, EPSON_RESET);
    } else if (driver.driver_type == DRIVER_HP_LASERJET) {
        stream_putc(stream, HP_RESET_ESCAPE);
        stream_putc(stream, HP_RESET);
    }
}

}  // namespace

ReportStream* open_port_stream(std::int16_t port, const char* file_name) {
    switch (port) {
        case PORT_SCREEN:
            return console_stream();
        case PORT_LPT1:
        case PORT_LPT2:
            if (port_status(port) != PORT_READY) return nullptr;
            return printer_open(port - 1, driver_table[static_cast<std::size_t>(
                                                          port_driver_map[static_cast<std::size_t>(port)])]
                                              .driver_type);
        case PORT_DISK_FILE:
            // A name ending in .pdf gets the PDF of what the driver sends.
            return open_disk_file(file_name, port_driver_map[PORT_DISK_FILE]);
        default:
            return nullptr;
    }
}

ReportStream* open_report_device(std::int16_t port) {
    // A port no menu offers has no driver; the readiness check turns it away.
    const bool known_port = port >= 0 && port < PORT_COUNT;
    PrinterDriver* driver =
        known_port ? &driver_table[static_cast<std::size_t>(port_driver_map[static_cast<std::size_t>(port)])]
                   : nullptr;

    std::array<char, FILE_NAME_LENGTH + 1> name{};
    if (port == PORT_DISK_FILE && ask_file_name(name) == 0) return nullptr;
    if (check_printer_ready(port) == 0) return nullptr;

    // The selection changes only once the stream is open.
    ReportStream* stream = open_port_stream(port, name.data());
    if (stream == nullptr || driver == nullptr) return nullptr;
    report_stream = stream;
    page_layout.output_stream = stream;
    current_driver = driver;
    current_port = port;

    // Write errors here show later, where the run tests the stream.
    reset_printer(stream, *driver);
    if (port > PORT_SCREEN) stream_flush(stream);
    return stream;
}

}  // namespace casepad
