// The PDF rendition of a printer's byte stream: what the driver would put on
// paper, as pages of a PDF.
#pragma once
#include <cstdint>
#include <memory>
#include "platform/report_stream.h"   // StreamSink
namespace casepad {
// A sink that takes the bytes a printer with driver `driver_type` (DRIVER_SCREEN / DRIVER_EPSON /
// DRIVER_HP_LASERJET / DRIVER_PLAIN from devices/devices.h) would receive, renders them as a PDF and
// writes the PDF to `out` (at page ends and/or at close; close() finishes the PDF, then closes `out`,
// and reports false when anything failed). nullptr when PDF output is unavailable (built without it,
// cairo or the font cannot be loaded); then *why (if non-null) points to a short static message.
std::unique_ptr<StreamSink> make_pdf_sink(std::unique_ptr<StreamSink> out, std::int16_t driver_type,
                                          const char** why = nullptr);
// (A stream without a page gives no PDF: nothing reaches `out`, and close() reports true.
//  The PDF is written at close.)
// True when make_pdf_sink can work on this machine (cairo and the font load).
bool pdf_output_available();
}  // namespace casepad
