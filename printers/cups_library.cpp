#include "printers/cups_library.h"

#if CASEPAD_HAVE_CUPS
#include <optional>

#include "platform/shared_library.h"

namespace casepad {

namespace {

std::optional<CupsLibrary> load_cups() {
    CupsLibrary cups;
    const LibraryFault fault = library_load("libcups.so.2", [&cups](void* handle) {
        bool complete = true;
#define CASEPAD_CUPS_BIND(name) complete = library_bind(handle, #name, cups.name) && complete;
        CASEPAD_CUPS_FUNCTIONS(CASEPAD_CUPS_BIND)
#undef CASEPAD_CUPS_BIND
        return complete;
    });
    if (fault != LibraryFault::none) return std::nullopt;
    return cups;
}

}  // namespace

const CupsLibrary* cups_library() {
    static const std::optional<CupsLibrary> cups = load_cups();
    return cups ? &*cups : nullptr;
}

}  // namespace casepad

#endif
