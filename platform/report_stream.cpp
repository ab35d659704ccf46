/*
 * Collects report bytes in a buffer per stream and passes them to the stream's sink when the
 * buffer is full, flushed or closed; an unbuffered stream writes straight to its sink. The text
 * calls add a carriage return before each line feed, while stream_write leaves the bytes alone. A
 * failed write leaves a sticky error and its first reason in the stream, for close_stream to
 * report. One list owns the open streams, so that the exit can close those still open, cut at
 * their last whole page.
 */
#include "platform/report_stream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/text.h"

namespace casepad {

namespace {

// Owns the streams by pointer, so the address a caller holds stays good when the vector grows or
// another stream is erased.
std::vector<std::unique_ptr<ReportStream>>& open_streams() {
    static std::vector<std::unique_ptr<ReportStream>> streams;
    return streams;
}

// The flag is tested before it is set, so a later failure cannot replace the first reason.
void note_failure(ReportStream* stream, Reason why) {
    if (!stream->error) stream->failure = std::move(why);
    stream->error = true;
}

// What a write hands to the sink.  It never ends the program: the public
// call that delivered acts on a signal once all is back (acted_on).
bool deliver(ReportStream* stream) {
    // Nothing to send counts as success even after an earlier failure, so close_stream looks at
    // the error flag as well.
    if (stream->used == 0) return true;
    Check sent = stream->sink->write(stream->buffer.data(), stream->used);
    if (sent) {
        stream->delivered += stream->used;
    } else {
        note_failure(stream, std::move(sent.why));
    }
    // Emptied after a failure too: those bytes are dropped, not tried again. put_block and
    // stream_put_repeated_slow need the room; with the buffer still full they would copy nothing
    // and loop for ever.
    stream->used = 0;
    stream->sink_wrote = true;
    return sent.value;
}

// A signal that came during a delivery ends the program here, with the
// sink out of its write and the stream as it is.  The console's writes are
// the screen's: a key wait acts on the signal.
int acted_on(ReportStream* stream, int result) {
    if (stream->sink_wrote) {
        stream->sink_wrote = false;
        if (!stream->console) service_pending_signal();
    }
    return result;
}

// Counts the bytes still buffered, so marking needs no delivery: 4096 delivered and 500 in the
// buffer give 4596.
void mark_whole_pages(ReportStream* stream) {
    stream->whole_pages_end = stream->delivered + stream->used;
    stream->pages_marked = true;
}

bool put_raw(ReportStream* stream, std::uint8_t byte) {
    // Leaves sink_wrote unset, so acted_on looks for no signal after an unbuffered byte.
    if (stream->unbuffered) {
        if (Check sent = stream->sink->write(&byte, 1); !sent) {
            note_failure(stream, std::move(sent.why));
            return false;
        }
        ++stream->delivered;
        return true;
    }
    if (stream->used == stream->buffer.size() && !deliver(stream)) return false;
    stream->buffer[stream->used++] = byte;
    return true;
}

}  // namespace

ReportStream* stream_open(std::unique_ptr<StreamSink> sink) {
    if (!sink) return nullptr;
    add_exit_closer(streams_close_all);
    auto stream = std::make_unique<ReportStream>();
    stream->sink = std::move(sink);
    open_streams().push_back(std::move(stream));
    return open_streams().back().get();
}

// With 4095 of 4096 bytes used, a line feed's carriage return takes the last place, the full
// buffer is delivered, and the line feed starts the next one.
int stream_putc_slow(ReportStream* stream, std::uint8_t ch) {
    const bool ok = (ch != '\n' || put_raw(stream, '\r')) && put_raw(stream, ch);
    return acted_on(stream, ok ? static_cast<int>(ch) : STREAM_EOF);
}

namespace {

// Bytes without line ends into the buffer, delivering it as it fills.
bool put_block(ReportStream* stream, const std::uint8_t* data, std::size_t n) {
    bool ok = true;
    while (n > 0) {
        // A failed delivery decides the result but does not stop the copy: the rest of the data is
        // still buffered and offered to the sink.
        if (stream->used == stream->buffer.size() && !deliver(stream)) ok = false;
        const std::size_t room = std::min(n, stream->buffer.size() - stream->used);
        std::copy_n(data, room, stream->buffer.data() + stream->used);
        stream->used += room;
        data += room;
        n -= room;
    }
    return ok;
}

}  // namespace

// Splits at line feeds: "ab\ncd" goes out as the block "ab", a stream_putc that writes the pair,
// and the block "cd".
int stream_puts_slow(ReportStream* stream, std::string_view text) {
    int result = 0;
    if (stream->unbuffered) {
        for (const char c : text) {
            if (stream_putc(stream, static_cast<std::uint8_t>(c)) == STREAM_EOF) result = STREAM_EOF;
        }
        return result;
    }
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (!put_block(stream, reinterpret_cast<const std::uint8_t*>(text.data()), end)) result = STREAM_EOF;
        if (end == text.size()) break;
        if (stream_putc(stream, '\n') == STREAM_EOF) result = STREAM_EOF;
        text.remove_prefix(end + 1);
    }
    return acted_on(stream, result);
}

int stream_put_repeated_slow(ReportStream* stream, std::uint8_t ch, std::size_t count) {
    int result = 0;
    // A line feed becomes two bytes, so it cannot be filled in as a run.
    if (stream->unbuffered || ch == '\n') {
        for (std::size_t i = 0; i < count; ++i) {
            if (stream_putc(stream, ch) == STREAM_EOF) result = STREAM_EOF;
        }
        return result;
    }
    while (count > 0) {
        if (stream->used == stream->buffer.size() && !deliver(stream)) result = STREAM_EOF;
        const std::size_t room = std::min(count, stream->buffer.size() - stream->used);
        std::fill_n(stream->buffer.data() + stream->used, room, ch);
        stream->used += room;
        count -= room;
    }
    return acted_on(stream, result);
}

int stream_write(ReportStream* stream, const std::uint8_t* data, std::size_t n) {
    if (stream->unbuffered) {
        if (Check sent = stream->sink->write(data, n); !sent) {
            note_failure(stream, std::move(sent.why));
            return STREAM_EOF;
        }
        stream->delivered += n;
        return 0;
    }
    return acted_on(stream, put_block(stream, data, n) ? 0 : STREAM_EOF);
}

int stream_printf(ReportStream* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = format_text_v(format, args);
    va_end(args);
    // The count is of the formatted text, without the carriage returns added on the way.
    return stream_puts(stream, text) == 0 ? static_cast<int>(text.size()) : STREAM_EOF;
}

int stream_flush(ReportStream* stream) {
    mark_whole_pages(stream);
    // Nothing is sent here, so the result can only tell of a failure that came before.
    if (stream->holds_flushes) return stream->error ? STREAM_EOF : 0;
    return acted_on(stream, deliver(stream) ? 0 : STREAM_EOF);
}

bool stream_error(const ReportStream* stream) { return stream->error; }

void stream_end_page(ReportStream* stream) {
    if (stream == nullptr) return;
    mark_whole_pages(stream);
    // The sink may hear of the page end before it has the page's last bytes, as these can still be
    // in the buffer.
    if (!stream->error) stream->sink->end_page(stream->delivered + stream->used);
}

namespace {

// The exit's cut: nothing past the last whole page reaches a sink that takes it.
void cut_at_whole_pages(ReportStream* stream) {
    // With 8192 bytes delivered, 1000 buffered and the last page ending at 9000, 808 buffered
    // bytes are kept. If that page ended at 8000, none are, and the sink has to drop what it
    // already holds past it.
    if (!stream->pages_marked || !stream->sink->cut(stream->whole_pages_end)) return;
    const std::uint64_t end = stream->whole_pages_end;
    stream->used = end > stream->delivered ? static_cast<std::size_t>(end - stream->delivered) : 0;
}

int close_stream(ReportStream* stream, OutputKept* kept, bool cut) {
    // The console is only flushed: its sink is not closed and its stream stays usable.
    if (stream == nullptr || stream->console) return stream == nullptr ? STREAM_EOF : stream_flush(stream);
    // Read before the last delivery, whose own outcome is in `flushed`.
    const bool failed_before = stream->error;
    if (cut) cut_at_whole_pages(stream);
    const bool flushed = deliver(stream);
    const Check closed = stream->sink->close();
    if (kept != nullptr) {
        *kept = stream->sink->kept(stream->delivered);
        // The first failure's own number, else the close's.
        if (kept->why.error == 0)
            kept->why.error = stream->failure.error != 0 ? stream->failure.error : closed.why.error;
        // The sink's own words come first, then the stream's first failure, then the close's.
        if (kept->why.text.empty())
            kept->why.text = !stream->failure.text.empty() ? stream->failure.text : closed.why.text;
    }
    auto& streams = open_streams();
    const auto it = std::find_if(streams.begin(), streams.end(), [stream](const auto& s) { return s.get() == stream; });
    // Frees the stream and its sink, so the result below uses local values only.
    if (it != streams.end()) streams.erase(it);
    // Bytes lost to an earlier failed write make the whole output incomplete.
    return flushed && closed.value && !failed_before ? 0 : STREAM_EOF;
}

}  // namespace

int stream_close(ReportStream* stream, OutputKept* kept) { return close_stream(stream, kept, false); }

// Works from the back of the list, so the stream opened last is closed first.
void streams_close_all() {
    while (!open_streams().empty()) close_stream(open_streams().back().get(), nullptr, true);
}

}  // namespace casepad
