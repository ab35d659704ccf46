#include <memory>
#include <string>
#include <utility>

#include "devices/devices.h"
#include "platform/stream_sinks.h"
#include "report/report.h"
#include "shell/notebook.h"
#include "support/cases.h"
#include "support/harness.h"
#include "support/memory_sink.h"

namespace casepad::test {
namespace {

class PageSetup : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        init_drivers();
        stream = stream_open(std::make_unique<MemorySink>(delivered));
        layout = PageLayout{};
    }
    // A stream whose error indicator is set: a flush to /dev/full has failed.
    static ReportStream* failed_stream() {
        ReportStream* s = stream_open_file("/dev/full").value;
        if (s == nullptr) return nullptr;
        stream_putc(s, 'x');
        stream_flush(s);
        return s;
    }
    std::string delivered;
    ReportStream* stream = nullptr;
    PageLayout layout{};
};

const std::string HP_LETTER_SETUP(
    "\x1b&l2A"
    "\x1b&l0O"
    "\x1b&l6D"
    "\x1b&l0E"
    "\x1b&l66F");

TEST_F(PageSetup, HpLetterIsThe26BytesAndIsNotFlushed) {
    const std::string expected{0x1B, 0x26, 0x6C, 0x32, 0x41, 0x1B, 0x26, 0x6C, 0x30, 0x4F, 0x1B, 0x26, 0x6C,
                               0x36, 0x44, 0x1B, 0x26, 0x6C, 0x30, 0x45, 0x1B, 0x26, 0x6C, 0x36, 0x36, 0x46};
    EXPECT_EQ(send_page_setup(stream, driver_table[DRIVER_HP_LASERJET], layout, paper_sizes[0]), 1);
    const std::string sent = buffered(stream);
    EXPECT_EQ(sent.size(), 26u);
    // The bytes as listed, and the same as the PCL commands by name.
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(sent, HP_LETTER_SETUP);
    EXPECT_EQ(delivered, "");
}

TEST_F(PageSetup, HpMarginsInWholeLines) {
    // The layout's top and bottom margins, and the margin and length commands.
    using Case = Case<std::pair<std::uint16_t, std::uint16_t>, std::string>;
    // clang-format off
    const Case cases[] = {
        {{240, 0}, "\x1b&l2E" "\x1b&l64F"},
        {{250, 0}, "\x1b&l2E" "\x1b&l64F"},    // the remainder is dropped
        {{0, 360}, "\x1b&l0E" "\x1b&l63F"},
        {{119, 119}, "\x1b&l0E" "\x1b&l66F"},
        {{600, 480}, "\x1b&l5E" "\x1b&l57F"},
        {{65535, 0}, "\x1b&l546E" "\x1b&l-480F"},  // longer than the page: a negative length
    };
    // clang-format on
    for (const Case& c : cases) {
        delivered.clear();
        stream->used = 0;
        layout.margin_top = c.in.first;
        layout.margin_bottom = c.in.second;
        EXPECT_EQ(send_page_setup(stream, driver_table[DRIVER_HP_LASERJET], layout, paper_sizes[0]), 1);
        EXPECT_EQ(buffered(stream), "\x1b&l2A\x1b&l0O\x1b&l6D" + c.want) << c;
    }
}

TEST_F(PageSetup, HpPageSizeCodesForEachPaper) {
    struct Case {
        std::size_t paper;
        std::string size_command;
        std::string length;
    };
    // clang-format off
    const Case cases[] = {
        {0, "\x1b&l2A", "66"},   // Letter
        {1, "\x1b&l3A", "84"},   // Legal
        {2, "", "66"},           // 14 x 11: PCL has no code for it
        {3, "\x1b&l80A", "23"},  // Monarch envelope, 3.875 in: 23.25 lines
        {4, "\x1b&l81A", "24"},  // Com-10 envelope, 4.125 in: 24.75 lines
        {5, "\x1b&l6A", "66"},   // Ledger
    };
    // clang-format on
    for (const Case& c : cases) {
        stream->used = 0;
        EXPECT_EQ(send_page_setup(stream, driver_table[DRIVER_HP_LASERJET], layout, paper_sizes[c.paper]), 1);
        EXPECT_EQ(buffered(stream), c.size_command + "\x1b&l0O\x1b&l6D\x1b&l0E\x1b&l" + c.length + "F")
            << "paper_id " << paper_sizes[c.paper].paper_id;
    }
    // A paper that is not in the table gets no page-size command either.
    stream->used = 0;
    send_page_setup(stream, driver_table[DRIVER_HP_LASERJET], layout, PaperSize{8.5, 11.0, 0});
    EXPECT_EQ(buffered(stream), "\x1b&l0O\x1b&l6D\x1b&l0E\x1b&l66F");
}

TEST_F(PageSetup, HpResultFollowsTheErrorIndicator) {
    ReportStream* const full = failed_stream();
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(stream_error(full));
    EXPECT_EQ(send_page_setup(full, driver_table[DRIVER_HP_LASERJET], layout, paper_sizes[0]), 0);
    EXPECT_EQ(buffered(full), HP_LETTER_SETUP);

    // Not flushed, so a fresh stream onto /dev/full has not failed yet.
    ReportStream* const fresh = stream_open_file("/dev/full").value;
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(send_page_setup(fresh, driver_table[DRIVER_HP_LASERJET], layout, paper_sizes[0]), 1);
}

TEST_F(PageSetup, EpsonLineSpacingWhateverTheStream) {
    EXPECT_EQ(send_page_setup(stream, driver_table[DRIVER_EPSON], layout, paper_sizes[0]), 1);
    EXPECT_EQ(buffered(stream),
              "\x1b"
              "2");
    EXPECT_EQ(delivered, "");

    ReportStream* const full = failed_stream();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(send_page_setup(full, driver_table[DRIVER_EPSON], layout, paper_sizes[0]), 1);
    EXPECT_EQ(buffered(full),
              "\x1b"
              "2");
}

// A page of code page 437 asks the Epson for its PC table; the other drivers
// send what they send for an ASCII page.
TEST_F(PageSetup, ThePcCharacterTableOnlyForAnEpsonPageOutsideAscii) {
    const Case<std::int16_t, std::string> cases[] = {
        {DRIVER_EPSON,
         std::string("\x1b"
                     "2"
                     "\x1bt\x01",
                     5),
         "epson"},
        {DRIVER_HP_LASERJET, HP_LETTER_SETUP, "hp"},
        {DRIVER_SCREEN, "", "screen"},
        {DRIVER_PLAIN, "", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c);
        stream->used = 0;
        EXPECT_EQ(send_page_setup(stream, driver_table[static_cast<std::size_t>(c.in)], layout, paper_sizes[0],
                                  PageCharacters::CODE_PAGE_437),
                  1);
        EXPECT_EQ(buffered(stream), c.want);
    }
}

TEST_F(PageSetup, ScreenAndPlainGetNothing) {
    ReportStream* const full = failed_stream();
    ASSERT_NE(full, nullptr);
    for (const std::int16_t d : {DRIVER_SCREEN, DRIVER_PLAIN}) {
        layout.margin_top = 240;
        EXPECT_EQ(send_page_setup(stream, driver_table[static_cast<std::size_t>(d)], layout, paper_sizes[0]), 1);
        EXPECT_EQ(send_tab_stops(stream, driver_table[static_cast<std::size_t>(d)], column_stops.data()), 1);
        EXPECT_EQ(send_page_setup(full, driver_table[static_cast<std::size_t>(d)], layout, paper_sizes[0]), 1);
        EXPECT_EQ(send_tab_stops(full, driver_table[static_cast<std::size_t>(d)], column_stops.data()), 1);
    }
    EXPECT_EQ(stream->used, 0u);
    EXPECT_EQ(delivered, "");
    EXPECT_EQ(full->used, 0u);
}

TEST_F(PageSetup, EpsonTabStopsAreTheSevenBytesAndFlushed) {
    stream_putc(stream, 'R');  // something already buffered goes out with them
    EXPECT_EQ(send_tab_stops(stream, driver_table[DRIVER_EPSON], column_stops.data()), 1);
    EXPECT_EQ(delivered, std::string("R\x1b\x44\x10\x27\x38\x4e", 7) + std::string(1, '\0'));
    EXPECT_EQ(stream->used, 0u);
}

TEST_F(PageSetup, TabStopListsOfOtherShapes) {
    using Case = Case<std::vector<std::int16_t>, std::string>;  // the stops, and the bytes sent
    const std::string esc_d =
        "\x1b"
        "D";
    const std::string nul(1, '\0');
    // clang-format off
    const Case cases[] = {
        {{16, 39, -1}, esc_d + "\x10\x27" + nul},        // a positive first stop is sent
        {{0, 5, 0, 9, -1}, esc_d + "\x05" + nul},         // a later 0 ends the list
        {{0, 300, -1}, esc_d + "\x2c" + nul},             // the low 8 bits of each stop
        {{0, -1}, ""},
        {{-1}, ""},
        {{0, 0, 16, -1}, ""},                             // only one leading 0 is skipped
        {{-5, 16, -1}, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        delivered.clear();
        stream_putc(stream, 'R');
        EXPECT_EQ(send_tab_stops(stream, driver_table[DRIVER_EPSON], c.in.data()), 1);
        // Flushed even when there is nothing to send.
        EXPECT_EQ(delivered, "R" + c.want) << c;
        EXPECT_EQ(stream->used, 0u);
    }
}

TEST_F(PageSetup, TabStopsOpenWithTheDriversEscape) {
    PrinterDriver driver = driver_table[DRIVER_EPSON];
    driver.escape_char = 0x7E;
    send_tab_stops(stream, driver, column_stops.data());
    EXPECT_EQ(delivered, std::string("\x7e\x44\x10\x27\x38\x4e", 6) + std::string(1, '\0'));
}

TEST_F(PageSetup, TabStopsResultFollowsTheErrorIndicator) {
    // A stream onto /dev/full fails at the flush of the tab stops themselves.
    ReportStream* const full = stream_open_file("/dev/full").value;
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(send_tab_stops(full, driver_table[DRIVER_EPSON], column_stops.data()), 0);
    EXPECT_TRUE(stream_error(full));

    // An HP stream is neither written nor flushed nor looked at.
    ReportStream* const failed = failed_stream();
    ASSERT_NE(failed, nullptr);
    stream_putc(failed, 'y');
    EXPECT_EQ(send_tab_stops(failed, driver_table[DRIVER_HP_LASERJET], column_stops.data()), 1);
    EXPECT_EQ(buffered(failed), "y");

    // A failed HP set-up does not stop the run; a failed Epson set-up does.
    ReportStream* const hp = failed_stream();
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(send_page_setup(hp, driver_table[DRIVER_HP_LASERJET], layout, paper_sizes[0]), 0);
    EXPECT_EQ(send_tab_stops(hp, driver_table[DRIVER_HP_LASERJET], column_stops.data()), 1);
    ReportStream* const epson = failed_stream();
    ASSERT_NE(epson, nullptr);
    EXPECT_EQ(send_page_setup(epson, driver_table[DRIVER_EPSON], layout, paper_sizes[0]), 1);
    EXPECT_EQ(send_tab_stops(epson, driver_table[DRIVER_EPSON], column_stops.data()), 0);
}

}  // namespace
}  // namespace casepad::test
