// The Disk File named *.html or *.htm: the notebook page for a browser, in
// place of the printer's bytes.  The machine's web page opener.
#pragma once

#include "platform/print_request.h"
#include "platform/report_stream.h"

namespace casepad {

// The stream of a run whose bytes are let go: at its close the page of
// `request.notebook` is written whole into the file, which then takes the
// name; a run cut short (a signal, a full disk) leaves what the name had.
OpenResult open_web_page_file(const char* path, const PrintRequest& request);

}  // namespace casepad
