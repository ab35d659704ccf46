// The Disk File port: a name ending in ".pdf", in any case, receives the PDF
// rendition of the run; every other name the printer's own bytes.
#pragma once

#include <cstdint>

#include "platform/report_stream.h"

namespace casepad {

bool is_pdf_file_name(const char* path);

// The stream for a disk file written with driver `driver_type`; nullptr when
// the file cannot be opened, or PDF output is unavailable (then *why says
// so, for the main menu's status line).  A PDF that cannot be finished is
// removed.  The machine's Disk File opener.
ReportStream* open_disk_file(const char* path, std::int16_t driver_type, const char** why);

}  // namespace casepad
