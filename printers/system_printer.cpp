// The printers of this machine on Linux: a device node of the kernel's
// printer drivers when one is there, otherwise a CUPS destination,
// otherwise no printer.
#include "printers/system_printer.h"

#include <deque>

#include "printers/cups_printer.h"
#include "printers/printer_node.h"
#include "printers/printer_paths.h"

namespace casepad {

namespace {

// Looked up afresh on every use: a USB printer's node comes and goes as the
// printer is switched on and off.
struct MachinePrinter final : PrinterPort {
    explicit MachinePrinter(const PrinterRoute& where) : route_taken(where) {}

    std::uint8_t status() override { return route().status(); }
    bool is_print_device() override { return route().is_print_device(); }
    SinkResult open(const PrintRequest& request) override { return route().open(request); }
    void remember_status(bool on) override { route().remember_status(on); }
    std::string status_words() override { return route().status_words(); }

    // The one place that decides where the printer is.
    PrinterPort& route() {
        if (const char* node = first_existing_path(route_taken.device_paths, printer_node_exists)) {
            device.path = node;
            return device;
        }
        if (PrinterPort* cups = cups_printer_port(route_taken.cups)) return *cups;
        return absent_printer();
    }

    PrinterRoute route_taken;
    PrinterNodePort device;
};

}  // namespace

PrinterPort& system_printer_port(const PrinterRoute& route) {
    static std::deque<MachinePrinter> ports;
    for (MachinePrinter& port : ports) {
        if (port.route_taken.device_paths.data() == route.device_paths.data() &&
            port.route_taken.device_paths.size() == route.device_paths.size() && port.route_taken.cups == route.cups) {
            return port;
        }
    }
    return ports.emplace_back(route);
}

}  // namespace casepad
