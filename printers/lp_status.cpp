#include "printers/lp_status.h"

#include <cerrno>

#include "platform/printer_port.h"

namespace casepad {

namespace {

// USB printer-class port status bits.
constexpr int USB_PAPER_EMPTY = 0x20;
constexpr int USB_SELECTED = 0x10;
constexpr int USB_NOT_ERROR = 0x08;

constexpr LpAnswer NOT_A_PRINTER{false, 0};

}  // namespace

LpDriver lp_driver_for_major(unsigned major) { return major == USB_CHAR_MAJOR ? LpDriver::usb : LpDriver::parallel; }

std::uint8_t bios_status_from_lp(LpDriver driver, int raw) {
    if (driver == LpDriver::parallel) {
        // Busy, paper and select read as the BIOS bits do; acknowledge and
        // error are active low on the port.
        return static_cast<std::uint8_t>((raw & 0xF8) ^ 0x48);
    }
    // USB has no busy line: a selected printer without error takes data.
    const bool no_error = (raw & USB_NOT_ERROR) != 0;
    auto status = static_cast<std::uint8_t>(raw & (USB_PAPER_EMPTY | USB_SELECTED));
    if (!no_error) status |= PRINTER_IO_ERROR;
    if ((raw & USB_SELECTED) != 0 && no_error) status |= PRINTER_NOT_BUSY;
    return status;
}

LpAnswer lp_answer(LpDriver driver, const LpQuery& query) {
    switch (query.open_error) {
        case 0: break;
        // No node, or no printer behind it (a USB printer switched off).
        case ENOENT:
        case ENOTDIR:
        case ENODEV:
        case ENXIO: return {true, BIOS_STATUS_ABSENT};
        case EBUSY: return {true, BIOS_STATUS_IN_USE};
        // Not ours to print on, or no device file at all.
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return NOT_A_PRINTER;
        default: return {true, BIOS_STATUS_NO_ANSWER};
    }
    switch (query.ioctl_error) {
        case 0: return {true, bios_status_from_lp(driver, query.raw)};
        // The node does not know the printer request: no printer.
        case ENOTTY:
        case EINVAL: return NOT_A_PRINTER;
        case ENODEV:
        case ENXIO: return {true, BIOS_STATUS_ABSENT};
        default: return {true, BIOS_STATUS_NO_ANSWER};
    }
}

}  // namespace casepad
