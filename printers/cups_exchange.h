// One IPP request and its answer, made by the program rather than by
// cupsDoRequest (which asks again for ever when it is redirected), so that
// every part of it has an end: at most CUPS_REDIRECTS redirects on the same
// server, any number of "100 Continue" only while the call's wait lasts
// (whose deadline keeper also ends a header or a body that keeps coming),
// and an answer's body of at most CUPS_ANSWER_LIMIT bytes.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <cups/cups.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "printers/cups_library.h"
#include "printers/cups_wait.h"

namespace casepad {

inline constexpr int CUPS_REDIRECTS = 3;
// Far above any real answer: a server's every queue with all its attributes
// takes a few hundred KiB.
inline constexpr std::size_t CUPS_ANSWER_LIMIT = std::size_t{4} << 20;

struct CupsAnswer {
    Ipp ipp;             // the answer's message; empty when there is none to take
    bool clean = false;  // the answer was read to its end: the connection may carry another request
    http_status_t status = HTTP_STATUS_ERROR;  // its HTTP status; HTTP_STATUS_ERROR when none came
};

// Sends `request` (kept by the caller) to `resource` on `http` and reads the
// answer while `wait` lasts.
CupsAnswer cups_exchange(http_t* http, ipp_t* request, std::string resource, CupsWait& wait);

// The answer to a request whose document has been written: ends the
// document's data and reads the answer while `wait` lasts.
CupsAnswer cups_document_answer(http_t* http, CupsWait& wait);

// The IPP reader of an answer's body: `context` a CupsBody.  Refuses to read
// past CUPS_ANSWER_LIMIT, or past `until`: the deadline's shutdown still
// lets the socket's queue be read, which a slow reader may take long over.
struct CupsBody {
    http_t* http = nullptr;
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max();
    std::size_t taken = 0;
};
ssize_t cups_read_body(void* context, ipp_uchar_t* buffer, std::size_t bytes);

}  // namespace casepad

#endif
