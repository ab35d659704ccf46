#include "platform/stream_sinks.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/display.h"
#include "platform/program_exit.h"
#include "platform/screen_model.h"
#include "platform/signals.h"

namespace casepad {

namespace {

// The console: bytes go straight onto the screen model.
struct ConsoleSink final : StreamSink {
    bool write(const std::uint8_t* data, std::size_t n) override {
        for (std::size_t i = 0; i < n; ++i) video_teletype(data[i]);
        return true;
    }
};

// How long a descriptor that takes no data holds the program before its
// next look for a signal or a resize.
constexpr int WAIT_SLICE_MS = 100;
// The exit flush: an output that takes nothing for EXIT_IDLE_LIMIT, or has
// not taken all by EXIT_FLUSH_LIMIT, loses the rest.  So a stalled output
// ends the program within half a second, a slow one within about a second.
constexpr auto EXIT_IDLE_LIMIT = std::chrono::milliseconds(400);
constexpr auto EXIT_FLUSH_LIMIT = std::chrono::milliseconds(1000);

// Set by the first write of the exit flush: the whole flush shares one limit.
std::chrono::steady_clock::time_point exit_flush_deadline{};

int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), WAIT_SLICE_MS));
}

// Whether the descriptor takes data now; waits at most timeout_ms.  A
// signal or an error ends the wait early (the write then tells which).
bool wait_writable(int fd, int timeout_ms) {
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, timeout_ms) > 0;
}

struct FdSink final : StreamSink {
    explicit FdSink(int descriptor) : fd(descriptor) {}
    ~FdSink() override {
        if (fd >= 0) ::close(fd);
    }
    FdSink(const FdSink&) = delete;
    FdSink& operator=(const FdSink&) = delete;

    bool write(const std::uint8_t* data, std::size_t n) override {
        if (program_exiting()) return write_at_exit(data, n);
        // A slow device may hold us here; let the screen show what is on it.
        display_present_throttled();
        const std::uint8_t* const chunk = data;
        const std::size_t chunk_size = n;
        while (n > 0) {
            if (pending_signal != 0) {
                // The exit flush calls again with the whole chunk; only
                // its rest is still to go.
                interrupted = {chunk, chunk_size, data, n};
                service_pending_signal();
                interrupted = {};
            }
            // Waits in slices, so that a signal or a resize is served while
            // the device takes nothing.  Devices without a wait of their own
            // answer at once and block in the write, which a signal cuts short.
            if (!wait_writable(fd, WAIT_SLICE_MS)) {
                display_present_throttled();
                continue;
            }
            const ssize_t done = ::write(fd, data, n);
            if (done < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
                return false;
            }
            data += done;
            n -= static_cast<std::size_t>(done);
        }
        return true;
    }
    bool close() override {
        const int result = ::close(fd);
        fd = -1;
        return result == 0 || errno == EINTR;
    }

private:
    // The rest of a chunk, without ever blocking, until the exit's time is up
    // or a further signal gives up on the device.
    bool write_at_exit(const std::uint8_t* data, std::size_t n) {
        if (interrupted.chunk == data && interrupted.size == n) {
            data = interrupted.rest;
            n = interrupted.rest_size;
        }
        interrupted = {};
        if (exit_flush_deadline == std::chrono::steady_clock::time_point{}) {
            exit_flush_deadline = std::chrono::steady_clock::now() + EXIT_FLUSH_LIMIT;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        auto idle_deadline = std::chrono::steady_clock::now() + EXIT_IDLE_LIMIT;
        while (n > 0) {
            const ssize_t done = ::write(fd, data, n);
            if (done > 0) {
                data += done;
                n -= static_cast<std::size_t>(done);
                idle_deadline = std::chrono::steady_clock::now() + EXIT_IDLE_LIMIT;
                continue;
            }
            const int error = done < 0 ? errno : EAGAIN;
            if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK) return false;
            const int left = milliseconds_left(std::min(idle_deadline, exit_flush_deadline));
            if (left == 0 || pending_signal != 0) return false;
            if (error != EINTR && wait_writable(fd, left)) {
                // Some devices say they are ready and then are not: no spinning.
                const timespec pause{0, 10'000'000};
                ::nanosleep(&pause, nullptr);
            }
        }
        return true;
    }

    struct Interrupted {
        const std::uint8_t* chunk = nullptr;
        std::size_t size = 0;
        const std::uint8_t* rest = nullptr;
        std::size_t rest_size = 0;
    };

    int fd;
    Interrupted interrupted{};
};

ReportStream& the_console() {
    static ReportStream console = [] {
        ReportStream s;
        s.sink = std::make_unique<ConsoleSink>();
        s.unbuffered = true;
        s.console = true;
        return s;
    }();
    return console;
}

}  // namespace

ReportStream* console_stream() { return &the_console(); }

std::unique_ptr<StreamSink> make_fd_sink(int fd) { return std::make_unique<FdSink>(fd); }

ReportStream* stream_open_fd(int fd) {
    if (fd < 0) return nullptr;
    struct stat st {};
    const bool disk_file = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ReportStream* stream = stream_open(make_fd_sink(fd));
    if (disk_file) {
        stream->buffer.resize(DISK_FILE_BUFFER_SIZE);
        stream->holds_flushes = true;
    }
    return stream;
}

ReportStream* stream_open_file(const char* path) {
    if (path == nullptr || *path == '\0') return nullptr;
    // Without O_NONBLOCK a FIFO with no reader would hold the program forever.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return stream_open_fd(fd);
}

namespace {
DiskFileOpener disk_file_opener = nullptr;
}  // namespace

void set_disk_file_opener(DiskFileOpener opener) { disk_file_opener = opener; }

ReportStream* disk_file_open(const char* path, const PrintRequest& request, const char** why) {
    if (disk_file_opener != nullptr) return disk_file_opener(path, request, why);
    return stream_open_file(path);
}

}  // namespace casepad
