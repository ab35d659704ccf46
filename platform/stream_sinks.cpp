#include "platform/stream_sinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

struct FdSink final : StreamSink {
    explicit FdSink(int descriptor) : fd(descriptor) {}
    ~FdSink() override {
        if (fd >= 0) ::close(fd);
    }
    FdSink(const FdSink&) = delete;
    FdSink& operator=(const FdSink&) = delete;

    bool write(const std::uint8_t* data, std::size_t n) override {
        // A slow device may hold us here; let the screen show what is on it.
        display_present_throttled();
        bool started = false;
        while (n > 0) {
            // Only before the first byte: the exit flush writes the whole
            // chunk again, so a chunk begun is finished first.
            if (!started) service_pending_signal();
            const ssize_t done = ::write(fd, data, n);
            if (done < 0) {
                if (errno != EINTR) return false;
                // A signal during the exit flush: the device takes no more.
                if (program_exiting()) return false;
                continue;
            }
            started = true;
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
    int fd;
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

ReportStream* disk_file_open(const char* path, std::int16_t driver_type, const char** why) {
    if (disk_file_opener != nullptr) return disk_file_opener(path, driver_type, why);
    return stream_open_file(path);
}

}  // namespace casepad
