// The notebook page for a browser: one self-contained HTML file, its data
// (the game, its lists, the players, the marks' words) as JSON in a script
// element that is never run, from which the page's own script builds it.
#pragma once

#include <string>
#include <string_view>

#include "platform/web_notebook.h"

namespace casepad {

// A JSON string of UTF-8 text that is safe inside a <script> element and
// as JavaScript: '<', '>' and '&' as \u escapes, and U+2028 and U+2029,
// which end a line in older JavaScript; a byte that is not UTF-8 is U+FFFD.
std::string json_string(std::string_view utf8);
// Where the page keeps its marks in the browser: the same for the same game
// (name and lists) and player count, another for any other.
std::string storage_key(const WebNotebook& notebook);
// The page's data, as its script reads it.
std::string notebook_json(const WebNotebook& notebook);
// The whole page.
std::string web_page(const WebNotebook& notebook);

}  // namespace casepad
