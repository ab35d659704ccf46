// What a CUPS job is created with, gathered by the destination's one
// look-up and handed to the job: its queue, its form, the options it is
// sent with and whether the queue was paused before it.  The options are
// put together here, as lp puts them, less those that would change the
// notebook's size.
#pragma once

#include <string>
#include <string_view>

#include "printers/cups_job_form.h"
#include "printers/lpoptions.h"

namespace casepad {

struct CupsJobRequest {
    std::string destination;  // the queue (an instance is a set of options, not a queue)
    CupsJobForm form = CupsJobForm::pdf;
    CupsOptions options;  // the job's attributes, as cupsEncodeOptions takes them
    // The queue was stopped (paused, still accepting jobs) before the job:
    // the job waits for it, and its "printer-stopped" is no failure.
    bool queue_stopped = false;
};

// Whether a saved option would change the size the notebook prints at
// (print-scaling, fit-to-page, number-up, scaling, ...): the program's own
// true-size options win over those.
bool changes_notebook_size(std::string_view option);

// The job's options: the saved ones (lpoptions) less the program's own and
// those that change the notebook's size; `media`, when not empty, over a
// saved media; and for a PDF, print-scaling=none.
CupsOptions cups_job_options(const CupsOptions& saved, CupsJobForm form, std::string_view media);

}  // namespace casepad
