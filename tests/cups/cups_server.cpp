#include "cups_server.h"

#include <arpa/inet.h>
#include <signal.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

extern char** environ;

namespace casepad::test {

namespace {

// Runs argv (looked up on PATH) and waits for it; its exit status, or -1.
int run_program(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Their chatter (lpoptions lists the options it set) is not the test's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr const char* TEST_DIR_PREFIX = "casepad-cups-";

// The test folder goes with the process.
struct TestDirRemover {
    std::string path;
    ~TestDirRemover() {
        if (path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

// ---- RawPrinter ---------------------------------------------------------------

RawPrinter::RawPrinter() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 8) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        ADD_FAILURE_AT(__FILE__, __LINE__);
        return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RawPrinter::~RawPrinter() {
    if (thread_.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(stop_pipe_[1], &stop, 1);
        thread_.join();
    }
    for (const int fd : {listen_fd_, stop_pipe_[0], stop_pipe_[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

std::string RawPrinter::uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }

void RawPrinter::serve() {
    struct Connection {
        int fd;
        std::string bytes;
    };
    std::vector<Connection> open;
    for (;;) {
        std::vector<pollfd> fds{{stop_pipe_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        for (const Connection& c : open) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) open.push_back({fd, {}});
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            Connection& c = open[i - 2];
            char buffer[16384];
            const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
            if (n > 0) {
                c.bytes.append(buffer, static_cast<std::size_t>(n));
                const std::lock_guard lock(mutex_);
                bytes_ += static_cast<std::size_t>(n);
                continue;
            }
            // The backend has sent everything and waits for the printer to close.
            ::close(c.fd);
            c.fd = -1;
            const std::lock_guard lock(mutex_);
            finished_.push_back(std::move(c.bytes));
            changed_.notify_all();
        }
        std::erase_if(open, [](const Connection& c) { return c.fd < 0; });
    }
    for (const Connection& c : open) ::close(c.fd);
}

std::vector<std::string> RawPrinter::jobs() const {
    const std::lock_guard lock(mutex_);
    return finished_;
}

std::size_t RawPrinter::bytes_received() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

bool RawPrinter::wait_for_jobs(std::size_t count, int seconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] { return finished_.size() >= count; });
}

// ---- SilentSocket -------------------------------------------------------------

SilentSocket::SilentSocket(const std::string& path) : path_(path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
}

SilentSocket::~SilentSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

// ---- The test folder and the private scheduler --------------------------------

namespace {

// Folders left by test processes that were killed outright (their watcher
// has stopped their scheduler already).
void remove_stale_test_dirs() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(TEST_DIR_PREFIX, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + std::strlen(TEST_DIR_PREFIX), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
}

}  // namespace

const std::string& cups_test_dir() {
    static TestDirRemover remover;
    static const std::string dir = [] {
        remove_stale_test_dirs();
        // Short and under /tmp: the socket path must fit a sockaddr_un.
        const std::string path = std::string("/tmp/") + TEST_DIR_PREFIX + std::to_string(::getpid());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path + "/home");
        // The scheduler's backends run as lp and must reach the spool inside.
        ::chmod(path.c_str(), 0755);
        remover.path = path;
        ::setenv("CUPS_SERVER", (path + "/srv/cups.sock").c_str(), 1);
        ::setenv("HOME", (path + "/home").c_str(), 1);
        ::setenv("CUPS_SERVERROOT", (path + "/srv/etc").c_str(), 1);
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        // lpadmin and cupsenable live in /usr/sbin, off many users' PATH.
        const char* path_now = std::getenv("PATH");
        ::setenv("PATH", (std::string(path_now ? path_now : "/usr/bin:/bin") + ":/usr/sbin:/sbin").c_str(), 1);
        return path;
    }();
    return dir;
}

PrivateCups::PrivateCups() : dir_(cups_test_dir() + "/srv") {}

PrivateCups::~PrivateCups() { stop(); }

int PrivateCups::start(const std::string& extra_conf, bool fresh) {
    stop();
    if (fresh) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        std::filesystem::remove_all(cups_test_dir() + "/home/.cups", ignored);
    }
    ::setenv("CUPSD_EXTRA_CONF", extra_conf.c_str(), 1);
    const int status = run_program({"/bin/sh", CASEPAD_CUPSD_SCRIPT, "start", dir_, std::to_string(::getpid())});
    ::unsetenv("CUPSD_EXTRA_CONF");
    running_ = status == 0;
    return status;
}

void PrivateCups::stop() {
    if (!running_) return;
    run_program({"/bin/sh", CASEPAD_CUPSD_SCRIPT, "stop", dir_});
    running_ = false;
}

int PrivateCups::command(const std::vector<std::string>& argv) const { return run_program(argv); }

bool PrivateCups::add_queue(const std::string& name, const RawPrinter& printer) const {
    // No -m: a queue without a driver is a raw queue, the form that CUPS 2.4
    // takes without its deprecation warning.
    return command({"lpadmin", "-p", name, "-E", "-v", printer.uri(), "-o", "printer-is-shared=false"}) == 0;
}

std::vector<CupsJob> PrivateCups::finished_jobs(int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        std::vector<CupsJob> all = jobs();
        const bool settled = std::all_of(all.begin(), all.end(), [](const CupsJob& j) { return j.state >= IPP_JSTATE_CANCELED; });
        if (settled || std::chrono::steady_clock::now() > deadline) return all;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<CupsJob> PrivateCups::jobs() const {
    std::vector<CupsJob> out;
    http_t* http = httpConnect2(socket_path().c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                5000, nullptr);
    if (!http) return out;
    httpSetTimeout(http, 5.0, nullptr, nullptr);
    cups_job_t* list = nullptr;
    const int count = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        const cups_job_t& j = list[i];
        out.push_back({j.id, j.dest ? j.dest : "", j.title ? j.title : "", j.format ? j.format : "",
                       static_cast<int>(j.state)});
    }
    cupsFreeJobs(count, list);
    httpClose(http);
    return out;
}

}  // namespace casepad::test
