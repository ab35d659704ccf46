/*
 * Checks report streams by writing text through the stream_ calls and looking at what comes out at
 * the far end: a file read back, a socket, a string or the modelled screen. Real descriptors show
 * buffering, block writes and opening, while two scripted sinks bring about write and close
 * failures on demand. Most cases follow the same path: open, put, perhaps flush, then close, with
 * the close result telling whether the whole output arrived. The fixture hands out file paths and
 * removes them after each test.
 */
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include "platform/report_stream.h"
#include "platform/stream_sinks.h"
#include "platform/screen_model.h"
#include "platform/signals.h"
#include "screen/screen.h"
#include "support/cases.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// Delivers into a string; fails the writes and the close it is told to.
struct ScriptedSink final : StreamSink {
    // Holds the caller's string by reference, so that string must outlive the stream that owns
    // this sink.
    ScriptedSink(std::string& out, int failing_writes, bool close_ok)
        : bytes(out), writes_to_fail(failing_writes), close_result(close_ok) {}
    Check write(const std::uint8_t* data, std::size_t n) override {
        // Counts down: with 1, the first write fails and the second succeeds. A refused write
        // appends nothing, so the string shows only what was delivered.
        if (writes_to_fail > 0) {
            --writes_to_fail;
            return false;
        }
        // The length is passed explicitly, so zero bytes are kept too.
        bytes.append(reinterpret_cast<const char*>(data), n);
        return true;
    }
    Check close() override { return close_result; }
    std::string& bytes;
    int writes_to_fail;
    bool close_result;
};

// Fails its writes, or its close, for the reason it is given, and then
// leaves errno at another number, as the later calls of a library would.
struct ReasonedSink final : StreamSink {
    struct Failure {
        bool fails = false;
        int error = 0;
        const char* text = "";
    };
    // Write and close are scripted apart, so a test can make both fail for different reasons and
    // see which one is kept.
    struct Script {
        Failure write;
        Failure close;
    };
    explicit ReasonedSink(Script s) : script(s) {}
    Check write(const std::uint8_t*, std::size_t) override { return outcome(script.write); }
    Check close() override { return outcome(script.close); }
    static Check outcome(const Failure& f) {
        if (!f.fails) return true;
        // No table row expects ENOSPC. Code that read errno afterwards, rather than the returned
        // Reason, would therefore report a number the test rejects.
        errno = ENOSPC;
        return {false, Reason{.text = f.text, .error = f.error}};
    }
    Script script;
};

class ReportStreamTest : public ProgramTest {
protected:
    // The process id keeps test processes running side by side off each other's files. The path is
    // recorded before any file exists; unlinking one that was never made merely fails, and that
    // result is ignored.
    std::string temp_path(const char* name) {
        std::string path = ::testing::TempDir() + "casepad_stream_" + std::to_string(::getpid()) + "_" + name;
        paths.push_back(path);
        return path;
    }
    // Runs even when an ASSERT ends the test body early, so files left by a failed test go as
    // well.
    void TearDown() override {
        for (const std::string& p : paths) ::unlink(p.c_str());
        ProgramTest::TearDown();
    }
    std::vector<std::string> paths;
};

TEST_F(ReportStreamTest, LineFeedsLeaveAsCrLfAndEverythingElseUnchanged) {
    const std::string path = temp_path("text");
    ReportStream* const s = stream_open_file(path.c_str()).value;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_puts(s, "AB\nC"), 0);
    EXPECT_EQ(stream_putc(s, '\n'), '\n');
    EXPECT_EQ(stream_putc(s, 0x0C), 0x0C);
    // Bytes above 0x7F must come back as positive values, not as a sign-extended char that could
    // be mistaken for STREAM_EOF.
    EXPECT_EQ(stream_putc(s, 0xB3), 0xB3);
    EXPECT_EQ(stream_putc(s, '\r'), '\r');
    EXPECT_EQ(stream_putc(s, 0x00), 0x00);
    // "-480E\n" counts as 6, though 7 bytes reach the file once the line feed has become CR LF.
    EXPECT_EQ(stream_printf(s, "%dE\n", -480), 6);  // characters formatted
    EXPECT_EQ(stream_close(s), 0);
    // The first literal has ten bytes: AB, CR LF, C, CR LF, then 0x0C, 0xB3 and a lone CR. The
    // zero byte is added separately.
    EXPECT_EQ(read_file(path), std::string("AB\r\nC\r\n\x0c\xb3\r", 10) + std::string(1, '\0') + "-480E\r\n");
}

// What has arrived at the read end of a pipe so far.
std::string drain(int fd) {
    std::string out;
    char chunk[4096];
    // Stops at end of input or on an error. The descriptor must be non-blocking, or an empty one
    // with its writer still open would hang the test here.
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<std::size_t>(n));
    return out;
}

TEST_F(ReportStreamTest, BytesWaitInTheBufferUntilFlushed) {
    // A socket stands for a printer (a pipe's reader takes blocks, as a
    // disk file): a flush hands it everything at once.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
    ReportStream* const s = stream_open_fd(ends[1]);
    ASSERT_NE(s, nullptr);
    stream_puts(s, "abc");
    EXPECT_EQ(drain(ends[0]), "");
    EXPECT_EQ(stream_flush(s), 0);
    EXPECT_EQ(drain(ends[0]), "abc");
    EXPECT_EQ(stream_flush(s), 0);  // nothing left: still fine
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(drain(ends[0]), "");
    ::close(ends[0]);
}

// Seen through a file written in place (a disk file by name takes its name
// only at the close).
TEST_F(ReportStreamTest, ADiskFileTakesWholeBlocksAndTheRestAtClose) {
    const std::string path = temp_path("blocks");
    // A failed open passes -1 on, which yields a null stream, so the next line catches that too.
    ReportStream* const s = stream_open_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    ASSERT_NE(s, nullptr);
    const std::string page(3000, 'p');
    std::string expected;
    for (int i = 0; i < 30; ++i) {  // 90,000 bytes, each page flushed
        stream_puts(s, page);
        EXPECT_EQ(stream_flush(s), 0);
        expected += page;
        const std::size_t on_disk = read_file(path).size();
        // After 21 pages, 63,000 bytes are written and the file must still be empty; the first
        // block of 65,536 can appear only from page 22 on.
        EXPECT_EQ(on_disk % (64 * 1024), 0u) << "after page " << i;
        EXPECT_LE(on_disk, expected.size());
    }
    // One block is out; the other 24,464 bytes wait for the close.
    EXPECT_EQ(read_file(path).size(), 64u * 1024);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(read_file(path), expected);
}

TEST_F(ReportStreamTest, MoreThanABufferArrivesWhole) {
    const std::string path = temp_path("long");
    ReportStream* const s = stream_open_file(path.c_str()).value;
    ASSERT_NE(s, nullptr);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // 9,000 characters go in and 12,000 bytes must come out, so a CR or LF lost or doubled
        // between deliveries shows in the comparison.
        stream_puts(s, "xy\n");
        expected += "xy\r\n";
    }
    EXPECT_FALSE(stream_error(s));
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(read_file(path), expected);
}

TEST_F(ReportStreamTest, OpeningAFileEmptiesIt) {
    const std::string path = temp_path("again");
    ReportStream* s = stream_open_file(path.c_str()).value;
    ASSERT_NE(s, nullptr);
    stream_puts(s, "a long first report");
    ASSERT_EQ(stream_close(s), 0);
    // The first stream is closed before this open. Without emptying, the 5 new bytes would leave
    // the tail of the 19 old ones behind.
    s = stream_open_file(path.c_str()).value;
    ASSERT_NE(s, nullptr);
    stream_puts(s, "short");
    ASSERT_EQ(stream_close(s), 0);
    EXPECT_EQ(read_file(path), "short");
}

// A signal that comes as a run's file closes ends the program after the
// close, which still writes everything and gives the file its name.
TEST_F(ReportStreamTest, ASignalWaitingAtTheCloseLosesNothing) {
    const std::string path = temp_path("closing");
    ReportStream* const s = stream_open_file(path.c_str()).value;
    ASSERT_NE(s, nullptr);
    stream_puts(s, "the last page");
    // Sets the flag directly instead of raising a signal. It is cleared before the checks so that
    // it can't affect teardown or later tests.
    pending_signal = SIGTERM;
    const int closed = stream_close(s);
    pending_signal = 0;
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(read_file(path), "the last page");
}

TEST_F(ReportStreamTest, NoStreamForAPathThatCannotBeOpened) {
    const OpenResult missing = stream_open_file("/nonexistent-dir/report.txt");
    EXPECT_EQ(missing.value, nullptr);
    EXPECT_EQ(missing.why.error, ENOENT);  // the open's own error, kept with the refusal
    EXPECT_EQ(stream_open_file("").value, nullptr);
    EXPECT_EQ(stream_open_file(nullptr).value, nullptr);
    EXPECT_EQ(stream_open_fd(-1), nullptr);
    EXPECT_EQ(stream_open(nullptr), nullptr);
}

TEST_F(ReportStreamTest, TheErrorIndicatorSticksAfterAFailedWrite) {
    // This device opens normally but refuses every write with ENOSPC, so the failure appears only
    // when the buffer is delivered.
    ReportStream* const s = stream_open_file("/dev/full").value;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_putc(s, 'x'), 'x');  // only buffered so far
    EXPECT_FALSE(stream_error(s));
    EXPECT_EQ(stream_flush(s), STREAM_EOF);
    EXPECT_TRUE(stream_error(s));
    stream_puts(s, "more");
    EXPECT_TRUE(stream_error(s));
    EXPECT_EQ(stream_close(s), STREAM_EOF);
}

TEST_F(ReportStreamTest, AFullBufferThatCannotBeDeliveredFailsThePut) {
    ReportStream* const s = stream_open_file("/dev/full").value;
    ASSERT_NE(s, nullptr);
    // Filling the buffer exactly does not deliver it; the next byte needs room, and that put is
    // the one that fails.
    for (std::size_t i = 0; i < STREAM_BUFFER_SIZE; ++i) ASSERT_EQ(stream_putc(s, 'z'), 'z');
    EXPECT_FALSE(stream_error(s));
    EXPECT_EQ(stream_putc(s, 'z'), STREAM_EOF);
    EXPECT_TRUE(stream_error(s));
    EXPECT_EQ(stream_puts(s, "abc\n"), 0);  // room again; the error stays
    EXPECT_TRUE(stream_error(s));
    EXPECT_EQ(stream_close(s), STREAM_EOF);
}

TEST_F(ReportStreamTest, ALaterGoodWriteDoesNotClearTheError) {
    std::string got;
    ReportStream* const s = stream_open(std::make_unique<ScriptedSink>(got, 1, true));
    stream_putc(s, 'a');
    EXPECT_EQ(stream_flush(s), STREAM_EOF);
    stream_putc(s, 'b');
    EXPECT_EQ(stream_flush(s), 0);
    // The refused 'a' is dropped rather than retried, otherwise this would be "ab".
    EXPECT_EQ(got, "b");
    EXPECT_TRUE(stream_error(s));
    // The 'a' is lost, so the output as a whole did not arrive.
    EXPECT_EQ(stream_close(s), STREAM_EOF);
}

TEST_F(ReportStreamTest, CloseReportsAFailedEnd) {
    std::string got;
    ReportStream* s = stream_open(std::make_unique<ScriptedSink>(got, 0, false));
    stream_puts(s, "page");
    EXPECT_EQ(stream_close(s), STREAM_EOF);
    EXPECT_EQ(got, "page");

    got.clear();
    s = stream_open(std::make_unique<ScriptedSink>(got, 1, true));
    stream_puts(s, "lost");
    EXPECT_EQ(stream_close(s), STREAM_EOF);  // the last flush failed
    EXPECT_EQ(got, "");

    got.clear();
    s = stream_open(std::make_unique<ScriptedSink>(got, 0, true));
    stream_puts(s, "fine\n");
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(got, "fine\r\n");
}

TEST_F(ReportStreamTest, AFailureIsTheSinksOwnReasonNotErrnoAfterIt) {
    using Failure = ReasonedSink::Failure;
    struct Want {
        int error;
        const char* text;
    };
    const Failure fine{};
    const Failure eio{true, EIO, ""};
    const Failure epipe{true, EPIPE, ""};
    const Failure words{true, 0, "the job was refused"};
    // Error 0 is still a failure: the close must return STREAM_EOF even when no number explains
    // why.
    const Failure unknown{true, 0, ""};
    // clang-format off
    const std::array<Case<ReasonedSink::Script, Want>, 6> cases{{
        {{eio, fine}, {EIO, ""}, "a write's errno"},
        {{words, fine}, {0, "the job was refused"}, "a write's words"},
        {{fine, epipe}, {EPIPE, ""}, "the close's errno"},
        {{eio, epipe}, {EIO, ""}, "the first failure's"},
        {{unknown, fine}, {0, ""}, "a write that knows no reason"},
        {{fine, unknown}, {0, ""}, "a close that knows no reason"},
    }};
    // clang-format on
    for (const auto& c : cases) {
        ReportStream* const s = stream_open(std::make_unique<ReasonedSink>(c.in));
        stream_puts(s, "page\n");
        // The result is ignored on purpose. Flushing first makes the write fail before the close
        // does, so in the row with both, EIO comes first and must win over EPIPE.
        stream_flush(s);
        OutputKept kept;
        EXPECT_EQ(stream_close(s, &kept), STREAM_EOF) << c;
        EXPECT_EQ(kept.why.error, c.want.error) << c << ": " << std::strerror(kept.why.error);
        EXPECT_EQ(kept.why.text, c.want.text) << c;
    }
}

TEST_F(ReportStreamTest, CloseAllDeliversWhatIsBuffered) {
    std::string first, second;
    // The stream pointer is not kept, so only streams_close_all can deliver this text. Both
    // strings outlive that call, as the sinks write into them.
    stream_puts(stream_open(std::make_unique<ScriptedSink>(first, 0, true)), "one\n");
    stream_puts(stream_open(std::make_unique<ScriptedSink>(second, 0, true)), "two");
    streams_close_all();
    EXPECT_EQ(first, "one\r\n");
    EXPECT_EQ(second, "two");
}

TEST_F(ReportStreamTest, TheConsoleShowsEachByteAtOnceWithLineEnds) {
    ReportStream* const console = console_stream();
    move_cursor(3, 70);
    stream_puts(console, "ab\ncd");
    // Nothing waits in the buffer although no flush was called.
    EXPECT_EQ(console->used, 0u);
    EXPECT_EQ(row_text(3, 70, 2), "ab");
    EXPECT_EQ(row_text(4, 0, 2), "cd");
    // "ab" takes columns 70 and 71 of row 3, the line feed leads to row 4, column 0, and "cd"
    // leaves the cursor at column 2, where the later 'e' lands.
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(cursor_col(), 2);
    EXPECT_EQ(stream_close(console), 0);  // the console stays open
    stream_putc(console, 'e');
    EXPECT_EQ(row_text(4, 2, 1), "e");
}

}  // namespace
}  // namespace casepad::test
