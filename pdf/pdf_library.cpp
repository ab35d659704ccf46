/*
 * Loads the libraries behind PDF output at run time and fills a table of their functions. Cairo
 * and fontconfig are required, libpaper and zlib only set a flag. The first call of either public
 * function does the loading and keeps the outcome, so the table and the complaint speak of the
 * same attempt.
 */
#include "pdf/pdf_library.h"

#include <optional>

#include "platform/shared_library.h"

namespace casepad {

namespace {

// The bind stands left of && so that it runs for the remaining functions even after one has
// failed. It relies on `handle`, `lib` and `complete` being in scope where it expands.
#define CASEPAD_PDF_BIND(name) complete = library_bind(handle, #name, lib.name) && complete;

struct Loaded {
    std::optional<PdfLibrary> lib;
    LibraryFault fault = LibraryFault::none;
};

Loaded load_pdf_library() {
    PdfLibrary lib;
    LibraryFault fault = library_load("libcairo.so.2", [&lib](void* handle) {
        bool complete = true;
        CASEPAD_CAIRO_FUNCTIONS(CASEPAD_PDF_BIND)
        return complete;
    });
    // Tried only once cairo is in, so `fault` keeps the first failure.
    if (fault == LibraryFault::none) {
        fault = library_load("libfontconfig.so.1", [&lib](void* handle) {
            bool complete = true;
            CASEPAD_FONTCONFIG_FUNCTIONS(CASEPAD_PDF_BIND)
            return complete;
        });
    }
    if (fault != LibraryFault::none) return {std::nullopt, fault};
    // A failure here is no fault, but the table may then be partly filled: has_paper and has_zlib
    // must be checked before those functions are called.
    lib.has_paper = library_load("libpaper.so.1", [&lib](void* handle) {
                        bool complete = true;
                        CASEPAD_PAPER_FUNCTIONS(CASEPAD_PDF_BIND)
                        return complete;
                    }) == LibraryFault::none;
    lib.has_zlib = library_load("libz.so.1", [&lib](void* handle) {
                       bool complete = true;
                       CASEPAD_ZLIB_FUNCTIONS(CASEPAD_PDF_BIND)
                       return complete;
                   }) == LibraryFault::none;
    return {lib, LibraryFault::none};
}

#undef CASEPAD_PDF_BIND

const Loaded& loaded() {
    // A failure is kept as well; there is no second try during the run.
    static const Loaded once = load_pdf_library();
    return once;
}

}  // namespace

const PdfLibrary* pdf_library() {
    const Loaded& pdf = loaded();
    // Points into the static result, so the caller does not own it.
    return pdf.lib ? &*pdf.lib : nullptr;
}

// Null exactly when pdf_library() returns a table.
const char* pdf_library_complaint() {
    switch (loaded().fault) {
        case LibraryFault::none: return nullptr;
        case LibraryFault::missing: return "PDF output needs cairo (libcairo2): not found";
        case LibraryFault::no_memory: return "PDF output needs cairo (libcairo2): not enough memory to load it";
        case LibraryFault::incomplete: return "PDF output needs cairo (libcairo2): the one found is too old";
        case LibraryFault::unloadable: break;
    }
    return "PDF output needs cairo (libcairo2): it cannot be loaded";
}

}  // namespace casepad

// Under LeakSanitizer: fontconfig loses a block of its own configuration as
// it parses it; nothing of ours is in that.  The count of what was suppressed
// is not printed: standard error is part of what the program is tested on.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
