// The report page engine: page geometry from driver, port pitch and paper,
// the drivers' page set-up and tab-stop sequences, column padding and the
// page end with its pause.
#pragma once

#include <array>
#include <cstdint>

#include "devices/devices.h"
#include "platform/report_stream.h"

namespace casepad {

struct PaperSize {
    double paper_width;   // inches
    double paper_length;  // inches
    std::int16_t paper_id;
};
extern const std::array<PaperSize, 6> paper_sizes;

struct PageLayout {
    std::uint16_t margin_top;     // decipoints
    std::uint16_t margin_bottom;  // decipoints
    std::int16_t length_lines;
    std::int16_t margin_top_lines;
    std::int16_t margin_bottom_lines;
};

// Where a run's report stands: its sheets' layout, the page and the line on
// it, the lines a page takes, and the column the next byte lands in.  The
// run holds it; the page engine and the page writer are handed it.
struct ReportState {
    PageLayout page_layout{};
    std::int16_t page_number = 0;
    std::int16_t page_line = 0;
    std::int16_t lines_per_page = 0;
    std::int16_t body_lines = 0;
    std::int16_t print_column = 0;
};

// Derives the driver's margins in lines and columns, the layout (from its
// margins in decipoints, as the report holds them) and the page counters
// for a run; no result.
void compute_page_geometry(PrinterDriver& driver, ReportState& report, const PortPitch& pitch, const PaperSize& paper);
// A floating-point length truncated toward zero and wrapped to 16 bits, as a
// 16-bit integer conversion keeps it; NaN and infinities give 0.
std::int16_t truncate_to_int16(double value);

// Which of the Epson's character tables a page needs: bytes 0x80-0xFF are
// code page 437's only in the PC table.
enum class PageCharacters { ASCII, CODE_PAGE_437 };
// The driver's page set-up (Epson line spacing and, for a page of code page
// 437, its table; HP PCL page): 0 when the HP sequence found the stream
// failed, otherwise 1.
std::int16_t send_page_setup(ReportStream* stream, const PrinterDriver& driver, const PageLayout& layout,
                             const PaperSize& paper, PageCharacters characters = PageCharacters::ASCII);
// stops: columns ended by a negative value.  The Epson's tab stops: 0 when
// the stream has failed, otherwise 1 (other drivers send nothing).
std::int16_t send_tab_stops(ReportStream* stream, const PrinterDriver& driver, const std::int16_t* stops);

// Spaces, or Epson tabs to the stops, up to column target; no result.
void pad_to_column(ReportStream* stream, ReportState& report, std::int16_t target, const std::int16_t* stops,
                   const PrinterDriver& driver);
// A line end of the page: one line-feed byte, and one more line on the page.
inline void write_line_end(ReportStream* stream, ReportState& report) {
    stream_putc(stream, '\n');
    ++report.page_line;
}
// A form feed, or blank lines to the page's end, and the counters back to
// the top of a page; no result.
void eject_page(ReportStream* stream, ReportState& report, const PrinterDriver& driver);
// Ends a page: the Screen's prompt, or the eject, flush and pause menu of a
// printer.  0 when the user asked to stop, otherwise 1.
std::int16_t end_of_page(ReportStream* stream, ReportState& report, const PrinterDriver& driver);

}  // namespace casepad
