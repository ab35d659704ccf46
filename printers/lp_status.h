// What the kernel's printer drivers report, turned into the PC BIOS printer
// status byte, so that the readiness rules see one kind of answer whatever
// the printer hangs on.
#pragma once

#include <cstdint>

namespace casepad {

// The two kernel drivers behind printer device nodes.
enum class LpDriver {
    parallel,  // /dev/lpN: the parallel port's raw status register
    usb,       // /dev/usb/lpN: the USB printer-class port status
};

// Major number of the USB character devices, usblp among them.
inline constexpr unsigned USB_CHAR_MAJOR = 180;

// The driver behind a character device with this major number.
LpDriver lp_driver_for_major(unsigned major);

// The BIOS status byte for the raw LPGETSTATUS answer of a driver.
std::uint8_t bios_status_from_lp(LpDriver driver, int raw);

// Nothing answers: the byte an absent printer gives (below 16).
inline constexpr std::uint8_t BIOS_STATUS_ABSENT = 0x00;
// Another program holds the device: selected, busy.
inline constexpr std::uint8_t BIOS_STATUS_IN_USE = 0x10;
// The printer could not be asked just now: I/O error only (below 16).
inline constexpr std::uint8_t BIOS_STATUS_NO_ANSWER = 0x08;

// One status query of a device node: the errno of opening it (0 when it
// opened), then the errno of LPGETSTATUS (0 when raw holds its answer).
struct LpQuery {
    int open_error;
    int ioctl_error;
    int raw;
};

struct LpAnswer {
    bool print_device;    // false: no printer, or not one we may use
    std::uint8_t status;  // the BIOS status byte; 0 when not a print device
};

LpAnswer lp_answer(LpDriver driver, const LpQuery& query);

}  // namespace casepad
