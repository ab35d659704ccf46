#include "printers/cups_job_follow.h"

#include <array>

#if CASEPAD_HAVE_CUPS
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "printers/cups_library.h"
#include "printers/cups_wait.h"
#include "platform/display.h"
#include "platform/signals.h"
#endif

namespace casepad {

namespace {

constexpr int JOB_STOPPED = 6;   // IPP_JSTATE_STOPPED
constexpr int JOB_CANCELED = 7;  // IPP_JSTATE_CANCELED
constexpr int JOB_ABORTED = 8;   // IPP_JSTATE_ABORTED
constexpr int JOB_COMPLETED = 9;

// job-state-reasons that say the job will not print as sent.
constexpr std::array<std::string_view, 16> REFUSALS = {
    "aborted-by-system",         "compression-error",        "document-access-error",
    "document-format-error",     "document-permission-error", "document-security-error",
    "document-unprintable-error", "job-canceled-at-device",   "job-canceled-by-operator",
    "job-canceled-by-user",      "job-completed-with-errors", "job-data-insufficient",
    "printer-stopped",           "unsupported-compression",  "unsupported-document-format",
    "job-aborted-by-system"};

bool has_refusal(std::string_view reasons) {
    while (!reasons.empty()) {
        const std::size_t comma = reasons.find(',');
        std::string_view word = reasons.substr(0, comma);
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        for (const std::string_view refusal : REFUSALS) {
            if (word == refusal) return true;
        }
        reasons = comma == std::string_view::npos ? std::string_view{} : reasons.substr(comma + 1);
    }
    return false;
}

}  // namespace

CupsJobOutcome cups_job_outcome(int job_state, std::string_view reasons) {
    if (job_state == JOB_STOPPED || job_state == JOB_CANCELED || job_state == JOB_ABORTED) {
        return CupsJobOutcome::failed;
    }
    if (has_refusal(reasons)) return CupsJobOutcome::failed;
    return job_state == JOB_COMPLETED ? CupsJobOutcome::done : CupsJobOutcome::going;
}

#if CASEPAD_HAVE_CUPS

namespace {

// Between two questions; short, so that a signal is seen at once.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(150);
constexpr auto NAP = std::chrono::milliseconds(25);
constexpr double QUESTION_SECONDS = 2.0;

const CupsLibrary& cups() { return *cups_library(); }

struct IppFree {
    void operator()(ipp_t* ipp) const { cups().ippDelete(ipp); }
};

struct JobAnswer {
    bool answered = false;
    int state = 0;
    std::string reasons;
};

JobAnswer ask_about_job(http_t* http, int job_id) {
    static const char* const wanted[] = {"job-state", "job-state-reasons"};
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job_id);
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    cups_wait_for(QUESTION_SECONDS);
    const std::unique_ptr<ipp_t, IppFree> response(cups().cupsDoRequest(http, request, "/"));
    JobAnswer out;
    if (!response || cups().ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return out;
    ipp_attribute_t* state = cups().ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    if (!state) return out;
    out.answered = true;
    out.state = cups().ippGetInteger(state, 0);
    if (ipp_attribute_t* reasons = cups().ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < cups().ippGetCount(reasons); ++i) {
            if (i > 0) out.reasons += ',';
            out.reasons += cups().ippGetString(reasons, i, nullptr);
        }
    }
    return out;
}

}  // namespace

bool cups_job_followed(http_t* http, int job_id, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        if (pending_signal != 0) return true;
        const JobAnswer answer = ask_about_job(http, job_id);
        if (!answer.answered) return true;
        const CupsJobOutcome outcome = cups_job_outcome(answer.state, answer.reasons);
        if (outcome != CupsJobOutcome::going) return outcome == CupsJobOutcome::done;
        const auto next = Clock::now() + POLL_INTERVAL;
        if (next >= until) return true;
        while (Clock::now() < next) {
            display_present_throttled();
            if (pending_signal != 0) return true;
            std::this_thread::sleep_for(NAP);
        }
    }
}

#endif

}  // namespace casepad
