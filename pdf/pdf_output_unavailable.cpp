// Built without cairo: no PDF output, and a message saying so.
#include "pdf/pdf_output.h"

namespace casepad {

namespace {
constexpr const char* LEFT_OUT = "PDF output was left out of this build";
}

SinkResult make_pdf_sink(std::unique_ptr<StreamSink>, const PrintRequest&, const Paper*) {
    return {nullptr, {.text = LEFT_OUT}};
}

// No PDF is made: any paper will do.
Check pdf_output_paper_known(std::string_view) { return true; }

Check pdf_output_available() { return {false, {.text = LEFT_OUT}}; }

}  // namespace casepad
