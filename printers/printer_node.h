// A printer reached through a device node of the kernel's printer drivers
// (/dev/lpN, /dev/usb/lpN).  Nothing here ever waits for the printer except
// the writes themselves.
#pragma once

#include <string>

#include "printers/lp_status.h"
#include "platform/printer_port.h"

namespace casepad {

// Whether something is there to be asked (a dangling link is not).
bool printer_node_exists(const char* path);

// Opens the node without blocking, asks LPGETSTATUS and closes it again.
LpAnswer query_printer_node(const char* path);

struct PrinterNodePort final : PrinterPort {
    std::string path;
    std::uint8_t status() override;
    bool is_print_device() override;
    // Opened without blocking, then switched to blocking writes: a slow
    // printer holds the writes, never the opening.
    SinkResult open(const PrintRequest& request) override;
};

}  // namespace casepad
