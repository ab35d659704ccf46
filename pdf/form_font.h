// The font file the fillable PDF embeds for its marks: TrueType, glyphs
// .notdef, space, question, uni2713, uni2717 in that order.
#pragma once

#include <string_view>

namespace casepad {

std::string_view form_font_file();

}  // namespace casepad
