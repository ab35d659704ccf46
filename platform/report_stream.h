// Buffered output streams in text mode, as the C runtime gives them under DOS:
// every line-feed byte leaves as carriage return plus line feed, every other
// byte unchanged.  The error indicator is sticky once a write has failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/reason.h"

namespace casepad {

// What an unfinished output became.
enum class OutputLeft : std::uint8_t {
    as_it_stands,
    removed,  // a disk file's unfinished replacement: what the name had stays
    emptied,  // a file written in place whose part would be no document (a PDF)
};

struct OutputKept {
    std::uint64_t bytes = 0;
    OutputLeft left = OutputLeft::as_it_stands;
    Reason why;  // why the output failed, where the receiver said (a print job's refusal)
    std::string notice;  // what a good end has to tell (a job waiting for its paused queue)

    OutputKept() = default;
    OutputKept(std::uint64_t kept_bytes, OutputLeft kept_left, Reason reason = {})
        : bytes(kept_bytes), left(kept_left), why(std::move(reason)) {}
};

// Where a stream's bytes go: a file descriptor, the console, a print job
// (platform/stream_sinks.h has the first two).  A sink that fails says why
// as it fails (its own errno, or its words), not through errno afterwards:
// a sink may make many calls between the failure and its return.
struct StreamSink {
    virtual ~StreamSink() = default;
    // Delivers all n bytes, or false and why not.
    virtual Check write(const std::uint8_t* data, std::size_t n) = 0;
    // Ends the output; false, and why, when what was written did not all arrive.
    virtual Check close() { return true; }
    // A page ends after the first `after` bytes this sink has been given,
    // where no byte of its own ends it (the Screen driver's pages).  A sink
    // that lays out sheets (a PDF) starts a new one there; bytes ignore it.
    virtual void end_page(std::uint64_t /*after*/) {}
    // True when a failure takes back all that was written (a cancelled print job).
    virtual bool discards_on_failure() const { return false; }
    // After the close: how many of the `taken` bytes the sink was given the
    // output holds as it stands, and what became of an unfinished output.
    virtual OutputKept kept(std::uint64_t taken) const {
        return {discards_on_failure() ? 0 : taken, OutputLeft::as_it_stands};
    }
    // At the exit: the output is to end after its first `at` bytes, where
    // the last whole page ends.  True when the sink takes the cut (a disk
    // file of bytes), and then the stream delivers nothing past it.
    virtual bool cut(std::uint64_t /*at*/) { return false; }
};

inline constexpr std::size_t STREAM_BUFFER_SIZE = 4096;

struct ReportStream {
    std::unique_ptr<StreamSink> sink;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(STREAM_BUFFER_SIZE);
    std::size_t used = 0;
    bool error = false;
    bool unbuffered = false;  // the console: every byte is on the screen at once
    bool console = false;
    bool holds_flushes = false;         // a disk file: a flush waits for a full buffer or the close
    std::uint64_t delivered = 0;        // bytes the sink has taken
    Reason failure;                     // why the first failed delivery failed, as its sink said
    bool sink_wrote = false;            // a delivery since the last look for a signal
    bool pages_marked = false;          // whole_pages_end is set
    std::uint64_t whole_pages_end = 0;  // bytes up to the last flush or page end told
};

using SinkResult = Result<std::unique_ptr<StreamSink>>;  // a sink, or none and why
using OpenResult = Result<ReportStream*>;                // a stream, or none and why

inline constexpr int STREAM_EOF = -1;

// Opens a stream over a sink (nullptr sink gives nullptr).  The stream lives
// until stream_close.
ReportStream* stream_open(std::unique_ptr<StreamSink> sink);
// Each returns the byte written or STREAM_EOF.
int stream_putc_slow(ReportStream* stream, std::uint8_t ch);
// A byte into a buffer with room is the common case of every page; it stays inline.
inline int stream_putc(ReportStream* stream, std::uint8_t ch) {
    if (!stream->unbuffered) {
        if (ch != '\n') {
            if (stream->used < stream->buffer.size()) {
                stream->buffer[stream->used++] = ch;
                return ch;
            }
        } else if (stream->used + 2 <= stream->buffer.size()) {
            stream->buffer[stream->used++] = '\r';
            stream->buffer[stream->used++] = '\n';
            return ch;
        }
    }
    return stream_putc_slow(stream, ch);
}

// Every call below that hands bytes to the sink acts on a signal that came
// meanwhile (service_pending_signal) once the sink has returned; the
// console's never do (its key waits do).  A close never does.

// Both return 0 or STREAM_EOF.
int stream_puts_slow(ReportStream* stream, std::string_view text);
inline int stream_puts(ReportStream* stream, std::string_view text) {
    if (!stream->unbuffered && text.size() <= stream->buffer.size() - stream->used &&
        text.find('\n') == std::string_view::npos) {
        text.copy(reinterpret_cast<char*>(stream->buffer.data() + stream->used), text.size());
        stream->used += text.size();
        return 0;
    }
    return stream_puts_slow(stream, text);
}

// count copies of ch, as count stream_putc calls would write them.
int stream_put_repeated_slow(ReportStream* stream, std::uint8_t ch, std::size_t count);
inline int stream_put_repeated(ReportStream* stream, std::uint8_t ch, std::size_t count) {
    if (!stream->unbuffered && ch != '\n' && count <= stream->buffer.size() - stream->used) {
        std::uint8_t* at = stream->buffer.data() + stream->used;
        for (std::size_t i = 0; i < count; ++i) at[i] = ch;
        stream->used += count;
        return 0;
    }
    return stream_put_repeated_slow(stream, ch, count);
}

// n bytes as the sink is to get them: no line end is changed.  0 or STREAM_EOF.
int stream_write(ReportStream* stream, const std::uint8_t* data, std::size_t n);

int stream_printf(ReportStream* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// 0, or STREAM_EOF when the buffered bytes could not be delivered.  A disk
// file's bytes stay until its buffer is full or it is closed.  A flush, as
// stream_end_page, marks where whole pages end, for the exit's cut.
int stream_flush(ReportStream* stream);
// Flushes, ends the sink and frees the stream.  0 or STREAM_EOF; `kept`
// (when not null) then tells what the output holds.
int stream_close(ReportStream* stream, OutputKept* kept = nullptr);
bool stream_error(const ReportStream* stream);
// The page ends here in the bytes, for a sink that lays out sheets.
void stream_end_page(ReportStream* stream);

// The exit's closer, which stream_open registers: flushes and closes every
// stream still open, each cut where its whole pages end when its sink takes
// the cut.
void streams_close_all();

}  // namespace casepad
