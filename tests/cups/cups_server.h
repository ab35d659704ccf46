// A private CUPS scheduler and raw-socket printers for the printing tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "devices/devices.h"
#include "platform/printer_port.h"

namespace casepad::test {

// A network printer's raw port on 127.0.0.1: keeps every byte it is sent,
// one string per connection (the socket backend makes one per job).
class RawPrinter {
public:
    RawPrinter();
    ~RawPrinter();
    RawPrinter(const RawPrinter&) = delete;
    RawPrinter& operator=(const RawPrinter&) = delete;

    int port() const { return port_; }
    std::string uri() const;
    // The connections that have ended, in order.
    std::vector<std::string> jobs() const;
    // Bytes received so far, connections still open included.
    std::size_t bytes_received() const;
    // Waits until count connections have ended, at most `seconds`.
    bool wait_for_jobs(std::size_t count, int seconds = 30) const;

private:
    void serve();

    int listen_fd_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> finished_;
    std::size_t bytes_ = 0;
    std::thread thread_;
};

// A Unix socket that takes connections and never answers: a hung server.
class SilentSocket {
public:
    explicit SilentSocket(const std::string& path);
    ~SilentSocket();
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;
    bool listening() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
};

// A driverless IPP Everywhere printer on localhost: CUPS's ippeveprinter,
// keeping every document it is sent (-k) in a folder of its own.  It takes
// the formats given (-f), and with `command` it "prints" each document by
// running it (a command that fails aborts the printer's job); `options` are
// further ippeveprinter options (-s PPM: a slow printer; -a FILE: its
// attributes, such as its default media).  Its DNS-SD
// start needs a system bus; it gets a private dbus-daemon of this test
// process (no avahi-daemon: it waits for one in vain, and announces
// nothing).  Both go with the process.
class DriverlessPrinter {
public:
    DriverlessPrinter(const std::string& name, const std::string& formats, const std::string& command = "",
                      const std::vector<std::string>& options = {});
    ~DriverlessPrinter();
    DriverlessPrinter(const DriverlessPrinter&) = delete;
    DriverlessPrinter& operator=(const DriverlessPrinter&) = delete;

    // 0 answering, 77 no ippeveprinter or dbus-daemon installed, other: failed.
    int started() const { return started_; }
    std::string uri() const;
    std::string log() const { return spool_ + ".log"; }
    // The documents it has kept, full paths, once `count` are there (at
    // most `seconds`), in the order of their job numbers.
    std::vector<std::string> documents(std::size_t count, int seconds = 60) const;

private:
    std::string spool_;
    int port_ = 0;
    int pid_ = -1;
    int started_ = 1;
};

// An avahi-daemon of this test process on the private system bus, so that
// a DriverlessPrinter with "-r _print" is advertised as a network printer
// (lpstat -e) on the loopback interface only.  Its pid file and socket have
// fixed places under /run, so it runs in a mount namespace of its own with
// a /run of its own; that needs root.
class PrivateAvahi {
public:
    PrivateAvahi();
    ~PrivateAvahi();
    PrivateAvahi(const PrivateAvahi&) = delete;
    PrivateAvahi& operator=(const PrivateAvahi&) = delete;

    // 0 running; 77 it cannot run here (not root, or no avahi-daemon,
    // unshare or mount namespace), and `why()` says which.
    int started() const { return started_; }
    const std::string& why() const { return why_; }
    // DBUS_SYSTEM_BUS_ADDRESS=... for its clients.
    std::string bus() const;

private:
    int pid_ = -1;
    int started_ = 77;
    std::string why_;
};

// Starts argv (looked up on PATH) with just `environment`, standard input
// and output on /dev/null, standard error to `err_path`, and the signals a
// shell gives a command it starts; its pid, or -1.
pid_t spawn_command(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const std::string& err_path);

// A run of the casepad program itself, with `env` ("NAME=value") added to
// this process's environment (a "NAME" alone takes NAME out of it); with
// `signal_after_ms` >= 0 it gets SIGINT that long after its start.  status: its exit status, or 128 + the signal that
// ended it; seconds: from its start to its end.
struct ProgramRun {
    int status = -1;
    std::string err;
    double seconds = 0;
    double after_signal = -1;  // from the last ending signal to its end (CasepadProcess)
};
ProgramRun run_casepad(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                       int signal_after_ms = -1);

// The program on the command line, as run_casepad starts it, for a test that
// signals it (SIGSTOP and SIGCONT included) as it goes.  The destructor kills
// a run that is still going.
class CasepadProcess {
public:
    CasepadProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    ~CasepadProcess();
    CasepadProcess(const CasepadProcess&) = delete;
    CasepadProcess& operator=(const CasepadProcess&) = delete;

    void signal(int sig);
    bool running();
    // Its end, killed after `seconds` when it has not ended by then.
    ProgramRun wait(int seconds = 60);

private:
    void reaped(int status);

    pid_t pid_ = -1;
    std::string err_path_;
    std::chrono::steady_clock::time_point began_;
    std::optional<std::chrono::steady_clock::time_point> signalled_;
    ProgramRun run_;
};

// The screen program on a pseudo-terminal of 80x25 (TERM=xterm): each of
// `keys` is typed once the screen has been quiet for a moment, and SIGINT
// follows the last one after `signal_after_ms`.  status as above; err: the
// bytes the program sent to the terminal.
ProgramRun run_casepad_on_terminal(const std::vector<std::string>& keys, int signal_after_ms);

// The folder of this test process: the scheduler's folder and the client's
// home.  The first call points libcups and the CUPS commands at the private
// scheduler (CUPS_SERVER) and keeps them off the user's own settings (HOME,
// CUPS_SERVERROOT); call it before anything talks to CUPS.
const std::string& cups_test_dir();

struct CupsJob {
    int id;
    std::string destination;
    std::string title;
    std::string format;
    int state;  // ipp_jstate_t
};

// The private scheduler, stopped (with everything it started) when the
// object goes.
class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // 0 running, 77 no CUPS scheduler installed, other: failed.  fresh = false
    // keeps the queues and the spooled jobs of the last run.
    int start(const std::string& extra_conf = "", bool fresh = true);
    void stop();
    const std::string& dir() const { return dir_; }
    std::string socket_path() const { return dir_ + "/cups.sock"; }

    // Runs a CUPS command with its arguments (no shell); its exit status.
    int command(const std::vector<std::string>& argv) const;
    // A raw queue whose device is the printer's socket.
    bool add_queue(const std::string& name, const RawPrinter& printer) const;
    // A driverless queue (-m everywhere) to the printer, once the scheduler
    // has made its PPD (until then it is a queue without a driver).
    bool add_queue(const std::string& name, const DriverlessPrinter& printer) const;
    // Every job the scheduler knows, finished ones included.
    std::vector<CupsJob> jobs() const;
    // The values of one attribute of a job, comma separated; empty when it has none.
    std::string job_attribute(int id, const std::string& name) const;
    // The same once every job has come to an end (completed, cancelled or
    // aborted), or after `seconds` as they are then.
    std::vector<CupsJob> finished_jobs(int seconds = 30) const;

private:
    std::string dir_;
    bool running_ = false;
};

// The CUPS port behind the machine's printer `printer`, as its port's
// record routes it; nullptr without libcups.
PrinterPort* cups_port_of(int printer);
// The machine's printer number of every printer port, in the table's order.
std::vector<int> printer_numbers();

// A test with the private scheduler running, skipped where it cannot run.
class PrivateCupsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { server.stop(); }

    PrivateCups server;
};

}  // namespace casepad::test
