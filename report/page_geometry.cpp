// Page geometry: the driver's margins in lines and columns, the page length
// and the page counters, from the driver, the port's pitch and the paper.
#include <bit>
#include <cmath>

#include "report/report.h"

namespace casepad {

// clang-format off
const std::array<PaperSize, 6> paper_sizes{{
    {8.5, 11.0, 1},
    {8.5, 14.0, 2},
    {14.0, 11.0, 3},
    {7.5, 3.875, 4},
    {9.5, 4.125, 5},
    {17.0, 11.0, 6},
}};
// clang-format on

std::int16_t truncate_to_int16(double value) {
    if (!std::isfinite(value)) return 0;
    // The low 16 bits of the integer part, read from the double's own bits,
    // so that huge values keep them without ever converting an out-of-range
    // double to an integer (and without the maths library).
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    if (exponent < 0) return 0;
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const std::uint64_t whole = exponent <= 52 ? mantissa >> (52 - exponent)
                                : exponent - 52 < 16 ? mantissa << (exponent - 52)
                                                     : 0;
    const auto low = static_cast<std::uint16_t>(whole);
    return static_cast<std::int16_t>(std::signbit(value) ? static_cast<std::uint16_t>(-low) : low);
}

namespace {

// Whole units only, the rest is dropped: 300 over 120 gives 2. The unit must not be 0, so a port's
// pitch needs a line height and a character width.
std::int16_t unsigned_quotient(std::uint16_t length, std::uint16_t unit) {
    return static_cast<std::int16_t>(length / unit);
}

}  // namespace

void compute_page_geometry(PrinterDriver& driver, ReportState& report, const PortPitch& pitch, const PaperSize& paper) {
    PageLayout& layout = report.page_layout;
    const auto line_pitch = static_cast<std::uint16_t>(pitch.char_height + pitch.leading);
    const std::uint16_t column_width = pitch.char_width;

    driver.top_margin_lines = unsigned_quotient(driver.top_unprintable, line_pitch);
    driver.bottom_margin_lines = unsigned_quotient(driver.bottom_unprintable, line_pitch);

    layout.margin_top_lines = unsigned_quotient(layout.margin_top, line_pitch);
    layout.margin_bottom_lines = unsigned_quotient(layout.margin_bottom, line_pitch);

    if (driver.prompt_lines > 0) {
        // Room for the key prompt under the page.
        layout.margin_top_lines = 0;
        layout.margin_bottom_lines = driver.prompt_lines;
    }

    if (driver.top_margin_lines > layout.margin_top_lines) {
        layout.margin_top_lines = driver.top_margin_lines;
    }
    if (driver.bottom_margin_lines > layout.margin_bottom_lines) {
        layout.margin_bottom_lines = driver.bottom_margin_lines;
    }

    if (driver.margins_from_layout) {
        driver.top_margin_lines = layout.margin_top_lines;
        driver.bottom_margin_lines = layout.margin_bottom_lines;
    }

    std::int16_t length = truncate_to_int16(paper.paper_length * 720.0);
    if (length < 1) length = 7920;  // 11 inches
    report.lines_per_page = static_cast<std::int16_t>(static_cast<int>(length) / static_cast<int>(line_pitch));
    if (driver.fixed_page_lines > 0) report.lines_per_page = driver.fixed_page_lines;

    layout.length_lines = report.lines_per_page;
    report.body_lines = static_cast<std::int16_t>(report.lines_per_page - layout.margin_bottom_lines - 2);

    report.page_number = 0;
    report.page_line = driver.top_margin_lines;

    driver.left_margin_columns = unsigned_quotient(driver.left_margin, column_width);
    driver.right_margin_columns = unsigned_quotient(driver.right_margin, column_width);
    driver.left_unprintable_columns = unsigned_quotient(driver.left_unprintable, column_width);
    driver.right_unprintable_columns = unsigned_quotient(driver.right_unprintable, column_width);

    report.print_column = driver.left_margin_columns;
}

}  // namespace casepad
