// The parallel ports over the CUPS print service, for machines whose printers
// are CUPS queues rather than printer device nodes.  Printer 0 is the user's
// default destination (lpoptions -d, LPDEST or PRINTER, else the server's
// default); printer 1 the first other destination in the order the server
// lists them.  A print run becomes one job, handed over at close: the bytes
// as they are, or their PDF rendition for a queue that wants one.
#pragma once

#include <string_view>

#include "platform/printer_port.h"

namespace casepad {

// The CUPS port that a printer route falls back on, living for the
// program; nullptr for CupsFallback::none or when the program was built
// without libcups.
PrinterPort* cups_printer_port(CupsFallback fallback);
// A port for the CUPS destination of that name, as lp -d takes it ("queue" or
// "queue/instance"); it replaces the one made before.  nullptr without libcups.
PrinterPort* cups_named_printer_port(std::string_view name);

}  // namespace casepad
