// lpoptions files at their bytes: the lines and their options, and the job's
// options made of them, with what must hold of what they give.
//
// Input: the text of an lpoptions file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/text.h"
#include "printers/cups_job_request.h"
#include "printers/lpoptions.h"

namespace {

using namespace casepad;

// Aborting makes the fuzzer record the current input as a crash.
[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "\n*** lpoptions_fuzzer: %s\n", what);
    std::abort();
}

// Every name once, none empty, each found as itself.
void check_options(const CupsOptions& options) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].name.empty()) finding("an option without a name");
        // Addresses are compared, not values: of two entries with one name the lookup can return
        // only one, so the other fails here even if both hold the same value.
        if (find_option(options, options[i].name) != &options[i].value) finding("a name given twice");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The whole text also goes in as one option list, so line ends reach this parser as they
    // stand.
    check_options(lpoptions_parse(text));
    const std::vector<LpoptionsLine> lines = lpoptions_lines(text);
    for (const LpoptionsLine& line : lines) {
        check_options(line.options);
        if (line.queue.empty()) finding("a line without a queue");
        if (line.queue.find('/') != std::string::npos) finding("a queue name holding its instance");
        // Several lines may name the same queue, so the merged list is checked again for names
        // given twice.
        const CupsOptions merged = lpoptions_for(lines, line.queue, line.instance);
        check_options(merged);
        for (const CupsJobForm form : {CupsJobForm::raw, CupsJobForm::pdf}) {
            const CupsOptions job = cups_job_options(merged, form, "iso_a4_210x297mm");
            check_options(job);
            const std::string* media = find_option(job, "media");
            if (media == nullptr || *media != "iso_a4_210x297mm") finding("the job's media lost");
            const std::string* scaling = find_option(job, "print-scaling");
            // This holds both ways: a pdf job must carry print-scaling=none, and a raw job must
            // not carry that value.
            if ((form == CupsJobForm::pdf) != (scaling != nullptr && *scaling == "none")) {
                finding("print-scaling not the program's own");
            }
            for (const CupsOption& option : job) {
                // print-scaling is let through because the pdf job carries it by design; its value
                // was judged just above.
                if (changes_notebook_size(option.name) && !same_ascii_word(option.name, "print-scaling")) {
                    finding("a saved option that changes the notebook's size reached the job");
                }
            }
        }
    }
    const std::string chosen = lpoptions_default(lines);
    // Lines without a default are accepted; only a default from no lines is an error.
    if (!chosen.empty() && lines.empty()) finding("a default without a line");
    return 0;
}
