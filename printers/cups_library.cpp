/*
 * Binds libcups at run time into a table of function pointers, then builds two IPP helpers on it.
 * cups_library() runs load_cups() once and keeps the outcome, a failure included. Both helpers
 * dereference its result unchecked, so a caller must already know that the library loaded.
 */
#include "printers/cups_library.h"

#if CASEPAD_HAVE_CUPS
#include <optional>

#include "platform/shared_library.h"
#include "printers/cups_client_settings.h"

namespace casepad {

namespace {

std::optional<CupsLibrary> load_cups() {
    CupsLibrary cups;
    const LibraryFault fault = library_load("libcups.so.2", [&cups](void* handle) {
        bool complete = true;
// The bind stands left of &&, so each name is tried even after an earlier one failed.
#define CASEPAD_CUPS_BIND(name) complete = library_bind(handle, #name, cups.name) && complete;
        CASEPAD_CUPS_FUNCTIONS(CASEPAD_CUPS_BIND)
#undef CASEPAD_CUPS_BIND
        return complete;
    });
    if (fault != LibraryFault::none) return std::nullopt;
    // This still runs inside the initialiser of cups_library()'s static, hence the argument:
    // calling cups_library() from here would re-enter it, which is undefined.
    cups_hand_client_settings(cups);
    return cups;
}

}  // namespace

const CupsLibrary* cups_library() {
    static const std::optional<CupsLibrary> cups = load_cups();
    return cups ? &*cups : nullptr;
}

std::string ipp_joined(ipp_attribute_t* attr) {
    const CupsLibrary& cups = *cups_library();
    std::string out;
    // A null value keeps its place: "a", null, "b" give "a,,b".
    for (int i = 0; attr != nullptr && i < cups.ippGetCount(attr); ++i) {
        if (i > 0) out += ',';
        const char* word = cups.ippGetString(attr, i, nullptr);
        out += word ? word : "";
    }
    return out;
}

// Returned raw: the caller must delete the request or pass it to a call that consumes it.
ipp_t* ipp_job_attributes_request(int job_id, std::span<const char* const> wanted) {
    const CupsLibrary& cups = *cups_library();
    char uri[HTTP_MAX_URI];
    cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job_id);
    ipp_t* request = cups.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.cupsUser());
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       static_cast<int>(wanted.size()), nullptr, wanted.data());
    return request;
}

}  // namespace casepad

#endif
