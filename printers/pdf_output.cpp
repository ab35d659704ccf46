/*
 * Reports PDF output as unavailable: make_pdf_sink returns null, with a reason if asked, and the
 * sink passed in is destroyed.
 */
#include "printers/pdf_output.h"

namespace casepad {

std::unique_ptr<StreamSink> make_pdf_sink(std::unique_ptr<StreamSink> out, std::int16_t driver_type,
                                          const char** why) {
    (void)out;
    (void)driver_type;
    if (why != nullptr) *why = "PDF output not available";
    return nullptr;
}

bool pdf_output_available() { return false; }

}  // namespace casepad
