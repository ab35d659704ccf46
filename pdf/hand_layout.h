// Where a hand form's page puts everything: sized so that a reader fitting
// the page's width to a phone's 390-CSS-pixel screen shows each point as a
// pixel, every cell at least 44 by 44 and the names at 14.
#pragma once

#include <string>
#include <vector>

#include "pdf/pdf_form.h"  // FieldRect
#include "platform/print_request.h"

namespace casepad {

inline constexpr double HAND_PAGE_WIDTH = 390;
inline constexpr double HAND_SMALLEST_CELL = 44;
inline constexpr double HAND_NAME_SIZE = 14;

// A line of text: its baseline's left end, from the page's top-left corner
// down, its size in points (the width of a character is 0.6 of it).
struct HandText {
    double x = 0;
    double baseline = 0;
    double size = 0;
    std::u32string text;
};

struct HandLayout {
    double width = HAND_PAGE_WIDTH;
    double height = 0;
    std::vector<HandText> texts;
    std::vector<FieldRect> boxes;   // drawn, from the top-left down (bottom below top)
    std::vector<FormField> fields;  // every field, in the order Tab takes them
    std::vector<FieldRect> rects;   // each field's, in the PDF's space (y up)
};

HandLayout lay_out_hand(const HandForm& form);

// `text` broken at its spaces into lines of at most `columns` characters; a
// word longer than a line goes on over as many lines as it takes.
std::vector<std::u32string> wrapped(const std::u32string& text, std::size_t columns);

}  // namespace casepad
