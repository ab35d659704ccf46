// The IPP requests on one CUPS job, each built here and sent over the job's
// own connection, whose waits are bounded: libcups's cupsCreateJob would
// look the destination up again by itself, reading the lpoptions files with
// blocking reads that no deadline and no signal ends (a FIFO there holds the
// run, /dev/zero spins it).
#pragma once

#if CASEPAD_HAVE_CUPS
#include <cups/cups.h>

#include <span>
#include <string>

#include "printers/cups_connection.h"

namespace casepad {

struct CreatedJob {
    int id = 0;         // 0: refused, and cupsLastError says why
    bool held = false;  // it waits for cups_release_job
};

// Create-Job on `destination`, its options encoded as lp encodes them.  The
// job is held until its document is whole (unless the options hold it
// themselves): a scheduler takes a connection that ends mid-document for
// the document's end, so a job cut short by a signal would print what it had.
CreatedJob cups_create_job(CupsConnection& http, const CupsWait& wait, const std::string& destination,
                           const char* title, std::span<cups_option_t> options);

// Release-Job for a held job whose document is whole.
ipp_status_t cups_release_job(CupsConnection& http, const CupsWait& wait, int id);

// Cancel-Job, written whole before any answer is awaited.
ipp_status_t cups_cancel_job(http_t* http, int id);

// The job's job-state (ipp_jstate_t); 0 when the server does not say.
int cups_job_state(CupsConnection& http, const CupsWait& wait, int id);

}  // namespace casepad

#endif
