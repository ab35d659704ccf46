#include "pdf/pdf_paper.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/small_file.h"
#include "platform/text.h"

namespace casepad {

namespace {

constexpr std::size_t LONGEST_NAME_SHOWN = 24;
// libpaper's file holds one name and a few comments.
constexpr std::size_t PAPER_FILE_LIMIT = 4096;

// Width and height in points, 72 to the inch, like the figures libpaper gives: Letter's 612 by 792
// is 8.5 by 11 inches.
struct KnownSize {
    std::string_view name;
    double width;
    double height;
};

// Without libpaper: the sizes people ask for most.
constexpr std::array<KnownSize, 7> COMMON_SIZES{{{"a3", 841.89, 1190.55},
                                                 {"a4", 595.276, 841.89},
                                                 {"a5", 419.528, 595.276},
                                                 {"letter", 612, 792},
                                                 {"legal", 612, 1008},
                                                 {"executive", 522, 756},
                                                 {"tabloid", 792, 1224}}};

// libpaper's own file: its first word that is not in a comment.
std::string paper_file_name(const std::string& path) {
    const std::string text = regular_file_start(path, PAPER_FILE_LIMIT);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view word = trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (word.empty() || word.front() == '#') continue;
        return std::string(word.substr(0, word.find_first_of(ASCII_BLANKS)));
    }
    return {};
}

// A name for a message: cut short, its control characters (which could move
// a terminal's cursor) shown as '?'.
std::string shown(std::string_view name) {
    std::string text(name.substr(0, LONGEST_NAME_SHOWN));
    // The cast to unsigned matters where char is signed: bytes from 0x80 on would be negative
    // there, and each byte of a UTF-8 letter would turn into '?'.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (name.size() > LONGEST_NAME_SHOWN) text += "...";
    return "'" + text + "'";
}

// Infinity would pass the tests against 0, hence isfinite.
bool has_size(const Paper& paper) {
    return std::isfinite(paper.width) && std::isfinite(paper.height) && paper.width > 0 && paper.height > 0;
}

// Less than a point apart counts as equal, as sources round differently: 595 by 842 matches A4's
// 595.276 by 841.89. A sheet turned on its side does not match.
bool same_size(const Paper& a, const Paper& b) {
    return std::abs(a.width - b.width) < 1.0 && std::abs(a.height - b.height) < 1.0;
}

// What libpaper itself falls back to, or Letter.
Paper default_paper(const PdfLibrary* lib) {
    if (lib != nullptr && lib->has_paper) {
        if (auto paper = named_paper(lib, lib->defaultpapername())) return *paper;
    }
    // Without a library named_paper looks in COMMON_SIZES, so this cannot be empty as long as
    // "letter" stays in that table.
    return *named_paper(nullptr, "letter");
}

// The system's paper name and where it was found, for a complaint.
std::string system_paper_name(const PdfLibrary* lib, std::string& source) {
    // An empty PAPERSIZE is no choice (libpaper would take it as a name).
    const char* env = std::getenv("PAPERSIZE");
    if (env != nullptr && !trimmed(env).empty()) {
        source = "PAPERSIZE";
        return std::string(trimmed(env));
    }
    if (lib == nullptr || !lib->has_paper) return {};
    lib->paperinit();
    const char* file = lib->systempapersizefile();
    // `source` is set even when the file turns out to hold no name; the caller must go by the
    // returned name.
    source = file != nullptr ? file : "";
    std::string name = file != nullptr ? paper_file_name(file) : std::string();
    lib->paperdone();
    return name;
}

}  // namespace

std::optional<Paper> named_paper(const PdfLibrary* lib, std::string_view name) {
    name = trimmed(name);
    if (name.empty()) return std::nullopt;
    if (lib == nullptr || !lib->has_paper) {
        for (const KnownSize& size : COMMON_SIZES) {
            if (same_ascii_word(size.name, name)) return Paper{std::string(size.name), size.width, size.height};
        }
        return std::nullopt;
    }
    // paperinfo takes a C string, and a view need not end in NUL.
    const std::string wanted(name);
    lib->paperinit();
    std::optional<Paper> paper;
    if (const struct paper* info = lib->paperinfo(wanted.c_str())) {
        const char* canonical = lib->papername(info);
        // Keeps libpaper's own spelling of the name, or the caller's when it gives none.
        paper = Paper{canonical != nullptr ? canonical : wanted, lib->paperpswidth(info), lib->paperpsheight(info)};
    }
    lib->paperdone();
    return paper;
}

std::optional<SheetChoice> choose_sheet(const PdfLibrary* lib, const PrintRequest& request, const Paper* paper,
                                        std::string& complaint) {
    SheetChoice choice;
    if (!trimmed(request.paper).empty()) {
        const auto named = named_paper(lib, request.paper);
        if (!named) {
            complaint = "Unknown paper " + shown(trimmed(request.paper));
            return std::nullopt;
        }
        choice.paper = *named;
        // The destination's margins hold for its own paper only.
        if (paper != nullptr && paper->margins_known && same_size(*paper, *named)) {
            // named_paper leaves margins unknown, so they are taken over only for a sheet of the
            // same size. A request for a5 at an A4 destination, 419.528 against 595.276 points
            // wide, goes without them.
            choice.paper.left = paper->left;
            choice.paper.right = paper->right;
            choice.paper.top = paper->top;
            choice.paper.bottom = paper->bottom;
            choice.paper.margins_known = true;
        }
        choice.chosen = true;
        return choice;
    }
    if (paper != nullptr) {
        // Set before the size is looked at: even when the search below ends at the system's paper,
        // a page's own paper command does not win over it.
        choice.chosen = true;
        if (has_size(*paper)) {
            choice.paper = *paper;
            return choice;
        }
        // A destination that gave a name alone, or nothing usable: its
        // margins say nothing then either.
        std::string source;
        const auto known = named_paper(lib, paper->name);
        // An unknown PAPERSIZE is no complaint here: named_paper gives nothing for an empty or
        // unknown name, and default_paper steps in.
        const auto system = known ? known : named_paper(lib, system_paper_name(lib, source));
        choice.paper = system ? *system : default_paper(lib);
        return choice;
    }
    std::string source;
    const std::string name = system_paper_name(lib, source);
    // No name at all is not an error, unlike a name that cannot be found.
    if (name.empty()) {
        choice.paper = default_paper(lib);
        return choice;
    }
    const auto system = named_paper(lib, name);
    if (!system) {
        // Reads, for example, "Unknown paper 'foo' in PAPERSIZE".
        complaint = "Unknown paper " + shown(name) + (source.empty() ? "" : " in " + source);
        return std::nullopt;
    }
    choice.paper = *system;
    return choice;
}

// Never complains, unlike choose_sheet: a system name that is unknown gives the default.
Paper system_paper(const PdfLibrary* lib) {
    std::string source;
    const auto system = named_paper(lib, system_paper_name(lib, source));
    return system ? *system : default_paper(lib);
}

std::string paper_display_name(const Paper& paper) {
    std::string name = paper.name;
    // A PWG self-describing name ("iso_a5_148x210mm"): its middle part.
    const std::size_t first = name.find('_');
    const std::size_t last = name.rfind('_');
    if (first != std::string::npos && last != first) name = name.substr(first + 1, last - first - 1);
    if (name.empty() || name.find("custom") != std::string::npos) {
        char size[48];
        std::snprintf(size, sizeof size, "%.1f x %.1f in", paper.width / 72.0, paper.height / 72.0);
        return size;
    }
    const bool series =
        name.size() >= 2 && (ascii_lower(name[0]) >= 'a' && ascii_lower(name[0]) <= 'c') && ascii_digit(name[1]);
    if (series) {
        for (char& c : name) c = ascii_upper(c);
    } else {
        name[0] = ascii_upper(name[0]);
    }
    return name;
}

}  // namespace casepad
