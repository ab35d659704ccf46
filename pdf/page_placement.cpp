#include "pdf/page_placement.h"

#include <algorithm>
#include <cmath>

namespace casepad {

namespace {

bool usable(double margin) { return std::isfinite(margin) && margin >= 0; }

bool leaves_room(const Paper& p) { return p.left + p.right < p.width && p.top + p.bottom < p.height; }

Paper with_edges(Paper paper, double side, double top) {
    paper.left = paper.right = side;
    paper.top = paper.bottom = top;
    paper.margins_known = true;
    return paper;
}

}  // namespace

Paper printable_paper(const Paper& paper) {
    const bool sane = usable(paper.left) && usable(paper.right) && usable(paper.top) && usable(paper.bottom);
    if (paper.margins_known && sane && leaves_room(paper)) return paper;
    const Paper laser = with_edges(paper, LASER_SIDE_EDGE, LASER_TOP_EDGE);
    return leaves_room(laser) ? laser : with_edges(paper, 0, 0);
}

Placement place_page(const Paper& paper, const InkBox& ink) {
    const bool has_ink = ink.top < ink.bottom;
    // Across, the whole block counts, so that every page of a run stands in
    // the same place whatever its lines hold.
    const double left = std::min(0.0, has_ink ? ink.left : 0.0);
    const double right = std::max(BLOCK_WIDTH, has_ink ? ink.right : 0.0);
    const double room_across = paper.width - paper.left - paper.right;
    const double room_below = paper.height - paper.bottom;
    double scale = std::min(1.0, room_across / (right - left));
    if (has_ink) {
        // The ink's top stays where it is or moves down to the top margin;
        // either way its bottom must stay above the bottom margin.
        scale = std::min(scale, room_below / ink.bottom);
        scale = std::min(scale, (room_below - paper.top) / (ink.bottom - ink.top));
    }
    Placement place;
    place.scale = scale;
    const double centred = (paper.width - scale * BLOCK_WIDTH) / 2;
    const double lowest = paper.left - scale * left;
    const double highest = paper.width - paper.right - scale * right;
    place.x0 = std::clamp(centred, lowest, std::max(lowest, highest));
    place.y0 = has_ink ? std::max(0.0, paper.top - scale * ink.top) : 0.0;
    return place;
}

}  // namespace casepad
