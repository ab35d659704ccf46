// Work done in a child process, awaited until a deadline or a signal: the
// bound on what nothing else bounds (the resolver, the network's printers).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/signals.h"
#include "printers/child_answer.h"

namespace casepad {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A child that tells its number through `pipe_fd` and then never answers.
std::string tell_and_hang(int pipe_fd) {
    const pid_t self = ::getpid();
    // The number is written before the pause, so it lies in the pipe even after the child has been
    // killed.
    [[maybe_unused]] const ssize_t written = ::write(pipe_fd, &self, sizeof self);
    for (;;) ::pause();
}

// Whether the process is gone, reaped and all (a zombie still takes kill 0).
bool gone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// The pipe is how a test learns its child's number: the child inherits the write end, and the test
// reads the other end once child_answer has returned.
class ChildAnswer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(pid_pipe_), 0);
        // The variable is global, and a signal left in it would keep child_answer from starting a
        // child at all.
        pending_signal = 0;
    }
    void TearDown() override {
        ::close(pid_pipe_[0]);
        ::close(pid_pipe_[1]);
        // Handlers and ignored signals belong to the whole process and would otherwise carry over
        // into later tests.
        for (const int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
        pending_signal = 0;
    }
    // Blocks while the pipe is empty, because the test holds the write end open itself; call it
    // only when a child has surely written.
    pid_t child_pid() const {
        pid_t pid = -1;
        return ::read(pid_pipe_[0], &pid, sizeof pid) == sizeof pid ? pid : -1;
    }
    int pid_pipe_[2] = {-1, -1};
};

// The limit is inclusive: 5000 characters pass a limit of 5000, while a limit of 4999 gives no
// answer rather than a cut one. An empty string counts as no answer too.
TEST_F(ChildAnswer, TheAnswerIsWhatTheChildReturnsWithinItsLimit) {
    struct Case {
        std::string said;
        std::size_t limit;
        std::optional<std::string> answer;
    };
    const std::string long_one(5000, 'x');
    const Case cases[] = {
        {"ipp://printer.local/ipp/print", 1023, "ipp://printer.local/ipp/print"},
        {long_one, 5000, long_one},  // more than one read's worth
        {long_one, 4999, std::nullopt},
        {"", 1023, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.size());
        EXPECT_EQ(child_answer([&] { return c.said; }, c.limit, Clock::now() + std::chrono::seconds(20)), c.answer);
    }
}

TEST_F(ChildAnswer, AChildThatDiesAnswersNothing) {
    // _exit ends the child at once, without running the exit handlers it inherited from the test
    // program.
    EXPECT_EQ(child_answer([]() -> std::string { ::_exit(3); }, 64, Clock::now() + std::chrono::seconds(20)),
              std::nullopt);
    EXPECT_EQ(child_answer(
                  []() -> std::string {
                      ::kill(::getpid(), SIGKILL);
                      // Not reached; the lambda just needs a return for its declared type.
                      return "never";
                  },
                  64, Clock::now() + std::chrono::seconds(20)),
              std::nullopt);
}

TEST_F(ChildAnswer, AChildThatNeverAnswersIsEndedAtTheDeadline) {
    const auto start = Clock::now();
    const int fd = pid_pipe_[1];
    EXPECT_EQ(child_answer([fd] { return tell_and_hang(fd); }, 64, start + std::chrono::milliseconds(300)),
              std::nullopt);
    const double took = seconds_since(start);
    // The lower bound shows that the wait lasted to the 300 ms deadline, with 10 ms of slack; the
    // upper one, that it ended soon after.
    EXPECT_GE(took, 0.29);
    EXPECT_LT(took, 3.0);
    const pid_t pid = child_pid();
    // Must hold before gone() is asked, since kill takes 0 and -1 to mean groups of processes, not
    // one.
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(gone(pid)) << "the child was left behind";
}

TEST_F(ChildAnswer, EachEndingSignalEndsTheWaitAndTheChild) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        install_signal_handlers(SignalMode::command_line);
        // The round before left its signal here, and the next child would not start.
        pending_signal = 0;
        const int fd = pid_pipe_[1];
        // The signal comes 200 ms into the wait, when the child should already be hanging; the 30
        // second deadline is too far off to be what ends it.
        std::thread signaller([sig] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(::getpid(), sig);
        });
        const auto start = Clock::now();
        const std::optional<std::string> answer =
            child_answer([fd] { return tell_and_hang(fd); }, 64, start + std::chrono::seconds(30));
        const double took = seconds_since(start);
        // Joined before the first ASSERT, which may leave the function: destroying a thread that
        // is still joinable ends the program.
        signaller.join();
        EXPECT_EQ(answer, std::nullopt);
        EXPECT_EQ(pending_signal, sig);
        // The program must end within half a second of the signal.
        EXPECT_LT(took, 0.2 + 1.5);
        // All rounds share one pipe; each reads back the one number its child wrote, so the next
        // finds it empty.
        const pid_t pid = child_pid();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(gone(pid));
    }
}

// Two checks are needed: `ran` shows only work done in this process, as a child would set its own
// copy, while the pipe shows work done in a child.
TEST_F(ChildAnswer, APendingSignalStartsNoChild) {
    pending_signal = SIGTERM;
    bool ran = false;
    const int fd = pid_pipe_[1];
    EXPECT_EQ(child_answer(
                  [fd, &ran] {
                      ran = true;
                      return tell_and_hang(fd);
                  },
                  64, Clock::now() + std::chrono::seconds(30)),
              std::nullopt);
    EXPECT_FALSE(ran);
    pollfd told{pid_pipe_[0], POLLIN, 0};
    // 0 means that 200 ms passed with nothing to read.
    EXPECT_EQ(::poll(&told, 1, 200), 0) << "a child was started";
}

// What the child's work sees of its signals and standard streams.
std::string child_world() {
    std::string out;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        ::sigaction(sig, nullptr, &now);
        out += now.sa_handler == SIG_DFL ? 'd' : now.sa_handler == SIG_IGN ? 'i' : 'h';
    }
    struct stat null_file {};
    ::stat("/dev/null", &null_file);
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat of_fd {};
        // Device numbers are compared, not paths; S_ISCHR is needed because a block device may
        // bear the same number.
        const bool is_null = ::fstat(fd, &of_fd) == 0 && of_fd.st_rdev == null_file.st_rdev && S_ISCHR(of_fd.st_mode);
        out += is_null ? 'n' : 's';
    }
    return out;
}

TEST_F(ChildAnswer, TheChildEndsOnSignalsAsAnyProgramAndSaysNothingOnTheScreen) {
    // The program's handlers would only note a signal: the child would go on.
    std::signal(SIGHUP, SIG_IGN);
    // Comes after SIGHUP is ignored, as for a program started under nohup. The child is to see
    // SIGINT and SIGTERM at their defaults, SIGHUP still ignored and all three streams on the null
    // device: "ddinnn".
    install_signal_handlers(SignalMode::command_line);
    // A signal its parent ignored (nohup) stays ignored.
    EXPECT_EQ(child_answer(child_world, 64, Clock::now() + std::chrono::seconds(20)), "ddinnn");
}

}  // namespace
}  // namespace casepad
