#include "printers/cups_job_operations.h"

#if CASEPAD_HAVE_CUPS
#include "printers/cups_library.h"

namespace casepad {

namespace {

const CupsLibrary& cups() { return *cups_library(); }

// A request on job `id`, by this user.
ipp_t* job_request(ipp_op_t op, int id) {
    const CupsLibrary& lib = cups();
    char uri[HTTP_MAX_URI];
    lib.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
    ipp_t* request = lib.ippNewRequest(op);
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, lib.cupsUser());
    return request;
}

constexpr const char* HOLD_OPTION = "job-hold-until";

}  // namespace

CreatedJob cups_create_job(CupsConnection& http, const CupsWait& wait, const std::string& destination,
                           const char* title, std::span<cups_option_t> options) {
    const CupsLibrary& lib = cups();
    char uri[HTTP_MAX_URI];
    lib.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                         destination.c_str());
    ipp_t* request = lib.ippNewRequest(IPP_OP_CREATE_JOB);
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, lib.cupsUser());
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title);
    const int count = static_cast<int>(options.size());
    lib.cupsEncodeOptions2(request, count, options.data(), IPP_TAG_OPERATION);
    lib.cupsEncodeOptions2(request, count, options.data(), IPP_TAG_JOB);
    // A hold the user asked for is theirs to release.
    const bool hold = lib.cupsGetOption(HOLD_OPTION, count, options.data()) == nullptr;
    if (hold) lib.ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, HOLD_OPTION, nullptr, "indefinite");
    const std::string resource = "/printers/" + destination;
    const Ipp response = http.request(request, resource.c_str(), wait);
    CreatedJob out;
    if (!response || lib.ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return out;
    ipp_attribute_t* id = lib.ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER);
    out.id = id ? lib.ippGetInteger(id, 0) : 0;
    // A server that ignored the hold says so in the job's state.
    ipp_attribute_t* state = lib.ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    out.held = hold && (state == nullptr || lib.ippGetInteger(state, 0) == IPP_JSTATE_HELD);
    return out;
}

ipp_status_t cups_release_job(CupsConnection& http, const CupsWait& wait, int id) {
    ipp_t* request = job_request(IPP_OP_RELEASE_JOB, id);
    const Ipp response = http.request(request, "/jobs", wait);
    // The exchange sets no libcups error: no answer is the server's fault.
    return response ? cups().ippGetStatusCode(response.get()) : IPP_STATUS_ERROR_INTERNAL;
}

// libcups would first wait for the server's "100 Continue", so a server
// frozen meanwhile would never get the request; this way it lies in the
// socket and the server acts on it when it goes on, even after the program
// has ended.
ipp_status_t cups_cancel_job(http_t* http, int id) {
    const CupsLibrary& lib = cups();
    const Ipp request(job_request(IPP_OP_CANCEL_JOB, id));
    lib.httpClearFields(http);
    lib.httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    lib.httpSetLength(http, lib.ippLength(request.get()));
    if (lib.httpPost(http, "/jobs") != 0) return IPP_STATUS_ERROR_INTERNAL;
    ipp_state_t state;
    while ((state = lib.ippWrite(http, request.get())) != IPP_STATE_DATA) {
        if (state == IPP_STATE_ERROR) return IPP_STATUS_ERROR_INTERNAL;
    }
    http_status_t status;
    while ((status = lib.httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
    }
    if (status != HTTP_STATUS_OK) {
        lib.httpFlush(http);
        return IPP_STATUS_ERROR_INTERNAL;
    }
    const Ipp response(lib.ippNew());
    while ((state = lib.ippRead(http, response.get())) != IPP_STATE_DATA) {
        if (state == IPP_STATE_ERROR) return IPP_STATUS_ERROR_INTERNAL;
    }
    return lib.ippGetStatusCode(response.get());
}

int cups_job_state(CupsConnection& http, const CupsWait& wait, int id) {
    static const char* const wanted[] = {"job-state"};
    ipp_t* request = ipp_job_attributes_request(id, wanted);
    const Ipp response = http.request(request, "/", wait);
    if (!response) return 0;
    ipp_attribute_t* state = cups().ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    return state ? cups().ippGetInteger(state, 0) : 0;
}

}  // namespace casepad

#endif
