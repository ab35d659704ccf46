// PENDING: readiness and opening
#include "devices/devices.h"
namespace casepad {
PortStatus port_status(std::int16_t) { return PORT_NO_DEVICE; }
ReportStream* open_port_stream(std::int16_t, const char*) { return nullptr; }
std::int16_t check_printer_ready(std::int16_t) { return 0; }
ReportStream* open_report_device(std::int16_t) { return nullptr; }
}  // namespace casepad
