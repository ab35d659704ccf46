// What a printer makes of the bytes it is sent: pages of characters at
// lines and columns.  The three languages the drivers speak (Epson ESC/P,
// HP PCL, plain text), as far as the drivers use them; every other control
// sequence is skipped the way the printer skips it, never printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/print_request.h"  // PrinterLanguage

namespace casepad {

// 1/720 inch, the unit of the drivers' own tables.
inline constexpr std::int32_t DECIPOINTS_PER_INCH = 720;
inline constexpr std::int32_t LINE_PITCH = 120;   // 6 lines per inch
inline constexpr std::int32_t COLUMN_PITCH = 72;  // 10 characters per inch
inline constexpr std::int16_t LINE_COLUMNS = 80;  // an 8-inch line at 10 per inch
// Form length of a tractor-fed or plain-text printer: 11 inches.
inline constexpr std::int32_t FORM_LENGTH = 11 * DECIPOINTS_PER_INCH;

// A character on a page: `y` is the top of its line, in decipoints below the
// top of the sheet (a PCL top margin included); `column` counts from the
// left edge of the printable line.
struct PrintedGlyph {
    std::int32_t y;
    std::int16_t column;
    char32_t code_point;
    bool operator==(const PrintedGlyph&) const = default;
};

// PCL page-size codes the pages ask for; 0: the printer's own paper.
inline constexpr std::int16_t PCL_PAPER_DEFAULT = 0;

struct PrintedPage {
    std::vector<PrintedGlyph> glyphs;
    std::int16_t paper = PCL_PAPER_DEFAULT;  // PCL code (2 Letter, 26 A4, ...)
    // The top of the line the page's first byte was written on, as `y`: its
    // character grid starts there.
    std::int32_t first_line = 0;
    bool operator==(const PrintedPage&) const = default;
};

struct PrinterState {
    PrinterLanguage language = PrinterLanguage::PLAIN_TEXT;
    std::int32_t paper_length = FORM_LENGTH;  // of the printer's own paper
    // The page being printed.
    PrintedPage page;
    bool page_touched = false;  // something printed or the paper moved
    std::int32_t y = 0;
    std::int16_t column = 0;
    // Settings, as the last reset and set-up left them.
    std::int32_t line_spacing = LINE_PITCH;
    std::int32_t top_margin = 0;          // PCL: where a page's first line lies
    std::int32_t text_length = 0;         // how far down a page's lines go
    std::vector<std::int16_t> tab_stops;  // rising columns
    std::int16_t paper = PCL_PAPER_DEFAULT;
    // A control sequence cut by the end of a write.
    std::vector<std::uint8_t> pending;
    // Data bytes of a sequence still to skip.
    std::size_t skip = 0;
    // Finished pages, for the caller to take.
    std::vector<PrintedPage> done;
};

// A printer just switched on, with paper `paper_length` decipoints long.
PrinterState printer_start(PrinterLanguage language, std::int32_t paper_length = FORM_LENGTH);
// The bytes, in any pieces.  Ejected pages land in state.done.
void printer_feed(PrinterState& state, const std::uint8_t* data, std::size_t n);
// The same, up to the end of the first page that comes out: the bytes taken
// (all n when no page came out).  Where a page ends is where the printer's
// state can be looked at between pages.
std::size_t printer_feed_page(PrinterState& state, const std::uint8_t* data, std::size_t n);
// The same printer in the same state, the pages it has put out aside: the
// same bytes make the same page from either.
bool same_state(const PrinterState& a, const PrinterState& b);
// A page ended where no byte ends it (the Screen driver's key prompt): what
// it holds comes out, and the next page starts at the top of a new sheet.
void printer_end_page(PrinterState& state);
// The end of the job: a page with anything on it comes out.
void printer_finish(PrinterState& state);

}  // namespace casepad
