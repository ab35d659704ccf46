#include "printers/cups_deadline.h"

#if CASEPAD_HAVE_CUPS
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <thread>

#include "platform/signals.h"
#include "printers/cups_wait.h"

namespace casepad {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int AGAIN_MSEC = 50;

// Reads a pipe empty; true when it held anything.
bool drained(int fd) {
    std::array<char, 64> junk{};
    bool any = false;
    while (::read(fd, junk.data(), junk.size()) > 0) any = true;
    return any;
}

// The thread that keeps the deadline.  It sleeps until the deadline, a new
// one, or an ending signal (a pipe the signal handler writes to); the
// socket is shut under the lock, so a scope that has ended, and whose
// connection may then close, is never touched.
class Keeper {
public:
    Keeper() {
        if (::pipe2(poke_.data(), O_CLOEXEC | O_NONBLOCK) != 0 ||
            ::pipe2(signal_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            return;
        }
        signal_watch(signal_[1], SignalAction::wake_on_end);
        thread_ = std::thread([this] { run(); });
    }
    ~Keeper() {
        if (thread_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                stop_ = true;
            }
            poke();
            thread_.join();
        }
        signal_unwatch(signal_[1]);
        for (const int fd : {poke_[0], poke_[1], signal_[0], signal_[1]}) {
            if (fd >= 0) ::close(fd);
        }
    }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    // A document's every piece arms a deadline a little later than the
    // last: the thread, asleep until the earlier one, is woken only for a
    // deadline it would otherwise miss.
    void arm(const CupsDeadline& deadline) {
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            armed_ = deadline;
            passed_ = false;
            wake = deadline.at < asleep_until_;
        }
        if (wake) poke();
    }
    void disarm() {
        const std::lock_guard lock(mutex_);
        armed_.fd = -1;
    }
    bool passed() {
        const std::lock_guard lock(mutex_);
        return passed_;
    }

private:
    void poke() const {
        if (poke_[1] >= 0 && ::write(poke_[1], "!", 1) < 0) {
            // A full pipe already wakes the thread.
        }
    }

    // How long the thread may sleep: until the deadline, or for good.  Past
    // it, the descriptor is shut again now and then while the call goes on:
    // libcups may connect again on its own, and the new socket takes the
    // lowest free number, the one just closed.
    int sleep_msec() {
        if (armed_.fd < 0) return -1;
        if (passed_) return AGAIN_MSEC;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(armed_.at - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
    }

    void run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (armed_.fd >= 0 && Clock::now() >= armed_.at) {
                ::shutdown(armed_.fd, SHUT_RDWR);
                passed_ = true;
            }
            const int msec = sleep_msec();
            asleep_until_ = msec < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(msec);
            lock.unlock();
            std::array<pollfd, 2> fds{{{poke_[0], POLLIN, 0}, {signal_[0], POLLIN, 0}}};
            ::poll(fds.data(), fds.size(), msec);
            drained(poke_[0]);
            const bool signalled = drained(signal_[0]);
            lock.lock();
            if (signalled && armed_.fd >= 0) {
                const auto grace = std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(armed_.ends_on_signal ? 0.0 : CUPS_SIGNAL_WAIT_SECONDS));
                armed_.at = std::min(armed_.at, Clock::now() + grace);
            }
        }
    }

    std::array<int, 2> poke_{-1, -1};
    std::array<int, 2> signal_{-1, -1};
    std::mutex mutex_;
    CupsDeadline armed_;
    Clock::time_point asleep_until_ = Clock::time_point::max();
    bool passed_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// Set once the keeper has gone with the program's statics: a call made by
// a later destructor has only the silent server's bound.
bool keeper_gone = false;

struct KeeperHolder {
    Keeper keeper;
    ~KeeperHolder() { keeper_gone = true; }
};

Keeper* keeper() {
    if (keeper_gone) return nullptr;
    static KeeperHolder one;
    return &one.keeper;
}

}  // namespace

CupsDeadlineScope::CupsDeadlineScope(const CupsDeadline& deadline, bool* passed)
    : at_(deadline.at), passed_(passed) {
    if (Keeper* k = keeper()) k->arm(deadline);
}

CupsDeadlineScope::~CupsDeadlineScope() {
    Keeper* k = keeper();
    if (k != nullptr) k->disarm();
    if (passed_ != nullptr && ((k != nullptr && k->passed()) || Clock::now() >= at_)) *passed_ = true;
}

}  // namespace casepad

#endif
