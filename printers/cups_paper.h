// A CUPS destination's default media as a sheet to lay the PDF out on: the
// pure half of the media query, apart from the talk with the scheduler.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_request.h"

namespace casepad {

// A size as IPP gives it (media-col): a PWG media name, and lengths in
// hundredths of a millimetre; -1 for one not given.
struct CupsMediaSize {
    std::string_view name;
    int width = -1;
    int length = -1;
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;
};

// The sheet in points, with its margins where all four are given; nothing
// when the size is no sheet (no name, a side under an inch or over two
// metres) or its margins leave nothing to print on, so that the system's
// paper is used instead.
std::optional<Paper> cups_paper(const CupsMediaSize& size);

// Two sheets of one size (within a point), whatever their names.
bool cups_same_sheet(const Paper& a, const Paper& b);

// A PWG self-describing media name's size ("na_legal_8.5x14in",
// "iso_a4_210x297mm") in hundredths of a millimetre; nothing for a name
// that gives none.
struct CupsMediaDimensions {
    int width = 0;
    int length = 0;
};
std::optional<CupsMediaDimensions> cups_media_dimensions(std::string_view pwg);

// Whether `media` is among a destination's media-supported: by name, by its
// size, or within the custom sizes it takes (custom_min_... to custom_max_...).
// An empty list says nothing, and neither does a media whose size the name
// does not give: both count as listed.
bool cups_media_listed(std::string_view media, const std::vector<std::string>& supported);

// The list for a message: each size's own name ("letter, a4"), custom
// ranges as "custom sizes".
std::string cups_media_list_shown(const std::vector<std::string>& supported);

}  // namespace casepad
