// The machine's own printers behind the printer ports.
#pragma once

#include "platform/printer_port.h"

namespace casepad {

// The printer that `route` leads to on this machine: the route's first
// device node that exists, else its CUPS destination, else no printer.
// Lives for the program; the same route gives the same port.
PrinterPort& system_printer_port(const PrinterRoute& route);

}  // namespace casepad
