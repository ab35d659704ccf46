// Whether a port can take a report now, and the dialogues that hold the
// user until a parallel printer is ready or the user gives up.
#include <string_view>

#include "devices/devices.h"
#include "platform/printer_port.h"
#include "screen/screen.h"

namespace casepad {

namespace {

// The status service ignores the data byte.
constexpr std::uint8_t STATUS_DATA = 99;
constexpr std::int16_t PROMPT_ROW = 10;

struct DialogueLine {
    std::int16_t row;
    std::int16_t col;
    std::string_view text;
};

struct Dialogue {
    DialogueLine first;
    DialogueLine second;
};

constexpr Dialogue NO_DEVICE{{5, 17, "Device doesn't exist, or is not a print device"},
                             {6, 27, "Please pick another printer"}};
constexpr Dialogue NOT_DETECTED{{5, 28, "Unable to detect printer"}, {6, 29, "Please turn on printer"}};
constexpr Dialogue BUSY{{5, 19, "Printer is busy, off line, or out of paper"}, {6, 27, "Please correct problem now"}};

void write_line(const DialogueLine& line) {
    move_cursor(line.row, line.col);
    console_write(line.text);
    console_putc('\n');
}

// The printer whose looks a PortStatusKept keeps, or -1.
int kept_printer = -1;

int printer_of(std::int16_t port) {
    const OutputPort* record = port_record(port);
    return record != nullptr && record->opening == PortOpening::printer ? record->printer : -1;
}

// 0 when the user pressed Escape.  The key asks the printer again.
std::int16_t show_dialogue(const Dialogue& dialogue, std::int16_t port) {
    clear_screen();
    write_line(dialogue.first);
    write_line(dialogue.second);
    const std::int16_t key = wait_key_prompt(PROMPT_ROW);
    if (kept_printer >= 0 && kept_printer == printer_of(port)) printer_remember_status(kept_printer, true);
    return key;
}

}  // namespace

PortStatusKept::PortStatusKept(std::int16_t port) : printer_(printer_of(port)) {
    if (printer_ < 0 || kept_printer >= 0) {
        printer_ = -1;
        return;
    }
    kept_printer = printer_;
    printer_remember_status(printer_, true);
}

PortStatusKept::~PortStatusKept() {
    if (printer_ < 0) return;
    printer_remember_status(printer_, false);
    kept_printer = -1;
}

std::string port_status_words(std::int16_t port) {
    const int printer = printer_of(port);
    return printer >= 0 ? printer_status_words(printer) : std::string();
}

PortStatus port_status(std::int16_t port) {
    const OutputPort* record = port_record(port);
    if (record == nullptr) return PORT_NO_DEVICE;
    if (record->readiness == PortReadiness::always) return PORT_READY;
    const int printer = record->printer;
    // A node that is no printer has no status byte worth reading.
    if (!printer_is_print_device(printer)) return PORT_NO_DEVICE;
    const std::uint8_t status = printer_status(printer, STATUS_DATA);
    if (status < 16) return PORT_NOT_DETECTED;
    if ((status & PRINTER_NOT_BUSY) != 0) return PORT_READY;
    return PORT_BUSY;
}

const char* port_status_text(PortStatus status) {
    switch (status) {
        case PORT_READY: return "Ready";
        case PORT_NOT_DETECTED: return NOT_DETECTED.first.text.data();
        case PORT_BUSY: return BUSY.first.text.data();
        default: return NO_DEVICE.first.text.data();
    }
}

std::int16_t check_printer_ready(std::int16_t port) {
    const OutputPort* record = port_record(port);
    if (record != nullptr && record->readiness == PortReadiness::always) return 1;
    const PortStatus status = port_status(port);
    if (status == PORT_READY) return 1;
    if (status == PORT_NO_DEVICE) {
        show_dialogue(NO_DEVICE, port);
        return 0;
    }
    // Every key asks the printer again.
    while (port_status(port) == PORT_NOT_DETECTED) {
        if (show_dialogue(NOT_DETECTED, port) == 0) return 0;
    }
    while (port_status(port) != PORT_READY) {
        if (show_dialogue(BUSY, port) == 0) return 0;
    }
    return 1;
}

}  // namespace casepad
