// The program against a server of the test's own that never gives a usable
// answer (hostile_ipp_server.py on 127.0.0.1): a redirect to itself, a header
// or IPP attributes that drip, endless "100 Continue", an endless chunked
// answer.  Each ends within the query's deadline, in bounded memory, and
// SIGTERM, SIGINT and SIGHUP end it at once, as a silent server's wait does.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cups_server.h"

extern char** environ;

namespace casepad::test {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point then) { return std::chrono::duration<double>(Clock::now() - then).count(); }

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Spawns argv with `env` added to this process's environment, standard
// error to `err_path`; the child's pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& err_path) {
    std::vector<std::string> environment(env);
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);  // the first of a name wins
    return spawn_command(argv, environment, err_path);
}

// The server in one of its ways, stopped (by its pid) when the object goes.
class HostileServer {
public:
    explicit HostileServer(const std::string& mode) {
        const std::string dir = cups_test_dir();
        port_file_ = dir + "/hostile.port";
        log_ = dir + "/hostile.log";
        std::remove(port_file_.c_str());
        std::remove(log_.c_str());
        pid_ =
            spawn({"python3", std::string(CASEPAD_CUPS_TEST_DATA) + "/hostile_ipp_server.py", mode, port_file_, log_},
                  {}, dir + "/hostile.err");
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (pid_ > 0 && port_ == 0 && Clock::now() < until) {
            std::ifstream(port_file_) >> port_;
            if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~HostileServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    int port() const { return port_; }
    // The requests it has read.
    int requests() const {
        const std::string text = file_text(log_);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string port_file_;
    std::string log_;
};

struct HostileRun {
    int status = -1;           // -1: still running after 30 s, and killed
    double seconds = 0;        // from the start to the end
    double after_signal = -1;  // from the signal to the end; -1: no signal was sent
    long peak_kib = 0;         // the program's peak resident size, as last seen
    std::string err;
};

// The peak resident size of a running process (its VmHWM), in KiB; 0 when
// it cannot be read.  (wait4's figure would count this test process too: a
// spawned child's starts from its parent's.)
long peak_kib_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// `casepad -P q -n 1` against the server; `sig` (when not 0) 0.2 s after the
// server has read the first request, while the program waits on it.
HostileRun run_against(const HostileServer& server, int sig) {
    HostileRun out;
    const std::string err_path = cups_test_dir() + "/hostile_casepad.err";
    const auto began = Clock::now();
    const pid_t pid = spawn(
        {CASEPAD_BINARY, "-P", "q", "-n", "1"},
        {"CUPS_SERVER=127.0.0.1:" + std::to_string(server.port()), "LSAN_OPTIONS=print_suppressions=0"}, err_path);
    if (pid < 0) return out;
    Clock::time_point signalled{};
    bool sent = sig == 0;
    int status = 0;
    for (;;) {
        out.peak_kib = std::max(out.peak_kib, peak_kib_of(pid));
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        if (since(began) > 30) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            out.seconds = since(began);
            return out;
        }
        if (!sent && server.requests() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(pid, sig);
            signalled = Clock::now();
            sent = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    out.seconds = since(began);
    if (sig != 0 && sent) out.after_signal = std::chrono::duration<double>(Clock::now() - signalled).count();
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    out.err = file_text(err_path);
    return out;
}

const char* signal_name(int sig) {
    return sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : sig == SIGHUP ? "SIGHUP" : "none";
}

class HostileCupsServer : public ::testing::TestWithParam<std::tuple<std::string, int>> {
protected:
    void SetUp() override {
        cups_test_dir();
        if (!cups_port_of(0)) GTEST_SKIP() << "built without libcups";
        if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "no python3 for the fake server";
    }
};

// The peak of a run whose answer never grows: the measure for the others,
// whatever the build (a sanitizer's runtime is large).
long quiet_peak_kib() {
    static const long peak = [] {
        const HostileServer server("redirect");
        return server.port() > 0 ? run_against(server, 0).peak_kib : 0L;
    }();
    return peak;
}

TEST_P(HostileCupsServer, EndsWithinTheDeadlineInBoundedMemory) {
    const auto& [mode, sig] = GetParam();
    const HostileServer server(mode);
    ASSERT_GT(server.port(), 0) << "the fake server did not start: " << file_text(cups_test_dir() + "/hostile.err");
    const HostileRun run = run_against(server, sig);
    std::cout << "| " << mode << " | " << signal_name(sig) << " | status " << run.status << " | " << run.seconds
              << " s | after the signal " << run.after_signal << " s | peak " << run.peak_kib << " KiB | requests "
              << server.requests() << " |\n";
    EXPECT_NE(run.status, -1) << "still running after " << run.seconds << " s";
    if (sig == 0) {
        EXPECT_EQ(run.status, 1);
        // The queue is there; its job is what never gets made.
        EXPECT_EQ(run.err, mode == "redirect-job"
                               ? "casepad: q: output error: the CUPS server broke off the job; 0 of 1 pages written\n"
                               : "casepad: q: Unable to detect printer\n");
        // The query's 2 seconds, with room for a loaded machine.
        EXPECT_LT(run.seconds, 6.0);
    } else if (mode == "redirect-job" && (run.after_signal < 0 || run.status == 1)) {
        // The job's creation gives up at the redirects' bound in a moment,
        // before the signal or as it comes: the failure stands.
        EXPECT_EQ(run.err, "casepad: q: output error: the CUPS server broke off the job; 0 of 1 pages written\n");
        EXPECT_LT(run.seconds, 6.0);
    } else {
        ASSERT_GE(run.after_signal, 0) << "the program ended before the signal: " << run.err;
        EXPECT_EQ(run.status, sig == SIGINT ? 130 : 128 + sig) << run.err;
        // Half a second is the promise; a loaded 2-core machine gets room.
        EXPECT_LT(run.after_signal, 2.0);
    }
    // Each question at most the redirects' bound of four times; the job's
    // creation is the program's own request too.
    EXPECT_LE(server.requests(), mode == "redirect" || mode == "redirect-job" ? 4 * 4 : 4);
    // An answer may take its 4 MiB; nothing grows past that.
    EXPECT_LT(run.peak_kib, quiet_peak_kib() + 48 * 1024) << "the answer grew the program";
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<std::string, int>>& way) {
    std::string name = std::get<0>(way.param) + "_" + signal_name(std::get<1>(way.param));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Ways, HostileCupsServer,
                         ::testing::Combine(::testing::Values("redirect", "redirect-job", "drip-header", "drip-ipp",
                                                              "continue", "chunked"),
                                            ::testing::Values(0, SIGTERM, SIGINT, SIGHUP)),
                         case_name);

}  // namespace
}  // namespace casepad::test
