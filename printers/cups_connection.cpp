/*
 * Keeps one HTTP connection to an IPP server and runs each exchange on it under a time limit. The
 * current limit lives in one heap object that the timeout callback reads, and each call overwrites
 * it before touching the server. A request first makes sure that the connection can carry it,
 * connecting again if the last answer was not read to its end. A document goes out in pieces after
 * its request, and its answer is then fetched separately. What each exchange leaves behind is kept
 * in flags, which decide the next reconnection and the error reported.
 */
#include "printers/cups_connection.h"

#if CASEPAD_HAVE_CUPS
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "printers/cups_exchange.h"
#include "printers/cups_library.h"

namespace casepad {

namespace {

// No password prompts: a server that wants one refuses the request instead of
// reading the terminal under the program's screen.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

}  // namespace

// Unwatched first, while `http` is still valid: after the close, a signal could otherwise reach a
// freed connection.
void CupsConnection::Close::operator()(http_t* http) const {
    cups_unwatch_connection(http);
    cups_library()->httpClose(http);
}

CupsConnection CupsConnection::open(CupsWait wait, bool watched) {
    const CupsLibrary& cups = *cups_library();
    return open_to(cups.cupsServer(), cups.ippPort(), cups.cupsEncryption(), wait, watched);
}

CupsConnection CupsConnection::open_to(const char* host, int port, http_encryption_t encryption, CupsWait wait,
                                       bool watched) {
    const CupsLibrary& cups = *cups_library();
    cups.cupsSetPasswordCB2(no_password, nullptr);
    CupsConnection out;
    out.http_.reset(cups.httpConnect2(host, port, nullptr, AF_UNSPEC, encryption, 1, cups_connect_msec(wait),
                                      cups_connect_cancel(wait)));
    // An empty connection has no `wait_` either, so within() must not be called on it; request()
    // is stopped by ready().
    if (!out.http_) return out;
    // On the heap, so that the address given to the callback stays good when the connection object
    // is moved.
    out.wait_ = std::make_unique<CupsWait>(wait);
    cups.httpSetTimeout(out.http_.get(), CUPS_WAIT_SLICE_SECONDS, cups_keep_waiting, out.wait_.get());
    out.watch(watched);
    return out;
}

int CupsConnection::fd() const { return http_ ? cups_library()->httpGetFd(http_.get()) : -1; }

// A connection left in the middle of an answer is connected again before it
// carries another request (libcups would do it with a wait of its own).
bool CupsConnection::ready(CupsWait& wait) {
    if (!http_) return false;
    if (clean_ && fd() >= 0) return true;
    const bool was_watched = watched_;
    // Reconnecting replaces the socket, so the watch is taken off the old one and put back
    // afterwards, even if the attempt failed.
    watch(false);
    const int failed = cups_library()->httpReconnect2(http_.get(), cups_connect_msec(wait), cups_connect_cancel(wait));
    watch(was_watched);
    // After a failure this stays false, and the next request tries to connect again.
    clean_ = failed == 0;
    if (clean_) timed_out_ = false;
    return clean_;
}

Ipp CupsConnection::request(ipp_t* request, const char* resource, double seconds) {
    return this->request(request, resource, cups_wait_for(seconds));
}

Ipp CupsConnection::request(ipp_t* request, const char* resource, const CupsWait& given) {
    // Owned from the start, so the request is deleted on the early return too.
    const Ipp owned(request);
    CupsWait wait = given;
    if (!ready(wait)) {
        unanswered_ = true;
        return {};
    }
    CupsAnswer answer = within(wait, [&](http_t* h) { return cups_exchange(h, owned.get(), resource, *wait_); });
    clean_ = answer.clean;
    unanswered_ = !answer.ipp;
    return std::move(answer.ipp);
}

http_status_t CupsConnection::write_document(const char* data, std::size_t n) {
    constexpr std::size_t PIECE = 4096;
    http_status_t status = HTTP_STATUS_CONTINUE;
    // 10000 bytes go as 4096, 4096 and 1808, each with a fresh wait; the first status other than
    // CONTINUE stops the rest. With `n` 0 nothing is sent and CONTINUE is returned.
    for (std::size_t at = 0; at < n && status == HTTP_STATUS_CONTINUE; at += PIECE) {
        const std::size_t size = std::min(PIECE, n - at);
        status = within(CUPS_STALL_SECONDS,
                        [&](http_t* h) { return cups_library()->cupsWriteRequestData(h, data + at, size); });
    }
    return status;
}

ipp_status_t CupsConnection::finish_document(double seconds, std::string& said) {
    CupsAnswer answer = within(seconds, [&](http_t* h) { return cups_document_answer(h, *wait_); });
    // An answer cut short makes the next request() connect again.
    clean_ = answer.clean;
    const CupsLibrary& cups = *cups_library();
    said.clear();
    if (!answer.ipp) {
        // A status below 400 is no refusal, so `said` stays empty.
        if (answer.status >= HTTP_STATUS_BAD_REQUEST) said = cups.httpStatus(answer.status);
        return IPP_STATUS_ERROR_INTERNAL;
    }
    const ipp_status_t status = cups.ippGetStatusCode(answer.ipp.get());
    ipp_attribute_t* message = cups.ippFindAttribute(answer.ipp.get(), "status-message", IPP_TAG_TEXT);
    const char* text = message != nullptr ? cups.ippGetString(message, 0, nullptr) : nullptr;
    said = text != nullptr && *text != '\0' ? text : cups.ippErrorString(status);
    return status;
}

int CupsConnection::error() const {
    if (!http_) return -1;
    const int error = cups_library()->httpError(http_.get());
    if (error != 0) return error;
    // The timeout is asked first, since a request that timed out is also unanswered and would
    // otherwise read as EPROTO.
    return timed_out_ ? ETIMEDOUT : unanswered_ ? EPROTO : 0;
}

void CupsConnection::watch(bool on) {
    // Asking for the state it already has does nothing, so callers can save and restore it freely.
    if (!http_ || on == watched_) return;
    watched_ = on;
    if (on) {
        cups_watch_connection(http_.get());
    } else {
        cups_unwatch_connection(http_.get());
    }
}

}  // namespace casepad

#endif
