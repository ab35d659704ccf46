// A run whose output stops taking data: a FIFO as the disk file, or a
// printer whose descriptor is a FIFO, with a reader that holds it open and
// never reads.  The signal arrives once the pipe is full and the run is
// blocked; the program really ends (death tests), within a second of the
// signal, with the signal's status, and what reached the pipe is a clean
// start of the pages.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "platform/printer_port.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"

namespace casepad::test {
namespace {

// A ready printer whose bytes go into the FIFO.
struct FifoPrinter final : PrinterPort {
    std::string path;
    std::uint8_t status() override { return 0x90; }
    SinkResult open(const PrintRequest& /*request*/) override {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return nullptr;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return make_fd_sink(fd);
    }
};

volatile std::sig_atomic_t signal_to_send = 0;
int pipe_reader = -1;
int last_held = -1;
int ticks = 0;
volatile std::sig_atomic_t signalled = 0;
timespec signalled_at{};
int report_fd = -1;  // the child tells the parent how long its exit took

// The ending signal as the terminal's handler notes it, sent by a timer
// once the pipe is full, so that it lands in the blocked write (or after
// five seconds whatever happened).
void on_timer(int) {
    int held = 0;
    ioctl(pipe_reader, FIONREAD, &held);
    // Full: no more went in since the last tick (its slots may hold less
    // than a page each).
    const bool full = held > 0 && held == last_held;
    last_held = held;
    if (signalled || (!full && ++ticks < 100)) return;
    clock_gettime(CLOCK_MONOTONIC, &signalled_at);
    signalled = 1;
    pending_signal = signal_to_send;
    // One signal, as a user sends it: no more ticks cut a blocked write short.
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
}

// A program that outlives its signal by seconds fails the test, not hangs it.
void watch_for_a_hang() {
    std::thread([] {
        while (!signalled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        _exit(99);
    }).detach();
}

void signal_when_stalled(int sig) {
    signal_to_send = sig;
    struct sigaction sa {};
    sa.sa_handler = on_timer;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);  // no SA_RESTART, as the terminal's handlers
    itimerval timer{};
    timer.it_value.tv_usec = 50'000;
    timer.it_interval.tv_usec = 50'000;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

// At exit: the milliseconds from the signal to here.
void report_exit_time() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long ms = (now.tv_sec - signalled_at.tv_sec) * 1000 + (now.tv_nsec - signalled_at.tv_nsec) / 1'000'000;
    const std::string text = std::to_string(ms);
    if (::write(report_fd, text.data(), text.size()) < 0) {
        // The parent then finds no figure and fails.
    }
}

struct StallCase {
    const char* name;
    bool printer;
    int signal;
    int status;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class StalledOutput : public ProgramTest, public ::testing::WithParamInterface<StallCase> {
protected:
    TempDir dir;
};

TEST_P(StalledOutput, FirstSignalEndsTheProgramWithinASecond) {
    const StallCase& c = GetParam();
    const std::string fifo = dir.path + "/out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader: open for the whole test, read only once the program is gone.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    FifoPrinter printer;
    printer.path = fifo;
    std::vector<std::uint16_t> presses =
        c.printer ? keys({{kb::ENTER}, setup_keys(ITEM_LPT1, ITEM_PLAIN), set_pages(100), choose(MENU_PRINT)})
                  : keys({{kb::ENTER},
                          setup_keys(ITEM_DISK_FILE, ITEM_PLAIN),
                          set_pages(100),
                          choose(MENU_PRINT),
                          file_name(fifo)});
    int timing[2];
    ASSERT_EQ(::pipe(timing), 0);
    pipe_reader = reader;
    EXPECT_EXIT(
        {
            pending_signal = 0;
            use_process_exit();
            use_printer(0, printer);
            script.keys = presses;
            use_keys(this->script);
            report_fd = timing[1];
            std::atexit(report_exit_time);
            signal_when_stalled(c.signal);
            watch_for_a_hang();
            casepad_main(settings);
        },
        ::testing::ExitedWithCode(c.status), "");
    ::close(timing[1]);
    char figure[32] = {};
    const ssize_t reported = ::read(timing[0], figure, sizeof figure - 1);
    ::close(timing[0]);
    ASSERT_GT(reported, 0) << "the child did not report its exit";
    EXPECT_LT(std::atol(figure), 1000) << "milliseconds from the signal to the exit";

    std::string arrived;
    char chunk[4096];
    for (ssize_t got; (got = ::read(reader, chunk, sizeof chunk)) > 0;) {
        arrived.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(reader);
    const std::string all = repeated(golden_page("plain", "master_clue"), 100);
    ASSERT_FALSE(arrived.empty());
    EXPECT_LT(arrived.size(), all.size());
    EXPECT_EQ(arrived, all.substr(0, arrived.size()));
}

INSTANTIATE_TEST_SUITE_P(Outputs, StalledOutput,
                         ::testing::Values(StallCase{"fifo_ctrl_c", false, SIGINT, EXIT_BREAK},
                                           StallCase{"fifo_sigterm", false, SIGTERM, 128 + SIGTERM},
                                           StallCase{"fifo_sighup", false, SIGHUP, 128 + SIGHUP},
                                           StallCase{"printer_ctrl_c", true, SIGINT, EXIT_BREAK},
                                           StallCase{"printer_sigterm", true, SIGTERM, 128 + SIGTERM}),
                         [](const ::testing::TestParamInfo<StallCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace casepad::test
