// A private CUPS scheduler and raw-socket printers for the printing tests.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    // Every job the scheduler knows, finished ones included.
    std::vector<CupsJob> jobs() const;
    // The same once every job has come to an end (completed, cancelled or
    // aborted), or after `seconds` as they are then.
    std::vector<CupsJob> finished_jobs(int seconds = 30) const;

private:
    std::string dir_;
    bool running_ = false;
};

}  // namespace casepad::test
