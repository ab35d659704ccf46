/*
 * Passes each printer call to the port at that index in a table that set_printer_ports replaces
 * whole. The table borrows its pointers, so the ports must outlive their use here. An index
 * outside it gets a neutral answer: zero, false, empty or no stream.
 */
#include "platform/printer_port.h"

#include <vector>

#include "platform/machine_internal.h"

namespace casepad {

namespace {

struct AbsentPrinter final : PrinterPort {
    std::uint8_t status() override { return 0x00; }
    SinkResult open(const PrintRequest&) override { return nullptr; }
};

// printer_installed knows it by address, so this one object must stand for every empty place.
AbsentPrinter absent;
std::vector<PrinterPort*> installed;

PrinterPort* port_for(int printer) {
    if (printer < 0 || static_cast<std::size_t>(printer) >= installed.size()) return nullptr;
    return installed[static_cast<std::size_t>(printer)];
}

}  // namespace

PrinterPort& absent_printer() { return absent; }

bool printer_installed(int printer) {
    PrinterPort* port = port_for(printer);
    return port != nullptr && port != &absent;
}

void set_printer_ports(std::span<PrinterPort* const> ports) {
    installed.assign(ports.begin(), ports.end());
    for (PrinterPort*& port : installed) {
        if (port == nullptr) port = &absent;
    }
}

std::uint8_t printer_status(int printer, std::uint8_t /*data*/) {
    PrinterPort* port = port_for(printer);
    return port ? port->status() : 0;
}

bool printer_is_print_device(int printer) {
    PrinterPort* port = port_for(printer);
    return port != nullptr && port->is_print_device();
}

void printer_remember_status(int printer, bool on) {
    if (PrinterPort* port = port_for(printer)) port->remember_status(on);
}

std::string printer_status_words(int printer) {
    PrinterPort* port = port_for(printer);
    return port ? port->status_words() : std::string();
}

OpenResult printer_open(int printer, const PrintRequest& request) {
    PrinterPort* port = port_for(printer);
    if (port == nullptr) return nullptr;
    SinkResult opened = port->open(request);
    // Without a sink the port's reason goes back to the caller and stream_open is not reached.
    if (opened.value == nullptr) return {nullptr, std::move(opened.why)};
    return stream_open(std::move(opened.value));
}

}  // namespace casepad
