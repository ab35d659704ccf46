#include "printers/cups_library.h"

#if CASEPAD_HAVE_CUPS
#include <dlfcn.h>

#include <optional>

namespace casepad {

namespace {

std::optional<CupsLibrary> load_cups() {
    // Local: the symbols serve this table alone.  Never closed: jobs and
    // connections live as long as the program.
    void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    CupsLibrary cups;
    bool complete = true;
#define CASEPAD_CUPS_BIND(name)                                              \
    cups.name = reinterpret_cast<decltype(cups.name)>(dlsym(handle, #name)); \
    complete = complete && cups.name != nullptr;
    CASEPAD_CUPS_FUNCTIONS(CASEPAD_CUPS_BIND)
#undef CASEPAD_CUPS_BIND
    if (!complete) {
        dlclose(handle);
        return std::nullopt;
    }
    return cups;
}

}  // namespace

const CupsLibrary* cups_library() {
    static const std::optional<CupsLibrary> cups = load_cups();
    return cups ? &*cups : nullptr;
}

}  // namespace casepad

#endif
