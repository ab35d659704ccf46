// Built without cairo: no PDF output, and a message saying so.
#include "pdf/pdf_output.h"

namespace casepad {

namespace {
constexpr const char* LEFT_OUT = "PDF output was left out of this build";
}

std::unique_ptr<StreamSink> make_pdf_sink(std::unique_ptr<StreamSink>, const PrintRequest&, const Paper*,
                                          const char** why) {
    if (why != nullptr) *why = LEFT_OUT;
    return nullptr;
}

// No PDF is made: any paper will do.
bool pdf_output_paper_known(std::string_view, const char**) { return true; }

bool pdf_output_available(const char** why) {
    if (why != nullptr) *why = LEFT_OUT;
    return false;
}

}  // namespace casepad
