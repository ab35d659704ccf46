#include "printers/cups_printer.h"

#if CASEPAD_HAVE_CUPS
#include <strings.h>

#include <array>
#include <cctype>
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
#include "printers/cups_connection.h"
#include "printers/cups_job_follow.h"
#include "printers/cups_job_form.h"
#include "printers/cups_library.h"
#include "printers/cups_paper.h"
#include "printers/cups_status.h"
#include "printers/cups_wait.h"
#endif

namespace casepad {

#if CASEPAD_HAVE_CUPS

namespace {

// Every wait on the scheduler is bounded, so that a server that has stopped
// answering never freezes the readiness dialogue or the print run; and it is
// made in short slices (cups_wait.h), so that it never holds up a signal.
// Each call is given its time (cups_connection.h).
constexpr double QUERY_SECONDS = 2.0;
// The job's data may wait longer: that is the spooler taking its time.
constexpr double JOB_SECONDS = 10.0;

constexpr const char* JOB_TITLE = "casepad notebook";

// Only reached through a port that has found the library.
const CupsLibrary& cups() { return *cups_library(); }

struct DestsFree {
    void operator()(cups_dest_t* dest) const { cups().cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestsFree>;
struct IppFree {
    void operator()(ipp_t* ipp) const { cups().ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;
struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { cups().cupsFreeDestInfo(info); }
};

CupsConnection connect_server(double seconds) { return CupsConnection::open(cups_wait_for(seconds)); }

struct Destination {
    std::string name;
    int state = 0;
    bool accepting = false;
    std::string reasons;
};

// The destination of that name (an instance after a slash, as lp -d takes
// it), or the user's default destination as lp would choose it.
Dest named_dest(CupsConnection& http, const char* name) {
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
    return Dest(http.within(QUERY_SECONDS, [&](http_t* h) {
        return cups().cupsGetNamedDest(h, name != nullptr ? queue.c_str() : nullptr, instance);
    }));
}

const char* dest_option(const cups_dest_t& dest, const char* name) {
    return cups().cupsGetOption(name, dest.num_options, dest.options);
}

std::optional<Destination> default_destination(CupsConnection& http, const char* name = nullptr) {
    const Dest dest = named_dest(http, name);
    if (!dest) return std::nullopt;
    Destination out;
    out.name = dest->name;
    const char* state = dest_option(*dest, "printer-state");
    const char* accepting = dest_option(*dest, "printer-is-accepting-jobs");
    const char* reasons = dest_option(*dest, "printer-state-reasons");
    out.state = state ? std::atoi(state) : 0;
    out.accepting = accepting && std::string_view(accepting) == "true";
    out.reasons = reasons ? reasons : "";
    return out;
}

// One attribute's values, comma separated.
std::string joined(ipp_attribute_t* attr) {
    std::string out;
    for (int i = 0; attr != nullptr && i < cups().ippGetCount(attr); ++i) {
        if (i > 0) out += ',';
        const char* word = cups().ippGetString(attr, i, nullptr);
        out += word ? word : "";
    }
    return out;
}

// The server's destinations, in the order it lists them.
std::vector<Destination> server_destinations(CupsConnection& http) {
    static const char* const wanted[] = {"printer-name", "printer-state", "printer-is-accepting-jobs",
                                         "printer-state-reasons"};
    ipp_t* request = cups().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    const Ipp response(http.within(QUERY_SECONDS, [&](http_t* h) { return cups().cupsDoRequest(h, request, "/"); }));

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
            current.reasons = joined(attr);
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
bool still_our_waiting_job(CupsConnection& http, int id) {
    static const char* const wanted[] = {"job-state", "job-name", "job-originating-user-name"};
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    const Ipp response(http.within(QUERY_SECONDS, [&](http_t* h) { return cups().cupsDoRequest(h, request, "/"); }));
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

void cancel_unfinished_jobs(CupsConnection& http) {
    while (!unfinished_jobs.empty()) {
        const UnfinishedJob& job = unfinished_jobs.back();
        if (still_our_waiting_job(http, job.id)) {
            http.within(QUERY_SECONDS,
                        [&](http_t* h) { return cups().cupsCancelJob2(h, job.destination.c_str(), job.id, 0); });
        }
        if (http.error() != 0) return;  // the server went again: keep it for next time
        unfinished_jobs.pop_back();
    }
}

// Printer 0 is the default destination, printer 1 the first other one; a
// port with a name of its own has that destination.
std::optional<Destination> port_destination(CupsConnection& http, int printer, const std::string& name) {
    if (!name.empty()) return default_destination(http, name.c_str());
    std::optional<Destination> default_dest = default_destination(http);
    if (printer == 0) return default_dest;
    // No default is an answer; a server that failed to answer gets no second wait.
    if (!default_dest && http.error() != 0) return std::nullopt;
    for (Destination& dest : server_destinations(http)) {
        if (!default_dest || strcasecmp(dest.name.c_str(), default_dest->name.c_str()) != 0) {
            return std::move(dest);
        }
    }
    return std::nullopt;
}

// The member queues of a class, as the scheduler lists them.
std::vector<std::string> class_members(CupsConnection& http, const std::string& name) {
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/classes/%s",
                            name.c_str());
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "member-names");
    const Ipp response(http.within(QUERY_SECONDS, [&](http_t* h) { return cups().cupsDoRequest(h, request, "/"); }));
    std::vector<std::string> out;
    if (!response) return out;
    ipp_attribute_t* members = cups().ippFindAttribute(response.get(), "member-names", IPP_TAG_NAME);
    for (int i = 0; members != nullptr && i < cups().ippGetCount(members); ++i) {
        if (const char* member = cups().ippGetString(members, i, nullptr)) out.emplace_back(member);
    }
    return out;
}

// What the scheduler and the user's options say of one queue.
struct QueueFacts {
    std::string model;
    int type = 0;
    std::string option;
};

std::optional<QueueFacts> queue_facts(CupsConnection& http, const std::string& name) {
    const Dest dest = named_dest(http, name.c_str());
    if (!dest) return std::nullopt;
    const char* model = dest_option(*dest, "printer-make-and-model");
    const char* type = dest_option(*dest, "printer-type");
    const char* option = dest_option(*dest, CUPS_FORMAT_OPTION);
    return QueueFacts{model ? model : "", type ? std::atoi(type) : 0, option ? option : ""};
}

// What decides a destination's job form: its model and type as the scheduler
// gives them, a class's members, and the user's own option from lpoptions.
CupsJobForm destination_form(CupsConnection& http, const std::string& name) {
    CupsQueueFacts facts;
    const char* environment = std::getenv(CUPS_FORMAT_ENVIRONMENT);
    facts.environment = environment ? environment : "";
    const std::optional<QueueFacts> queue = queue_facts(http, name);
    if (queue) {
        facts.make_and_model = queue->model;
        facts.printer_type = queue->type;
        facts.option = queue->option;
        if (cups_is_class(queue->type)) {
            facts.members_take_raw = true;
            for (const std::string& member : class_members(http, name)) {
                const std::optional<QueueFacts> of_member = queue_facts(http, member);
                if (!of_member ||
                    cups_job_form({of_member->model, of_member->type, of_member->option, {}}) != CupsJobForm::raw) {
                    facts.members_take_raw = false;
                    break;
                }
            }
        }
    }
    return cups_job_form(facts);
}

int member_integer(ipp_t* collection, const char* name) {
    ipp_attribute_t* attr = cups().ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attr ? cups().ippGetInteger(attr, 0) : -1;
}

// The destination's default paper with the margins it cannot print, as CUPS
// reports it: media-col-default (for a queue with a PPD, its default page
// size and imageable area), named by media-default.  libcups's own
// cupsGetDestMediaDefault answers with the loaded or the locale's paper
// instead, which is not the queue's default.  Nothing when the destination
// reports no sheet that the notebook can be laid out on.
std::optional<Paper> destination_paper(CupsConnection& http, const std::string& name) {
    const Dest dest = named_dest(http, name.c_str());
    if (!dest) return std::nullopt;
    const std::unique_ptr<cups_dinfo_t, DestInfoFree> info(
        http.within(QUERY_SECONDS, [&](http_t* h) { return cups().cupsCopyDestInfo(h, dest.get()); }));
    if (!info) return std::nullopt;
    CupsMediaSize size;
    std::string media;
    http.within(QUERY_SECONDS, [&](http_t* h) {
        if (ipp_attribute_t* attr = cups().cupsFindDestDefault(h, dest.get(), info.get(), "media")) {
            const char* value = cups().ippGetString(attr, 0, nullptr);
            media = value ? value : "";
        }
        ipp_attribute_t* attr = cups().cupsFindDestDefault(h, dest.get(), info.get(), "media-col");
        ipp_t* col = attr ? cups().ippGetCollection(attr, 0) : nullptr;
        if (col == nullptr) return;
        if (media.empty()) {
            ipp_attribute_t* size_name = cups().ippFindAttribute(col, "media-size-name", IPP_TAG_ZERO);
            const char* value = size_name ? cups().ippGetString(size_name, 0, nullptr) : nullptr;
            media = value ? value : "";
        }
        ipp_attribute_t* dimensions = cups().ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
        ipp_t* sheet = dimensions ? cups().ippGetCollection(dimensions, 0) : nullptr;
        if (sheet == nullptr) return;
        size.width = member_integer(sheet, "x-dimension");
        size.length = member_integer(sheet, "y-dimension");
        size.left = member_integer(col, "media-left-margin");
        size.right = member_integer(col, "media-right-margin");
        size.top = member_integer(col, "media-top-margin");
        size.bottom = member_integer(col, "media-bottom-margin");
    });
    size.name = media;
    return cups_paper(size);
}

// The PWG name of a paper the user named as libpaper does ("a4", "letter",
// "Legal") for the job's media: CUPS's own names for those are "iso-a4" and
// "na-letter" (ISO before the others, as libpaper's b5 is ISO's), or the PPD
// name ("A4", "Letter").  The name itself where CUPS knows none of them.
std::string media_name(const std::string& paper) {
    std::string name = paper;
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* prefix : {"iso-", "na-", ""}) {
        if (const pwg_media_t* media = cups().pwgMediaForLegacy((prefix + name).c_str()); media && media->pwg) {
            return media->pwg;
        }
    }
    std::string ppd = name;
    if (!ppd.empty()) ppd[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(ppd[0])));
    const pwg_media_t* media = cups().pwgMediaForPPD(ppd.c_str());
    return media != nullptr && media->pwg != nullptr ? media->pwg : name;
}

// One job, created with the first bytes and handed over at close, then
// followed until its fate is known.  Any failure before the hand-over, and a
// run that the program's exit cuts short, cancels it, so that the printer
// never gets half a report and nothing waits in the queue for good.
class CupsJobSink final : public StreamSink {
public:
    CupsJobSink(CupsConnection http, std::string destination, CupsJobForm form, std::string media)
        : http_(std::move(http)), destination_(std::move(destination)), form_(form), media_(std::move(media)) {}
    CupsJobSink(const CupsJobSink&) = delete;
    CupsJobSink& operator=(const CupsJobSink&) = delete;
    ~CupsJobSink() override {
        if (job_id_ != 0 && !handed_over_) cancel();
    }

    bool write(const std::uint8_t* data, std::size_t n) override {
        if (failed_) return false;
        if (n == 0) return true;
        // The exit closes the stream of a run it cut short: that job goes.
        if (program_exiting()) return fail();
        // The server may take its time: show the screen.  A signal only cuts
        // a wait short; the stream ends the program once this write is over
        // (the exit then cancels the job), never from inside it.
        display_present_throttled();
        if (job_id_ == 0 && !start_job()) return fail();
        if (http_.within(JOB_SECONDS, [&](http_t* h) {
                return cups().cupsWriteRequestData(h, reinterpret_cast<const char*>(data), n);
            }) != HTTP_STATUS_CONTINUE) {
            return fail();
        }
        return true;
    }

    bool close() override {
        if (failed_) return false;
        if (job_id_ == 0 || handed_over_) return true;  // nothing was written, so there is no job
        if (program_exiting()) return fail();
        if (http_.within(JOB_SECONDS, [&](http_t* h) {
                return cups().cupsFinishDocument(h, destination_.c_str());
            }) > IPP_STATUS_OK_EVENTS_COMPLETE) {
            return fail();
        }
        handed_over_ = true;
        if (!cups_job_followed(http_, job_id_, CUPS_FOLLOW_SECONDS)) {
            failed_ = true;
            return false;
        }
        return true;
    }

    // A failed job is cancelled: the printer gets none of it.
    bool discards_on_failure() const override { return true; }

private:
    bool start_job() {
        // The PDF is laid out on the destination's paper, or the one the user
        // chose: the job asks for that sheet and for no scaling, so that every
        // character lands at its true size.
        std::array<cups_option_t, 2> options{};
        int count = 0;
        if (!media_.empty()) {
            options[count++] = {const_cast<char*>("media"), media_.data()};
            options[count++] = {const_cast<char*>("print-scaling"), const_cast<char*>("none")};
        }
        // Its number must come back even when a signal comes meanwhile, or
        // nobody could cancel it: no signal shuts the socket for this call.
        http_.watch(false);
        job_id_ = http_.within(cups_wait_for(QUERY_SECONDS, false), [&](http_t* h) {
            return cups().cupsCreateJob(h, destination_.c_str(), JOB_TITLE, count, options.data());
        });
        http_.watch(true);
        if (job_id_ == 0) return false;
        const char* format = form_ == CupsJobForm::pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
        return http_.within(JOB_SECONDS, [&](http_t* h) {
                   return cups().cupsStartDocument(h, destination_.c_str(), job_id_, JOB_TITLE, format, 1);
               }) == HTTP_STATUS_CONTINUE;
    }

    bool fail() {
        failed_ = true;
        cancel();
        return false;
    }

    // The connection may be stuck in the middle of the document, so the
    // cancel goes over a fresh one, which a signal does not cut short (it
    // has its own short time then); a server that has gone gets it later.
    void cancel() {
        http_ = CupsConnection();
        if (job_id_ != 0) {
            const CupsWait wait = cups_wait_for(QUERY_SECONDS, false);
            CupsConnection http = CupsConnection::open(wait, false);
            if (!http || (http.within(wait, [&](http_t* h) {
                              return cups().cupsCancelJob2(h, destination_.c_str(), job_id_, 0);
                          }) != IPP_STATUS_OK &&
                          http.error() != 0)) {
                unfinished_jobs.push_back({destination_, job_id_});
            }
        }
        job_id_ = 0;
    }

    CupsConnection http_;
    std::string destination_;
    CupsJobForm form_;
    std::string media_;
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
        complaint_ = nullptr;
        std::unique_ptr<StreamSink> sink = open_job(request);
        service_pending_signal();
        return sink;
    }

    const char* open_complaint() const override { return complaint_; }

private:
    std::uint8_t query_status() {
        if (!cups_library()) return cups_status_byte({});
        CupsConnection http = connect_server(QUERY_SECONDS);
        if (!http) return cups_status_byte({});
        cancel_unfinished_jobs(http);
        const std::optional<Destination> dest = port_destination(http, printer_, name_);
        if (!dest) return cups_status_byte({});
        return cups_status_byte({true, dest->state, dest->accepting, dest->reasons});
    }

    std::unique_ptr<StreamSink> open_job(const PrintRequest& request) {
        if (!cups_library()) return nullptr;
        CupsConnection http = connect_server(QUERY_SECONDS);
        if (!http) return nullptr;
        cancel_unfinished_jobs(http);
        std::optional<Destination> dest = port_destination(http, printer_, name_);
        if (!dest) return nullptr;
        const CupsJobForm form = destination_form(http, dest->name);
        if (form == CupsJobForm::raw) {
            return std::make_unique<CupsJobSink>(std::move(http), std::move(dest->name), form, std::string());
        }
        // The queue cannot print the bytes: without a PDF there is no job.
        if (!pdf_available(&complaint_)) return nullptr;
        // The user's paper wins (with the destination's margins where the
        // sheets agree); else the destination's, when it has one.
        const std::optional<Paper> paper = destination_paper(http, dest->name);
        std::string media = request.paper.empty() ? (paper ? paper->name : std::string()) : media_name(request.paper);
        auto job = std::make_unique<CupsJobSink>(std::move(http), std::move(dest->name), form, std::move(media));
        // A destination without a usable sheet still gets its job: a paper
        // of no size, which the rendition lays out on the system's paper (or
        // libpaper's default) with quarter-inch margins, never refusing it.
        const Paper sheet = paper.value_or(Paper{});
        return pdf_sink(std::move(job), request, &sheet, &complaint_);
    }

    int printer_;
    std::string name_;
    const char* complaint_ = nullptr;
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
