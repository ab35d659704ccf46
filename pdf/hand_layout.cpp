/*
 * Lays a form out on one page of fixed width whose height grows with its content. Title, optional
 * initials row and lists are placed from the top down, each step moving a shared y on, with names
 * wrapped into the room left of the cells. Texts and drawn boxes stay measured from the top; field
 * rectangles are turned to measure from the bottom once the height is known.
 */
#include "pdf/hand_layout.h"

#include <algorithm>
#include <utility>

namespace casepad {

namespace {

constexpr double MARGIN = 6;
constexpr double ADVANCE = 0.6;  // a character's width, of its size
constexpr double NAME_LINE = HAND_NAME_SIZE * 1.25;
constexpr double TITLE_SIZE = 22;
constexpr double HEADING_SIZE = 17;
constexpr double WIDEST_CELL = 66;
constexpr double LEAST_NAME_COLUMN = 110;
constexpr double INSET = 0.5;  // between a cell's drawn box and the next

// Expects valid UTF-8 and does not check it; a sequence cut off at the end gives what was read so
// far. Bytes E2 9C 93 give 2, then 0x9C, then 0x2713.
std::u32string decoded(const std::string& utf8) {
    std::u32string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at++]);
        const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t cp = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 0; k < more && at < utf8.size(); ++k) cp = (cp << 6) | (utf8[at++] & 0x3F);
        out += cp;
    }
    return out;
}

struct Page {
    HandLayout& out;
    double cell;        // a cell's width
    double cells_left;  // where the first player's cell starts
    double y = MARGIN;  // the next row's top
};

void add_text(Page& page, double x, double top, double size, const std::string& text) {
    page.out.texts.push_back({x, top + size * 0.8, size, decoded(text)});
}

// One field over its cell of the row at `top`, `height` high: the cell's
// box drawn, the field on it (y down until the page's height is known).
void add_cell(Page& page, FormField field, double left, double top, double height) {
    const FieldRect box{left + INSET, top + height - INSET, left + page.cell - INSET, top + INSET};
    // The two copies part later: boxes keep y down, rects are flipped. rects and fields must grow
    // together, since they match by index.
    page.out.boxes.push_back(box);
    page.out.rects.push_back(box);
    page.out.fields.push_back(std::move(field));
}

void add_row(Page& page, const HandRow& row) {
    const auto columns = static_cast<std::size_t>((page.cells_left - MARGIN - 3) / (HAND_NAME_SIZE * ADVANCE));
    const std::vector<std::u32string> lines = wrapped(decoded(row.name), std::max<std::size_t>(columns, 1));
    // The 2 * INSET makes up for what add_cell takes off, so a field is never lower than
    // HAND_SMALLEST_CELL.
    const double height = std::max(HAND_SMALLEST_CELL + 2 * INSET, lines.size() * NAME_LINE + 2 * 8.0);
    double top = page.y + (height - lines.size() * NAME_LINE) / 2;
    for (const std::u32string& line : lines) {
        page.out.texts.push_back({MARGIN, top + HAND_NAME_SIZE * 0.95, HAND_NAME_SIZE, line});
        top += NAME_LINE;
    }
    for (std::size_t k = 0; k < row.cells.size(); ++k) {
        add_cell(page, row.cells[k], page.cells_left + static_cast<double>(k) * page.cell, page.y, height);
    }
    page.y += height;
}

}  // namespace

// Fills lines greedily. With 8 columns, "Colonel Mustardson" gives "Colonel", "Mustards", "on".
// columns must be at least 1, or the splitting loop never ends.
std::vector<std::u32string> wrapped(const std::u32string& text, std::size_t columns) {
    std::vector<std::u32string> lines;
    std::u32string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(U' ', at);
        std::u32string word = text.substr(at, space == std::u32string::npos ? std::u32string::npos : space - at);
        at = space == std::u32string::npos ? text.size() : space + 1;
        if (!line.empty() && line.size() + 1 + word.size() > columns) lines.push_back(std::exchange(line, {}));
        if (!line.empty()) line += U' ';
        while (line.size() + word.size() > columns) {
            lines.push_back(line + word.substr(0, columns - line.size()));
            word.erase(0, columns - line.size());
            line.clear();
        }
        line += word;
    }
    // Empty text still gives one empty line, so callers always have a line to place.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

HandLayout lay_out_hand(const HandForm& form) {
    HandLayout out;
    // The first row of the first list sets the player count for the whole page.
    const std::size_t players = form.lists.empty() || form.lists[0].rows.empty() ? 1 : form.lists[0].rows[0].cells.size();
    const double room = HAND_PAGE_WIDTH - 2 * MARGIN - LEAST_NAME_COLUMN;
    // Few players stop at WIDEST_CELL; with many the lower bound wins and the name column falls
    // below LEAST_NAME_COLUMN.
    const double cell = std::clamp(room / static_cast<double>(std::max<std::size_t>(players, 1)),
                                   HAND_SMALLEST_CELL + 2 * INSET, WIDEST_CELL);
    Page page{out, cell, HAND_PAGE_WIDTH - MARGIN - cell * static_cast<double>(players)};
    // A notebook file's long name takes more lines.
    const auto title_columns = static_cast<std::size_t>((HAND_PAGE_WIDTH - 2 * MARGIN) / (TITLE_SIZE * ADVANCE));
    for (const std::u32string& line : wrapped(decoded(form.title), title_columns)) {
        page.out.texts.push_back({MARGIN, page.y + TITLE_SIZE * 0.8, TITLE_SIZE, line});
        page.y += TITLE_SIZE * 1.2;
    }
    page.y += TITLE_SIZE * 0.4;
    if (!form.initials.empty()) {
        const double height = HAND_SMALLEST_CELL + 2 * INSET;
        add_text(page, MARGIN, page.y + (height - HAND_NAME_SIZE) / 2, HAND_NAME_SIZE, form.players_heading);
        for (std::size_t k = 0; k < form.initials.size(); ++k) {
            add_cell(page, form.initials[k], page.cells_left + static_cast<double>(k) * cell, page.y, height);
        }
        page.y += height;
    }
    for (const HandList& list : form.lists) {
        page.y += 8;
        add_text(page, MARGIN, page.y, HEADING_SIZE, list.heading);
        page.y += HEADING_SIZE * 1.4;
        for (const HandRow& row : list.rows) add_row(page, row);
    }
    out.height = page.y + MARGIN;
    // At height 500, a box from 100 down to 140 becomes top 400, bottom 360.
    for (FieldRect& r : out.rects) {
        r.top = out.height - r.top;
        r.bottom = out.height - r.bottom;
    }
    return out;
}

}  // namespace casepad
