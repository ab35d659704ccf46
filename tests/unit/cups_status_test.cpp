// What a CUPS destination's state becomes: the BIOS status byte, and through
// it the readiness dialogue the user sees.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "devices/devices.h"
#include "printers/cups_status.h"
#include "platform/machine.h"
#include "platform/printer_port.h"
#include "support/cases.h"

namespace casepad {
namespace {

// The scheduler's word on a destination; the status byte and the readiness
// the user is shown.
using StateCase = test::Case<CupsDestinationState, std::pair<std::uint8_t, PortStatus>>;

constexpr int IDLE = CUPS_STATE_IDLE;
constexpr int BUSY = CUPS_STATE_PROCESSING;
constexpr int STOPPED = CUPS_STATE_STOPPED;

// clang-format off
const StateCase CASES[] = {
    // No destination for the port, or no server.
    {{false, IDLE, true, "none"}, {0x00, PORT_NOT_DETECTED}, "no_destination"},
    {{false, STOPPED, false, "offline-report"}, {0x00, PORT_NOT_DETECTED}, "no_destination_stopped"},
    // Working and taking jobs.
    {{true, IDLE, true, "none"}, {0x90, PORT_READY}, "idle"},
    {{true, BUSY, true, "none"}, {0x90, PORT_READY}, "processing"},
    {{true, IDLE, true, ""}, {0x90, PORT_READY}, "idle_no_reasons"},
    {{true, IDLE, true, "toner-low-warning"}, {0x90, PORT_READY}, "toner_low"},
    {{true, IDLE, true, "media-low-report"}, {0x90, PORT_READY}, "media_low_is_not_empty"},
    {{true, BUSY, true, "connecting-to-device"}, {0x90, PORT_READY}, "connecting"},
    // Paused and still taking jobs: the job waits in the queue.
    {{true, STOPPED, true, "paused"}, {0x90, PORT_READY}, "paused"},
    {{true, STOPPED, true, "none"}, {0x90, PORT_READY}, "stopped_no_reasons"},
    // Not taking jobs.
    {{true, IDLE, false, "none"}, {0x10, PORT_BUSY}, "rejecting"},
    {{true, STOPPED, false, "paused"}, {0x10, PORT_BUSY}, "paused_and_rejecting"},
    {{true, BUSY, false, "none"}, {0x10, PORT_BUSY}, "processing_rejecting"},
    {{true, 0, true, "none"}, {0x10, PORT_BUSY}, "unknown_state"},
    // Off line or out of paper, whatever the severity.
    {{true, IDLE, true, "offline-report"}, {0x18, PORT_BUSY}, "offline_report"},
    {{true, BUSY, true, "offline"}, {0x18, PORT_BUSY}, "offline"},
    {{true, BUSY, true, "media-empty-error"}, {0x30, PORT_BUSY}, "media_empty_error"},
    {{true, IDLE, true, "media-empty-warning"}, {0x30, PORT_BUSY}, "media_empty_warning"},
    {{true, IDLE, true, "media-needed"}, {0x30, PORT_BUSY}, "media_needed"},
    {{true, IDLE, true, "toner-low-warning,media-empty-error"}, {0x30, PORT_BUSY}, "among_others"},
    {{true, IDLE, true, "media-empty-error,offline-report"}, {0x38, PORT_BUSY}, "paper_and_offline"},
    {{true, STOPPED, true, "paused,media-needed-error"}, {0x30, PORT_BUSY}, "paused_out_of_paper"},
};
// clang-format on

// A printer port that answers one status byte.
struct OneByte final : PrinterPort {
    std::uint8_t byte = 0;
    std::uint8_t status() override { return byte; }
    SinkResult open(const PrintRequest& /*request*/) override { return nullptr; }
};

class CupsStatus : public ::testing::TestWithParam<StateCase> {
protected:
    void TearDown() override { install_machine({}); }
};

TEST_P(CupsStatus, StateGivesTheStatusByteAndTheDialogue) {
    const StateCase& c = GetParam();
    const std::uint8_t byte = cups_status_byte(c.in);
    EXPECT_EQ(int{byte}, int{c.want.first});

    OneByte port;
    port.byte = byte;
    install_machine({.printers = {&port}});
    EXPECT_EQ(port_status(PORT_LPT1), c.want.second);
}

INSTANTIATE_TEST_SUITE_P(States, CupsStatus, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<StateCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace casepad
