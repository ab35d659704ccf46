#include "pdf/pdf_disk_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "pdf/pdf_output.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/stream_sinks.h"

namespace casepad {

namespace {

// How long a file that takes nothing (a FIFO whose reader has stopped) may
// hold the PDF once a signal is waiting, in slices of POLL_SLICE_MS.
constexpr int POLL_SLICE_MS = 100;
constexpr int STALLED_SLICES = 4;

// The PDF's file.  The PDF is written as the stream closes, perhaps by the
// exit flush; a signal then must not start the exit again, so unlike the
// printer's descriptor sink this one never acts on signals.  It gives up on
// a file that takes nothing while one waits, so that the signal is served.
struct PdfFileSink final : StreamSink {
    explicit PdfFileSink(int descriptor) : fd(descriptor) {}
    ~PdfFileSink() override {
        if (fd >= 0) ::close(fd);
    }
    PdfFileSink(const PdfFileSink&) = delete;
    PdfFileSink& operator=(const PdfFileSink&) = delete;

    bool write(const std::uint8_t* data, std::size_t n) override {
        int stalled = 0;
        while (n > 0) {
            pollfd p{fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, POLL_SLICE_MS);
            const ssize_t done = ready > 0 ? ::write(fd, data, n) : -1;
            if (done <= 0) {
                if (ready > 0 && errno != EINTR && errno != EAGAIN) return false;
                if ((pending_signal != 0 || program_exiting()) && ++stalled >= STALLED_SLICES) return false;
                continue;
            }
            stalled = 0;
            data += done;
            n -= static_cast<std::size_t>(done);
            written += static_cast<std::size_t>(done);
        }
        return true;
    }
    bool close() override {
        const int result = ::close(fd);
        fd = -1;
        return result == 0 || errno == EINTR;
    }
    std::size_t written = 0;

private:
    int fd;
};

// Removes a regular file whose PDF could not be finished, so that no file
// is left looking complete, and one of a run without pages, which would be
// a PDF that readers refuse.
struct FinishedOrRemoved final : StreamSink {
    FinishedOrRemoved(std::unique_ptr<StreamSink> pdf_sink, const PdfFileSink* file_sink, std::string file_name,
                      bool regular_file)
        : pdf(std::move(pdf_sink)), file(file_sink), path(std::move(file_name)), regular(regular_file) {}
    bool write(const std::uint8_t* data, std::size_t n) override { return pdf->write(data, n); }
    void end_page(std::uint64_t after) override { pdf->end_page(after); }
    bool close() override {
        const bool ok = pdf->close();
        if ((!ok || file->written == 0) && regular) ::unlink(path.c_str());
        return ok;
    }

private:
    std::unique_ptr<StreamSink> pdf;
    const PdfFileSink* file;  // owned by pdf
    std::string path;
    bool regular;
};

}  // namespace

bool is_pdf_file_name(const char* path) {
    if (path == nullptr) return false;
    const std::string_view name(path);
    if (name.size() < 4) return false;
    const std::string_view end = name.substr(name.size() - 4);
    constexpr std::string_view pdf = ".pdf";
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != pdf[i]) return false;
    }
    return true;
}

ReportStream* open_disk_file(const char* path, const PrintRequest& request, const char** why) {
    if (!is_pdf_file_name(path)) return stream_open_file(path);
    const char* reason = nullptr;
    // Before the file is touched: a PDF that cannot be made leaves no file.
    if (!pdf_output_available(&reason)) {
        if (why != nullptr) *why = reason != nullptr ? reason : "PDF output unavailable";
        return nullptr;
    }
    // As for any disk file; without O_NONBLOCK a FIFO with no reader would
    // hold the program forever.  It stays non-blocking: the file's writer
    // waits in poll(), so that a write never blocks past a signal.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    auto file = std::make_unique<PdfFileSink>(fd);
    const PdfFileSink* file_sink = file.get();
    std::unique_ptr<StreamSink> pdf = make_pdf_sink(std::move(file), request, nullptr, &reason);
    if (pdf == nullptr) {
        if (regular) ::unlink(path);
        if (why != nullptr) *why = reason != nullptr ? reason : "PDF output unavailable";
        return nullptr;
    }
    ReportStream* stream = stream_open(std::make_unique<FinishedOrRemoved>(std::move(pdf), file_sink, path, regular));
    // Page ends need not reach the renderer one by one.
    stream->buffer.resize(DISK_FILE_BUFFER_SIZE);
    stream->holds_flushes = true;
    return stream;
}

}  // namespace casepad
