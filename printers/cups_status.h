// What a CUPS destination's state means as a BIOS printer status byte: the
// pure half of the CUPS ports, apart from their talk with the scheduler.
#pragma once

#include <cstdint>
#include <string_view>

namespace casepad {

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
// readiness check takes for an absent printer.  Idle, processing or paused
// (stopped: the job waits for the queue), accepting jobs and neither off line
// nor out of paper: 0x90, ready.  Anything else is
// selected and busy, 0x10, with the out-of-paper bit for media-empty or
// media-needed and the I/O error bit for offline, whatever their severity.
std::uint8_t cups_status_byte(const CupsDestinationState& destination);

}  // namespace casepad
