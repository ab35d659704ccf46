/*
 * Checks how compute_page_geometry turns paper length, margins and pitch into counts of lines and
 * columns, and how truncate_to_int16 narrows a floating value. Lengths other than the paper's are
 * in units of 720 to the inch, so at the Screen port's pitch a line is 120 and a column 72.
 * Results go into both the driver's table entry and the report state, where the page number, line
 * and column are reset too. Because the table is written to, SetUp fills it afresh for each test.
 */
#include <cmath>
#include <limits>

#include "devices/devices.h"
#include "platform/stream_sinks.h"
#include "report/report.h"
#include "support/cases.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

class PageGeometry : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        init_drivers();
    }
    // One run's geometry for a driver of the table, on the Screen port's pitch.
    void run_for(std::int16_t driver, const PaperSize& paper) {
        // Passes the table entry itself, not a copy: the computed margins are stored in it, and
        // expect_results reads them there.
        compute_page_geometry(driver_table[static_cast<std::size_t>(driver)], report, port_table[PORT_SCREEN].pitch,
                              paper);
    }
};

// Results for one driver. The first pair of margins is the driver's own and the second the page
// layout's; they can differ, as the Screen's bottom margins of 1 and 3 do. The body is the page
// less the layout's bottom margin and 2 more lines: 25 - 3 - 2 = 20, or 66 - 0 - 2 = 64.
struct Expected {
    std::int16_t driver;
    std::int16_t top_margin_lines, bottom_margin_lines;
    std::int16_t margin_top_lines, margin_bottom_lines;
    std::int16_t lines_per_page, body_lines, page_line, print_column;
    std::int16_t left_unprintable_columns, right_unprintable_columns;
};

// The results for Letter paper at 6 lines and 10 columns to the inch.
// clang-format off
constexpr Expected letter_results[] = {
    {DRIVER_SCREEN, 0, 1, 0, 3, 25, 20, 0, 0, 0, 0},
    {DRIVER_EPSON, 0, 0, 0, 0, 66, 64, 0, 0, 2, 3},
    {DRIVER_HP_LASERJET, 0, 0, 0, 0, 66, 64, 0, 0, 2, 2},
    {DRIVER_PLAIN, 0, 0, 0, 0, 66, 64, 0, 0, 0, 0},
};
// clang-format on

void expect_results(const ReportState& report, const Expected& e) {
    SCOPED_TRACE(testing::Message() << "driver " << e.driver);
    const PrinterDriver& d = driver_table[static_cast<std::size_t>(e.driver)];
    EXPECT_EQ(d.top_margin_lines, e.top_margin_lines);
    EXPECT_EQ(d.bottom_margin_lines, e.bottom_margin_lines);
    EXPECT_EQ(report.page_layout.margin_top_lines, e.margin_top_lines);
    EXPECT_EQ(report.page_layout.margin_bottom_lines, e.margin_bottom_lines);
    EXPECT_EQ(report.lines_per_page, e.lines_per_page);
    EXPECT_EQ(report.page_layout.length_lines, e.lines_per_page);
    EXPECT_EQ(report.body_lines, e.body_lines);
    EXPECT_EQ(report.page_line, e.page_line);
    EXPECT_EQ(report.print_column, e.print_column);
    EXPECT_EQ(d.left_unprintable_columns, e.left_unprintable_columns);
    EXPECT_EQ(d.right_unprintable_columns, e.right_unprintable_columns);
    EXPECT_EQ(d.left_margin_columns, 0);
    EXPECT_EQ(d.right_margin_columns, 0);
    EXPECT_EQ(report.page_number, 0);
}

TEST_F(PageGeometry, LetterResultsForEveryDriver) {
    for (const Expected& e : letter_results) {
        // Stale values as if from an earlier page, which the geometry has to replace with 0.
        report.page_number = 9;
        report.page_line = 40;
        report.print_column = 12;
        run_for(e.driver, paper_sizes[0]);
        expect_results(report, e);
    }
}

TEST_F(PageGeometry, TwoRunsInARowGiveTheSameResults) {
    // The table starts Epson and HP at 3 top lines (HP also 3 bottom lines).
    EXPECT_EQ(driver_table[DRIVER_EPSON].top_margin_lines, 3);
    EXPECT_EQ(driver_table[DRIVER_HP_LASERJET].top_margin_lines, 3);
    EXPECT_EQ(driver_table[DRIVER_HP_LASERJET].bottom_margin_lines, 3);
    // The first run overwrites the starting margins of 3 lines with 0. The second has to give the
    // same results again, so the outcome may not depend on whether the stored counts are the
    // starting ones or those of an earlier run.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run + 1);
        for (const Expected& e : letter_results) {
            run_for(e.driver, paper_sizes[0]);
            expect_results(report, e);
        }
    }
}

TEST_F(PageGeometry, PaperLengthZeroIsElevenInches) {
    // A length of 0 is replaced by 11 inches: 11 * 720 = 7920 units, and 7920 / 120 = 66 lines.
    const PaperSize none{8.5, 0.0, 1};
    for (const Expected& e : letter_results) {
        run_for(e.driver, none);
        expect_results(report, e);
    }
}

TEST_F(PageGeometry, FourteenInchesGive84LinesExceptOnTheScreen) {
    for (const std::int16_t d : {DRIVER_EPSON, DRIVER_HP_LASERJET, DRIVER_PLAIN}) {
        run_for(d, paper_sizes[1]);
        EXPECT_EQ(report.lines_per_page, 84) << d;
        EXPECT_EQ(report.page_layout.length_lines, 84) << d;
        EXPECT_EQ(report.body_lines, 82) << d;
    }
    for (const PaperSize& paper : paper_sizes) {
        run_for(DRIVER_SCREEN, paper);
        EXPECT_EQ(report.lines_per_page, 25);
        EXPECT_EQ(report.body_lines, 20);
    }
}

// The length in units is cut to a whole number and kept to 16 bits before it is divided by 120:
// 100 inches are 72000, which wraps to 6464 and gives 53 lines. A length that comes out at 0 or
// below is replaced by 11 inches, which is why so many odd cases give 66.
TEST_F(PageGeometry, PageLengthIsTruncatedAndWrappedToSixteenBits) {
    using Case = Case<double, std::int16_t>;  // the paper's length, and the page's lines
    // clang-format off
    const Case cases[] = {
        {3.875, 23},    // 2790 decipoints
        {4.125, 24},    // 2970
        {45.5, 273},    // 32760, the largest that fits
        {46.0, 66},     // 33120 wraps negative: taken as 11 inches
        {100.0, 53},    // 72000 wraps to 6464
        {1.0e6, 179},   // 720000000 wraps to 21504
        {65536.0 / 720.0, 66},   // 65536 or just under: wraps to 0 or -1
        {0.001, 66},    // under one decipoint
        {-2.0, 66},
        {1.0e300, 66},  // a multiple of 65536 far beyond any integer type
        {-1.0e300, 66},
        {std::numeric_limits<double>::infinity(), 66},
        {std::numeric_limits<double>::quiet_NaN(), 66},
    };
    // clang-format on
    for (const Case& c : cases) {
        run_for(DRIVER_PLAIN, PaperSize{8.5, c.in, 1});
        EXPECT_EQ(report.lines_per_page, c.want) << c;
        EXPECT_EQ(report.body_lines, c.want - 2) << c;
    }
}

// Drops the fraction toward zero, then keeps the low 16 bits as a signed number: 32768 becomes
// -32768, 65535 becomes -1 and -32769 becomes 32767. A plain cast is undefined for values that do
// not fit, so infinity and NaN need a stated result, 0. The large powers of two check that low
// bits survive: 2 to the 60th plus 1280 gives 1280.
TEST_F(PageGeometry, TruncationToSixteenBits) {
    using Case = Case<double, std::int16_t>;
    // clang-format off
    const Case cases[] = {
        {0.0, 0},          {32767.9, 32767},   {-1.5, -1},       {-32768.7, -32768},
        {32768.0, -32768}, {65535.0, -1},      {65536.0, 0},     {-32769.0, 32767},
        {1.0e300, 0},      {-1.0e300, 0},      {9.0e18, 0},      {-65537.5, -1},
        {0.99, 0},         {-0.99, 0},         {0x1p60 + 1280.0, 1280}, {-(0x1p60 + 1280.0), -1280},
        {0x1p67 + 0x1p15, -32768},             {0x1p68 + 0x1p16, 0},    {0x1p52 + 3.0, 3},
        {std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(truncate_to_int16(c.in), c.want) << c;
}

TEST_F(PageGeometry, LayoutMarginsAndTheLargerOfTheTwo) {
    // A layout top margin of 3 lines against a driver's own 1 line at the top,
    // and a driver's 2 unprintable lines at the bottom against none asked for.
    for (const std::int16_t d : {DRIVER_EPSON, DRIVER_HP_LASERJET, DRIVER_PLAIN}) {
        SCOPED_TRACE(testing::Message() << "driver " << d);
        init_drivers();
        PrinterDriver& driver = driver_table[static_cast<std::size_t>(d)];
        driver.top_unprintable = 120;
        driver.bottom_unprintable = 240;
        // 360 / 120 asks for 3 lines against the driver's 120 / 120 = 1; at the bottom the
        // driver's 240 / 120 = 2 beats 0.
        report.page_layout.margin_top = 360;
        report.page_layout.margin_bottom = 0;
        run_for(d, paper_sizes[0]);
        EXPECT_EQ(report.page_layout.margin_top_lines, 3);
        EXPECT_EQ(report.page_layout.margin_bottom_lines, 2);
        // 66 - 2 - 2: the top margin of 3 lines is not taken off the body.
        EXPECT_EQ(report.body_lines, 62);
        // Only the HP takes the layout's margins as its own.
        const bool hp = d == DRIVER_HP_LASERJET;
        EXPECT_EQ(driver.top_margin_lines, hp ? 3 : 1);
        EXPECT_EQ(driver.bottom_margin_lines, 2);
        // The page starts at the driver's own top margin, not the layout's, so the line is 3 on
        // the HP and 1 on the other two.
        EXPECT_EQ(report.page_line, hp ? 3 : 1);
    }
}

TEST_F(PageGeometry, TheScreenIgnoresTheLayoutMargins) {
    report.page_layout.margin_top = 600;
    report.page_layout.margin_bottom = 0;
    run_for(DRIVER_SCREEN, paper_sizes[0]);
    EXPECT_EQ(report.page_layout.margin_top_lines, 0);
    EXPECT_EQ(report.page_layout.margin_bottom_lines, 3);
    EXPECT_EQ(report.body_lines, 20);

    // Its own bottom margin wins when it is the larger.
    driver_table[DRIVER_SCREEN].bottom_unprintable = 600;
    run_for(DRIVER_SCREEN, paper_sizes[0]);
    EXPECT_EQ(report.page_layout.margin_bottom_lines, 5);
    EXPECT_EQ(report.body_lines, 18);
}

TEST_F(PageGeometry, LengthsAreDividedUnsigned) {
    PrinterDriver& driver = driver_table[DRIVER_PLAIN];
    driver.top_unprintable = 65535;     // 546 lines, not -1 / 120
    driver.bottom_unprintable = 60000;  // 500
    driver.left_margin = 65000;         // 902 columns, not -536 / 72
    driver.right_margin = 144;
    driver.left_unprintable = 40000;  // 555
    driver.right_unprintable = 71;    // under one column
    report.page_layout.margin_top = 65535;
    run_for(DRIVER_PLAIN, paper_sizes[0]);
    EXPECT_EQ(driver.top_margin_lines, 546);
    EXPECT_EQ(driver.bottom_margin_lines, 500);
    EXPECT_EQ(report.page_layout.margin_top_lines, 546);
    EXPECT_EQ(report.page_layout.margin_bottom_lines, 500);
    // The bottom margin is larger than the page, and the body is left negative, at -436, rather
    // than held at 0.
    EXPECT_EQ(report.body_lines, 66 - 500 - 2);
    EXPECT_EQ(report.page_line, 546);
    EXPECT_EQ(driver.left_margin_columns, 902);
    EXPECT_EQ(driver.right_margin_columns, 2);
    EXPECT_EQ(driver.left_unprintable_columns, 555);
    EXPECT_EQ(driver.right_unprintable_columns, 0);
    EXPECT_EQ(report.print_column, 902);
}

TEST_F(PageGeometry, OtherPitches) {
    // 3 lines and 5 columns to the inch.
    const PortPitch coarse{200, 40, 144};
    compute_page_geometry(driver_table[DRIVER_EPSON], report, coarse, paper_sizes[0]);
    EXPECT_EQ(report.lines_per_page, 33);
    EXPECT_EQ(driver_table[DRIVER_EPSON].left_unprintable_columns, 1);
    EXPECT_EQ(driver_table[DRIVER_EPSON].right_unprintable_columns, 1);
    // The line pitch is a 16-bit sum: 65535 + 121 comes out as 120.
    const PortPitch wrapped{65535, 121, 72};
    compute_page_geometry(driver_table[DRIVER_EPSON], report, wrapped, paper_sizes[0]);
    // A sum held in more than 16 bits would be 65656, longer than the whole page of 7920 units.
    EXPECT_EQ(report.lines_per_page, 66);
}

}  // namespace
}  // namespace casepad::test
