#include "printers/cups_connection.h"

#if CASEPAD_HAVE_CUPS
#include <sys/socket.h>

#include "printers/cups_library.h"

namespace casepad {

namespace {

// No password prompts: a server that wants one refuses the request instead of
// reading the terminal under the program's screen.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

}  // namespace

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
    if (!out.http_) return out;
    out.wait_ = std::make_unique<CupsWait>(wait);
    cups.httpSetTimeout(out.http_.get(), CUPS_WAIT_SLICE_SECONDS, cups_keep_waiting, out.wait_.get());
    out.watch(watched);
    return out;
}

int CupsConnection::error() const { return http_ ? cups_library()->httpError(http_.get()) : -1; }

void CupsConnection::watch(bool on) {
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
