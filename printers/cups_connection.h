// A connection to the CUPS server on which every libcups call is made with
// the wait it may take, given with the call: the connection's timeout
// callback reads that wait, so no call runs on a time that an earlier one set.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <cups/cups.h>

#include <memory>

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

    // Runs call(http), whose waits on the server give up as `wait` says.
    template <typename Call>
    auto within(const CupsWait& wait, Call&& call) {
        *wait_ = wait;
        return call(http_.get());
    }
    template <typename Call>
    auto within(double seconds, Call&& call) {
        return within(cups_wait_for(seconds), call);
    }

    // httpError of the connection: non-zero once the server has gone.
    int error() const;

    // Whether a signal shuts the socket down; off while a call must get its
    // answer even after a signal.
    void watch(bool on);

private:
    struct Close {
        void operator()(http_t* http) const;
    };
    // The wait first: the connection goes before what its callback reads.
    std::unique_ptr<CupsWait> wait_;
    std::unique_ptr<http_t, Close> http_;
    bool watched_ = false;
};

}  // namespace casepad

#endif
