// Built without cairo: no PDF output, and a message saying so.
#include "pdf/pdf_output.h"

namespace casepad {

std::unique_ptr<StreamSink> make_pdf_sink(std::unique_ptr<StreamSink>, std::int16_t, const char** why) {
    if (why != nullptr) *why = "PDF output was left out of this build";
    return nullptr;
}

bool pdf_output_available() { return false; }

}  // namespace casepad
