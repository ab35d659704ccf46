// A printer that CUPS finds on the network (lpstat -e) though the scheduler
// has no queue for it: printed to as lp prints to it, and looked for no
// longer than a silent server is waited for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cups_server.h"
#include "pdf/pdf_output.h"
#include "printers/cups_printer.h"
#include "support/command_output.h"

namespace casepad::test {
namespace {

class CupsNetworkPrinter : public PrivateCupsTest {};

// A system bus that takes connections and never answers: libcups's own
// network discovery waits on it for good (lpstat -e does).
class HungBus {
public:
    HungBus() : path_(cups_test_dir() + "/hung-bus.sock"), socket_(path_) {}
    bool listening() const { return socket_.listening(); }
    std::string env() const { return "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + path_; }

private:
    std::string path_;
    SilentSocket socket_;
};

TEST_F(CupsNetworkPrinter, ADiscoveryThatNeverAnswersIsGivenUpAtTheDeadline) {
    const HungBus bus;
    ASSERT_TRUE(bus.listening());
    const ProgramRun run = run_casepad({"-P", "nosuch", "-d", "plain", "-n", "1"}, {bus.env()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("no CUPS destination is named nosuch (for a network printer CUPS has not added: lpadmin "
                           "-p nosuch -E -v ipp://ADDRESS/ipp/print -m everywhere)"),
              std::string::npos)
        << run.err;
    // The network was looked at for a query's time (about 2 s), and no longer.
    EXPECT_GE(run.seconds, 1.5) << "the network was not looked at";
    EXPECT_LT(run.seconds, 2.0 + 4.0) << "the discovery held the program";
}

TEST_F(CupsNetworkPrinter, CtrlCDuringTheDiscoveryEndsTheProgram) {
    const HungBus bus;
    ASSERT_TRUE(bus.listening());
    const ProgramRun run = run_casepad({"-P", "nosuch", "-d", "plain", "-n", "1"}, {bus.env()}, 800);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_LT(run.seconds, 0.8 + 1.2) << "the discovery held the program after Ctrl+C";
}

// The environment variable for the test's own CUPS commands, put back after.
class ScopedEnv {
public:
    explicit ScopedEnv(const std::string& assignment) : name_(assignment.substr(0, assignment.find('='))) {
        ::setenv(name_.c_str(), assignment.substr(name_.size() + 1).c_str(), 1);
    }
    ~ScopedEnv() { ::unsetenv(name_.c_str()); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
};

// Whether lpstat -e lists `name` within `seconds`.
bool network_lists(const std::string& name, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string listed = "\n" + command_output("lpstat -e 2>/dev/null");
        if (listed.find("\n" + name + "\n") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

TEST_F(CupsNetworkPrinter, APrinterTheNetworkAdvertisesIsPrintedToAsLpDoes) {
    if (!pdf_output_available()) GTEST_SKIP() << "no PDF output in this build or on this machine";
    const PrivateAvahi avahi;
    if (avahi.started() == 77) GTEST_SKIP() << avahi.why();
    const ScopedEnv bus(avahi.bus());
    // The scheduler's backend finds the printer's address on the same bus.
    server.stop();
    ASSERT_EQ(server.start("SetEnv DBUS_SYSTEM_BUS_ADDRESS " + avahi.bus().substr(avahi.bus().find('=') + 1)), 0);
    const DriverlessPrinter printer("Net", "application/pdf,image/pwg-raster", "", {"-r", "_print"});
    if (printer.started() == 77) GTEST_SKIP() << "no ippeveprinter installed";
    ASSERT_EQ(printer.started(), 0) << "ippeveprinter did not start";
    // CUPS names it after its advertised name, Net-PID.
    const std::string name = "Net_" + std::to_string(::getpid());
    ASSERT_TRUE(network_lists(name, 20)) << "lpstat -e does not list " << name;
    ASSERT_NE(command_output("lpstat -v 2>&1").find("No destinations"), std::string::npos)
        << "the scheduler already has a queue";

    const ProgramRun run = run_casepad({"-P", name, "-d", "plain", "-n", "1"}, {avahi.bus()});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> documents = printer.documents(1, 60);
    ASSERT_EQ(documents.size(), 1u) << run.err << "\n"
                                    << command_output("tail -n 20 '" + server.dir() + "/log/error_log'");
    std::ifstream document(documents[0], std::ios::binary);
    std::string head(5, '\0');
    document.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-") << "the printer takes PDF, and got " << documents[0];
}

}  // namespace
}  // namespace casepad::test
