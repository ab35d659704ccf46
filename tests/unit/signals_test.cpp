// The program's one signal installer and the registry of descriptors that a
// signal wakes or shuts, with real signals raised in the test process.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/machine.h"
#include "platform/signals.h"
#include "support/fakes.h"

namespace casepad {
namespace {

using Handler = void (*)(int);

// Passing a null new action makes sigaction report the current handler without changing it.
Handler disposition(int sig) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

// The zero timeout makes poll answer at once. End of stream counts as readable too, which is how a
// shut socket shows at its peer.
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// Signal dispositions and pending_signal belong to the whole process, so each test starts from
// default ending signals and clears up after itself.
class Signals : public ::testing::Test {
protected:
    void SetUp() override {
        // A signal ignored by whoever started the test run would be inherited as ignored, and the
        // installer would then leave it so.
        for (const int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
    }
    void TearDown() override {
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGWINCH}) std::signal(sig, SIG_DFL);
        pending_signal = 0;
    }
};

TEST_F(Signals, AnEndingSignalIsNotedUnlessTheParentIgnoredIt) {
    struct Case {
        int sig;
        bool ignored_before;
    };
    for (const Case c :
         {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGHUP, true}, Case{SIGINT, true}}) {
        SCOPED_TRACE(c.sig);
        // Stands in for what the parent process left behind; a SIGHUP ignored at this point must
        // stay ignored after the install.
        std::signal(c.sig, c.ignored_before ? SIG_IGN : SIG_DFL);
        install_signal_handlers(SignalMode::command_line);
        pending_signal = 0;
        ::raise(c.sig);
        // raise returns only once the handler has run, so the result can be read straight away.
        EXPECT_EQ(pending_signal, c.ignored_before ? 0 : c.sig);
        EXPECT_EQ(disposition(c.sig) == SIG_IGN, c.ignored_before);
        std::signal(c.sig, SIG_DFL);
    }
}

// The exit that a pending signal makes: the break, 128 + the signal, or the
// status it was settled with (what it was to stop had ended by itself).
TEST_F(Signals, APendingSignalEndsTheProgramWithItsStatusUnlessSettled) {
    struct Case {
        int sig;
        int settled;  // -1: not settled
        int status;
    };
    Machine machine;
    machine.exit_handler = test::throw_program_exit;
    install_machine(machine);
    for (const Case c : {Case{SIGINT, -1, 130}, Case{SIGTERM, -1, 143}, Case{SIGHUP, -1, 129}, Case{SIGINT, 0, 0},
                         Case{SIGTERM, 0, 0}}) {
        SCOPED_TRACE(c.sig);
        pending_signal = c.sig;
        if (c.settled >= 0) settle_pending_signal(c.settled);
        int status = -1;
        try {
            service_pending_signal();
        } catch (const test::ProgramExit& exit) {
            status = exit.status;
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(pending_signal, 0);
    }
    // Nothing pending, nothing to settle: the next signal keeps its own status.
    settle_pending_signal(0);
    pending_signal = SIGTERM;
    int status = -1;
    try {
        service_pending_signal();
    } catch (const test::ProgramExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 143);
    install_machine({});
}

TEST_F(Signals, ABrokenPipeAndAFileSizeLimitAreWriteErrors) {
    for (const SignalMode mode : {SignalMode::command_line, SignalMode::screen}) {
        // Back to the default before each mode, so that the second pass cannot succeed on what the
        // first one installed.
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        install_signal_handlers(mode);
        EXPECT_EQ(disposition(SIGPIPE), SIG_IGN);
        EXPECT_EQ(disposition(SIGXFSZ), SIG_IGN);
    }
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    // With the read end closed, the default SIGPIPE would end the process here; ignored, it leaves
    // a plain EPIPE.
    EXPECT_EQ(::write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);

    // Past a file size limit the write fails, and the process lives on.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit drops. Keeping the hard limit as it was lets the last line of the test
    // raise the soft one again.
    const struct rlimit small { 4096, before.rlim_max };
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::vector<char> block(4096, 'x');
    EXPECT_EQ(::write(::fileno(file), block.data(), block.size()), 4096);
    // The first block filled the file to exactly 4096 bytes, so not one byte more fits and the
    // write fails instead of coming up short.
    EXPECT_EQ(::write(::fileno(file), block.data(), block.size()), -1);
    EXPECT_EQ(errno, EFBIG);
    std::fclose(file);
    ::setrlimit(RLIMIT_FSIZE, &before);
}

TEST_F(Signals, ASignalShutsAWatchedSocketAndWakesTheWaits) {
    install_signal_handlers(SignalMode::screen);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_TRUE(signal_watch(pair[0], SignalAction::shut));
    // A pipe that only the ending signals write to.
    int ending[2];
    ASSERT_EQ(::pipe(ending), 0);
    ASSERT_TRUE(signal_watch(ending[1], SignalAction::wake_on_end));
    const int wake = signal_wake_fd();
    ASSERT_GE(wake, 0);
    signal_wake_drain();

    // A resize wakes, but shuts nothing, and leaves the ending pipe alone.
    ::raise(SIGWINCH);
    EXPECT_TRUE(readable(wake));
    EXPECT_FALSE(readable(pair[1]));
    EXPECT_FALSE(readable(ending[0]));
    EXPECT_TRUE(signal_take_resize());
    EXPECT_FALSE(signal_resize_pending());
    signal_wake_drain();
    EXPECT_FALSE(readable(wake));

    ::raise(SIGTERM);
    EXPECT_EQ(pending_signal, SIGTERM);
    EXPECT_TRUE(readable(wake));
    char byte = 0;
    EXPECT_EQ(::recv(pair[1], &byte, 1, MSG_DONTWAIT), 0) << "the watched socket was not shut";
    EXPECT_TRUE(readable(ending[0]));
    signal_unwatch(ending[1]);

    // Forgotten: the next signal leaves a new connection alone.
    signal_unwatch(pair[0]);
    int other[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
    ::raise(SIGTERM);
    EXPECT_FALSE(readable(other[1]));
    for (const int fd : {pair[0], pair[1], other[0], other[1], ending[0], ending[1]}) ::close(fd);
}

TEST_F(Signals, TheRegistryHasRoomForItsSlotsAndNoMore) {
    // These numbers need not be open descriptors, so no signal may be raised while they are
    // registered: it would act on whatever has that number.
    for (int i = 0; i < SIGNAL_WATCH_SLOTS; ++i) signal_unwatch(100 + i);
    signal_wake_fd();  // its own pipe takes a slot of its own, once
    int taken = 0;
    while (signal_watch(100 + taken, SignalAction::shut)) ++taken;
    EXPECT_EQ(taken, SIGNAL_WATCH_SLOTS - 1);
    EXPECT_FALSE(signal_watch(-1, SignalAction::shut));
    for (int i = 0; i < taken; ++i) signal_unwatch(100 + i);
    // Slots given back can be taken again.
    EXPECT_TRUE(signal_watch(100, SignalAction::wake));
    signal_unwatch(100);
}

}  // namespace
}  // namespace casepad
