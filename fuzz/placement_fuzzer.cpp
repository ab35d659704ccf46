// A sheet and its margins as a destination may report them, with the ink of
// a page: printable_paper and place_page on anything, and what must hold.
//
// Input: 10 doubles (sheet width and height, four margins, the ink's left,
// top, right and bottom), then one byte: whether the margins are known.
// The sheet is kept to what the paper choice lets through (1 point to 2
// metres a side) and the ink to what a printer's page can hold; margins are
// anything at all.  The ink must land inside the margins, at true size where
// it fits, never scaled up.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pdf/page_placement.h"

namespace {

using namespace casepad;

[[noreturn]] void finding(const char* what, double value) {
    std::fprintf(stderr, "\n*** placement_fuzzer: %s (%g)\n", what, value);
    std::abort();
}

// A double folded into [low, high]; NaN and infinities to low.
double within(double value, double low, double high) {
    if (!std::isfinite(value)) return low;
    const double span = high - low;
    return low + std::fmod(std::fabs(value), span);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double v[10] = {};
    if (size < sizeof v + 1) return 0;
    std::memcpy(v, data, sizeof v);
    Paper paper;
    paper.width = within(v[0], 1, 5670);
    paper.height = within(v[1], 1, 5670);
    paper.left = v[2];
    paper.right = v[3];
    paper.top = v[4];
    paper.bottom = v[5];
    paper.margins_known = (data[sizeof v] & 1) != 0;
    InkBox ink;
    ink.left = within(v[6], 0, 1843);
    ink.right = ink.left + within(v[7], 7.2, 1843);
    ink.top = within(v[8], 0, 2e8);
    ink.bottom = ink.top + within(v[9], 12, 2e8);

    const Paper usable = printable_paper(paper);
    if (usable.width != paper.width || usable.height != paper.height) finding("the sheet changed", usable.width);
    for (const double m : {usable.left, usable.right, usable.top, usable.bottom}) {
        if (!std::isfinite(m) || m < 0) finding("a margin that cannot be used", m);
    }
    if (usable.left + usable.right >= usable.width && usable.left + usable.right > 0) {
        finding("no room across", usable.left + usable.right);
    }
    if (usable.top + usable.bottom >= usable.height && usable.top + usable.bottom > 0) {
        finding("no room down", usable.top + usable.bottom);
    }

    const Placement place = place_page(usable, ink);
    if (!(place.scale > 0) || place.scale > 1) finding("a scale out of (0, 1]", place.scale);
    if (!std::isfinite(place.x0) || !std::isfinite(place.y0)) finding("a place off the sheet", place.x0);
    const double slack = 1e-6 * (usable.width + usable.height + ink.bottom);
    const double right = std::fmax(ink.right, BLOCK_WIDTH);
    if (place.x0 + place.scale * ink.left < usable.left - slack) finding("ink left of the margin", place.x0);
    if (place.x0 + place.scale * right > usable.width - usable.right + slack)
        finding("ink right of the margin", place.x0);
    if (place.y0 + place.scale * ink.top < usable.top - slack) finding("ink above the margin", place.y0);
    if (place.y0 + place.scale * ink.bottom > usable.height - usable.bottom + slack) {
        finding("ink below the margin", place.y0);
    }
    // Scaled only where the sheet is too small for the ink at true size.
    const bool fits = right <= usable.width - usable.left - usable.right &&
                      ink.bottom <= usable.height - usable.bottom &&
                      ink.bottom - ink.top <= usable.height - usable.top - usable.bottom;
    if (fits && place.scale != 1) finding("scaled although it fits", place.scale);
    return 0;
}
