#include "pdf/pdf_library.h"

#include <dlfcn.h>

#include <optional>

namespace casepad {

namespace {

// Local: the symbols serve this table alone.  Never closed: fonts and
// surfaces may live as long as the program.
template <typename Bind>
bool bind_library(const char* file, Bind bind) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    if (!bind(handle)) {
        dlclose(handle);
        return false;
    }
    return true;
}

#define CASEPAD_PDF_BIND(name)                                             \
    lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, #name)); \
    complete = complete && lib.name != nullptr;

std::optional<PdfLibrary> load_pdf_library() {
    PdfLibrary lib;
    const bool cairo = bind_library("libcairo.so.2", [&lib](void* handle) {
        bool complete = true;
        CASEPAD_CAIRO_FUNCTIONS(CASEPAD_PDF_BIND)
        return complete;
    });
    const bool fontconfig = cairo && bind_library("libfontconfig.so.1", [&lib](void* handle) {
        bool complete = true;
        CASEPAD_FONTCONFIG_FUNCTIONS(CASEPAD_PDF_BIND)
        return complete;
    });
    if (!fontconfig) return std::nullopt;
    lib.has_paper = bind_library("libpaper.so.1", [&lib](void* handle) {
        bool complete = true;
        CASEPAD_PAPER_FUNCTIONS(CASEPAD_PDF_BIND)
        return complete;
    });
    return lib;
}

#undef CASEPAD_PDF_BIND

}  // namespace

const PdfLibrary* pdf_library() {
    static const std::optional<PdfLibrary> lib = load_pdf_library();
    return lib ? &*lib : nullptr;
}

}  // namespace casepad

// Under LeakSanitizer: fontconfig loses a block of its own configuration as
// it parses it; nothing of ours is in that.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
