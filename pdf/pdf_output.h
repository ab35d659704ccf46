// The PDF rendition of a printer's byte stream: what the printer would put on
// paper, as pages of a PDF.
#pragma once

#include <memory>
#include <string_view>

#include "platform/pdf_rendition.h"
#include "platform/print_request.h"
#include "platform/report_stream.h"  // StreamSink

namespace casepad {

// A sink that takes the bytes a printer of `request.language` would receive,
// renders them as a PDF on `paper` (nullptr: the paper the request names, else
// the system's) and writes the PDF to `out` at close; close() finishes the
// PDF, then closes `out`, and reports false when anything failed.  A stream
// without a page gives no PDF: nothing reaches `out`, and close() reports true.
// None when PDF output is unavailable (built without it, cairo or the font
// cannot be loaded) or the paper is unknown, with a short reason.
SinkResult make_pdf_sink(std::unique_ptr<StreamSink> out, const PrintRequest& request, const Paper* paper = nullptr);
// True when make_pdf_sink can work on this machine (cairo and the font load);
// otherwise the reason says what is missing.
Check pdf_output_available();

// Whether libpaper knows `name` (empty: the system's paper, PAPERSIZE or
// libpaper's file), so that a PDF can be laid out on it; when not, the
// reason names it.
Check pdf_output_paper_known(std::string_view name);

// What the machine installs: the three above.
inline PdfRendition pdf_rendition() { return {pdf_output_available, make_pdf_sink, pdf_output_paper_known}; }

}  // namespace casepad
