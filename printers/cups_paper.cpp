/*
 * Converts media sizes between IPP's hundredths of a millimetre, PWG names and points, and matches
 * a wanted media against a destination's list. cups_media_dimensions() is the parser that
 * cups_media_listed() applies both to the wanted name and to the list's entries. The functions
 * keep no state, and report unusable input as an empty optional rather than an error.
 */
#include "printers/cups_paper.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace casepad {

namespace {

// 72 points and 2540 hundredths of a millimetre both make an inch, so a width of 21000 becomes
// about 595.28 points.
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
    // One missing margin drops all four: the sheet goes back with its size alone, and
    // margins_known is not set.
    if (size.left < 0 || size.right < 0 || size.top < 0 || size.bottom < 0) return paper;
    // In 64 bits: the server's numbers may be anything.
    const auto sum = [](int a, int b) { return static_cast<std::int64_t>(a) + b; };
    // Margins that just meet are refused too: 10500 left and 10500 right on a width of 21000 leave
    // nothing between them.
    if (sum(size.left, size.right) >= size.width || sum(size.top, size.bottom) >= size.length) return std::nullopt;
    paper.left = points(size.left);
    paper.right = points(size.right);
    paper.top = points(size.top);
    paper.bottom = points(size.bottom);
    paper.margins_known = true;
    return paper;
}

// Width is compared with width, so a sheet and the same sheet turned on its side differ.
bool cups_same_sheet(const Paper& a, const Paper& b) {
    return std::abs(a.width - b.width) < 1.0 && std::abs(a.height - b.height) < 1.0;
}

// Reads what follows the last underscore: "na_legal_8.5x14in" gives "8.5x14in", the unit sets the
// scale to 2540, and the result is 21590 by 35560.
std::optional<CupsMediaDimensions> cups_media_dimensions(std::string_view pwg) {
    const std::size_t last = pwg.rfind('_');
    if (last == std::string_view::npos) return std::nullopt;
    // A copy, because strtod needs a terminated string and a string_view has no such promise.
    std::string size(pwg.substr(last + 1));
    double scale = 0;
    if (size.size() > 2 && size.ends_with("in")) {
        scale = 2540;
    } else if (size.size() > 2 && size.ends_with("mm")) {
        scale = 100;
    } else {
        return std::nullopt;
    }
    size.resize(size.size() - 2);
    char* end = nullptr;
    const double width = std::strtod(size.c_str(), &end);
    // strtod leaves end at its start when it finds no number, so this refuses a missing width as
    // well as a missing "x".
    if (end == size.c_str() || *end != 'x') return std::nullopt;
    const char* rest = end + 1;
    const double length = std::strtod(rest, &end);
    if (end == rest || *end != '\0') return std::nullopt;
    // Written as a negation so that a NaN, which strtod accepts, fails as well. The upper bound
    // keeps the scaled value within an int: 1e5 inches would be 254,000,000.
    if (!(width > 0 && length > 0 && width < 1e5 && length < 1e5)) return std::nullopt;
    // Rounded by hand: both are positive, and the program needs no maths library.
    return CupsMediaDimensions{static_cast<int>(width * scale + 0.5), static_cast<int>(length * scale + 0.5)};
}

namespace {

// Sizes a millimetre apart are one size: inches and millimetres round apart.
constexpr int SIZE_SLACK = 100;

// 8.5 inches is 21590 and 216 mm is 21600: ten apart, so they match. A difference of exactly 100
// still counts.
bool near(int a, int b) { return std::abs(a - b) <= SIZE_SLACK; }

}  // namespace

bool cups_media_listed(std::string_view media, const std::vector<std::string>& supported) {
    if (supported.empty()) return true;
    const std::optional<CupsMediaDimensions> wanted = cups_media_dimensions(media);
    std::optional<CupsMediaDimensions> custom_min;
    std::optional<CupsMediaDimensions> custom_max;
    for (const std::string& entry : supported) {
        // Names are compared before sizes, so an entry whose name gives no size can still match.
        if (same_ascii_word(entry, media)) return true;
        const std::optional<CupsMediaDimensions> size = cups_media_dimensions(entry);
        if (!size) continue;
        // The custom limits are only noted here, not matched as sizes; the range is tested after
        // the loop, so the two may come in either order.
        if (entry.starts_with("custom_min_")) {
            custom_min = size;
        } else if (entry.starts_with("custom_max_")) {
            custom_max = size;
        } else if (wanted && near(size->width, wanted->width) && near(size->length, wanted->length)) {
            return true;
        }
    }
    if (!wanted) return true;
    // Both limits must be present. The slack widens the range at each end: a maximum width of
    // 21590 admits 21690 but not 21691.
    return custom_min && custom_max && wanted->width + SIZE_SLACK >= custom_min->width &&
           wanted->length + SIZE_SLACK >= custom_min->length && wanted->width <= custom_max->width + SIZE_SLACK &&
           wanted->length <= custom_max->length + SIZE_SLACK;
}

std::string cups_media_list_shown(const std::vector<std::string>& supported) {
    std::string out;
    bool custom = false;
    for (const std::string& entry : supported) {
        if (entry.starts_with("custom_")) {
            custom = true;
            continue;
        }
        // The middle of "class_name_size": the size's own name.
        const std::size_t first = entry.find('_');
        const std::size_t last = entry.rfind('_');
        // "na_letter_8.5x11in" gives "letter"; an entry with fewer than two underscores is shown
        // whole.
        const std::string name =
            first != std::string::npos && last != first ? entry.substr(first + 1, last - first - 1) : entry;
        if (!out.empty()) out += ", ";
        out += name;
    }
    // Several custom entries share this one mention, put last wherever they stood in the list.
    if (custom) out += out.empty() ? "custom sizes" : ", custom sizes";
    return out;
}

}  // namespace casepad
