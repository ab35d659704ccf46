// The PDF rendition of a printer's bytes, as the machine makes it: the Disk
// File and the CUPS queues that want a PDF reach it here, so that no printer
// adapter builds on another.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/print_request.h"
#include "platform/report_stream.h"

namespace casepad {

// A sink that takes the bytes of `request.language`, draws them as PDF pages
// on `paper` (nullptr: the system's paper, or the request's) and writes the
// PDF to `out`.  nullptr when no PDF can be made; then *why (when not null)
// holds a short reason for the user.
using PdfSinkMaker = std::unique_ptr<StreamSink> (*)(std::unique_ptr<StreamSink> out, const PrintRequest& request,
                                                     const Paper* paper, const char** why);
// Whether a PDF can be made here, asked before anything is opened; when not,
// *why (when not null) says why.
using PdfProbe = bool (*)(const char** why);
// Whether a paper name (empty: the system's paper) is one a PDF can be laid
// out on; when not, *why (when not null) says which name is unknown.
using PdfPaperCheck = bool (*)(std::string_view name, const char** why);

struct PdfRendition {
    PdfProbe available = nullptr;
    PdfSinkMaker make = nullptr;
    PdfPaperCheck paper_known = nullptr;
};

// What the last PDF made has to tell the user beside its pages ("page scaled
// to fit A5"); empty when nothing.  The rendition sets it.
void set_pdf_notice(std::string_view notice);
const std::string& pdf_notice();
bool pdf_available(const char** why);
// True without a rendition: no PDF is made, so any paper will do.
bool pdf_paper_known(std::string_view name, const char** why);
std::unique_ptr<StreamSink> pdf_sink(std::unique_ptr<StreamSink> out, const PrintRequest& request, const Paper* paper,
                                     const char** why);

}  // namespace casepad
