// After a job is handed over, the scheduler is asked about it until its fate
// is known, for a few seconds at most, so that a job that CUPS or the printer
// refuses or aborts is reported rather than lost without a word, and a job
// the printer has taken lets the run go on at once.
#pragma once

#include <string_view>

namespace casepad {

// How long a job whose fate is still unknown is followed.  A job still
// waiting for a busy printer then is left to the spooler: that is no failure.
inline constexpr double CUPS_FOLLOW_SECONDS = 4.0;

// going: not known yet; printing: the printer has taken the whole document
// and prints it; done: completed; failed: it will not print as sent;
// waiting: it waits in a queue that was paused before it, to print when the
// queue is resumed.
enum class CupsJobOutcome { going, printing, done, failed, waiting };

// What the scheduler says of a job.  The lists are comma separated.
struct CupsJobReport {
    int state = 0;                     // job-state (IPP enum)
    std::string_view reasons;          // job-state-reasons
    std::string_view printer_message;  // job-printer-state-message: what its filters and backend said
    std::string_view printer_reasons;  // job-printer-state-reasons
    bool queue_stopped = false;        // the queue was stopped before the job came
};

// Aborted, canceled and stopped jobs have failed; so has a job whose reasons
// hold a refusal (a document the printer will not take, a queue that
// stopped under it, a job completed with errors), or whose filters failed,
// whatever its state says yet.  A job held in a queue that was stopped
// before it waits.  A processing job whose backend waits only for the printer to
// finish it is printing.
CupsJobOutcome cups_job_outcome(const CupsJobReport& job);

}  // namespace casepad

#if CASEPAD_HAVE_CUPS
#include <string>

#include "printers/cups_connection.h"

namespace casepad {

// Follows job `job_id` over `http` until its fate is known or `seconds`
// have passed, presenting the screen meanwhile.  False when it failed, and
// when the server stopped answering before its fate was known.  A pending
// signal ends the following at once: the job has been handed over, and the
// program is on its way out.  On failure `why` (when not null) is what CUPS
// said of the job (its printer's message, else its state's reasons), or that
// the server stopped answering.
// A queue that was stopped before the job (`queue_stopped`) holds it: that
// is no failure.
bool cups_job_followed(CupsConnection& http, int job_id, double seconds, std::string* why = nullptr,
                       bool queue_stopped = false);

}  // namespace casepad
#endif
