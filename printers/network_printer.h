// A printer that CUPS finds on the network (lpstat -e lists it) though the
// server has no queue of that name: found as lp finds it, among the
// network's driverless printers, and given a temporary queue of the
// server's (which the server removes itself once it is idle), to which the
// job then goes as to any other queue.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <chrono>
#include <optional>
#include <string>

#include "printers/cups_connection.h"
#include "printers/cups_wait.h"

namespace casepad {

// The address of the network printer CUPS names `name` ("Office_Printer"),
// or nothing when none answers before `deadline` or a signal.  libcups's
// enumeration bounds only its browse, not its talk with the server nor its
// reading of the lpoptions files, so it runs in a child process that is
// ended then.
std::optional<std::string> cups_network_printer_uri(const std::string& name,
                                                    std::chrono::steady_clock::time_point deadline);

// The server sets a temporary queue up by asking the printer what it is
// (over TLS, for an ipps one) and making its PPD: on a loaded machine that
// takes seconds.  A signal still ends the wait at once.
inline constexpr double CUPS_NETWORK_QUEUE_SECONDS = 10.0;

// The name of a temporary queue that the server made for the network
// printer CUPS names `name`, ready for a job: the printer looked for within
// `seconds` (a silent server's time), and the queue made and set up within
// CUPS_NETWORK_QUEUE_SECONDS more; nothing when there is no such printer, or
// the server made none in time.
std::optional<std::string> cups_network_queue(CupsConnection& http, const std::string& name, double seconds);

}  // namespace casepad

#endif
