// The Disk File port: a name ending in ".pdf", in any case, receives the PDF
// rendition of the run; every other name the printer's own bytes.
#pragma once

#include "platform/print_request.h"
#include "platform/reason.h"
#include "platform/report_stream.h"

namespace casepad {

// The stream for a disk file of the run that `request` describes; none when
// the file cannot be opened (its reason, or the system's error), or PDF
// output is unavailable (a reason for the main menu's status line).  A PDF
// that cannot be finished leaves what the name had (one written in place is
// emptied); a run without pages leaves it as it was, in place too.  The
// machine's Disk File opener.
OpenResult open_disk_file(const char* path, const PrintRequest& request);

}  // namespace casepad
