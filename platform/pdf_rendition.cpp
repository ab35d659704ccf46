#include "platform/pdf_rendition.h"

#include "platform/machine_internal.h"

namespace casepad {

namespace {

constexpr const char* NO_RENDITION = "PDF output was left out of this build";

PdfRendition installed{};

std::string& notice() {
    static std::string text;
    return text;
}

}  // namespace

void set_pdf_rendition(const PdfRendition& rendition) { installed = rendition; }

void set_pdf_notice(std::string_view text) { notice() = text; }

const std::string& pdf_notice() { return notice(); }

bool pdf_available(const char** why) {
    if (installed.available != nullptr && installed.make != nullptr) return installed.available(why);
    if (why != nullptr) *why = NO_RENDITION;
    return false;
}

bool pdf_paper_known(std::string_view name, const char** why) {
    return installed.paper_known == nullptr || installed.paper_known(name, why);
}

std::unique_ptr<StreamSink> pdf_sink(std::unique_ptr<StreamSink> out, const PrintRequest& request, const Paper* paper,
                                     const char** why) {
    if (installed.make != nullptr) return installed.make(std::move(out), request, paper, why);
    if (why != nullptr) *why = NO_RENDITION;
    return nullptr;
}

}  // namespace casepad
