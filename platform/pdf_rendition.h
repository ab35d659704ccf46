// The PDF rendition of a printer's bytes, as the machine makes it: the Disk
// File and the CUPS queues that want a PDF reach it here, so that no printer
// adapter builds on another.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/print_request.h"
#include "platform/reason.h"
#include "platform/report_stream.h"

namespace casepad {

// A sink that takes the bytes of `request.language`, draws them as PDF pages
// on `paper` (nullptr: the system's paper, or the request's) and writes the
// PDF to `out`.  None when no PDF can be made, with a short reason for the user.
using PdfSinkMaker = SinkResult (*)(std::unique_ptr<StreamSink> out, const PrintRequest& request, const Paper* paper);
// Whether a PDF can be made here, asked before anything is opened, and why not.
using PdfProbe = Check (*)();
// Whether a paper name (empty: the system's paper) is one a PDF can be laid
// out on; when not, the reason names the unknown one.
using PdfPaperCheck = Check (*)(std::string_view name);

struct PdfRendition {
    PdfProbe available = nullptr;
    PdfSinkMaker make = nullptr;
    PdfPaperCheck paper_known = nullptr;
};

// What the last PDF made has to tell the user beside its pages ("page scaled
// to fit A5"); empty when nothing.  The rendition sets it.
void set_pdf_notice(std::string_view notice);
const std::string& pdf_notice();
Check pdf_available();
// True without a rendition: no PDF is made, so any paper will do.
Check pdf_paper_known(std::string_view name);
SinkResult pdf_sink(std::unique_ptr<StreamSink> out, const PrintRequest& request, const Paper* paper);

}  // namespace casepad
