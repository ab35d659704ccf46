// What a CUPS destination's state becomes: the BIOS status byte, and through
// it the readiness dialogue the user sees.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "devices/devices.h"
#include "printers/cups_status.h"
#include "platform/machine.h"
#include "platform/printer_port.h"

namespace casepad {
namespace {

struct StateCase {
    const char* name;
    bool found;
    int state;
    bool accepting;
    const char* reasons;
    std::uint8_t status;
    PortStatus readiness;
};
// Names the case in test listings, rather than its bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

constexpr int IDLE = CUPS_STATE_IDLE;
constexpr int BUSY = CUPS_STATE_PROCESSING;
constexpr int STOPPED = CUPS_STATE_STOPPED;

const StateCase CASES[] = {
    // No destination for the port, or no server.
    {"no_destination", false, IDLE, true, "none", 0x00, PORT_NOT_DETECTED},
    {"no_destination_stopped", false, STOPPED, false, "offline-report", 0x00, PORT_NOT_DETECTED},
    // Working and taking jobs.
    {"idle", true, IDLE, true, "none", 0x90, PORT_READY},
    {"processing", true, BUSY, true, "none", 0x90, PORT_READY},
    {"idle_no_reasons", true, IDLE, true, "", 0x90, PORT_READY},
    {"toner_low", true, IDLE, true, "toner-low-warning", 0x90, PORT_READY},
    {"media_low_is_not_empty", true, IDLE, true, "media-low-report", 0x90, PORT_READY},
    {"connecting", true, BUSY, true, "connecting-to-device", 0x90, PORT_READY},
    // Paused or not taking jobs.
    {"paused", true, STOPPED, true, "paused", 0x10, PORT_BUSY},
    {"rejecting", true, IDLE, false, "none", 0x10, PORT_BUSY},
    {"paused_and_rejecting", true, STOPPED, false, "paused", 0x10, PORT_BUSY},
    {"processing_rejecting", true, BUSY, false, "none", 0x10, PORT_BUSY},
    {"unknown_state", true, 0, true, "none", 0x10, PORT_BUSY},
    // Off line or out of paper, whatever the severity.
    {"offline_report", true, IDLE, true, "offline-report", 0x18, PORT_BUSY},
    {"offline", true, BUSY, true, "offline", 0x18, PORT_BUSY},
    {"media_empty_error", true, BUSY, true, "media-empty-error", 0x30, PORT_BUSY},
    {"media_empty_warning", true, IDLE, true, "media-empty-warning", 0x30, PORT_BUSY},
    {"media_needed", true, IDLE, true, "media-needed", 0x30, PORT_BUSY},
    {"among_others", true, IDLE, true, "toner-low-warning,media-empty-error", 0x30, PORT_BUSY},
    {"paper_and_offline", true, IDLE, true, "media-empty-error,offline-report", 0x38, PORT_BUSY},
    {"paused_out_of_paper", true, STOPPED, true, "paused,media-needed-error", 0x30, PORT_BUSY},
};

// A printer port that answers one status byte.
struct OneByte final : PrinterPort {
    std::uint8_t byte = 0;
    std::uint8_t status() override { return byte; }
    std::unique_ptr<StreamSink> open() override { return nullptr; }
};

class CupsStatus : public ::testing::TestWithParam<StateCase> {
protected:
    void TearDown() override { install_machine({}); }
};

TEST_P(CupsStatus, StateGivesTheStatusByteAndTheDialogue) {
    const StateCase& c = GetParam();
    const std::uint8_t byte = cups_status_byte({c.found, c.state, c.accepting, c.reasons});
    EXPECT_EQ(int{byte}, int{c.status});

    OneByte port;
    port.byte = byte;
    Machine machine;
    machine.printers[0] = &port;
    install_machine(machine);
    EXPECT_EQ(port_status(PORT_LPT1), c.readiness);
}

INSTANTIATE_TEST_SUITE_P(States, CupsStatus, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<StateCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace casepad
