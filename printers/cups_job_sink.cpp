#include "printers/cups_job_sink.h"

#if CASEPAD_HAVE_CUPS
#include <array>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/report_stream.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/text.h"
#include "printers/cups_job_follow.h"
#include "printers/cups_job_operations.h"
#include "printers/cups_library.h"

namespace casepad {

namespace {

// Starting and ending the document may wait longer than a query: that is
// the spooler taking its time.  (Its data has a stall deadline instead.)
constexpr double JOB_SECONDS = 10.0;

constexpr const char* CUPS_SERVER_GONE = "the CUPS server stopped answering";
constexpr const char* CUPS_SERVER_CLOSED = "the CUPS server broke off the job";

// CUPS ends some messages with a full stop; the user's line goes on after it.
std::string without_full_stop(std::string_view said) {
    return std::string(trimmed_end(said, ". "));
}

// Only reached through code that has found the library.
const CupsLibrary& cups() { return *cups_library(); }

// Jobs of failed runs whose cancel did not reach the server.  They hold no
// document, so they cannot print, but they would wait in the queue for good.
struct UnfinishedJob {
    std::string destination;
    int id = 0;
};
std::vector<UnfinishedJob> unfinished_jobs;

// Only a job that is still our empty one: after a restart from an empty
// spool the number may belong to someone else's job.
bool still_our_waiting_job(CupsConnection& http, int id) {
    static const char* const wanted[] = {"job-state", "job-name", "job-originating-user-name"};
    ipp_t* request = ipp_job_attributes_request(id, wanted);
    const Ipp response = http.request(request, "/", CUPS_QUERY_SECONDS);
    if (!response) return false;
    ipp_attribute_t* state = cups().ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    ipp_attribute_t* name = cups().ippFindAttribute(response.get(), "job-name", IPP_TAG_NAME);
    ipp_attribute_t* user = cups().ippFindAttribute(response.get(), "job-originating-user-name", IPP_TAG_NAME);
    if (!state || !name || !user) return false;
    const int value = cups().ippGetInteger(state, 0);
    return value < IPP_JSTATE_PROCESSING &&  // pending or held
           std::string_view(cups().ippGetString(name, 0, nullptr)) == CUPS_JOB_TITLE &&
           std::string_view(cups().ippGetString(user, 0, nullptr)) == cups().cupsUser();
}

// One job, created held with the first bytes and released at close, then
// followed until its fate is known.  Any failure, a signal before the job
// has completed, and a run that the program's exit cuts short cancel it.
class CupsJobSink final : public StreamSink {
public:
    CupsJobSink(CupsConnection http, CupsJobRequest request)
        : http_(std::move(http)), destination_(request.destination), request_(std::move(request)) {}
    CupsJobSink(const CupsJobSink&) = delete;
    CupsJobSink& operator=(const CupsJobSink&) = delete;
    ~CupsJobSink() override {
        if (job_id_ != 0 && !handed_over_) cancel();
    }

    Check write(const std::uint8_t* data, std::size_t n) override {
        if (failed_) return false;
        if (n == 0) return true;
        // The exit closes the stream of a run it cut short: that job goes.
        if (program_exiting()) return fail();
        // The server may take its time: show the screen.  A signal only cuts
        // a wait short; the stream ends the program once this write is over
        // (the exit then cancels the job), never from inside it.
        display_present_throttled();
        if (job_id_ == 0 && !start_job()) return fail_with_cups_reason();
        const http_status_t status = http_.write_document(reinterpret_cast<const char*>(data), n);
        if (status != HTTP_STATUS_CONTINUE) {
            if (pending_signal != 0 || program_exiting()) return fail();
            // A server that refused the data and closed may have said why
            // before the write failed: its status line is still to be read.
            const http_status_t refusal =
                status >= HTTP_STATUS_BAD_REQUEST
                    ? status
                    : http_.within(CUPS_QUERY_SECONDS, [&](http_t* h) { return cups().httpUpdate(h); });
            // A refusal in HTTP's words (a request too large), else as CUPS says.
            if (refusal >= HTTP_STATUS_BAD_REQUEST) {
                failure_ = cups().httpStatus(refusal);
                return fail();
            }
            return fail_with_cups_reason();
        }
        return true;
    }

    Check close() override {
        if (failed_) return false;
        if (job_id_ == 0 || handed_over_) return true;  // nothing was written, so there is no job
        if (program_exiting()) return fail();
        std::string said;
        if (http_.finish_document(JOB_SECONDS, said) > IPP_STATUS_OK_EVENTS_COMPLETE) {
            fail_with_cups_reason();
            // The server's answer, where one came, says why.
            if (!said.empty() && pending_signal == 0 && !program_exiting()) failure_ = without_full_stop(said);
            return false;
        }
        // Until its release a job prints nothing, whatever became of its document.
        if (pending_signal != 0) return fail();
        if (!release()) return fail_with_cups_reason();
        handed_over_ = true;
        std::string why;
        const bool followed = cups_job_followed(http_, job_id_, CUPS_FOLLOW_SECONDS, &why, request_.queue_stopped);
        if (pending_signal != 0) return stop_for_signal();
        if (!followed) {
            // The user is told it failed: it must not print later (a queue
            // that its printer's fault stopped keeps the job pending).
            failure_ = without_full_stop(why);
            return fail();
        }
        return true;
    }

    // A failed job is cancelled: the printer gets none of it.
    bool discards_on_failure() const override { return true; }

    OutputKept kept(std::uint64_t taken) const override {
        OutputKept kept = StreamSink::kept(taken);
        kept.why.text = failure_;
        if (handed_over_ && !failed_ && request_.queue_stopped) {
            kept.notice = "the job waits until " + destination_ + " is resumed";
        }
        return kept;
    }

private:
    bool start_job() {
        // The request's options as libcups takes them: views of its strings.
        std::vector<cups_option_t> options;
        for (CupsOption& option : request_.options) options.push_back({option.name.data(), option.value.data()});
        // Its number must come back even when a signal comes meanwhile, or
        // nobody could cancel it: no signal shuts the socket for this call.
        http_.watch(false);
        const CreatedJob job =
            cups_create_job(http_, cups_wait_for(CUPS_QUERY_SECONDS, false), destination_, CUPS_JOB_TITLE, options);
        http_.watch(true);
        job_id_ = job.id;
        held_ = job.held;
        if (job_id_ == 0) {
            note_cups_reason();
            return false;
        }
        const char* format = request_.form == CupsJobForm::pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
        if (http_.within(JOB_SECONDS, [&](http_t* h) {
                return cups().cupsStartDocument(h, destination_.c_str(), job_id_, CUPS_JOB_TITLE, format, 1);
            }) != HTTP_STATUS_CONTINUE) {
            note_cups_reason();
            return false;
        }
        return true;
    }

    // What CUPS said of the last call, for the user: its own message, or
    // that the server went (the connection's error, not the descriptor's).
    void note_cups_reason() {
        if (pending_signal != 0 || program_exiting()) return;
        const char* said = cups().cupsLastErrorString();
        // libcups's own failures of the connection come as an internal error
        // worded as errno ("Broken pipe"): the server's side of it counts.
        if (http_.error() != 0 || cups().cupsLastError() == IPP_STATUS_ERROR_INTERNAL) {
            failure_ = CUPS_SERVER_GONE;
        } else if (said != nullptr && *said != '\0') {
            failure_ = without_full_stop(said);
        }
    }

    bool fail_with_cups_reason() {
        note_cups_reason();
        failed_ = true;
        const bool reached = cancel() != Cancelled::unreached;
        if (pending_signal != 0 || program_exiting()) return false;
        // CUPS said nothing, or the connection broke: a fresh one that
        // reached the server shows it closed this one rather than going.
        if (failure_.empty() || failure_ == CUPS_SERVER_GONE) {
            failure_ = reached ? CUPS_SERVER_CLOSED : CUPS_SERVER_GONE;
        }
        return false;
    }

    bool fail() {
        failed_ = true;
        cancel();
        return false;
    }

    // The document is whole: the held job may print.  The answer must come
    // back even when a signal comes meanwhile, so that the job is known to
    // be released and is cancelled then.
    bool release() {
        if (!held_) return true;
        http_.watch(false);
        const ipp_status_t status = cups_release_job(http_, cups_wait_for(CUPS_QUERY_SECONDS, false), job_id_);
        http_.watch(true);
        // Without an answer it may have been released.
        held_ = status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_INTERNAL;
        return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
    }

    // A signal once the job may print: it is cancelled, unless it had
    // finished, when the run is whole and its end no break.
    bool stop_for_signal() {
        failed_ = true;
        const std::string job = job_name();
        if (cancel() != Cancelled::finished) return false;
        add_exit_note("casepad: job " + job + " had already finished\n");
        settle_pending_signal(0);
        failed_ = false;
        return true;
    }

    // The job as lpstat and cancel name it.
    std::string job_name() const { return destination_ + "-" + std::to_string(job_id_); }

    enum class Cancelled { none, cancelled, finished, unreached };

    // The connection may be stuck in the middle of the document, so the
    // cancel goes over a fresh one, which a signal does not cut short (it
    // has its own short time then).  A server that has gone gets it later,
    // or, when the program is on its way out, the user is told.
    Cancelled cancel() {
        http_ = CupsConnection();
        if (job_id_ == 0) return Cancelled::none;
        const std::string job = job_name();
        const int id = std::exchange(job_id_, 0);
        const CupsWait wait = cups_wait_for(CUPS_QUERY_SECONDS, false);
        CupsConnection http = CupsConnection::open(wait, false);
        const ipp_status_t status =
            http ? http.within(wait, [&](http_t* h) { return cups_cancel_job(h, id); }) : IPP_STATUS_ERROR_INTERNAL;
        if (status == IPP_STATUS_OK) return Cancelled::cancelled;
        if (!http || http.error() != 0) {
            unfinished_jobs.push_back({destination_, id});
            if (pending_signal != 0 || program_exiting()) {
                add_exit_note("casepad: could not cancel job " + job + ": the CUPS server did not answer; " +
                              (held_ ? "it is held and will not print\n" : "it may still print\n"));
            }
            return Cancelled::unreached;
        }
        // The scheduler refuses to cancel a job that has ended.
        if (status == IPP_STATUS_ERROR_NOT_POSSIBLE && cups_job_state(http, wait, id) == IPP_JSTATE_COMPLETED) {
            return Cancelled::finished;
        }
        return Cancelled::cancelled;
    }

    CupsConnection http_;
    std::string destination_;
    CupsJobRequest request_;
    int job_id_ = 0;
    bool held_ = false;  // created held, and not yet released
    bool failed_ = false;
    bool handed_over_ = false;
    std::string failure_;  // why the job failed, in CUPS's words where it gave them
};

}  // namespace

void cups_cancel_unfinished_jobs(CupsConnection& http) {
    while (!unfinished_jobs.empty()) {
        const UnfinishedJob& job = unfinished_jobs.back();
        if (still_our_waiting_job(http, job.id)) {
            http.within(CUPS_QUERY_SECONDS, [&](http_t* h) { return cups_cancel_job(h, job.id); });
        }
        if (http.error() != 0) return;  // the server went again: keep it for next time
        unfinished_jobs.pop_back();
    }
}

std::unique_ptr<StreamSink> cups_job_sink(CupsConnection http, CupsJobRequest request) {
    return std::make_unique<CupsJobSink>(std::move(http), std::move(request));
}

}  // namespace casepad

#endif
