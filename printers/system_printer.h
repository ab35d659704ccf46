// The machine's own printers behind the two parallel ports.
#pragma once

#include "platform/printer_port.h"

namespace casepad {

// The port that printer 0 or 1 means on this machine.  Lives for the program.
PrinterPort& system_printer_port(int printer);

}  // namespace casepad
