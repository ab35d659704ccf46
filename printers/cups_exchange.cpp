#include "printers/cups_exchange.h"

#if CASEPAD_HAVE_CUPS
#include <strings.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/signals.h"

namespace casepad {

namespace {

// Only reached through code that has found the library.
const CupsLibrary& cups() { return *cups_library(); }

bool sent(http_t* http, ipp_t* request, const std::string& resource) {
    const CupsLibrary& lib = cups();
    lib.ippSetState(request, IPP_STATE_IDLE);
    lib.httpClearFields(http);
    lib.httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    lib.httpSetLength(http, lib.ippLength(request));
    if (lib.httpPost(http, resource.c_str()) != 0) return false;
    ipp_state_t state;
    while ((state = lib.ippWrite(http, request)) != IPP_STATE_DATA) {
        if (state == IPP_STATE_ERROR) return false;
    }
    return true;
}

// The answer's status, past its "100 Continue"s while the wait lasts.
http_status_t answer_status(http_t* http, CupsWait& wait) {
    for (;;) {
        const http_status_t status = cups().httpUpdate(http);
        if (status != HTTP_STATUS_CONTINUE) return status;
        if (std::chrono::steady_clock::now() >= cups_wait_until(wait)) return HTTP_STATUS_ERROR;
        if (wait.ends_on_signal && pending_signal != 0) return HTTP_STATUS_ERROR;
    }
}

// Reads the rest of a body and drops it; true when it ended there, leaving
// the connection ready for another request.  (libcups moves to its waiting
// state only when a read meets the end, so an empty body leaves it as it was.)
bool body_ended(CupsBody& body) {
    std::array<ipp_uchar_t, 4096> junk{};
    for (;;) {
        const ssize_t n = cups_read_body(&body, junk.data(), junk.size());
        if (n == 0) {
            return cups().httpGetRemaining(body.http) == 0 && cups().httpError(body.http) == 0 &&
                   cups().httpGetState(body.http) != HTTP_STATE_ERROR;
        }
        if (n < 0) return false;
    }
}

CupsAnswer ipp_answer(http_t* http, CupsWait& wait) {
    CupsBody body{http, cups_wait_until(wait)};
    CupsAnswer out{Ipp(cups().ippNew()), false, HTTP_STATUS_OK};
    if (cups().ippReadIO(&body, cups_read_body, 1, nullptr, out.ipp.get()) != IPP_STATE_DATA) return {};
    out.clean = body_ended(body);
    return out;
}

bool is_redirect(http_status_t status) {
    return status >= HTTP_STATUS_MULTIPLE_CHOICES && status < HTTP_STATUS_BAD_REQUEST &&
           status != HTTP_STATUS_NOT_MODIFIED;
}

// The path a redirect names on this same server; empty for another server's.
std::string same_server_path(http_t* http, const std::string& location) {
    if (location.starts_with('/')) return location;
    std::array<char, 32> scheme{};
    std::array<char, 256> user{};
    std::array<char, 256> host{};
    std::array<char, HTTP_MAX_URI> resource{};
    int port = 0;
    if (cups().httpSeparateURI(HTTP_URI_CODING_MOST, location.c_str(), scheme.data(), scheme.size(), user.data(),
                               user.size(), host.data(), host.size(), &port, resource.data(),
                               resource.size()) < HTTP_URI_STATUS_OK) {
        return {};
    }
    std::array<char, 256> ours{};
    if (cups().httpGetHostname(http, ours.data(), ours.size()) == nullptr) return {};
    return ::strcasecmp(host.data(), ours.data()) == 0 ? std::string(resource.data()) : std::string{};
}

}  // namespace

ssize_t cups_read_body(void* context, ipp_uchar_t* buffer, std::size_t bytes) {
    CupsBody& body = *static_cast<CupsBody*>(context);
    // libcups's IPP reader takes a short read for the end of the message.
    std::size_t got = 0;
    while (got < bytes) {
        const std::size_t room = CUPS_ANSWER_LIMIT - body.taken;
        if (room == 0 || std::chrono::steady_clock::now() >= body.until) return -1;
        const ssize_t n =
            cups().httpRead2(body.http, reinterpret_cast<char*>(buffer + got), std::min(bytes - got, room));
        if (n < 0) return -1;
        if (n == 0) break;
        body.taken += static_cast<std::size_t>(n);
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

CupsAnswer cups_exchange(http_t* http, ipp_t* request, std::string resource, CupsWait& wait) {
    for (int redirects = 0;; ++redirects) {
        if (!sent(http, request, resource)) return {};
        const http_status_t status = answer_status(http, wait);
        if (status == HTTP_STATUS_OK) return ipp_answer(http, wait);
        if (status == HTTP_STATUS_ERROR) return {};
        const char* field = cups().httpGetField(http, HTTP_FIELD_LOCATION);
        const std::string location = field != nullptr ? field : "";
        CupsBody body{http, cups_wait_until(wait)};
        // After a refusal libcups would connect again by itself, with a wait
        // of its own: the connection does it instead.
        const bool ended = body_ended(body) && status < HTTP_STATUS_BAD_REQUEST;
        if (!ended || !is_redirect(status) || redirects == CUPS_REDIRECTS) return {nullptr, ended, status};
        resource = same_server_path(http, location);
        if (resource.empty()) return {nullptr, true, status};
    }
}

CupsAnswer cups_document_answer(http_t* http, CupsWait& wait) {
    if (cups().httpWrite2(http, "", 0) < 0) return {};
    const http_status_t status = answer_status(http, wait);
    if (status == HTTP_STATUS_OK) return ipp_answer(http, wait);
    if (status == HTTP_STATUS_ERROR) return {};
    CupsBody body{http, cups_wait_until(wait)};
    return {nullptr, body_ended(body) && status < HTTP_STATUS_BAD_REQUEST, status};
}

}  // namespace casepad

#endif
