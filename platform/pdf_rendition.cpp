/*
 * Holds one table of function pointers and forwards PDF questions and sink making to it, answering
 * by itself where a pointer is null.
 */
#include "platform/pdf_rendition.h"

#include "platform/machine_internal.h"

namespace casepad {

namespace {

constexpr const char* NO_RENDITION = "PDF output was left out of this build";

PdfRendition installed{};

// Built at the first call, so even another file's static initializer finds a constructed string.
std::string& notice() {
    static std::string text;
    return text;
}

}  // namespace

void set_pdf_rendition(const PdfRendition& rendition) { installed = rendition; }

void set_pdf_notice(std::string_view text) { notice() = text; }

const std::string& pdf_notice() { return notice(); }

Check pdf_available() {
    // A probe without a maker counts as no rendition, since pdf_sink could not deliver.
    if (installed.available != nullptr && installed.make != nullptr) return installed.available();
    return {false, {.text = NO_RENDITION}};
}

Check pdf_paper_known(std::string_view name) {
    if (installed.paper_known == nullptr) return true;
    return installed.paper_known(name);
}

SinkResult pdf_sink(std::unique_ptr<StreamSink> out, const PrintRequest& request, const Paper* paper) {
    if (installed.make != nullptr) return installed.make(std::move(out), request, paper);
    return {nullptr, {.text = NO_RENDITION}};
}

}  // namespace casepad
