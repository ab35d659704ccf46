// The kernel's printer answers as BIOS status bytes, and where the two
// printers are looked for.  Nothing here touches /dev.
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devices/devices.h"
#include "printers/lp_status.h"
#include "printers/printer_paths.h"
#include "support/cases.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// A raw status answer and the BIOS byte it becomes.
using Conversion = Case<int, std::uint8_t>;

// Raw status register: bit 7 not busy, 6 /ACK, 5 paper out, 4 select,
// 3 /ERROR; bits 0 to 2 are not status lines.
TEST(LpStatus, ParallelRegisterBecomesTheBiosByte) {
    // clang-format off
    const Conversion cases[] = {
        {0xDF, 0x90},   // idle and selected: ready
        {0xD8, 0x90},
        {0x58, 0x10},   // busy, selected
        {0x78, 0x30},   // busy, paper out, selected
        {0xF8, 0xB0},   // not busy, paper out, selected
        {0x98, 0xD0},   // acknowledge pulse under way
        {0x80, 0xC8},   // acknowledge and error lines low
        {0x00, 0x48},
        {0x47, 0x08},   // only the error line: nothing there
        {0x40, 0x08},
        {0xFF, 0xB0},
        {0x1D8, 0x90},  // bits above the register are dropped
    };
    // clang-format on
    for (const Conversion& c : cases) {
        EXPECT_EQ(int{bios_status_from_lp(LpDriver::parallel, c.in)}, int{c.want}) << "raw " << c.in;
    }
}

// USB port status: bit 5 paper empty, 4 selected, 3 not error.
TEST(LpStatus, UsbPortStatusBecomesTheBiosByte) {
    // clang-format off
    const Conversion cases[] = {
        {0x18, 0x90},  // selected, no error: ready
        {0x38, 0xB0},  // paper empty but no error: ready, as a BIOS printer
        {0x08, 0x00},  // not selected, no error
        {0x00, 0x08},  // nothing but an error
        {0x10, 0x18},  // selected with an error
        {0x30, 0x38},  // out of paper and an error
        {0x20, 0x28},
        {0x28, 0x20},
        {0xC7, 0x08},  // bits the class does not define are dropped
        {0xFF, 0xB0},
    };
    // clang-format on
    for (const Conversion& c : cases) {
        EXPECT_EQ(int{bios_status_from_lp(LpDriver::usb, c.in)}, int{c.want}) << "raw " << c.in;
    }
}

TEST(LpStatus, DriverFollowsTheMajorNumber) {
    EXPECT_EQ(lp_driver_for_major(180), LpDriver::usb);
    EXPECT_EQ(lp_driver_for_major(6), LpDriver::parallel);
    EXPECT_EQ(lp_driver_for_major(0), LpDriver::parallel);
}

// A driver's answer to a query and what it means.
using Answering = Case<std::pair<LpDriver, LpQuery>, LpAnswer>;

TEST(LpStatus, OpenAndIoctlFailuresTable) {
    // clang-format off
    const Answering cases[] = {
        {{LpDriver::parallel, {ENOENT, 0, 0}}, {true, 0x00}},
        {{LpDriver::usb, {ENOENT, 0, 0}}, {true, 0x00}},
        {{LpDriver::parallel, {ENOTDIR, 0, 0}}, {true, 0x00}},
        {{LpDriver::parallel, {ENODEV, 0, 0}}, {true, 0x00}},
        {{LpDriver::parallel, {ENXIO, 0, 0}}, {true, 0x00}},
        {{LpDriver::parallel, {EBUSY, 0, 0}}, {true, 0x10}},
        {{LpDriver::parallel, {EACCES, 0, 0}}, {false, 0}},
        {{LpDriver::parallel, {EPERM, 0, 0}}, {false, 0}},
        {{LpDriver::parallel, {EISDIR, 0, 0}}, {false, 0}},
        {{LpDriver::parallel, {EROFS, 0, 0}}, {false, 0}},
        {{LpDriver::parallel, {EIO, 0, 0}}, {true, 0x08}},
        {{LpDriver::parallel, {EMFILE, 0, 0}}, {true, 0x08}},
        {{LpDriver::parallel, {ENOENT, ENOTTY, 0xD8}}, {true, 0x00}},  // the open decides first
        {{LpDriver::parallel, {0, ENOTTY, 0xD8}}, {false, 0}},          // raw means nothing then
        {{LpDriver::parallel, {0, EINVAL, 0}}, {false, 0}},
        {{LpDriver::usb, {0, ENODEV, 0}}, {true, 0x00}},
        {{LpDriver::parallel, {0, ENXIO, 0}}, {true, 0x00}},
        {{LpDriver::usb, {0, EIO, 0x18}}, {true, 0x08}},
        {{LpDriver::parallel, {0, 0, 0xD8}}, {true, 0x90}},
        {{LpDriver::usb, {0, 0, 0x18}}, {true, 0x90}},
        {{LpDriver::usb, {0, 0, 0x10}}, {true, 0x18}},
    };
    // clang-format on
    for (const Answering& c : cases) {
        const LpQuery& q = c.in.second;
        EXPECT_EQ(lp_answer(c.in.first, q), c.want)
            << std::strerror(q.open_error) << " / " << q.ioctl_error << " raw " << q.raw;
    }
}

// A printer port that gives what the kernel's answer turns into.
struct KernelAnswerPort final : PrinterPort {
    LpAnswer answer{true, 0};
    std::uint8_t status() override { return answer.status; }
    bool is_print_device() override { return answer.print_device; }
    SinkResult open(const PrintRequest& /*request*/) override { return nullptr; }
};

// A driver's answer to a query and the readiness it gives.
using Outcome = Case<std::pair<LpDriver, LpQuery>, PortStatus>;

class KernelAnswers : public ProgramTest {};

// From the kernel's answer to the dialogue the user sees.
TEST_F(KernelAnswers, GiveTheReadinessOfTheParallelPort) {
    // clang-format off
    const Outcome cases[] = {
        {{LpDriver::usb, {0, 0, 0x18}}, PORT_READY, "usb selected, no error"},
        {{LpDriver::usb, {0, 0, 0x38}}, PORT_READY, "usb out of paper, no error"},
        {{LpDriver::usb, {0, 0, 0x08}}, PORT_NOT_DETECTED, "usb reports nothing"},
        {{LpDriver::usb, {0, 0, 0x00}}, PORT_NOT_DETECTED, "usb error only"},
        {{LpDriver::usb, {0, 0, 0x10}}, PORT_BUSY, "usb selected with error"},
        {{LpDriver::usb, {0, 0, 0x20}}, PORT_BUSY, "usb out of paper with error"},
        {{LpDriver::parallel, {0, 0, 0xDF}}, PORT_READY, "parallel idle"},
        {{LpDriver::parallel, {0, 0, 0x58}}, PORT_BUSY, "parallel busy"},
        {{LpDriver::parallel, {0, 0, 0x47}}, PORT_NOT_DETECTED, "parallel error line only"},
        {{LpDriver::parallel, {ENOENT, 0, 0}}, PORT_NOT_DETECTED, "no node"},
        {{LpDriver::parallel, {ENXIO, 0, 0}}, PORT_NOT_DETECTED, "no port behind the node"},
        {{LpDriver::usb, {EBUSY, 0, 0}}, PORT_BUSY, "held by another program"},
        {{LpDriver::parallel, {EACCES, 0, 0}}, PORT_NO_DEVICE, "no permission"},
        {{LpDriver::parallel, {0, ENOTTY, 0}}, PORT_NO_DEVICE, "not a printer"},
        {{LpDriver::usb, {0, EIO, 0}}, PORT_NOT_DETECTED, "cannot be asked"},
    };
    // clang-format on
    KernelAnswerPort port;
    use_printer(0, port);
    for (const Outcome& c : cases) {
        port.answer = lp_answer(c.in.first, c.in.second);
        EXPECT_EQ(port_status(PORT_LPT1), c.want) << c;
    }
}

struct PathChoice {
    std::vector<const char*> paths;
    std::set<std::string> existing;
    const char* chosen;  // nullptr: none
    std::vector<std::string> asked;
};

TEST(PrinterPaths, FirstExistingPathIsChosen) {
    // clang-format off
    const PathChoice cases[] = {
        {{"/dev/lp0", "/dev/usb/lp0"}, {"/dev/lp0"}, "/dev/lp0", {"/dev/lp0"}},
        {{"/dev/lp0", "/dev/usb/lp0"}, {"/dev/usb/lp0"}, "/dev/usb/lp0", {"/dev/lp0", "/dev/usb/lp0"}},
        {{"/dev/lp0", "/dev/usb/lp0"}, {"/dev/lp0", "/dev/usb/lp0"}, "/dev/lp0", {"/dev/lp0"}},
        {{"/dev/lp0", "/dev/usb/lp0"}, {}, nullptr, {"/dev/lp0", "/dev/usb/lp0"}},
        {{"/dev/lp0", "/dev/usb/lp0"}, {"/dev/lp1"}, nullptr, {"/dev/lp0", "/dev/usb/lp0"}},
        {{"/dev/usb/lp1"}, {"/dev/usb/lp1"}, "/dev/usb/lp1", {"/dev/usb/lp1"}},
        {{"/a", "/b", "/c"}, {"/c", "/b"}, "/b", {"/a", "/b"}},
        {{}, {"/dev/lp0"}, nullptr, {}},
    };
    // clang-format on
    for (const PathChoice& c : cases) {
        std::vector<std::string> asked;
        const char* chosen = first_existing_path(c.paths, [&](const char* path) {
            asked.emplace_back(path);
            return c.existing.count(path) != 0;
        });
        const std::string where = c.paths.empty() ? std::string("(no paths)") : std::string(c.paths[0]);
        if (c.chosen == nullptr) {
            EXPECT_EQ(chosen, nullptr) << where;
        } else {
            ASSERT_NE(chosen, nullptr) << where;
            EXPECT_STREQ(chosen, c.chosen);
        }
        EXPECT_EQ(asked, c.asked) << where;
    }
}

TEST(PrinterPaths, EachParallelPrinterHasItsOwnNodes) {
    const auto first = port_table[PORT_LPT1].route.device_paths;
    const auto second = port_table[PORT_LPT2].route.device_paths;
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_STRNE(first[0], second[0]);
    EXPECT_TRUE(port_table[PORT_SCREEN].route.device_paths.empty());
    EXPECT_TRUE(port_table[PORT_DISK_FILE].route.device_paths.empty());
}

}  // namespace
}  // namespace casepad::test
