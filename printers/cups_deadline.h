// A call's overall deadline on a CUPS socket, kept by a thread of its own.
// libcups asks the connection's timeout callback only while the server is
// silent, so a server that keeps talking (a header a line at a time, endless
// "100 Continue", an answer without end) would hold a call for ever; at the
// deadline this shuts the socket down, which ends every wait on it at once.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <chrono>

namespace casepad {

struct CupsDeadline {
    int fd = -1;
    std::chrono::steady_clock::time_point at{};
    // An ending signal shuts the socket at once; otherwise the call still
    // gets CUPS_SIGNAL_WAIT_SECONDS after it.
    bool ends_on_signal = true;
};

// Keeps `deadline` for its fd while the scope lives, and at its end sets
// `passed` (when not null) if the deadline shut the socket or has passed
// (libcups's own timeout may have ended the call a moment before).  The program
// makes one call on a server at a time, so there is one deadline at a
// time; the watching thread starts with the first.
class CupsDeadlineScope {
public:
    explicit CupsDeadlineScope(const CupsDeadline& deadline, bool* passed = nullptr);
    ~CupsDeadlineScope();
    CupsDeadlineScope(const CupsDeadlineScope&) = delete;
    CupsDeadlineScope& operator=(const CupsDeadlineScope&) = delete;

private:
    std::chrono::steady_clock::time_point at_;
    bool* passed_;
};

}  // namespace casepad

#endif
