#include "printers/cups_paper.h"

#include <cstdint>
#include <string>

namespace casepad {

namespace {

constexpr double POINTS_PER_HUNDREDTH_MM = 72.0 / 2540.0;
constexpr int SMALLEST_SIDE = 2540;   // an inch
constexpr int LARGEST_SIDE = 200000;  // two metres: a roll's "length" is no sheet

double points(int hundredths_mm) { return hundredths_mm * POINTS_PER_HUNDREDTH_MM; }

}  // namespace

std::optional<Paper> cups_paper(const CupsMediaSize& size) {
    if (size.name.empty()) return std::nullopt;
    if (size.width < SMALLEST_SIDE || size.length < SMALLEST_SIDE) return std::nullopt;
    if (size.width > LARGEST_SIDE || size.length > LARGEST_SIDE) return std::nullopt;
    Paper paper;
    paper.name = std::string(size.name);
    paper.width = points(size.width);
    paper.height = points(size.length);
    if (size.left < 0 || size.right < 0 || size.top < 0 || size.bottom < 0) return paper;
    // In 64 bits: the server's numbers may be anything.
    const auto sum = [](int a, int b) { return static_cast<std::int64_t>(a) + b; };
    if (sum(size.left, size.right) >= size.width || sum(size.top, size.bottom) >= size.length) return std::nullopt;
    paper.left = points(size.left);
    paper.right = points(size.right);
    paper.top = points(size.top);
    paper.bottom = points(size.bottom);
    paper.margins_known = true;
    return paper;
}

}  // namespace casepad
