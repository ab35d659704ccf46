#include "printers/cups_job_follow.h"

#include <array>

#include "platform/text.h"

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

constexpr int JOB_PENDING = 3;
constexpr int JOB_PROCESSING = 5;
constexpr int JOB_STOPPED = 6;   // IPP_JSTATE_STOPPED
constexpr int JOB_CANCELED = 7;  // IPP_JSTATE_CANCELED
constexpr int JOB_ABORTED = 8;   // IPP_JSTATE_ABORTED
constexpr int JOB_COMPLETED = 9;

// job-state-reasons that say the job will not print as sent.
// clang-format off
constexpr std::array<std::string_view, 16> REFUSALS = {
    "aborted-by-system",         "compression-error",        "document-access-error",
    "document-format-error",     "document-permission-error", "document-security-error",
    "document-unprintable-error", "job-canceled-at-device",   "job-canceled-by-operator",
    "job-canceled-by-user",      "job-completed-with-errors", "job-data-insufficient",
    "printer-stopped",           "unsupported-compression",  "unsupported-document-format",
    "job-aborted-by-system"};

constexpr std::string_view PRINTER_STOPPED = "printer-stopped";
// The refusals a job in a paused queue may not hold either.
constexpr auto REFUSALS_BUT_STOPPED = [] {
    std::array<std::string_view, REFUSALS.size() - 1> out{};
    std::size_t at = 0;
    for (const std::string_view word : REFUSALS) {
        if (word != PRINTER_STOPPED) out[at++] = word;
    }
    return out;
}();

// What the scheduler puts in a job's printer message when a filter of the
// job exits with an error (the job's own state follows only seconds later),
// and what the IPP backend puts there when the printer refused the document
// (the job is then "completed" all the same).
constexpr std::string_view FILTER_FAILED = "Filter failed";
constexpr std::string_view DOCUMENT_REFUSED = "Unable to add document to print job";
// The backend has sent the whole document and the printer has taken it.
constexpr std::string_view WAITING_FOR_PRINTER = "cups-waiting-for-job-completed";

template <typename Words>
bool has_word(std::string_view list, const Words& words) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view word = trimmed(list.substr(0, comma), " ");
        for (const std::string_view wanted : words) {
            if (word == wanted) return true;
        }
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return false;
}

}  // namespace

CupsJobOutcome cups_job_outcome(const CupsJobReport& job) {
    if (job.state == JOB_STOPPED || job.state == JOB_CANCELED || job.state == JOB_ABORTED) {
        return CupsJobOutcome::failed;
    }
    // The queue was paused before the job: it waits for the queue, as lp's would.
    if (job.queue_stopped && job.state >= JOB_PENDING && job.state < JOB_PROCESSING && !has_word(job.reasons, REFUSALS_BUT_STOPPED)) {
        return CupsJobOutcome::waiting;
    }
    if (has_word(job.reasons, REFUSALS)) return CupsJobOutcome::failed;
    if (job.printer_message == FILTER_FAILED || job.printer_message.starts_with(DOCUMENT_REFUSED)) {
        return CupsJobOutcome::failed;
    }
    if (job.state == JOB_COMPLETED) return CupsJobOutcome::done;
    if (job.state == JOB_PROCESSING && has_word(job.printer_reasons, std::array{WAITING_FOR_PRINTER})) {
        return CupsJobOutcome::printing;
    }
    return CupsJobOutcome::going;
}

#if CASEPAD_HAVE_CUPS

namespace {

// Between two questions; short, so that a signal is seen at once.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(150);
constexpr auto NAP = std::chrono::milliseconds(25);
constexpr double QUESTION_SECONDS = 2.0;

const CupsLibrary& cups() { return *cups_library(); }

struct JobAnswer {
    enum { none, gone, known } kind = none;
    int state = 0;
    std::string reasons;
    std::string printer_message;
    std::string printer_reasons;
};
// clang-format on

JobAnswer ask_about_job(CupsConnection& http, int job_id) {
    static const char* const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message",
                                         "job-printer-state-reasons"};
    ipp_t* request = ipp_job_attributes_request(job_id, wanted);
    const Ipp response = http.request(request, "/", QUESTION_SECONDS);
    JobAnswer out;
    if (!response) return out;
    // A server that keeps no history of ended jobs no longer knows it.
    if (cups().ippGetStatusCode(response.get()) == IPP_STATUS_ERROR_NOT_FOUND) {
        out.kind = JobAnswer::gone;
        return out;
    }
    if (cups().ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return out;
    ipp_attribute_t* state = cups().ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    if (!state) return out;
    out.kind = JobAnswer::known;
    out.state = cups().ippGetInteger(state, 0);
    out.reasons = ipp_joined(cups().ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD));
    out.printer_message =
        ipp_joined(cups().ippFindAttribute(response.get(), "job-printer-state-message", IPP_TAG_TEXT));
    out.printer_reasons =
        ipp_joined(cups().ippFindAttribute(response.get(), "job-printer-state-reasons", IPP_TAG_KEYWORD));
    return out;
}

}  // namespace

bool cups_job_followed(CupsConnection& http, int job_id, double seconds, std::string* why, bool queue_stopped) {
    using Clock = std::chrono::steady_clock;
    const auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        if (pending_signal != 0) return true;
        const JobAnswer answer = ask_about_job(http, job_id);
        if (pending_signal != 0) return true;
        if (answer.kind == JobAnswer::gone) return true;
        // Its fate is not known, and nobody is left to tell it.
        if (answer.kind == JobAnswer::none) {
            if (why != nullptr) *why = "the CUPS server stopped answering";
            return false;
        }
        const CupsJobOutcome outcome = cups_job_outcome(
            {answer.state, answer.reasons, answer.printer_message, answer.printer_reasons, queue_stopped});
        if (outcome == CupsJobOutcome::failed) {
            if (why != nullptr) {
                *why = !answer.printer_message.empty() ? answer.printer_message
                       : !answer.reasons.empty()       ? answer.reasons
                                                       : "CUPS ended the job";
            }
            return false;
        }
        if (outcome != CupsJobOutcome::going) return true;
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
