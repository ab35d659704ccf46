#include "printers/cups_job_sink.h"

#if CASEPAD_HAVE_CUPS
#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/report_stream.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "printers/cups_job_follow.h"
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
    while (!said.empty() && (said.back() == '.' || said.back() == ' ')) said.remove_suffix(1);
    return std::string(said);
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

// Cancel-Job for `id`, written whole before any answer is awaited: libcups
// would first wait for the server's "100 Continue", so a server frozen
// meanwhile would never get the request; this way it lies in the socket and
// the server acts on it when it goes on, even after the program has ended.
ipp_status_t cancel_job(http_t* http, int id) {
    const CupsLibrary& lib = cups();
    char uri[HTTP_MAX_URI];
    lib.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
    const Ipp request(lib.ippNewRequest(IPP_OP_CANCEL_JOB));
    lib.ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    lib.ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, lib.cupsUser());
    lib.httpClearFields(http);
    lib.httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    lib.httpSetLength(http, lib.ippLength(request.get()));
    if (lib.httpPost(http, "/jobs") != 0) return IPP_STATUS_ERROR_INTERNAL;
    ipp_state_t state;
    while ((state = lib.ippWrite(http, request.get())) != IPP_STATE_DATA) {
        if (state == IPP_STATE_ERROR) return IPP_STATUS_ERROR_INTERNAL;
    }
    http_status_t status;
    while ((status = lib.httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
    }
    if (status != HTTP_STATUS_OK) {
        lib.httpFlush(http);
        return IPP_STATUS_ERROR_INTERNAL;
    }
    const Ipp response(lib.ippNew());
    while ((state = lib.ippRead(http, response.get())) != IPP_STATE_DATA) {
        if (state == IPP_STATE_ERROR) return IPP_STATUS_ERROR_INTERNAL;
    }
    return lib.ippGetStatusCode(response.get());
}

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

// One job, created with the first bytes and handed over at close, then
// followed until its fate is known.  Any failure before the hand-over, and a
// run that the program's exit cuts short, cancels it, so that the printer
// never gets half a report and nothing waits in the queue for good.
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
        handed_over_ = true;
        std::string why;
        if (!cups_job_followed(http_, job_id_, CUPS_FOLLOW_SECONDS, &why, request_.queue_stopped)) {
            if (pending_signal == 0) failure_ = without_full_stop(why);
            failed_ = true;
            return false;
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
        const int count = static_cast<int>(options.size());
        // Its number must come back even when a signal comes meanwhile, or
        // nobody could cancel it: no signal shuts the socket for this call.
        http_.watch(false);
        job_id_ = http_.within(cups_wait_for(CUPS_QUERY_SECONDS, false), [&](http_t* h) {
            return cups().cupsCreateJob(h, destination_.c_str(), CUPS_JOB_TITLE, count, options.data());
        });
        http_.watch(true);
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
        const bool reached = cancel();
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

    // The connection may be stuck in the middle of the document, so the
    // cancel goes over a fresh one, which a signal does not cut short (it
    // has its own short time then); a server that has gone gets it later.
    // True when the cancel reached the server.
    bool cancel() {
        http_ = CupsConnection();
        bool reached = false;
        if (job_id_ != 0) {
            const CupsWait wait = cups_wait_for(CUPS_QUERY_SECONDS, false);
            CupsConnection http = CupsConnection::open(wait, false);
            reached = http && (http.within(wait, [&](http_t* h) { return cancel_job(h, job_id_); }) == IPP_STATUS_OK ||
                               http.error() == 0);
            if (!reached) unfinished_jobs.push_back({destination_, job_id_});
        }
        job_id_ = 0;
        return reached;
    }

    CupsConnection http_;
    std::string destination_;
    CupsJobRequest request_;
    int job_id_ = 0;
    bool failed_ = false;
    bool handed_over_ = false;
    std::string failure_;  // why the job failed, in CUPS's words where it gave them
};

}  // namespace

void cups_cancel_unfinished_jobs(CupsConnection& http) {
    while (!unfinished_jobs.empty()) {
        const UnfinishedJob& job = unfinished_jobs.back();
        if (still_our_waiting_job(http, job.id)) {
            http.within(CUPS_QUERY_SECONDS, [&](http_t* h) { return cancel_job(h, job.id); });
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
