// The two parallel printers of this machine on Linux: a device node of the
// kernel's printer drivers when one is there, otherwise a CUPS destination,
// otherwise no printer.
#include "printers/system_printer.h"

#include <array>

#include "printers/cups_printer.h"
#include "printers/printer_node.h"
#include "printers/printer_paths.h"

namespace casepad {

namespace {

// Looked up afresh on every use: a USB printer's node comes and goes as the
// printer is switched on and off.
struct MachinePrinter final : PrinterPort {
    explicit MachinePrinter(int number) : printer(number) {}

    std::uint8_t status() override { return route().status(); }
    bool is_print_device() override { return route().is_print_device(); }
    std::unique_ptr<StreamSink> open(const PrintRequest& request) override { return route().open(request); }

    // The one place that decides where the printer is.
    PrinterPort& route() {
        if (const char* node = first_existing_path(printer_node_paths(printer), printer_node_exists)) {
            device.path = node;
            return device;
        }
        if (PrinterPort* cups = cups_printer_port(printer)) return *cups;
        return absent_printer();
    }

    int printer;
    PrinterNodePort device;
};

}  // namespace

PrinterPort& system_printer_port(int printer) {
    static std::array<MachinePrinter, 2> ports{MachinePrinter(0), MachinePrinter(1)};
    return ports[printer == 1 ? 1 : 0];
}

}  // namespace casepad
