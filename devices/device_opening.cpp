// Turning a port into an open report stream for a print run: the file name
// for the disk file, the printer's readiness, the stream and the reset.
#include <array>

#include "devices/devices.h"
#include "platform/keys.h"
#include "platform/printer_port.h"
#include "platform/stream_sinks.h"
#include "screen/screen.h"

namespace casepad {

namespace {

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
    return kb::is_escape(key) || name[0] == '\0' ? 0 : 1;
}

}  // namespace

OpenResult open_port_stream(const OutputSettings& settings, std::int16_t port, const char* file_name) {
    const OutputPort* record = port_record(port);
    if (record == nullptr) return nullptr;
    switch (record->opening) {
        case PortOpening::console: return console_stream();
        case PortOpening::printer:
            if (port_status(port) != PORT_READY) return nullptr;
            return printer_open(record->printer, port_request(settings, port));
        case PortOpening::disk_file: return disk_file_open(file_name, port_request(settings, port));
    }
    return nullptr;
}

OpenResult open_report_device(OutputSettings& settings, std::int16_t port) {
    std::array<char, FILE_NAME_LENGTH + 1> name{};
    const OutputPort* record = port_record(port);
    if (record != nullptr && record->asks_file_name && ask_file_name(name) == 0) return nullptr;
    // A port no menu offers has no driver; the readiness check turns it away.
    const PortStatusKept one_look(port);
    if (check_printer_ready(port) == 0) return nullptr;
    return start_report_stream(settings, port, open_port_stream(settings, port, name.data()));
}

OpenResult start_report_stream(OutputSettings& settings, std::int16_t port, OpenResult opened) {
    // The selection changes only once the stream is open.
    const OutputPort* record = port_record(port);
    if (opened.value == nullptr) return opened;
    if (record == nullptr) return nullptr;
    ReportStream* stream = opened.value;
    PrinterDriver* driver =
        &driver_table[static_cast<std::size_t>(settings.port_driver_map[static_cast<std::size_t>(port)])];
    report_stream = stream;
    current_driver = driver;
    settings.current_port = port;

    // Write errors here show later, where the run tests the stream.
    if (!driver->reset.empty()) {
        stream_putc(stream, driver->escape_char);
        stream_puts(stream, driver->reset);
    }
    if (record->opening != PortOpening::console) stream_flush(stream);
    return stream;
}

}  // namespace casepad
