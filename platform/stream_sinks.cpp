#include "platform/stream_sinks.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/machine_internal.h"
#include "platform/program_exit.h"
#include "platform/screen_model.h"
#include "platform/signals.h"
#include "platform/text.h"

namespace casepad {

namespace {

// The console: bytes go straight onto the screen model.
struct ConsoleSink final : StreamSink {
    Check write(const std::uint8_t* data, std::size_t n) override {
        for (std::size_t i = 0; i < n; ++i) video_teletype(data[i]);
        return true;
    }
};

using Clock = std::chrono::steady_clock;

// How long a descriptor that takes no data holds the program before its
// next look for a signal or a resize.
constexpr int WAIT_SLICE_MS = 100;
// Once the program ends or a signal waits: an output that takes nothing for
// STALL_LIMIT loses the rest, and a device that has not taken all by
// EXIT_FLUSH_LIMIT too.  So a stalled output ends the program within half a
// second, a slow one within about a second.
constexpr auto STALL_LIMIT = std::chrono::milliseconds(400);
constexpr auto EXIT_FLUSH_LIMIT = std::chrono::milliseconds(1000);

// Set by the exit flush's first wait: the whole flush shares one limit.
Clock::time_point exit_flush_deadline{};

int milliseconds_left(Clock::time_point deadline) {
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), WAIT_SLICE_MS));
}

// Whether the descriptor takes data now; waits at most timeout_ms.  A
// signal or an error ends the wait early (the write then tells which).
bool wait_writable(int fd, int timeout_ms) {
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, timeout_ms) > 0;
}

struct FdSink final : StreamSink {
    FdSink(int descriptor, FdPolicy how) : fd(descriptor), policy(how) {}
    ~FdSink() override {
        if (fd >= 0) ::close(fd);
    }
    FdSink(const FdSink&) = delete;
    FdSink& operator=(const FdSink&) = delete;

    Check write(const std::uint8_t* data, std::size_t n) override {
        Check sent = send_held();
        return sent ? send(data, n) : sent;
    }
    Check close() override {
        // The end: nothing is kept back any more.
        const Check sent = send_held();
        if (cut_at && written > *cut_at && ::ftruncate(fd, static_cast<off_t>(*cut_at)) == 0) written = *cut_at;
        const int result = ::close(fd);
        const Reason why = result == 0 || errno == EINTR ? Reason{} : Reason::from_errno();
        fd = -1;
        if (!sent) return sent;
        if (why.error != 0) return {false, why};
        return true;
    }
    // Only a regular file can take back what it has; a device or a pipe
    // gets all it was given.
    bool cut(std::uint64_t at) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        cut_at = at;
        return true;
    }
    // What the descriptor took, the part of a write that failed included.
    OutputKept kept(std::uint64_t /*taken*/) const override { return {written, OutputLeft::as_it_stands}; }

private:
    // The rest of the write that a signal cut short, now that the program
    // ends (or, if it went on, before anything after it); none past a cut.
    Check send_held() {
        if (held.empty()) return true;
        std::vector<std::uint8_t> rest;
        rest.swap(held);
        std::size_t n = rest.size();
        if (cut_at) n = *cut_at > written ? static_cast<std::size_t>(std::min<std::uint64_t>(n, *cut_at - written)) : 0;
        return ending() ? send_bounded(rest.data(), n) : send(rest.data(), n);
    }

    // The exit's limits apply: the program ends, or a signal waits.
    static bool ending() { return program_exiting() || pending_signal != 0; }

    // The normal write: waits in slices for as long as the output takes
    // nothing, showing the screen, until all is written or a signal waits.
    // A device's rest is then kept for the exit; the exit's own flush and
    // the PDF's file (written as the program may be ending) go on within
    // the exit's limits.
    Check send(const std::uint8_t* data, std::size_t n) {
        while (n > 0) {
            if (ending()) {
                if (policy == FdPolicy::rendition || program_exiting()) return send_bounded(data, n);
                held.assign(data, data + n);
                return true;
            }
            // A slow device may hold us here; let the screen show what is on it.
            if (policy == FdPolicy::device) display_present_throttled();
            // Devices without a wait of their own answer at once and block
            // in the write, which a signal cuts short.
            if (!wait_writable(fd, WAIT_SLICE_MS)) continue;
            const ssize_t done = ::write(fd, data, n);
            if (done < 0) {
                if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return {false, Reason::from_errno()};
                continue;
            }
            data += done;
            n -= static_cast<std::size_t>(done);
            written += static_cast<std::uint64_t>(done);
        }
        return true;
    }

    // The exit's write: it gives up on an output that takes nothing for
    // STALL_LIMIT, on a device that has not taken all by the exit's
    // deadline, and, once the program ends, at a further signal.  Giving
    // up has no error number: the output took no more.
    Check send_bounded(const std::uint8_t* data, std::size_t n) {
        if (policy == FdPolicy::device) {
            if (exit_flush_deadline == Clock::time_point{}) exit_flush_deadline = Clock::now() + EXIT_FLUSH_LIMIT;
            // From here no write may block.
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        }
        Clock::time_point idle_deadline = Clock::now() + STALL_LIMIT;
        while (n > 0) {
            const Clock::time_point deadline =
                policy == FdPolicy::device ? std::min(idle_deadline, exit_flush_deadline) : idle_deadline;
            const int timeout = milliseconds_left(deadline);
            if (timeout == 0) return false;
            const bool ready = wait_writable(fd, timeout);
            if (program_exiting() && pending_signal != 0) return false;
            if (!ready) continue;
            const ssize_t done = ::write(fd, data, n);
            if (done < 0) {
                if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return {false, Reason::from_errno()};
                if (errno != EINTR) {
                    // Some devices say they are ready and then are not: no spinning.
                    const timespec pause{0, 10'000'000};
                    ::nanosleep(&pause, nullptr);
                }
                continue;
            }
            data += done;
            n -= static_cast<std::size_t>(done);
            written += static_cast<std::uint64_t>(done);
            idle_deadline = Clock::now() + STALL_LIMIT;
        }
        return true;
    }

    int fd;
    FdPolicy policy;
    std::uint64_t written = 0;
    std::vector<std::uint8_t> held;
    std::optional<std::uint64_t> cut_at;  // the exit's cut, where whole pages end
};

// A disk file: the name gets the file only when it is whole.
struct DiskFileSink final : StreamSink {
    DiskFileSink(std::unique_ptr<StreamSink> into, ReplacedFile opened, FileContent what)
        : output(std::move(into)), file(std::move(opened)), content(what) {}

    Check write(const std::uint8_t* data, std::size_t n) override {
        Check sent = output->write(data, n);
        if (!sent) failed = true;
        return sent;
    }
    void end_page(std::uint64_t after) override { output->end_page(after); }
    // A file of bytes ends at its last whole page; a document finishes as it stands.
    bool cut(std::uint64_t at) override { return content == FileContent::bytes && output->cut(at); }
    Check close() override {
        const Check output_closed = output->close();
        const bool closed = output_closed.value && !failed;
        const bool document = content == FileContent::document;
        // A document without a byte (a run without pages) is no file, and no
        // failure: what the name had stays, also in place.
        const bool nothing = document && closed && file.size() == 0;
        end = file.finish(closed && !nothing, document && !nothing);
        if (nothing || (closed && end == FileEnd::named)) return true;
        // The file that could not take its name says why.
        if (closed) return {false, Reason::from_errno()};
        return {false, output_closed.why};
    }
    OutputKept kept(std::uint64_t taken) const override {
        switch (end) {
            case FileEnd::named: return {taken, OutputLeft::as_it_stands};
            case FileEnd::removed: return {0, OutputLeft::removed};
            case FileEnd::emptied: return {0, OutputLeft::emptied};
            case FileEnd::left: break;
        }
        // A document cut short holds no whole page.
        if (content == FileContent::document) return {0, OutputLeft::as_it_stands};
        return output->kept(taken);
    }

private:
    std::unique_ptr<StreamSink> output;
    ReplacedFile file;
    FileContent content;
    bool failed = false;
    FileEnd end = FileEnd::left;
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

std::unique_ptr<StreamSink> make_fd_sink(int fd, FdPolicy policy) { return std::make_unique<FdSink>(fd, policy); }

std::unique_ptr<StreamSink> make_disk_file_sink(std::unique_ptr<StreamSink> output, ReplacedFile file,
                                                FileContent content) {
    if (output == nullptr) return nullptr;
    return std::make_unique<DiskFileSink>(std::move(output), std::move(file), content);
}

namespace {

// A regular file's or a pipe's stream takes its bytes in blocks.
ReportStream* stream_over(std::unique_ptr<StreamSink> sink, int fd) {
    struct stat st {};
    // A pipe's reader gains nothing from a write per page either.
    const bool disk_file = ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
    ReportStream* stream = stream_open(std::move(sink));
    if (disk_file) {
        stream->buffer.resize(DISK_FILE_BUFFER_SIZE);
        stream->holds_flushes = true;
    }
    return stream;
}

}  // namespace

ReportStream* stream_open_fd(int fd) {
    if (fd < 0) return nullptr;
    return stream_over(make_fd_sink(fd), fd);
}

Reason open_refusal(const ReplacedFile& file) {
    Reason why = Reason::from_errno();
    if (file.refusal() != nullptr) why.text = file.refusal();
    return why;
}

OpenResult stream_open_file(const char* path) {
    if (path == nullptr || *path == '\0') return nullptr;
    ReplacedFile file;
    if (!file.open(path)) return {nullptr, open_refusal(file)};
    const int fd = file.take_descriptor();
    // Opened without blocking, so that a FIFO with no reader does not hold
    // the program; written as a printer is, waiting in the sink's poll().
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return stream_over(make_disk_file_sink(make_fd_sink(fd), std::move(file), FileContent::bytes), fd);
}

namespace {
DiskFileOpener disk_file_opener = nullptr;
DiskFileOpener web_page_opener = nullptr;
}  // namespace

void set_disk_file_opener(DiskFileOpener opener) { disk_file_opener = opener; }
void set_web_page_opener(DiskFileOpener opener) { web_page_opener = opener; }

OpenResult disk_file_open(const char* path, const PrintRequest& request) {
    if (web_page_opener != nullptr && path != nullptr && is_web_page_name(path)) return web_page_opener(path, request);
    if (disk_file_opener != nullptr) return disk_file_opener(path, request);
    return stream_open_file(path);
}

}  // namespace casepad
