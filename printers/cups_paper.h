// A CUPS destination's default media as a sheet to lay the PDF out on: the
// pure half of the media query, apart from the talk with the scheduler.
#pragma once

#include <optional>
#include <string_view>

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

}  // namespace casepad
