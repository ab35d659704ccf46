// A fillable page's fields as PDF objects: cells that offer the form's
// marks (combo boxes), text fields, each a field of its own type and value
// merged with its widget annotation at its cell of the page's character
// grid, empty and without a look until a reader sets it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/print_request.h"  // FormField
#include "pdf/pdf_update.h"

namespace casepad {

// Where a page's character grid lies in its PDF space (y up): column 0's
// left edge, line 0's top, the cell's width and height (scaled with the page).
struct GridPlace {
    double left = 0;
    double top = 0;
    double column_width = 7.2;
    double line_height = 12;
};

struct FieldRect {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
};

FieldRect field_rect(const FormField& field, const GridPlace& grid);

// The objects every page's fields share: the text fields' font, the
// embedded font that draws the marks, the list of the marks and the look
// of an empty cell.  A text field's look is its own, as some readers
// rewrite a text field's look where it is; every reader tried gives a cell
// it sets a look of its own.
struct FormLooks {
    long font = 0;
    long marks_font = 0;
    long marks = 0;        // the marks fields' /Opt array
    long empty_cell = 0;   // the look of every empty marks field
};
FormLooks write_form_looks(UpdateWriter& w, const std::vector<std::string>& marks);

// A PDF text string of UTF-8 `text`: as it is when printable ASCII, else
// UTF-16BE with its byte order mark.
void append_text_string(std::string& out, std::string_view text);

// The levels of the fields' names, the same on every page: node 0 the
// page's own field, a leaf for each field.
struct FieldNode {
    std::string part;
    int parent = -1;
    int field = -1;  // its field in the list; -1: a level above fields
    std::vector<int> children;
};
std::vector<FieldNode> field_tree(const std::vector<FormField>& fields);

// A page's fields under one field named `page_name` ("p12"), their names'
// parts ("g1.suspects.3") the levels of the field tree below it, each on
// its rectangle of `rects`, on page object `page`.
struct PageFields {
    long root = 0;       // for the form's /Fields
    std::string annots;  // "/Annots[ ... ]/Tabs/S" for the page's dictionary
};
PageFields write_page_fields(UpdateWriter& w, const std::vector<FormField>& fields, const std::vector<FieldNode>& tree,
                             const std::vector<FieldRect>& rects, const std::string& page_name, long page,
                             const FormLooks& looks);

// The catalog's /AcroForm entry for the pages' roots.
std::string acro_form_entry(const std::vector<long>& roots, const FormLooks& looks);

}  // namespace casepad
