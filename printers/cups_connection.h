// A connection to the CUPS server on which every libcups call is made with
// the wait it may take, given with the call: the connection's timeout
// callback reads that wait, so no call runs on a time that an earlier one set.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <cups/cups.h>

#include <cstddef>
#include <memory>
#include <string>

#include "printers/cups_deadline.h"
#include "printers/cups_library.h"
#include "printers/cups_wait.h"

namespace casepad {

class CupsConnection {
public:
    CupsConnection() = default;

    // The user's server (cupsServer), connected within `wait`; empty when none
    // answers.  A watched connection's socket is shut down by a signal
    // (cups_watch_connection); the one a signal must not cut (the cancel of
    // an unfinished job) is not watched.
    static CupsConnection open(CupsWait wait, bool watched = true);
    // Another IPP server (the far end of a queue that passes its jobs on),
    // connected within `wait`, watched as above.
    static CupsConnection open_to(const char* host, int port, http_encryption_t encryption, CupsWait wait,
                                  bool watched = true);

    explicit operator bool() const { return http_ != nullptr; }

    // Runs call(http), whose waits on the server give up as `wait` says:
    // a silent server when the wait ends, one that keeps talking at its
    // deadline too (the socket is then shut down).
    template <typename Call>
    auto within(const CupsWait& wait, Call&& call) {
        *wait_ = wait;
        const CupsDeadlineScope deadline({fd(), cups_wait_until(*wait_), wait.ends_on_signal}, &timed_out_);
        return call(http_.get());
    }
    template <typename Call>
    auto within(double seconds, Call&& call) {
        return within(cups_wait_for(seconds), call);
    }

    // The answer to `request` (which it deletes, as cupsDoRequest does) sent
    // to `resource`, within `seconds` in all (cups_exchange.h); empty when
    // none came.  A connection whose last answer was not read to its end is
    // connected again first, within the same time.
    Ipp request(ipp_t* request, const char* resource, double seconds);
    Ipp request(ipp_t* request, const char* resource, const CupsWait& wait);

    // A document's data, in pieces that each get CUPS_STALL_SECONDS: a
    // server that takes it slowly has all the time it needs, one that takes
    // nothing for that long is given up.  cupsWriteRequestData's status.
    http_status_t write_document(const char* data, std::size_t n);

    // The answer to a document whose data has all been written, within
    // `seconds` in all: its IPP status, IPP_STATUS_ERROR_INTERNAL when no
    // IPP answer came.  `said` gets what the server said: the answer's
    // status-message (or its status's name), or its HTTP status; empty when
    // nothing came.
    ipp_status_t finish_document(double seconds, std::string& said);

    // httpError of the connection: non-zero once the server has gone, once
    // a deadline has shut it (ETIMEDOUT), and while the last request got no
    // IPP answer (EPROTO: refused, redirected too often, too large).
    int error() const;

    // Whether a signal shuts the socket down; off while a call must get its
    // answer even after a signal.
    void watch(bool on);

private:
    int fd() const;
    bool ready(CupsWait& wait);

    struct Close {
        void operator()(http_t* http) const;
    };
    // The wait first: the connection goes before what its callback reads.
    std::unique_ptr<CupsWait> wait_;
    std::unique_ptr<http_t, Close> http_;
    bool watched_ = false;
    bool clean_ = true;        // the last answer was read to its end
    bool timed_out_ = false;   // a deadline has shut the socket
    bool unanswered_ = false;  // the last request got no IPP answer
};

}  // namespace casepad

#endif
