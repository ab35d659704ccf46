// The scheduler's answers about a job and a destination's media, at their
// bytes: cups_job_outcome and cups_paper on anything, and what must hold of
// what they answer.
//
// Input: four lines (the job's state as a decimal number, its
// job-state-reasons, job-printer-state-message and job-printer-state-reasons),
// then the rest: a media name up to a NUL byte and six 4-byte lengths
// (width, length, left, right, top, bottom; hundredths of a millimetre).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "printers/cups_job_follow.h"
#include "printers/cups_paper.h"

namespace {

using namespace casepad;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "\n*** cups_answer_fuzzer: %s\n", what);
    std::abort();
}

std::string_view next_line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

int next_int(std::string_view& rest) {
    std::int32_t value = 0;
    if (rest.size() >= sizeof value) {
        std::memcpy(&value, rest.data(), sizeof value);
        rest.remove_prefix(sizeof value);
    }
    return value;
}

void check_outcome(std::string_view& rest) {
    const std::string state_text(next_line(rest));
    const int state = std::atoi(state_text.c_str());
    const std::string_view reasons = next_line(rest);
    const std::string_view message = next_line(rest);
    const std::string_view printer_reasons = next_line(rest);
    const CupsJobOutcome outcome = cups_job_outcome({state, reasons, message, printer_reasons});
    // An ended job that is not completed has failed, whatever else it says.
    if ((state == 6 || state == 7 || state == 8) && outcome != CupsJobOutcome::failed) {
        finding("a stopped, canceled or aborted job not failed");
    }
    if (outcome == CupsJobOutcome::done && state != 9) finding("done without being completed");
    if (outcome == CupsJobOutcome::printing && state != 5) finding("printing without processing");
}

void check_paper(std::string_view rest) {
    const std::size_t nul = rest.find('\0');
    const std::string_view name = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view{} : rest.substr(nul + 1);
    CupsMediaSize size;
    size.name = name;
    size.width = next_int(rest);
    size.length = next_int(rest);
    size.left = next_int(rest);
    size.right = next_int(rest);
    size.top = next_int(rest);
    size.bottom = next_int(rest);
    const std::optional<Paper> paper = cups_paper(size);
    if (!paper) return;
    if (paper->name != name) finding("the paper lost its name");
    if (!(paper->width >= 72 && paper->height >= 72) || !std::isfinite(paper->width) || !std::isfinite(paper->height)) {
        finding("a sheet under an inch");
    }
    if (!paper->margins_known) return;
    if (paper->left < 0 || paper->right < 0 || paper->top < 0 || paper->bottom < 0) finding("a negative margin");
    if (paper->left + paper->right >= paper->width || paper->top + paper->bottom >= paper->height) {
        finding("margins that leave nothing to print on");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    check_outcome(rest);
    check_paper(rest);
    return 0;
}
