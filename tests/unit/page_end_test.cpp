/*
 * Exercises what happens between one page and the next: padding to a column, ending a line,
 * ejecting the sheet and the whole of end_of_page. With a page number of 0, end_of_page returns 1
 * and touches nothing. Otherwise the Screen driver shows a prompt and tells the sink where the
 * page ends, while the printer drivers eject, flush and, with a pause flag of 1, open a menu. The
 * result is 1 to go on and 0 to stop. Tests that want a real page end set the page number after
 * the geometry, which resets it.
 */
#include <memory>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/heap.h"
#include "platform/key_source.h"
#include "report/report.h"
#include "screen/screen.h"
#include "shell/notebook.h"
#include "support/cases.h"
#include "support/harness.h"
#include "support/memory_sink.h"

namespace casepad::test {
namespace {

// Answers from the test's script, noting what the printer had received at
// the moment the program first asked for a key.
struct WatchingKeys final : KeySource {
    WatchingKeys(ScriptedKeys& keys, const std::string& printer) : script(keys), received(printer) {}
    std::uint16_t next_key() override {
        // The post-increment makes the copy on the first request alone. The string is held by
        // reference and goes on growing, so without this copy later deliveries would blur what had
        // arrived before the question.
        if (requests++ == 0) received_at_first_key = received;
        return script.next_key();
    }
    // Both references have to outlive this object; it owns neither the script nor the string.
    ScriptedKeys& script;
    const std::string& received;
    std::string received_at_first_key;
    unsigned requests = 0;
};

class PageEnd : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        init_drivers();
        stream = stream_open(std::make_unique<MemorySink>(delivered));
    }
    // Makes the driver current and computes its geometry, which leaves the page number at 0 and
    // the counters at the top of a sheet.
    void geometry_for(std::int16_t driver) {
        current_driver = &driver_table[static_cast<std::size_t>(driver)];
        compute_page_geometry(*current_driver, report, port_table[PORT_SCREEN].pitch, paper_sizes[0]);
    }
    std::string delivered;
    ReportStream* stream = nullptr;
};

TEST_F(PageEnd, PadToColumn) {
    // One call of pad_to_column: from and target are columns, bytes is what goes out, and column
    // is where the counter ends. From 5 to 50 on the Epson, tabs reach 16 and 39, the next stop,
    // 56, is too far, and 11 spaces cover the rest.
    struct Case {
        std::int16_t driver;
        std::int16_t from, target;
        std::vector<std::int16_t> stops;
        std::string bytes;
        std::int16_t column;
    };
    // The stops ascend and end with -1, because the function gets a bare pointer and no length.
    const std::vector<std::int16_t> grid{0, 16, 39, 56, 78, -1};
    const std::string sp15(15, ' ');
    // clang-format off
    const Case cases[] = {
        {DRIVER_EPSON, 12, 16, grid, "\t", 16},
        {DRIVER_HP_LASERJET, 12, 16, grid, "    ", 16},
        {DRIVER_SCREEN, 12, 16, grid, "    ", 16},
        {DRIVER_PLAIN, 12, 16, grid, "    ", 16},
        {DRIVER_EPSON, 0, 31, grid, "\t" + sp15, 31},
        {DRIVER_HP_LASERJET, 0, 31, grid, std::string(31, ' '), 31},
        {DRIVER_SCREEN, 0, 31, grid, std::string(31, ' '), 31},
        {DRIVER_PLAIN, 0, 31, grid, std::string(31, ' '), 31},
        // On a stop: that stop is not used again.
        {DRIVER_EPSON, 16, 39, grid, "\t", 39},
        // Already there, or past it: nothing.
        {DRIVER_EPSON, 16, 16, grid, "", 16},
        {DRIVER_HP_LASERJET, 39, 39, grid, "", 39},
        {DRIVER_EPSON, 20, 16, grid, "", 20},
        {DRIVER_PLAIN, 20, 16, grid, "", 20},
        // Every stop on the way, then spaces.
        {DRIVER_EPSON, 0, 78, grid, "\t\t\t\t", 78},
        {DRIVER_EPSON, 5, 50, grid, std::string("\t\t").append(11, ' '), 50},
        {DRIVER_EPSON, 40, 56, grid, "\t", 56},
        // Beyond the last stop.
        {DRIVER_EPSON, 60, 85, grid, std::string("\t").append(7, ' '), 85},
        {DRIVER_EPSON, 79, 85, grid, std::string(6, ' '), 85},
        // No stops at all.
        {DRIVER_EPSON, 3, 10, {-1}, std::string(7, ' '), 10},
        // A leading 0 is never a tab target.
        {DRIVER_EPSON, -3, 2, grid, std::string(5, ' '), 2},
        {DRIVER_HP_LASERJET, 0, 78, grid, std::string(78, ' '), 78},
    };
    // clang-format on
    for (const Case& c : cases) {
        stream->used = 0;
        report.print_column = c.from;
        pad_to_column(stream, report, c.target, c.stops.data(), driver_table[static_cast<std::size_t>(c.driver)]);
        EXPECT_EQ(buffered(stream), c.bytes) << "driver " << c.driver << " from " << c.from << " to " << c.target;
        EXPECT_EQ(report.print_column, c.column) << "driver " << c.driver << " from " << c.from << " to " << c.target;
    }
}

TEST_F(PageEnd, PadToColumnUsesTheDriversTabCharacter) {
    PrinterDriver driver = driver_table[DRIVER_EPSON];
    driver.tab_char = '>';
    report.print_column = 0;
    pad_to_column(stream, report, 40, column_stops.data(), driver);
    // Two stops lie on the way to 40, the last of them at 39, which leaves one space.
    EXPECT_EQ(buffered(stream), ">> ");
    EXPECT_EQ(report.print_column, 40);
}

TEST_F(PageEnd, LineEndIsCrLfAndOneMoreLine) {
    report.page_line = 7;
    write_line_end(stream, report);
    EXPECT_EQ(buffered(stream), "\r\n");
    EXPECT_EQ(report.page_line, 8);
}

TEST_F(PageEnd, EjectWithFormFeedPutsTheCountersBackFromTheDriver) {
    for (const std::int16_t d : {DRIVER_EPSON, DRIVER_HP_LASERJET}) {
        stream->used = 0;
        PrinterDriver driver = driver_table[static_cast<std::size_t>(d)];
        driver.left_margin_columns = 4;
        driver.top_margin_lines = 2;
        report.lines_per_page = 66;
        report.page_line = 45;
        report.print_column = 30;
        eject_page(stream, report, driver);
        EXPECT_EQ(buffered(stream), "\x0c") << d;
        EXPECT_EQ(report.page_line, 2);
        EXPECT_EQ(report.print_column, 4);
    }
}

TEST_F(PageEnd, EjectWithoutFormFeedFillsTheSheet) {
    using Case = Case<std::int16_t, std::size_t>;  // the page's line, and the line ends to its end
    // The filler is 66 less the page's line, so 45 gives 21 and -2 gives 68. At 66 or beyond
    // nothing is written, though the counters still go back to 0.
    for (const Case c :
         {Case{45, 21}, Case{36, 30}, Case{0, 66}, Case{65, 1}, Case{66, 0}, Case{70, 0}, Case{-2, 68}}) {
        stream->used = 0;
        report.lines_per_page = 66;
        report.page_line = c.in;
        report.print_column = 9;
        eject_page(stream, report, driver_table[DRIVER_PLAIN]);
        std::string expected;
        for (std::size_t i = 0; i < c.want; ++i) expected += "\r\n";
        EXPECT_EQ(buffered(stream), expected) << c;
        EXPECT_EQ(report.page_line, 0);
        EXPECT_EQ(report.print_column, 0);
    }
}

TEST_F(PageEnd, PrinterPagesEndWithFormFeedAndFlush) {
    for (const std::int16_t d : {DRIVER_EPSON, DRIVER_HP_LASERJET}) {
        delivered.clear();
        geometry_for(d);
        report.page_number = 1;
        stream_puts(stream, "page");
        report.page_line = 45;
        EXPECT_EQ(end_of_page(stream, report, *current_driver), 1) << d;
        EXPECT_EQ(delivered, "page\x0c") << d;
        EXPECT_EQ(stream->used, 0u);
        EXPECT_EQ(report.page_line, 0);
        EXPECT_EQ(report.print_column, 0);
    }
    EXPECT_TRUE(script.screens.empty());
}

TEST_F(PageEnd, PlainPagesAreFilledTo66LinesAndFlushed) {
    geometry_for(DRIVER_PLAIN);
    report.page_number = 3;
    // The geometry starts the line counter at 0 and each call adds 1, so end_of_page finds it at
    // 45 and has 21 line ends left to write.
    for (int i = 0; i < 45; ++i) write_line_end(stream, report);
    EXPECT_EQ(end_of_page(stream, report, *current_driver), 1);
    std::string expected;
    for (int i = 0; i < 66; ++i) expected += "\r\n";
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(stream->used, 0u);
    EXPECT_EQ(report.page_line, 0);
    EXPECT_TRUE(script.screens.empty());
}

TEST_F(PageEnd, ScreenPromptOnRow23) {
    using Case = Case<std::uint16_t, std::int16_t>;  // a key and the page end's answer
    // ESC answers 0 and the other keys tried answer 1, among them an arrow key, which has no
    // character.
    for (const Case c : {Case{kb::ESCAPE, 0}, Case{kb::for_char('x'), 1}, Case{kb::ENTER, 1}, Case{kb::DOWN, 1}}) {
        script.keys = {c.in};
        script.next = 0;
        script.screens.clear();
        geometry_for(DRIVER_SCREEN);
        report.page_number = 1;
        // The two counters and the buffered byte are marks to look for afterwards: an eject would
        // change the counters, and a flush would deliver the byte.
        report.page_line = 45;
        report.print_column = 5;
        stream_putc(stream, 'p');
        EXPECT_EQ(end_of_page(stream, report, *current_driver), c.want) << c;
        ASSERT_EQ(script.screens.size(), 1u);
        const ScreenModel& shown = script.screens[0];
        EXPECT_EQ(row_text(shown, 23),
                  std::string(18, ' ') + "Press ESC to stop, any other key to continue" + std::string(18, ' '));
        for (int col = 0; col < SCREEN_COLS; ++col) EXPECT_EQ(attr_at(shown, 23, col), ATTR_REVERSE);
        // Nothing ejected or flushed, the counters left alone.
        EXPECT_EQ(buffered(stream), "p");
        EXPECT_EQ(delivered, "");
        EXPECT_EQ(report.page_line, 45);
        EXPECT_EQ(report.print_column, 5);
        // Cleared by hand because the page end left the byte in the buffer; the next round expects
        // a single p.
        stream->used = 0;
    }
}

// Records where it is told that pages end.
struct PageEndSink final : StreamSink {
    Check write(const std::uint8_t*, std::size_t n) override {
        taken += n;
        return true;
    }
    // The position counts the stream's whole output, buffered bytes included, so it can be larger
    // than the number of bytes taken so far.
    void end_page(std::uint64_t after) override { ends.push_back(after); }
    std::uint64_t taken = 0;
    std::vector<std::uint64_t> ends;
};

// The Screen driver's page end is no byte: the sink is told where in the
// bytes it stands, buffered or not, and the bytes stay as they were.
TEST_F(PageEnd, ScreenPageEndTellsTheSinkWhereThePageEnds) {
    auto owned = std::make_unique<PageEndSink>();
    // The stream takes over the sink in the next line; this plain pointer is kept to read the
    // records and is last used before stream_close.
    PageEndSink* sink = owned.get();
    ReportStream* screen_file = stream_open(std::move(owned));
    geometry_for(DRIVER_SCREEN);
    report.page_number = 1;
    script.keys = {kb::ENTER, kb::ENTER, kb::ENTER};
    stream_puts(screen_file, "one\n");
    EXPECT_EQ(end_of_page(screen_file, report, *current_driver), 1);
    stream_puts(screen_file, std::string(5000, 'x'));
    EXPECT_EQ(end_of_page(screen_file, report, *current_driver), 1);
    // The line end of the first text goes out as CR LF, so the first page ends after 5 bytes and
    // not 4; 5000 more give 5005.
    EXPECT_EQ(sink->ends, (std::vector<std::uint64_t>{5, 5005}));
    EXPECT_LT(sink->taken, 5005u) << "the page end delivers nothing";
    // Printer drivers end their pages with bytes: the sink is told nothing.
    geometry_for(DRIVER_EPSON);
    EXPECT_EQ(end_of_page(screen_file, report, *current_driver), 1);
    EXPECT_EQ(sink->ends.size(), 2u);
    stream_close(screen_file);
}

TEST_F(PageEnd, BeforeTheFirstPageNothingHappens) {
    PrinterDriver pausing = driver_table[DRIVER_EPSON];
    // A pausing printer is among the drivers to show that a page number of 0 also keeps the pause
    // menu from opening.
    pausing.pause_each_page = 1;
    fill_screen_pattern();
    const ScreenModel before = screen_model();
    const std::initializer_list<const PrinterDriver*> drivers{&driver_table[DRIVER_SCREEN], &driver_table[DRIVER_EPSON],
                                                              &driver_table[DRIVER_HP_LASERJET],
                                                              &driver_table[DRIVER_PLAIN], &pausing};
    for (const PrinterDriver* driver : drivers) {
        current_driver = &driver_table[static_cast<std::size_t>(driver->driver_type)];
        compute_page_geometry(*current_driver, report, port_table[PORT_SCREEN].pitch, paper_sizes[0]);
        ASSERT_EQ(report.page_number, 0);
        stream_putc(stream, 'p');
        report.page_line = 10;
        report.print_column = 7;
        EXPECT_EQ(end_of_page(stream, report, *driver), 1) << driver->driver_type;
        EXPECT_EQ(buffered(stream), "p");
        EXPECT_EQ(delivered, "");
        EXPECT_EQ(report.page_line, 10);
        EXPECT_EQ(report.print_column, 7);
        stream->used = 0;
    }
    EXPECT_TRUE(script.screens.empty());
    for (int r = 0; r < SCREEN_ROWS; ++r) EXPECT_EQ(row_text(r), row_text(before, r));
}

// Adds a driver that pauses and a key source that notes what had been printed when the menu first
// asked. Each test passes its keys to page_end_with, which runs one page end and hands back the
// answer.
class PauseMenu : public PageEnd {
protected:
    // The pause menu's answer through end_of_page, on an Epson that pauses.
    std::int16_t page_end_with(std::vector<std::uint16_t> keys_to_press) {
        PrinterDriver pausing = driver_table[DRIVER_EPSON];
        pausing.pause_each_page = 1;
        // Comes before the page number is set, since it resets that number; at 0 the menu would
        // not open.
        compute_page_geometry(pausing, report, port_table[PORT_SCREEN].pitch, paper_sizes[0]);
        report.page_number = 2;
        stream_puts(stream, "page");
        script.keys = std::move(keys_to_press);
        script.next = 0;
        use_keys(watching);
        return end_of_page(stream, report, pausing);
    }
    // The delivered string belongs to the base class, so it is built before this member and
    // destroyed after it.
    WatchingKeys watching{script, delivered};
};

TEST_F(PauseMenu, ResumeIsPreselected) {
    EXPECT_EQ(page_end_with({kb::ENTER}), 1);
    // The page and its form feed were at the printer before the question.
    EXPECT_EQ(watching.received_at_first_key, "page\x0c");
    ASSERT_FALSE(script.screens.empty());
    const ScreenModel& shown = script.screens[0];
    EXPECT_EQ(row_text(shown, 16, 27, 24), "WAITING FOR YOUR COMMAND");
    EXPECT_EQ(row_text(shown, 18, 23, 18), "  1  Cancel Report");
    EXPECT_EQ(row_text(shown, 19, 23, 20), "  2  Resume printing");
    EXPECT_EQ(attr_at(shown, 19, 22), ATTR_REVERSE);
    EXPECT_EQ(attr_at(shown, 18, 22), ATTR_NORMAL);
}

TEST_F(PauseMenu, CancelReportStops) {
    EXPECT_EQ(page_end_with({kb::UP, kb::ENTER}), 0);
    EXPECT_EQ(watching.received_at_first_key, "page\x0c");
}

TEST_F(PauseMenu, TypedOneStops) { EXPECT_EQ(page_end_with(keys({typed("1"), {kb::ENTER}})), 0); }

TEST_F(PauseMenu, EscapeStops) {
    EXPECT_EQ(page_end_with({kb::ESCAPE}), 0);
    EXPECT_EQ(watching.received_at_first_key, "page\x0c");
    // One request means that ESC acts at once, with no ENTER needed after it.
    EXPECT_EQ(watching.requests, 1u);
}

TEST_F(PauseMenu, NoWindowStops) {
    // With allocations failing, the menu gets no window to ask in. The answer is then to stop and
    // no key is read, yet the page is already delivered because eject and flush come before the
    // menu. The stream was opened in SetUp, ahead of this call.
    heap_fail_after(0);
    EXPECT_EQ(page_end_with({kb::ENTER}), 0);
    EXPECT_EQ(watching.requests, 0u);
    EXPECT_EQ(delivered, "page\x0c");
}

TEST_F(PauseMenu, OnlyAPauseFlagOfOneAsks) {
    PrinterDriver driver = driver_table[DRIVER_HP_LASERJET];
    // Flags other than 1 count as no pause: each round ejects and flushes one form feed, which
    // makes three in the end.
    for (const std::int16_t flag : {0, 2, -1}) {
        driver.pause_each_page = flag;
        report.page_number = 1;
        EXPECT_EQ(end_of_page(stream, report, driver), 1) << flag;
    }
    EXPECT_TRUE(script.screens.empty());
    EXPECT_EQ(delivered, "\x0c\x0c\x0c");
}

}  // namespace
}  // namespace casepad::test
