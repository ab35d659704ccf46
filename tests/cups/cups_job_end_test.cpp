// How a CUPS job of the program ends when the run does not go as planned:
// a signal while the job prints or once it has finished, a server gone
// before the cancel, lpoptions files that cannot be read, a printer that
// dies mid-job.  Each against the private scheduler, the program run whole.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cups_server.h"
#include "pdf/pdf_output.h"
#include "support/command_output.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// A signal ends the program within half a second; a loaded two-core machine
// gets this much.
constexpr double SIGNAL_BOUND_SECONDS = 1.5;

// A network printer's raw port that reads all it is sent but keeps the
// connection open until it is let go: the socket backend waits for the
// printer to close, so the job stays processing until then.
class HoldingPrinter {
public:
    HoldingPrinter() {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listen_fd_, 4) != 0 ||
            ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return;
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HoldingPrinter() {
        stop();
        ::close(listen_fd_);
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    HoldingPrinter(const HoldingPrinter&) = delete;
    HoldingPrinter& operator=(const HoldingPrinter&) = delete;

    std::string uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
    void let_go() { let_go_ = true; }
    // `act` runs (on the printer's thread) as the job's connection comes:
    // the program is then following the job, which its printer has taken.
    void on_job(std::function<void()> act) { on_job_ = std::move(act); }
    // Whether the job's connection came within `seconds` (and `act` ran).
    bool job_came(int seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!came_ && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return came_;
    }

private:
    void serve() {
        int conn = -1;
        bool peer_done = false;
        while (!stop_) {
            pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {conn, POLLIN, 0}};
            ::poll(fds, conn >= 0 && !peer_done ? 2 : 1, 20);
            if (conn < 0 && (fds[0].revents & POLLIN) != 0) {
                conn = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
                peer_done = false;
                if (conn >= 0 && !came_) {
                    if (on_job_) on_job_();
                    came_ = true;
                }
            }
            if (conn >= 0 && !peer_done && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[65536];
                peer_done = ::read(conn, buffer, sizeof buffer) <= 0;
            }
            if (conn >= 0 && let_go_) {
                ::close(conn);
                conn = -1;
            }
        }
        if (conn >= 0) ::close(conn);
    }

    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> let_go_{false};
    std::atomic<bool> came_{false};
    std::function<void()> on_job_;
    std::thread thread_;
};

// Stops the printer before the run that its callback signals goes.
struct PrinterStop {
    explicit PrinterStop(HoldingPrinter& held) : printer(held) {}
    HoldingPrinter& printer;
    PrinterStop(const PrinterStop&) = delete;
    PrinterStop& operator=(const PrinterStop&) = delete;
    ~PrinterStop() { printer.stop(); }
};

class CupsJobEnd : public PrivateCupsTest {
protected:
    void add_holding_queue(const HoldingPrinter& printer) {
        ASSERT_EQ(server.command({"lpadmin", "-p", "hold", "-E", "-v", printer.uri(), "-o", "printer-is-shared=false"}),
                  0);
    }
    // A job for which `wanted` holds, once one does (within `seconds`).
    std::optional<CupsJob> job_when(const std::function<bool(const CupsJob&)>& wanted, int seconds = 20) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const CupsJob& job : server.jobs()) {
                if (wanted(job)) return job;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    std::string log() const {
        return "\n--- scheduler:\n" + command_output("tail -n 20 '" + server.dir() + "/log/error_log'");
    }
    // A page to a raw queue in the environment `env` prints.
    void expect_a_page_printed(const std::vector<std::string>& env, const char* name, int seconds) {
        RawPrinter device;
        ASSERT_TRUE(server.add_queue("raw", device));
        CasepadProcess plain({"-P", "raw", "-n", "1"}, env);
        const ProgramRun printed = plain.wait(seconds);
        EXPECT_EQ(printed.status, 0) << printed.err;
        EXPECT_TRUE(device.wait_for_jobs(1, 20)) << log();
        std::cout << name << ": printed in " << printed.seconds << " s\n";
    }
    // SIGTERM while the printer takes a page ends the run within the bound.
    void expect_sigterm_ends_a_printing_run(const std::vector<std::string>& env, const char* name) {
        HoldingPrinter printer;
        add_holding_queue(printer);
        if (HasFatalFailure()) return;
        CasepadProcess signalled({"-P", "hold", "-n", "1"}, env);
        const PrinterStop stop_first{printer};
        printer.on_job([&] { signalled.signal(SIGTERM); });
        ASSERT_TRUE(printer.job_came(20)) << "the job never went to the printer" << log();
        const ProgramRun ended = signalled.wait(20);
        std::cout << name << ": ended " << ended.after_signal << " s after SIGTERM\n";
        EXPECT_EQ(ended.status, 143) << ended.err;
        EXPECT_LT(ended.after_signal, SIGNAL_BOUND_SECONDS);
    }
};


bool completed(const CupsJob& job) { return job.state == IPP_JSTATE_COMPLETED; }

// ---- A signal once the job may print ----------------------------------------

enum class SignalComes {
    while_printing,        // the printer still has the job
    once_finished,         // the job completed while the program was stopped
    with_the_server_gone,  // the scheduler stopped while the program was
};

struct SignalCase {
    const char* name;
    int signal;
    SignalComes comes;
    int status;
    int job_state;    // what the scheduler then shows; 0: it is not asked
    const char* err;  // "%s": the job as lpstat names it
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class CupsJobSignal : public CupsJobEnd, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(CupsJobSignal, CancelsTheJobUnlessItHadFinished) {
    const SignalCase& c = GetParam();
    HoldingPrinter printer;
    add_holding_queue(printer);
    if (HasFatalFailure()) return;
    CasepadProcess run({"-P", "hold", "-n", "1"});
    const PrinterStop stop_first{printer};
    // At once, so that the program is still following the job, however
    // loaded the machine.
    printer.on_job([&] { run.signal(c.comes == SignalComes::while_printing ? c.signal : SIGSTOP); });
    ASSERT_TRUE(printer.job_came(20)) << "the job never went to the printer" << log();
    const std::optional<CupsJob> job = job_when([](const CupsJob&) { return true; });
    ASSERT_TRUE(job) << log();
    switch (c.comes) {
        case SignalComes::while_printing: break;
        case SignalComes::once_finished:
            printer.let_go();
            ASSERT_TRUE(job_when(completed)) << log();
            run.signal(c.signal);
            run.signal(SIGCONT);
            break;
        case SignalComes::with_the_server_gone:
            server.stop();
            run.signal(c.signal);
            run.signal(SIGCONT);
            break;
    }
    const ProgramRun end = run.wait(30);
    std::cout << c.name << ": ended " << end.after_signal << " s after the signal\n";
    EXPECT_EQ(end.status, c.status) << end.err;
    const std::string name = "hold-" + std::to_string(job->id);
    std::string err = c.err;
    if (const std::size_t at = err.find("%s"); at != std::string::npos) err.replace(at, 2, name);
    EXPECT_EQ(end.err, err);
    EXPECT_LT(end.after_signal, SIGNAL_BOUND_SECONDS);
    if (c.job_state != 0) {
        const std::vector<CupsJob> jobs = server.finished_jobs(10);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].state, c.job_state) << log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CupsJobSignal,
    ::testing::Values(
        SignalCase{"ctrl_c_while_printing", SIGINT, SignalComes::while_printing, 130, IPP_JSTATE_CANCELED, ""},
        SignalCase{"sigterm_while_printing", SIGTERM, SignalComes::while_printing, 143, IPP_JSTATE_CANCELED, ""},
        SignalCase{"ctrl_c_once_finished", SIGINT, SignalComes::once_finished, 0, IPP_JSTATE_COMPLETED,
                   "casepad: job %s had already finished\n"},
        SignalCase{"sigterm_once_finished", SIGTERM, SignalComes::once_finished, 0, IPP_JSTATE_COMPLETED,
                   "casepad: job %s had already finished\n"},
        SignalCase{"sigterm_with_the_server_gone", SIGTERM, SignalComes::with_the_server_gone, 143, 0,
                   "casepad: could not cancel job %s: the CUPS server did not answer; it may still print\n"}),
    [](const ::testing::TestParamInfo<SignalCase>& param_info) { return std::string(param_info.param.name); });

// ---- lpoptions files that cannot be read --------------------------------------

struct LpoptionsCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};
void PrintTo(const LpoptionsCase& c, std::ostream* os) { *os << c.name; }

class CupsUnreadableLpoptions : public CupsJobEnd, public ::testing::WithParamInterface<LpoptionsCase> {};

// A FIFO would hold a blocking read for good, /dev/zero never end one: the
// job goes all the same, and SIGTERM still ends a run at once.
TEST_P(CupsUnreadableLpoptions, JobGoesAndASignalEndsTheRun) {
    const LpoptionsCase& c = GetParam();
    TempDir home;
    std::filesystem::create_directories(home.path + "/.cups");
    c.make(home.path + "/.cups/lpoptions");
    const std::vector<std::string> env{"HOME=" + home.path};

    expect_a_page_printed(env, c.name, 20);

    expect_sigterm_ends_a_printing_run(env, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CupsUnreadableLpoptions,
    ::testing::Values(LpoptionsCase{"fifo", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
                      LpoptionsCase{
                          "link_to_dev_zero",
                          [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }}),
    [](const ::testing::TestParamInfo<LpoptionsCase>& param_info) { return std::string(param_info.param.name); });

// ---- client.conf files that cannot be read ------------------------------------

struct ClientConfCase {
    const char* name;
    bool users;  // ~/.cups/client.conf, else the system's (CUPS_SERVERROOT)
    std::function<void(const std::string& path)> make;
};
void PrintTo(const ClientConfCase& c, std::ostream* os) { *os << c.name; }

class CupsUnreadableClientConf : public CupsJobEnd, public ::testing::WithParamInterface<ClientConfCase> {};

// libcups would read client.conf with blocking reads before its first
// request: the job goes, a look-up is answered, SIGTERM ends a run at once.
TEST_P(CupsUnreadableClientConf, JobGoesLookUpAnswersASignalEndsTheRun) {
    const ClientConfCase& c = GetParam();
    TempDir home;
    TempDir root;
    std::filesystem::create_directories(home.path + "/.cups");
    c.make((c.users ? home.path + "/.cups" : root.path) + "/client.conf");
    const std::vector<std::string> env{"HOME=" + home.path, "CUPS_SERVERROOT=" + root.path};

    expect_a_page_printed(env, c.name, 10);

    CasepadProcess look_up({"-P", "nosuch", "-n", "0"}, env);
    const ProgramRun refused = look_up.wait(10);
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(refused.err.rfind("casepad: nosuch: no CUPS destination is named nosuch", 0), 0u) << refused.err;
    std::cout << c.name << ": look-up refused in " << refused.seconds << " s\n";

    expect_sigterm_ends_a_printing_run(env, c.name);
}

void make_fifo(const std::string& path) { ::mkfifo(path.c_str(), 0600); }
void link_to_dev_zero(const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }

INSTANTIATE_TEST_SUITE_P(
    Files, CupsUnreadableClientConf,
    ::testing::Values(ClientConfCase{"users_fifo", true, make_fifo},
                      ClientConfCase{"users_link_to_dev_zero", true, link_to_dev_zero},
                      ClientConfCase{"systems_fifo", false, make_fifo},
                      ClientConfCase{"systems_link_to_dev_zero", false, link_to_dev_zero}),
    [](const ::testing::TestParamInfo<ClientConfCase>& param_info) { return std::string(param_info.param.name); });

// ---- The server a client.conf names ------------------------------------------

struct ServerNameCase {
    const char* name;
    const char* cups_server;  // CUPS_SERVER, SERVER for the private one's socket; nullptr: unset
    const char* users;        // ~/.cups/client.conf, SERVER as above; nullptr: none
    const char* systems;      // the system's client.conf, the same
    int status;               // 0: printed on the private server; 1: none reached
};
void PrintTo(const ServerNameCase& c, std::ostream* os) { *os << c.name; }

void write_text(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

class CupsClientConfServer : public CupsJobEnd, public ::testing::WithParamInterface<ServerNameCase> {};

// The server is chosen as libcups chooses it: CUPS_SERVER over the user's
// file, the user's over the system's.
TEST_P(CupsClientConfServer, ServerIsTheOneLibcupsWouldChoose) {
    const ServerNameCase& c = GetParam();
    TempDir home;
    TempDir root;
    std::filesystem::create_directories(home.path + "/.cups");
    const auto with_server = [&](std::string text) {
        if (const std::size_t at = text.find("SERVER"); at != std::string::npos) {
            text.replace(at, 6, server.socket_path());
        }
        return text;
    };
    if (c.users != nullptr) write_text(home.path + "/.cups/client.conf", with_server(c.users));
    if (c.systems != nullptr) write_text(root.path + "/client.conf", with_server(c.systems));
    RawPrinter device;
    ASSERT_TRUE(server.add_queue("raw", device));
    const std::string variable = c.cups_server != nullptr ? "CUPS_SERVER=" + with_server(c.cups_server) : "CUPS_SERVER";
    const std::vector<std::string> env{"HOME=" + home.path, "CUPS_SERVERROOT=" + root.path, variable};
    CasepadProcess run({"-P", "raw", "-n", "1"}, env);
    const ProgramRun end = run.wait(20);
    EXPECT_EQ(end.status, c.status) << end.err;
    if (c.status == 0) {
        EXPECT_TRUE(device.wait_for_jobs(1, 20)) << log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, CupsClientConfServer,
    ::testing::Values(
        ServerNameCase{"users_file", nullptr, "# mine\n  servername SERVER  \nEncryption Never\n", nullptr, 0},
        ServerNameCase{"systems_file", nullptr, nullptr, "ServerName SERVER\n", 0},
        ServerNameCase{"users_over_systems", nullptr, "ServerName /nonexistent/cups.sock\n", "ServerName SERVER\n", 1},
        ServerNameCase{"users_last_line", nullptr, "ServerName /nonexistent/cups.sock\nServerName SERVER\n", nullptr, 0},
        ServerNameCase{"empty_variable_over_files", "", "ServerName SERVER\n", nullptr, 1},
        ServerNameCase{"variable_over_files", "SERVER", "ServerName /nonexistent/cups.sock\n",
                       "ServerName /nonexistent/cups.sock\n", 0}),
    [](const ::testing::TestParamInfo<ServerNameCase>& param_info) { return std::string(param_info.param.name); });

// ---- A failed job ------------------------------------------------------------

// A filter that fails, under the scheduler's default error policy: the job
// would be stopped, to print once someone restarts it.  The run fails, and
// the job is cancelled with it.
TEST_F(CupsJobEnd, FailedJobIsCancelledNotLeftToPrintLater) {
    if (!pdf_output_available()) GTEST_SKIP() << "no PDF output in this build or on this machine";
    RawPrinter device;
    ASSERT_EQ(
        server.command({"lpadmin", "-p", "ff", "-E", "-v", device.uri(), "-P",
                        std::string(CASEPAD_CUPS_TEST_DATA) + "/failing_filter.ppd", "-o", "printer-is-shared=false"}),
        0);
    const ProgramRun end = run_casepad({"-P", "ff", "-n", "1"});
    EXPECT_EQ(end.status, 1) << end.err;
    EXPECT_EQ(end.err, "casepad: ff: output error: Filter failed; 0 of 1 pages written\n");
    ASSERT_EQ(server.command({"cupsenable", "ff"}), 0);
    const std::vector<CupsJob> jobs = server.finished_jobs(10);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED) << log();
    EXPECT_EQ(device.bytes_received(), 0u);
}

}  // namespace
}  // namespace casepad::test
