// After a job is handed over, the scheduler is asked about it for a few
// seconds, so that a job that CUPS or the printer refuses or aborts in that
// time is reported rather than lost without a word.
#pragma once

#include <string_view>

#if CASEPAD_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace casepad {

// How long a job is followed.  A job still waiting or printing then is left
// to the spooler: a busy printer is no failure.
inline constexpr double CUPS_FOLLOW_SECONDS = 4.0;

enum class CupsJobOutcome { going, done, failed };

// From the job's job-state (IPP enum) and job-state-reasons (comma
// separated).  Aborted, canceled and stopped jobs have failed; so has a job
// whose reasons hold a refusal (a document the printer will not take, a
// stopped queue), whatever its state says.
CupsJobOutcome cups_job_outcome(int job_state, std::string_view reasons);

#if CASEPAD_HAVE_CUPS
// Follows job `job_id` over `http` (whose waits are cups_wait's) until it
// ends or `seconds` have passed, presenting the screen meanwhile.  False
// when it failed.  A pending signal ends the following at once, as does a
// server that no longer answers: the job has been handed over, so neither
// is counted as its failure.
bool cups_job_followed(http_t* http, int job_id, double seconds);
#endif

}  // namespace casepad
