// PENDING: Linux printer ports
#include "platform/system_printer.h"
namespace casepad {
namespace {
struct NoPrinter final : PrinterPort {
    std::uint8_t status() override { return 0; }
    std::unique_ptr<StreamSink> open() override { return nullptr; }
};
}  // namespace
// Printer 1 gets the second port, every other number the first; both are static, so the reference
// outlives the call.
PrinterPort& system_printer_port(int printer) {
    static NoPrinter ports[2];
    return ports[printer == 1 ? 1 : 0];
}
}  // namespace casepad
