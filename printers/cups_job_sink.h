// One CUPS job for a print run: created held with the run's first bytes,
// released at close once its document is whole, and followed until its fate
// is known; cancelled on any failure and on a signal before it has
// completed, so that the printer never gets half a report and nothing waits
// in the queue to print later.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <memory>
#include <string>

#include "platform/report_stream.h"
#include "printers/cups_connection.h"
#include "printers/cups_job_request.h"

namespace casepad {

inline constexpr const char* CUPS_JOB_TITLE = "casepad notebook";

// The job `request` describes, over `http`.  A job to a queue that was
// paused waits there: its close says so (OutputKept's notice), and the
// queue's being stopped is no failure of it.
std::unique_ptr<StreamSink> cups_job_sink(CupsConnection http, CupsJobRequest request);

// Cancels the jobs of earlier runs whose cancel did not reach the server
// (it had gone), now that it answers again.
void cups_cancel_unfinished_jobs(CupsConnection& http);

}  // namespace casepad

#endif
