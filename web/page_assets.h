// The notebook page's markup, style and script, embedded when the program is
// built (cmake/embed_web.cmake writes them from notebook.html, .css, .js).
#pragma once

#include <string_view>

namespace casepad {

// The page up to its data's place, inside the data's script element, and
// from there to its end.
extern const std::string_view PAGE_BEFORE_DATA;
extern const std::string_view PAGE_AFTER_DATA;
// The sources the Content-Security-Policy allows the script and the style by.
extern const std::string_view PAGE_SCRIPT_HASH;
extern const std::string_view PAGE_STYLE_HASH;

}  // namespace casepad
