/*
 * Builds a job's options in two steps: saved ones are filtered by name, then the program's own
 * values are set on top.
 */
#include "printers/cups_job_request.h"

#include <array>

#include "platform/text.h"

namespace casepad {

namespace {

// Options that scale, fit, tile or turn the pages CUPS gets.
constexpr std::array<std::string_view, 12> SIZE_OPTIONS = {
    "print-scaling", "fit-to-page",     "fitplot", "fill",      "crop-to-fit",           "scaling",
    "number-up",     "natural-scaling", "ppi",     "landscape", "orientation-requested", "number-up-layout"};

}  // namespace

bool changes_notebook_size(std::string_view option) {
    for (const std::string_view name : SIZE_OPTIONS) {
        if (same_ascii_word(name, option)) return true;
    }
    return false;
}

CupsOptions cups_job_options(const CupsOptions& saved, CupsJobForm form, std::string_view media) {
    CupsOptions options;
    for (const CupsOption& option : saved) {
        // The value plays no part: even a saved print-scaling=none is dropped, and only a PDF job
        // gets it back below.
        if (changes_notebook_size(option.name) || same_ascii_word(option.name, CUPS_FORMAT_OPTION)) continue;
        set_option(options, option.name, option.value);
    }
    // Set after the loop so that it wins over a saved media; when empty, the saved one stays.
    if (!media.empty()) set_option(options, "media", media);
    if (form == CupsJobForm::pdf) set_option(options, "print-scaling", "none");
    return options;
}

}  // namespace casepad
