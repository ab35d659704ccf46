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
// nullptr when PDF output is unavailable (built without it, cairo or the font
// cannot be loaded); then *why (if non-null) points to a short static message.
std::unique_ptr<StreamSink> make_pdf_sink(std::unique_ptr<StreamSink> out, const PrintRequest& request,
                                          const Paper* paper = nullptr, const char** why = nullptr);
// True when make_pdf_sink can work on this machine (cairo and the font load);
// otherwise *why (if non-null) says what is missing.
bool pdf_output_available(const char** why = nullptr);

// Whether libpaper knows `name` (empty: the system's paper, PAPERSIZE or
// libpaper's file), so that a PDF can be laid out on it; when not, *why (if
// non-null) names it, valid until the next call.
bool pdf_output_paper_known(std::string_view name, const char** why);

// What the machine installs: the three above.
inline PdfRendition pdf_rendition() { return {pdf_output_available, make_pdf_sink, pdf_output_paper_known}; }

}  // namespace casepad
