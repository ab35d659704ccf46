// Where a printed page lands on its sheet: the text block at its true size
// (10 characters and 6 lines per inch), centred across the sheet and inside
// the printable area, or scaled down as a whole where the sheet is too small
// to hold it.
#pragma once

#include "platform/print_request.h"  // Paper, NOTEBOOK_LINE_COLUMNS

namespace casepad {

// The notebook's line at 10 columns per inch, in points.
inline constexpr double BLOCK_WIDTH = NOTEBOOK_LINE_COLUMNS * 7.2;

// What a page must show, in points of the page as the printer lays it out:
// x from the start of the printable line, y from the top of the sheet.
// Empty (top >= bottom) for a page without characters.
struct InkBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The sheet point of page point (x, y) is (x0 + scale * x, y0 + scale * y).
struct Placement {
    double x0 = 0;
    double y0 = 0;
    double scale = 1;
};

// The unprintable edge of a laser printer, in points: 1/6 inch at the
// sides, a quarter inch at top and bottom.  (A quarter inch at the sides
// too would leave A4 too narrow for the line at true size.)
inline constexpr double LASER_SIDE_EDGE = 12.0;
inline constexpr double LASER_TOP_EDGE = 18.0;

// A sheet with margins that can be used: a laser printer's edge where the
// margins are unknown, negative, not finite or leave no room, none at all
// where even that leaves no room.  The sheet's size must be positive.
Paper printable_paper(const Paper& paper);

// The page's place on `paper` (whose margins printable_paper has checked):
// the 79-column block centred across the sheet, moved in where a margin
// asks for it; vertically where the printer put it, moved down only when the
// top margin asks for more; scale below 1 only when the ink does not fit
// inside the margins at true size.
Placement place_page(const Paper& paper, const InkBox& ink);

}  // namespace casepad
