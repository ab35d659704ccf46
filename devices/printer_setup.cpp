// PENDING: printer setup menu
#include "devices/devices.h"
namespace casepad {
std::int16_t printer_setup(std::int16_t port) { return port; }
}  // namespace casepad
