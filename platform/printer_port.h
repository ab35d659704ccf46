// The machine's printers: the status service (interrupt 17h, service 2)
// and the printer devices "lpt1", "lpt2", ..., over the ports that the
// machine installs (platform/machine.h): the Linux printers, or fakes in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/print_request.h"
#include "platform/reason.h"
#include "platform/report_stream.h"

namespace casepad {

// PC BIOS printer status bits.
inline constexpr std::uint8_t PRINTER_NOT_BUSY = 0x80;
inline constexpr std::uint8_t PRINTER_OUT_OF_PAPER = 0x20;
inline constexpr std::uint8_t PRINTER_SELECTED = 0x10;
inline constexpr std::uint8_t PRINTER_IO_ERROR = 0x08;

// The CUPS destination a printer without a device node prints to.
enum class CupsFallback : std::uint8_t {
    none,
    default_destination,      // the user's default (lpoptions -d, LPDEST, lpadmin -d)
    first_other_destination,  // the first other one, in lpstat -p's order
};
// Where the machine looks for one of its printers: the first of device_paths
// that exists, else the CUPS destination.
struct PrinterRoute {
    std::span<const char* const> device_paths;
    CupsFallback cups = CupsFallback::none;
};

struct PrinterPort {
    virtual ~PrinterPort() = default;
    // The BIOS status byte of the printer.
    virtual std::uint8_t status() = 0;
    // A sink for the bytes of a run, or none and why (a device that refused,
    // a queue that needs a PDF where none can be made).  A port that hands
    // the printer another form of them (a CUPS queue that wants a PDF) reads
    // the request; others take the bytes as they are.
    virtual SinkResult open(const PrintRequest& request) = 0;
    // False when the port leads to something that is no printer, or to one
    // this user may not use; the BIOS status byte has no way to say so.
    virtual bool is_print_device() { return true; }
    // While on, the port may answer its status from its last look and hand
    // that look to the open that follows (one question to a print server a
    // job); each call forgets the last look, off stops keeping one.
    virtual void remember_status(bool /*on*/) {}
    // What the last status means in words where the byte says less (a queue
    // that is not accepting jobs, a default that names no queue); empty when
    // the byte says it all.
    virtual std::string status_words() { return {}; }
};

// No printer there: answers as the BIOS does for an absent printer (status
// 0x00), so the user may switch one on and try again; never opens.
PrinterPort& absent_printer();

// Whether the machine has a printer of its own at `printer` (0, 1, ...; not
// the absent one).
bool printer_installed(int printer);
// Status byte of a printer; `data` is ignored by the status service.  A
// printer the machine lacks answers as the absent one.
std::uint8_t printer_status(int printer, std::uint8_t data);
// Whether a printer leads to a printer at all.
bool printer_is_print_device(int printer);
void printer_remember_status(int printer, bool on);
std::string printer_status_words(int printer);
// Opens a printer for writing, as "lpt1"/"lpt2" with mode "w", for the
// run that `request` describes; when it cannot, the port's reason.
OpenResult printer_open(int printer, const PrintRequest& request);

}  // namespace casepad
