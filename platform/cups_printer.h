// The parallel ports over the CUPS print service, for machines whose printers
// are CUPS queues rather than printer device nodes.  Printer 0 is the user's
// default destination (lpoptions -d, LPDEST or PRINTER, else the server's
// default); printer 1 the first other destination in the order the server
// lists them.  A print run becomes one raw job, handed over at close.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/printer_port.h"

namespace casepad {

// The CUPS port of printer 0 or 1, living for the program; nullptr when the
// program was built without libcups, or for any other printer number.
PrinterPort* cups_printer_port(int printer);
// A port for the CUPS destination of that name, as lp -d takes it ("queue" or
// "queue/instance"); it replaces the one made before.  nullptr without libcups.
PrinterPort* cups_named_printer_port(std::string_view name);

// IPP printer-state values.
inline constexpr int CUPS_STATE_IDLE = 3;
inline constexpr int CUPS_STATE_PROCESSING = 4;
inline constexpr int CUPS_STATE_STOPPED = 5;

// What the scheduler says of the destination behind a port.
struct CupsDestinationState {
    bool found = false;      // false: no server, or no destination for the port
    int state = 0;           // printer-state
    bool accepting = false;  // printer-is-accepting-jobs
    // printer-state-reasons, comma separated as libcups gives them ("none",
    // "media-empty-error,offline-report").
    std::string_view reasons;
};

// The BIOS status byte for that state.  No destination: 0x00, which the
// readiness check takes for an absent printer.  Idle or processing, accepting
// jobs and neither off line nor out of paper: 0x90, ready.  Anything else is
// selected and busy, 0x10, with the out-of-paper bit for media-empty or
// media-needed and the I/O error bit for offline, whatever their severity.
std::uint8_t cups_status_byte(const CupsDestinationState& destination);

}  // namespace casepad
