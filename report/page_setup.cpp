// The drivers' page set-up: Epson ESC/P line spacing and tab stops, the HP
// PCL paper, orientation, line spacing, top margin and text length.
#include <string_view>

#include "report/report.h"

namespace casepad {

namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::string_view PCL_PAGE_CONTROL = "\x1b&l";

// PCL's own page-size code for a paper, or nothing when PCL has none for it.
std::string_view pcl_page_size(std::int16_t paper_id) {
    switch (paper_id) {
        case 1: return "\x1b&l2A";   // Letter, 8.5 x 11
        case 2: return "\x1b&l3A";   // Legal, 8.5 x 14
        case 4: return "\x1b&l80A";  // Monarch envelope, 3 7/8 x 7.5
        case 5: return "\x1b&l81A";  // Com-10 envelope, 4 1/8 x 9.5
        case 6: return "\x1b&l6A";   // Ledger, 11 x 17
        default: return {};          // 14 x 11 fanfold has no code
    }
}

void send_hp_page_setup(ReportStream* stream, const PageLayout& layout, const PaperSize& paper) {
    // The HP is always set up at 6 lines to the inch, whatever the port's pitch.
    const unsigned top = layout.margin_top / 120u;
    const unsigned bottom = layout.margin_bottom / 120u;
    const std::int16_t text_lines = truncate_to_int16(paper.paper_length * 720.0 / 120.0 - static_cast<double>(top));
    const auto length = static_cast<std::int16_t>(text_lines - static_cast<int>(bottom));

    stream_puts(stream, pcl_page_size(paper.paper_id));
    stream_puts(stream, "\x1b&l0O");  // portrait
    stream_puts(stream, "\x1b&l6D");  // 6 lines per inch
    stream_puts(stream, PCL_PAGE_CONTROL);
    stream_printf(stream, "%uE", top);
    stream_puts(stream, PCL_PAGE_CONTROL);
    stream_printf(stream, "%dF", static_cast<int>(length));
}

}  // namespace

std::int16_t send_page_setup(ReportStream* stream, const PrinterDriver& driver, const PageLayout& layout,
                             const PaperSize& paper, PageCharacters characters) {
    switch (driver.setup) {
        case DriverSetup::ESC_P_LINE_SPACING:
            stream_putc(stream, ESC);
            stream_putc(stream, '2');  // 1/6 inch line spacing
            // Without it a printer set to the italic table takes 0x80-0x9F
            // for control codes; an ASCII page is sent as it always was.
            if (characters == PageCharacters::CODE_PAGE_437) {
                stream_putc(stream, ESC);
                stream_putc(stream, 't');
                stream_putc(stream, 1);
            }
            return 1;
        case DriverSetup::PCL_PAGE: send_hp_page_setup(stream, layout, paper); return stream_error(stream) ? 0 : 1;
        case DriverSetup::NONE: break;
    }
    return 1;
}

std::int16_t send_tab_stops(ReportStream* stream, const PrinterDriver& driver, const std::int16_t* stops) {
    if (!driver.tab_stops) return 1;
    const std::int16_t* stop = stops;
    if (*stop == 0) ++stop;  // column 0 needs no tab stop
    if (*stop > 0) {
        stream_putc(stream, driver.escape_char);
        stream_putc(stream, 'D');
        for (; *stop > 0; ++stop) stream_putc(stream, static_cast<std::uint8_t>(*stop & 0xFF));
        stream_putc(stream, 0);
    }
    stream_flush(stream);
    return stream_error(stream) ? 0 : 1;
}

}  // namespace casepad
