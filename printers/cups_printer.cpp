#include "printers/cups_printer.h"

#if CASEPAD_HAVE_CUPS
#include <strings.h>
#include <sys/socket.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/pdf_rendition.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "printers/cups_job_follow.h"
#include "printers/cups_job_form.h"
#include "printers/cups_library.h"
#include "printers/cups_status.h"
#include "printers/cups_wait.h"
#endif

namespace casepad {

#if CASEPAD_HAVE_CUPS

namespace {

// Every wait on the scheduler is bounded, so that a server that has stopped
// answering never freezes the readiness dialogue or the print run; and it is
// made in short slices (cups_wait.h), so that it never holds up a signal.
constexpr double QUERY_SECONDS = 2.0;
// The job's data may wait longer: that is the spooler taking its time.
constexpr double JOB_SECONDS = 10.0;

constexpr const char* JOB_TITLE = "casepad notebook";

// Only reached through a port that has found the library.
const CupsLibrary& cups() { return *cups_library(); }

struct HttpClose {
    void operator()(http_t* http) const {
        cups_unwatch_connection(http);
        cups().httpClose(http);
    }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct DestsFree {
    void operator()(cups_dest_t* dest) const { cups().cupsFreeDests(1, dest); }
};
struct IppFree {
    void operator()(ipp_t* ipp) const { cups().ippDelete(ipp); }
};

// No password prompts: a server that wants one refuses the request instead of
// reading the terminal under the program's screen.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// The waits on the connection give up after `seconds` without an answer.
Connection connect_server(double seconds) {
    cups().cupsSetPasswordCB2(no_password, nullptr);
    cups_wait_for(seconds);
    Connection http(cups().httpConnect2(cups().cupsServer(), cups().ippPort(), nullptr, AF_UNSPEC,
                                        cups().cupsEncryption(), 1, cups_connect_msec(), cups_connect_cancel()));
    if (http) {
        cups().httpSetTimeout(http.get(), CUPS_WAIT_SLICE_SECONDS, cups_keep_waiting, nullptr);
        cups_watch_connection(http.get());
    }
    return http;
}

struct Destination {
    std::string name;
    int state = 0;
    bool accepting = false;
    std::string reasons;
};

// The user's default destination with its state, as lp would choose it; or
// the destination of that name (an instance after a slash, as lp -d takes it).
std::optional<Destination> default_destination(http_t* http, const char* name = nullptr) {
    std::string queue;
    const char* instance = nullptr;
    if (name != nullptr) {
        queue = name;
        const std::size_t slash = queue.find('/');
        if (slash != std::string::npos) {
            queue[slash] = '\0';
            instance = queue.c_str() + slash + 1;
        }
    }
    cups_wait_for(QUERY_SECONDS);
    const std::unique_ptr<cups_dest_t, DestsFree> dest(
        cups().cupsGetNamedDest(http, name != nullptr ? queue.c_str() : nullptr, instance));
    if (!dest) return std::nullopt;
    Destination out;
    out.name = dest->name;
    const char* state = cups().cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* accepting = cups().cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* reasons = cups().cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
    out.state = state ? std::atoi(state) : 0;
    out.accepting = accepting && std::string_view(accepting) == "true";
    out.reasons = reasons ? reasons : "";
    return out;
}

// The server's destinations, in the order it lists them.
std::vector<Destination> server_destinations(http_t* http) {
    static const char* const wanted[] = {"printer-name", "printer-state", "printer-is-accepting-jobs",
                                         "printer-state-reasons"};
    cups_wait_for(QUERY_SECONDS);
    ipp_t* request = cups().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    const std::unique_ptr<ipp_t, IppFree> response(cups().cupsDoRequest(http, request, "/"));

    std::vector<Destination> out;
    if (!response || cups().ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return out;
    Destination current;
    const auto finish = [&] {
        if (!current.name.empty()) out.push_back(current);
        current = Destination{};
    };
    for (ipp_attribute_t* attr = cups().ippFirstAttribute(response.get()); attr;
         attr = cups().ippNextAttribute(response.get())) {
        const char* name = cups().ippGetName(attr);
        if (cups().ippGetGroupTag(attr) != IPP_TAG_PRINTER || !name) {
            finish();
            continue;
        }
        const std::string_view key = name;
        if (key == "printer-name") {
            current.name = cups().ippGetString(attr, 0, nullptr);
        } else if (key == "printer-state") {
            current.state = cups().ippGetInteger(attr, 0);
        } else if (key == "printer-is-accepting-jobs") {
            current.accepting = cups().ippGetBoolean(attr, 0) != 0;
        } else if (key == "printer-state-reasons") {
            for (int i = 0; i < cups().ippGetCount(attr); ++i) {
                if (i > 0) current.reasons += ',';
                current.reasons += cups().ippGetString(attr, i, nullptr);
            }
        }
    }
    finish();
    return out;
}

// Jobs of failed runs whose cancel did not reach the server.  They hold no
// document, so they cannot print, but they would wait in the queue for good.
struct UnfinishedJob {
    std::string destination;
    int id = 0;
};
std::vector<UnfinishedJob> unfinished_jobs;

// Only a job that is still our empty one: after a restart from an empty
// spool the number may belong to someone else's job.
bool still_our_waiting_job(http_t* http, int id) {
    static const char* const wanted[] = {"job-state", "job-name", "job-originating-user-name"};
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
    cups_wait_for(QUERY_SECONDS);
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    const std::unique_ptr<ipp_t, IppFree> response(cups().cupsDoRequest(http, request, "/"));
    if (!response) return false;
    ipp_attribute_t* state = cups().ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    ipp_attribute_t* name = cups().ippFindAttribute(response.get(), "job-name", IPP_TAG_NAME);
    ipp_attribute_t* user = cups().ippFindAttribute(response.get(), "job-originating-user-name", IPP_TAG_NAME);
    if (!state || !name || !user) return false;
    const int value = cups().ippGetInteger(state, 0);
    return value < IPP_JSTATE_PROCESSING &&  // pending or held
           std::string_view(cups().ippGetString(name, 0, nullptr)) == JOB_TITLE &&
           std::string_view(cups().ippGetString(user, 0, nullptr)) == cups().cupsUser();
}

void cancel_unfinished_jobs(http_t* http) {
    while (!unfinished_jobs.empty()) {
        const UnfinishedJob& job = unfinished_jobs.back();
        if (still_our_waiting_job(http, job.id)) {
            cups_wait_for(QUERY_SECONDS);
            cups().cupsCancelJob2(http, job.destination.c_str(), job.id, 0);
        }
        if (cups().httpError(http) != 0) return;  // the server went again: keep it for next time
        unfinished_jobs.pop_back();
    }
}

// Printer 0 is the default destination, printer 1 the first other one; a
// port with a name of its own has that destination.
std::optional<Destination> port_destination(http_t* http, int printer, const std::string& name) {
    if (!name.empty()) return default_destination(http, name.c_str());
    std::optional<Destination> default_dest = default_destination(http);
    if (printer == 0) return default_dest;
    // No default is an answer; a server that failed to answer gets no second wait.
    if (!default_dest && cups().httpError(http) != 0) return std::nullopt;
    for (Destination& dest : server_destinations(http)) {
        if (!default_dest || strcasecmp(dest.name.c_str(), default_dest->name.c_str()) != 0) {
            return std::move(dest);
        }
    }
    return std::nullopt;
}

// What decides a destination's job form: its model and type as the scheduler
// gives them, and the user's own option for it from lpoptions.
CupsJobForm destination_form(http_t* http, const std::string& name) {
    cups_wait_for(QUERY_SECONDS);
    const std::unique_ptr<cups_dest_t, DestsFree> dest(cups().cupsGetNamedDest(http, name.c_str(), nullptr));
    CupsQueueFacts facts;
    const char* environment = std::getenv(CUPS_FORMAT_ENVIRONMENT);
    facts.environment = environment ? environment : "";
    if (dest) {
        const char* model = cups().cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
        const char* type = cups().cupsGetOption("printer-type", dest->num_options, dest->options);
        const char* option = cups().cupsGetOption(CUPS_FORMAT_OPTION, dest->num_options, dest->options);
        facts.make_and_model = model ? model : "";
        facts.printer_type = type ? std::atoi(type) : 0;
        facts.option = option ? option : "";
    }
    return cups_job_form(facts);
}

// One job, created with the first bytes and handed over at close, then
// followed for a few seconds.  Any failure before the hand-over cancels it,
// so that the printer never gets half a report.
class CupsJobSink final : public StreamSink {
public:
    CupsJobSink(Connection http, std::string destination, CupsJobForm form)
        : http_(std::move(http)), destination_(std::move(destination)), form_(form) {}
    CupsJobSink(const CupsJobSink&) = delete;
    CupsJobSink& operator=(const CupsJobSink&) = delete;
    ~CupsJobSink() override {
        if (job_id_ != 0 && !handed_over_) cancel();
    }

    bool write(const std::uint8_t* data, std::size_t n) override {
        if (failed_) return false;
        if (n == 0) return true;
        // The server may take its time: show the screen.  A signal only cuts
        // a wait short; the stream ends the program once this write is over,
        // and the exit hands the job over with what it has.
        display_present_throttled();
        cups_wait_for(JOB_SECONDS);
        if (job_id_ == 0 && !start_job()) return fail();
        cups_wait_for(JOB_SECONDS);
        if (cups().cupsWriteRequestData(http_.get(), reinterpret_cast<const char*>(data), n) != HTTP_STATUS_CONTINUE) {
            return fail();
        }
        return true;
    }

    bool close() override {
        if (failed_) return false;
        if (job_id_ == 0 || handed_over_) return true;  // nothing was written, so there is no job
        cups_wait_for(JOB_SECONDS);
        if (cups().cupsFinishDocument(http_.get(), destination_.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) return fail();
        handed_over_ = true;
        // On the way out nobody is left to tell.
        if (program_exiting()) return true;
        if (!cups_job_followed(http_.get(), job_id_, CUPS_FOLLOW_SECONDS)) {
            failed_ = true;
            return false;
        }
        return true;
    }

    // A failed job is cancelled: the printer gets none of it.
    bool discards_on_failure() const override { return true; }

private:
    bool start_job() {
        job_id_ = cups().cupsCreateJob(http_.get(), destination_.c_str(), JOB_TITLE, 0, nullptr);
        if (job_id_ == 0) return false;
        const char* format = form_ == CupsJobForm::pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
        cups_wait_for(JOB_SECONDS);
        return cups().cupsStartDocument(http_.get(), destination_.c_str(), job_id_, JOB_TITLE, format, 1) ==
               HTTP_STATUS_CONTINUE;
    }

    bool fail() {
        failed_ = true;
        cancel();
        return false;
    }

    // The connection may be stuck in the middle of the document, so the
    // cancel goes over a fresh one; a server that has gone gets it later.
    void cancel() {
        http_.reset();
        if (job_id_ != 0) {
            const Connection http = connect_server(QUERY_SECONDS);
            if (!http || (cups().cupsCancelJob2(http.get(), destination_.c_str(), job_id_, 0) != IPP_STATUS_OK &&
                          cups().httpError(http.get()) != 0)) {
                unfinished_jobs.push_back({destination_, job_id_});
            }
        }
        job_id_ = 0;
    }

    Connection http_;
    std::string destination_;
    CupsJobForm form_;
    int job_id_ = 0;
    bool failed_ = false;
    bool handed_over_ = false;
};

class CupsPort final : public PrinterPort {
public:
    explicit CupsPort(int printer, std::string name = {}) : printer_(printer), name_(std::move(name)) {}

    // Without libcups there is no server to ask: no printer.  A signal that
    // cut a wait short ends the program once the answer is in.
    std::uint8_t status() override {
        const std::uint8_t status = query_status();
        service_pending_signal();
        return status;
    }

    std::unique_ptr<StreamSink> open(const PrintRequest& request) override {
        std::unique_ptr<StreamSink> sink = open_job(request);
        service_pending_signal();
        return sink;
    }

private:
    std::uint8_t query_status() {
        if (!cups_library()) return cups_status_byte({});
        const Connection http = connect_server(QUERY_SECONDS);
        if (!http) return cups_status_byte({});
        cancel_unfinished_jobs(http.get());
        const std::optional<Destination> dest = port_destination(http.get(), printer_, name_);
        if (!dest) return cups_status_byte({});
        return cups_status_byte({true, dest->state, dest->accepting, dest->reasons});
    }

    std::unique_ptr<StreamSink> open_job(const PrintRequest& request) {
        if (!cups_library()) return nullptr;
        Connection http = connect_server(QUERY_SECONDS);
        if (!http) return nullptr;
        cancel_unfinished_jobs(http.get());
        std::optional<Destination> dest = port_destination(http.get(), printer_, name_);
        if (!dest) return nullptr;
        CupsJobForm form = destination_form(http.get(), dest->name);
        // Without PDF output here the queue gets the bytes, which a queue
        // with a driver may still take; the follow-up tells when not.
        if (form == CupsJobForm::pdf && !pdf_available(nullptr)) form = CupsJobForm::raw;
        auto job = std::make_unique<CupsJobSink>(std::move(http), std::move(dest->name), form);
        if (form == CupsJobForm::raw) return job;
        return pdf_sink(std::move(job), request, nullptr, nullptr);
    }

    int printer_;
    std::string name_;
};

}  // namespace

PrinterPort* cups_printer_port(int printer) {
    static CupsPort ports[2] = {CupsPort(0), CupsPort(1)};
    if (printer < 0 || printer > 1) return nullptr;
    return &ports[printer];
}

PrinterPort* cups_named_printer_port(std::string_view name) {
    static std::unique_ptr<CupsPort> port;
    if (name.empty()) return nullptr;
    port = std::make_unique<CupsPort>(0, std::string(name));
    return port.get();
}

#else

PrinterPort* cups_printer_port(int /*printer*/) { return nullptr; }
PrinterPort* cups_named_printer_port(std::string_view /*name*/) { return nullptr; }

#endif

}  // namespace casepad
