// Pages that repeat an earlier page, added to a finished PDF as an update:
// each new page object shares the content and resources of the page it
// repeats, so a run of equal pages costs a few hundred bytes a page.  A
// form's fields join the pages in the same update.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_request.h"  // FormField
#include "pdf/pdf_form.h"            // FieldRect
#include "pdf/pdf_update.h"          // Deflate

namespace casepad {

// `document`: a PDF as cairo writes it, its pages numbered 1, 2, ... in its
// page objects.  `order`: for every page of the result, the 0-based page of
// `document` it shows.  `document` and then the update (new page tree, new
// page objects, their cross-reference section and trailer) go to `emit` in
// pieces.  1 done, 0 emit failed, -1 `document` is not laid out as expected
// (nothing emitted then).  With a form, every page of the result also gets
// the fields, on the rectangles of the page of `document` it shows, and
// the catalog the form.
struct PageForm {
    const std::vector<FormField>* fields;
    const std::vector<std::string>* marks;  // what a MARKS field offers
    std::vector<std::vector<FieldRect>> rects;  // of each page of `document`, a field's rectangle each
    Deflate deflate;                            // empty: the update's objects as they are
};
int repeat_pages(std::string_view document, const std::vector<std::uint32_t>& order,
                 const std::function<bool(std::string_view)>& emit, const PageForm* form = nullptr);

}  // namespace casepad
