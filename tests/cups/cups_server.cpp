/*
 * Gives the CUPS tests a printing world of their own: fake printers on loopback ports, a private
 * D-Bus and Avahi, a private cupsd, and runners for the program under test. cups_test_dir() ties
 * it together: its first call makes a folder named after the process and points CUPS_SERVER, HOME
 * and PATH at it, so it has to come before anything that talks to CUPS. The helpers then start
 * children, poll until these are ready, and stop them in their destructors. Start codes are
 * shared: 0 is up, 77 is not installed, anything else is a failure. PrivateCupsTest::SetUp turns
 * them into a run, a skip or a failed test.
 */
#include "cups_server.h"

#include <arpa/inet.h>
#include <signal.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include "printers/cups_printer.h"

extern char** environ;

namespace casepad::test {

namespace {

// Runs argv (looked up on PATH) and waits for it; its exit status, or -1.
int run_program(const std::vector<std::string>& argv) {
    // The pointers refer to the strings in argv, which outlives the call; the closing null marks
    // the end of the list for the spawn.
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
    // posix_spawnp returns its error instead of setting errno, and then there is no child to wait
    // for.
    if (spawned != 0) return -1;
    int status = 0;
    // A signal that interrupts the wait does not end the child, so the wait is taken up again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A program killed by a signal gives -1, the same as one that could not be started. Exit codes
    // pass unchanged, which is how the 77 of the scheduler script reaches SetUp().
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process id follows the prefix; remove_stale_test_dirs() reads it back from there to see
// whether the owner still lives.
constexpr const char* TEST_DIR_PREFIX = "casepad-cups-";

// The test folder goes with the process.
struct TestDirRemover {
    std::string path;
    ~TestDirRemover() {
        // The path stays empty until cups_test_dir() has made the folder, so an earlier exit
        // removes nothing.
        if (path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

// ---- RawPrinter ---------------------------------------------------------------

RawPrinter::RawPrinter() {
    // Port 0 lets the kernel pick a free port. The socket stays bound from then on, so no other
    // process can take the port between choosing and using it.
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // The steps run left to right and stop at the first that fails. The test is then marked as
    // failed and no thread is started, which the destructor sees from joinable().
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 8) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        ADD_FAILURE_AT(__FILE__, __LINE__);
        return;
    }
    // getsockname has replaced the 0 in addr with the port really given, in network byte order.
    port_ = ntohs(addr.sin_port);
    // Started last, because serve() uses the listening socket and the pipe at once.
    thread_ = std::thread([this] { serve(); });
}

// One byte in the pipe wakes the poll in serve(), which otherwise waits without a time limit. The
// descriptors are closed after the join, since the thread uses them until it ends.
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

// One thread serves all connections with poll. Each connection collects its own bytes, and what it
// sent becomes one job when it closes.
void RawPrinter::serve() {
    struct Connection {
        int fd;
        std::string bytes;
    };
    std::vector<Connection> open;
    for (;;) {
        // The list is rebuilt each round in a fixed order: stop pipe, listener, then the
        // connections. So fds[i] belongs to open[i - 2]; fds[2] is open[0].
        std::vector<pollfd> fds{{stop_pipe_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        for (const Connection& c : open) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the connections, so a stop drops jobs still being received instead of
        // recording them as finished.
        if (fds[0].revents != 0) break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            // The new connection has no entry in this round's fds. The loop below runs to
            // fds.size() and so leaves it for the next poll.
            if (fd >= 0) open.push_back({fd, {}});
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            Connection& c = open[i - 2];
            char buffer[16384];
            // One read for each ready connection in a round. What is left makes the next poll
            // return at once, so 40000 bytes take at least three reads of up to 16384.
            const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
            if (n > 0) {
                c.bytes.append(buffer, static_cast<std::size_t>(n));
                // The lock covers what the test thread also reads: bytes_ and finished_. The open
                // connections belong to this thread alone.
                const std::lock_guard lock(mutex_);
                bytes_ += static_cast<std::size_t>(n);
                continue;
            }
            // The backend has sent everything and waits for the printer to close.
            ::close(c.fd);
            // Marked here and erased after the loop; erasing now would shift the later connections
            // away from their entries in fds.
            c.fd = -1;
            const std::lock_guard lock(mutex_);
            // End of data and a read error both finish the job. A connection that sent nothing
            // counts as well, as an empty job.
            finished_.push_back(std::move(c.bytes));
            changed_.notify_all();
        }
        std::erase_if(open, [](const Connection& c) { return c.fd < 0; });
    }
    // Connections still open at the stop are closed here, without becoming jobs.
    for (const Connection& c : open) ::close(c.fd);
}

// Returns a copy made under the lock, so the caller can keep it while serve() adds more jobs.
std::vector<std::string> RawPrinter::jobs() const {
    const std::lock_guard lock(mutex_);
    return finished_;
}

// Counts bytes as they arrive, also those of jobs not finished yet, so a test can see a transfer
// under way.
std::size_t RawPrinter::bytes_received() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

bool RawPrinter::wait_for_jobs(std::size_t count, int seconds) const {
    std::unique_lock lock(mutex_);
    // The condition is checked before the first wait, so jobs that came earlier count. The result
    // is false if the time runs out first.
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] { return finished_.size() >= count; });
}

// ---- SilentSocket -------------------------------------------------------------

SilentSocket::SilentSocket(const std::string& path) : path_(path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path has to fit with its closing null. With the 108 bytes Linux has for sun_path, 107
    // characters are the most; a longer path leaves no socket.
    if (path.size() >= sizeof addr.sun_path) return;
    // The extra byte copies the closing null. The unlink that follows clears a socket file left at
    // this path, on which bind would fail.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Listens but does not accept here: the kernel completes a client's connect from the backlog,
    // and the client then waits for an answer that does not come.
    if (fd_ >= 0 && (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
}

SilentSocket::~SilentSocket() {
    // The file is removed only if the socket was set up; otherwise whatever is at the path is not
    // ours.
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

// ---- DriverlessPrinter ----------------------------------------------------------

namespace {

// Starts argv with `env` added, never outliving this process; its pid, or -1.
int start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log) {
    // Built before the fork, so the child finds the list ready in its copy of the memory.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Taken before the fork, for the child to compare with its parent.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // The parent leaves here with the child's pid, or -1 if the fork failed. A program that cannot
    // be executed still gives a pid; its child then ends with status 127.
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before the prctl above, no death signal will come, so the child ends
    // itself. _exit skips the static destructors, which in this copy of the process would delete
    // the parent's test folder.
    if (::getppid() != parent) ::_exit(127);
    // putenv keeps the pointer, not a copy. The strings of env last until the exec, which is long
    // enough.
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    // Appends, so a program restarted with the same log adds to it. A caller that searches the log
    // has to remove the old one first, as PrivateAvahi does.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
    }
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

void stop_child(int pid) {
    // To kill, 0 means the whole process group and -1 nearly every process, so a child that was
    // not started must not get through.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    // 50 tries of 20 ms give the child about a second to end by itself. After that it is killed
    // and the last wait collects it, so no zombie is left.
    for (int i = 0; i < 50; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Looks in fixed folders whatever PATH says. The two sbin folders are also added to PATH by
// cups_test_dir(), so that execvp finds what was found here.
bool installed(const char* program) {
    for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"}) {
        if (::access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// A port that nothing listens on now.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        // The port chosen by the kernel, as in RawPrinter. 0 stays as the result if any step
        // failed.
        port = ntohs(addr.sin_port);
    }
    // Closing gives the port back, so another process may take it before our printer does.
    // DriverlessPrinter therefore checks who answers and tries again.
    if (fd >= 0) ::close(fd);
    return port;
}

// On loopback a connect to a port without a listener is refused at once, so this is cheap enough
// to ask in a loop.
bool answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

// The private system bus of this test process, started on first use.
class PrivateBus {
public:
    ~PrivateBus() { stop_child(pid_); }
    // DBUS_SYSTEM_BUS_ADDRESS=..., or empty when it could not start.
    const std::string& address() {
        // Once a daemon has been spawned no second one is started. If its socket did not appear,
        // the address stays empty for the rest of the process and the printers that need the bus
        // give up.
        if (pid_ < 0) start();
        return address_;
    }

private:
    void start() {
        const std::string dir = cups_test_dir() + "/dbus";
        std::filesystem::create_directories(dir);
        const std::string socket = dir + "/bus.sock";
        const std::string conf = dir + "/bus.conf";
        FILE* f = std::fopen(conf.c_str(), "w");
        if (!f) return;
        // Anyone may own any name and call anything: only this test uses it.
        std::fprintf(f,
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>system</type><listen>unix:path=%s</listen><auth>EXTERNAL</auth>\n"
                     "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                     "<allow send_type=\"method_call\"/><allow send_type=\"signal\"/>"
                     "<allow send_requested_reply=\"true\" send_type=\"method_return\"/>"
                     "<allow send_requested_reply=\"true\" send_type=\"error\"/>"
                     "<allow receive_type=\"method_call\"/><allow receive_type=\"method_return\"/>"
                     "<allow receive_type=\"error\"/><allow receive_type=\"signal\"/></policy></busconfig>\n",
                     socket.c_str());
        std::fclose(f);
        // With --nofork the daemon stays our direct child, so pid_ is the process that
        // stop_child() has to end.
        pid_ = start_child({"dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + conf}, {}, dir + "/log");
        // Waits up to about 5 seconds (100 times 50 ms) for the socket file, the sign that the
        // daemon listens.
        for (int i = 0; i < 100 && pid_ > 0; ++i) {
            if (::access(socket.c_str(), F_OK) == 0) {
                address_ = "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + socket;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    int pid_ = -1;
    std::string address_;
};

PrivateBus& private_bus() {
    // One bus for the whole process, shared by the printers and Avahi, which have to be on the
    // same bus to find each other. It is stopped at exit.
    static PrivateBus bus;
    return bus;
}

}  // namespace

namespace {

// Whether the IPP printer on the port is the one named so (a port picked as
// free may be taken by another test's printer before ours binds it).
bool printer_named(int port, const std::string& name) {
    // Gives up connecting after 2000 ms, and after 5 seconds without an answer below, so a foreign
    // listener that says nothing cannot hang the test.
    http_t* http = httpConnect2("localhost", port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 2000, nullptr);
    if (!http) return false;
    httpSetTimeout(http, 5.0, nullptr, nullptr);
    const std::string uri = "ipp://localhost:" + std::to_string(port) + "/ipp/print";
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    // cupsDoRequest frees the request, so only the response is left to delete.
    ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
    ipp_attribute_t* attr = response ? ippFindAttribute(response, "printer-name", IPP_TAG_NAME) : nullptr;
    // Compared before ippDelete, because the string belongs to the response. No response or no
    // name counts as not ours.
    const bool ours = attr && name == ippGetString(attr, 0, nullptr);
    ippDelete(response);
    httpClose(http);
    return ours;
}

}  // namespace

DriverlessPrinter::DriverlessPrinter(const std::string& name, const std::string& formats, const std::string& command,
                                     const std::vector<std::string>& options)
    : spool_(cups_test_dir() + "/printer-" + name) {
    if (!installed("ippeveprinter") || !installed("dbus-daemon")) {
        // 77 says that something is not installed, which a test can treat as a reason to skip
        // rather than a failure.
        started_ = 77;
        return;
    }
    const std::string& bus = private_bus().address();
    if (bus.empty()) return;
    // Emptied first, so that documents() finds only what this printer received.
    std::filesystem::remove_all(spool_);
    std::filesystem::create_directories(spool_);
    // Named after this process too, so that it is told from other tests' printers.
    const std::string unique_name = name + "-" + std::to_string(::getpid());
    // Up to five attempts, each with a new port and up to about 10 seconds (200 times 50 ms) of
    // waiting.
    for (int attempt = 0; attempt < 5 && started_ != 0; ++attempt) {
        port_ = free_port();
        // -k keeps the received documents in the spool folder, where documents() looks for them.
        // The options of the caller come after these, and the printer's name has to be last.
        std::vector<std::string> argv{"ippeveprinter", "-p", std::to_string(port_), "-k", "-d", spool_, "-f",
                                      formats,         "-n", "localhost",           "-r", "off"};
        if (!command.empty()) {
            argv.push_back("-c");
            argv.push_back(command);
        }
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back(unique_name);
        // The log lies beside the spool folder, not in it, where documents() would take it for a
        // printed document.
        pid_ = start_child(argv, {bus}, spool_ + ".log");
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;  // the port was taken: another one
                break;
            }
            if (answers(port_)) {
                // That something answers does not prove that it is ours: another printer may have
                // won the port. With a wrong name our child is stopped and the next attempt picks
                // another port.
                if (printer_named(port_, unique_name)) {
                    started_ = 0;
                } else {
                    stop_child(pid_);
                    pid_ = -1;
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

DriverlessPrinter::~DriverlessPrinter() { stop_child(pid_); }

std::string DriverlessPrinter::uri() const { return "ipp://localhost:" + std::to_string(port_) + "/ipp/print"; }

// Scans the spool folder until it holds at least `count` documents or the time is up. The result
// can be shorter than `count` after a timeout, and longer if more have come.
std::vector<std::string> DriverlessPrinter::documents(std::size_t count, int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        std::vector<std::pair<long, std::string>> found;
        std::error_code ec;
        // With an error code, a folder that cannot be read gives an empty scan instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(spool_, ec)) {
            const std::string file = entry.path().filename().string();
            // Jobs without a document leave an empty .prn beside them.
            if (entry.path().extension() == ".prn" || entry.file_size(ec) == 0) continue;
            // The number that starts the file name is the sort key, so 9-b.pdf comes before
            // 10-a.pdf, which sorting by text would reverse. A name without a leading number gets
            // 0.
            found.emplace_back(std::strtol(file.c_str(), nullptr, 10), entry.path().string());
        }
        if (found.size() >= count || std::chrono::steady_clock::now() > deadline) {
            std::sort(found.begin(), found.end());
            std::vector<std::string> out;
            for (auto& f : found) out.push_back(std::move(f.second));
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// ---- PrivateAvahi ------------------------------------------------------------

PrivateAvahi::PrivateAvahi() {
    if (::geteuid() != 0) {
        why_ = "avahi-daemon needs root for a /run of its own";
        return;
    }
    if (!installed("avahi-daemon") || !installed("unshare") || !installed("dbus-daemon")) {
        why_ = "no avahi-daemon, unshare or dbus-daemon installed";
        return;
    }
    const std::string& bus = private_bus().address();
    if (bus.empty()) {
        why_ = "the private dbus-daemon did not start";
        return;
    }
    const std::string dir = cups_test_dir() + "/avahi";
    std::filesystem::create_directories(dir);
    const std::string conf = dir + "/avahi-daemon.conf";
    const std::string log = dir + "/log";
    // start_child() appends to the log, and an old "Server startup complete" in it would be taken
    // for this daemon's.
    std::filesystem::remove(log);
    {
        // The block closes the stream, so the file is written out before the daemon reads it.
        std::ofstream out(conf);
        out << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
               "[publish]\npublish-hinfo=no\npublish-workstation=no\n[wide-area]\nenable-wide-area=no\n";
    }
    // The daemon gets a mount namespace with an empty /run, so it does not meet the files of the
    // system's own avahi-daemon; private propagation keeps the mount from the rest of the system.
    // The shell takes the argument after its script, conf, as $0. unshare and the shell's exec
    // replace themselves, so pid_ ends up as the daemon's.
    pid_ = start_child({"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                        "mount -t tmpfs tmpfs /run && exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f \"$0\"",
                        conf},
                       {bus}, log);
    // Printers that register before it is up are never advertised.
    for (int i = 0; i < 100 && pid_ > 0; ++i) {
        // A daemon that ended early is collected here, and its log becomes the reason in why_.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        // The whole log is read again each time, so a line only half written at one look is found
        // complete at the next.
        std::ifstream in(log);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (said.find("Server startup complete") != std::string::npos) {
            started_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(log);
    why_ = "avahi-daemon did not start here: " +
           std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

PrivateAvahi::~PrivateAvahi() { stop_child(pid_); }

std::string PrivateAvahi::bus() const { return private_bus().address(); }

// ---- The program itself ------------------------------------------------------

pid_t spawn_command(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    const std::string& err_path) {
    // Unlike run_program(), the child gets exactly the given environment and nothing of this
    // process's own.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Truncated at each start, so the file holds the words of the latest run alone.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Signals as a shell gives them to a command it starts.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A signal mask and ignored signals survive exec. Without the reset, a test run with SIGINT
    // ignored would hand that on, and the signals these tests send might do nothing.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return failed == 0 ? pid : -1;
}

// Starts the program at once, with this process's environment changed by env. The error file has
// one fixed name in the test folder, so a second process started meanwhile truncates and shares
// it.
CasepadProcess::CasepadProcess(const std::vector<std::string>& args, const std::vector<std::string>& env)
    : err_path_(cups_test_dir() + "/casepad.err") {
    std::vector<std::string> argv{CASEPAD_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    // A sanitizer build's leak checker lists the suppressions it used on
    // standard error at exit: not the program's words.
    std::vector<std::string> added{"LSAN_OPTIONS=print_suppressions=0"};
    // The caller's entries come last and so can replace the one above.
    added.insert(added.end(), env.begin(), env.end());
    // "NAME=value" replaces a variable and a bare "NAME" removes it. For "HOME" the prefix is
    // "HOME=", which drops "HOME=/root" but leaves "HOMEPAGE=x"; the = is needed for that. The
    // value may itself contain =, since the first one splits.
    for (const std::string& e : added) {
        const std::size_t equals = e.find('=');
        const std::string name = equals == std::string::npos ? e + "=" : e.substr(0, equals + 1);
        std::erase_if(environment, [&](const std::string& have) { return have.rfind(name, 0) == 0; });
        if (equals != std::string::npos) environment.push_back(e);
    }
    // Taken before the spawn, so the measured time includes starting up.
    began_ = std::chrono::steady_clock::now();
    pid_ = spawn_command(argv, environment, err_path_);
}

CasepadProcess::~CasepadProcess() {
    // reaped() sets pid_ to -1, so a process already collected is not signalled here, when its
    // number may belong to another.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void CasepadProcess::signal(int sig) {
    if (pid_ <= 0) return;
    // Stopping and continuing are not requests to end, so they do not start the clock for
    // after_signal. Of several other signals, the last one counts.
    if (sig != SIGSTOP && sig != SIGCONT) signalled_ = std::chrono::steady_clock::now();
    ::kill(pid_, sig);
}

// Asking also collects: once the process has ended, its status can be had just this once, so
// reaped() stores the result in run_ right away.
bool CasepadProcess::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    reaped(status);
    return false;
}

ProgramRun CasepadProcess::wait(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (running()) {
        // A process that outlasts the time is killed and collected like any other. Its status is
        // then normally 137, 128 plus the 9 of SIGKILL.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            reaped(status);
            break;
        }
        // A short sleep, because the end is noticed only between sleeps and the times in run_ are
        // late by as much.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Kept in the object, so a second call returns the same result at once.
    return run_;
}

void CasepadProcess::reaped(int status) {
    const auto now = std::chrono::steady_clock::now();
    pid_ = -1;
    run_.seconds = std::chrono::duration<double>(now - began_).count();
    if (signalled_) run_.after_signal = std::chrono::duration<double>(now - *signalled_).count();
    // As a shell reports it: exit(3) gives 3, and death by SIGINT, signal 2, gives 130.
    run_.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    // Read after the end of the process, when everything it wrote is in the file.
    if (FILE* f = std::fopen(err_path_.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) run_.err.append(buffer, n);
        std::fclose(f);
    }
}

ProgramRun run_casepad(const std::vector<std::string>& args, const std::vector<std::string>& env, int signal_after_ms) {
    CasepadProcess process(args, env);
    // A negative time sends no signal, while 0 sends one right after the start.
    if (signal_after_ms >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(signal_after_ms));
        process.signal(SIGINT);
    }
    return process.wait(600);
}

namespace {

// Reads what the program writes until it has been quiet for `quiet_ms`, or
// has ended; false once it has ended.
bool drain(int fd, std::string& out, int quiet_ms) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The quiet time starts anew with every chunk, so a program that keeps writing keeps this
        // loop going.
        const int ready = ::poll(&p, 1, quiet_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // When the last process on the terminal has gone, Linux answers a read from the master
        // with an error rather than end of file, so both count as the end.
        if (n <= 0) return false;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

// Runs the program on a pseudo-terminal of 80 by 25, types the keys and then interrupts it.
// Standard output and standard error share the terminal, so the screen output ends up in err.
ProgramRun run_casepad_on_terminal(const std::vector<std::string>& keys, int signal_after_ms) {
    ProgramRun out;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int fd = -1;
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = ::forkpty(&fd, nullptr, nullptr, &size);
    // Without a child the result keeps its initial values.
    if (pid < 0) return out;
    if (pid == 0) {
        ::setenv("TERM", "xterm", 1);
        ::setenv("LSAN_OPTIONS", "print_suppressions=0", 1);
        ::unsetenv("NO_COLOR");
        // In the forked child: ignored signals and the mask would pass through exec, so both are
        // reset, as spawn_command() does for the other runs.
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execl(CASEPAD_BINARY, CASEPAD_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool running = true;
    for (const std::string& key : keys) {
        // Each key waits until the program has written nothing for 150 ms, so that it has dealt
        // with the key before. Once the program has ended, the remaining keys are dropped.
        running = running && drain(fd, out.err, 150);
        if (running) [[maybe_unused]]
            const ssize_t ignored = ::write(fd, key.data(), key.size());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(signal_after_ms));
    ::kill(pid, SIGINT);
    int status = 0;
    // It has 10 seconds to end after the signal, then it is killed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        // Reading has to go on while waiting: with a full terminal buffer the program would block
        // in a write and could not end.
        drain(fd, out.err, 20);
    }
    ::close(fd);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return out;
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
        // "casepad-cups-4321" gives 4321. A name without a number gives 0 and is left alone.
        const long pid = std::strtol(name.c_str() + std::strlen(TEST_DIR_PREFIX), nullptr, 10);
        // Signal 0 only asks whether the process exists. Just ESRCH means it is gone; EPERM means
        // that it lives under another user, and its folder has to stay.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
}

}  // namespace

// The folder is made once, by the first call; later calls return the same path. That call also
// changes the environment of this process, which its children inherit, so it belongs before any
// other CUPS call.
const std::string& cups_test_dir() {
    // Set up before dir and so destroyed after it; it therefore keeps its own copy of the path.
    static TestDirRemover remover;
    static const std::string dir = [] {
        remove_stale_test_dirs();
        // Short and under /tmp: the socket path must fit a sockaddr_un.
        const std::string path = std::string("/tmp/") + TEST_DIR_PREFIX + std::to_string(::getpid());
        // A folder may be left from an earlier process that had the same number.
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

// Returns the script's exit status: 0 when the scheduler is up, 77 when there is none to start. A
// scheduler already running is stopped first, as both would use the same folder.
int PrivateCups::start(const std::string& extra_conf, bool fresh) {
    stop();
    // Without `fresh` the queues and jobs of the last run stay, for tests of a restart. The user's
    // saved CUPS options in .cups go together with the server's.
    if (fresh) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        std::filesystem::remove_all(cups_test_dir() + "/home/.cups", ignored);
    }
    ::setenv("CUPSD_EXTRA_CONF", extra_conf.c_str(), 1);
    // The extra configuration reaches the script through the environment, set just for this call
    // and removed afterwards so that later children do not see it.
    const int status = run_program({"/bin/sh", CASEPAD_CUPSD_SCRIPT, "start", dir_, std::to_string(::getpid())});
    ::unsetenv("CUPSD_EXTRA_CONF");
    // After a failed start running_ stays false, and stop() then does nothing.
    running_ = status == 0;
    return status;
}

void PrivateCups::stop() {
    if (!running_) return;
    run_program({"/bin/sh", CASEPAD_CUPSD_SCRIPT, "stop", dir_});
    running_ = false;
}

// The program inherits CUPS_SERVER from cups_test_dir(), so lpadmin and the like talk to the
// private scheduler.
int PrivateCups::command(const std::vector<std::string>& argv) const { return run_program(argv); }

bool PrivateCups::add_queue(const std::string& name, const RawPrinter& printer) const {
    // No -m: a queue without a driver is a raw queue, the form that CUPS 2.4
    // takes without its deprecation warning.
    return command({"lpadmin", "-p", name, "-E", "-v", printer.uri(), "-o", "printer-is-shared=false"}) == 0;
}

bool PrivateCups::add_queue(const std::string& name, const DriverlessPrinter& printer) const {
    if (command({"lpadmin", "-p", name, "-E", "-v", printer.uri(), "-m", "everywhere", "-o",
                 "printer-is-shared=false"}) != 0) {
        return false;
    }
    // lpadmin can return before the queue has its driver. Until then it shows up as "Local Raw
    // Printer", and a job sent now would be treated as raw; so wait up to 20 seconds for another
    // model.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        http_t* http = httpConnect2(socket_path().c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                                    1, 5000, nullptr);
        cups_dest_t* dest = http ? cupsGetNamedDest(http, name.c_str(), nullptr) : nullptr;
        const char* model = dest ? cupsGetOption("printer-make-and-model", dest->num_options, dest->options) : nullptr;
        // Worked out before cupsFreeDests, because model points into dest.
        const bool has_driver = model != nullptr && std::string_view(model) != "Local Raw Printer";
        cupsFreeDests(dest ? 1 : 0, dest);
        if (http) httpClose(http);
        if (has_driver) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits until no job is pending or running, then returns them all. After a timeout the list may
// hold unfinished jobs, so the caller has to look at the states.
std::vector<CupsJob> PrivateCups::finished_jobs(int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        std::vector<CupsJob> all = jobs();
        // The end states canceled, aborted and completed are 7, 8 and 9, and those before are
        // lower. An empty list counts as settled, so the jobs must be submitted before this call.
        const bool settled =
            std::all_of(all.begin(), all.end(), [](const CupsJob& j) { return j.state >= IPP_JSTATE_CANCELED; });
        if (settled || std::chrono::steady_clock::now() > deadline) return all;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Asks the scheduler for one attribute and returns it as text. An empty result can mean no
// connection, no answer or no such attribute.
std::string PrivateCups::job_attribute(int id, const std::string& name) const {
    std::string out;
    http_t* http = httpConnect2(socket_path().c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                5000, nullptr);
    if (!http) return out;
    httpSetTimeout(http, 5.0, nullptr, nullptr);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name.c_str());
    ipp_t* response = cupsDoRequest(http, request, "/");
    // IPP_TAG_ZERO accepts a value of any type, so the caller need not know whether the attribute
    // is a number or a keyword.
    if (ipp_attribute_t* attr = response ? ippFindAttribute(response, name.c_str(), IPP_TAG_ZERO) : nullptr) {
        // Longer values are cut to the 1023 characters that fit with the closing null.
        char text[1024];
        ippAttributeString(attr, text, sizeof text);
        out = text;
    }
    ippDelete(response);
    httpClose(http);
    return out;
}

std::vector<CupsJob> PrivateCups::jobs() const {
    std::vector<CupsJob> out;
    http_t* http = httpConnect2(socket_path().c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                5000, nullptr);
    if (!http) return out;
    httpSetTimeout(http, 5.0, nullptr, nullptr);
    cups_job_t* list = nullptr;
    // No printer name and 0 for "my jobs" ask for the jobs of all queues and users, finished ones
    // included. On an error the count is not positive and the result stays empty.
    const int count = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        const cups_job_t& j = list[i];
        // A std::string must not be made from a null pointer, so missing texts become empty. The
        // copies are made before cupsFreeJobs releases the originals.
        out.push_back(
            {j.id, j.dest ? j.dest : "", j.title ? j.title : "", j.format ? j.format : "", static_cast<int>(j.state)});
    }
    cupsFreeJobs(count, list);
    httpClose(http);
    return out;
}

// Finds the CUPS port behind a printer number through port_table; null if no entry has that
// number. SetUp() reads null for printer 0 as a build without libcups.
PrinterPort* cups_port_of(int printer) {
    for (const OutputPort& port : port_table) {
        if (port.opening == PortOpening::printer && port.printer == printer) return cups_printer_port(port.route.cups);
    }
    return nullptr;
}

// The numbers come in the order of port_table, not sorted.
std::vector<int> printer_numbers() {
    std::vector<int> numbers;
    for (const OutputPort& port : port_table) {
        if (port.opening == PortOpening::printer) numbers.push_back(port.printer);
    }
    return numbers;
}

void PrivateCupsTest::SetUp() {
    // First of all, so that the environment points at the private scheduler before any CUPS code
    // runs.
    cups_test_dir();
    if (!cups_port_of(0)) GTEST_SKIP() << "built without libcups";
    const int started = server.start();
    // Only a missing scheduler skips the test; one that is installed but does not start fails it
    // below.
    if (started == 77) GTEST_SKIP() << "no CUPS scheduler installed (cupsd, lpstat, socket backend)";
    ASSERT_EQ(started, 0) << "the private cupsd did not start";
}

}  // namespace casepad::test
