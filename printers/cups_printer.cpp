#include "printers/cups_printer.h"

#if CASEPAD_HAVE_CUPS
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf_rendition.h"
#include "platform/signals.h"
#include "platform/text.h"
#include "printers/cups_connection.h"
#include "printers/cups_destination.h"
#include "printers/cups_job_request.h"
#include "printers/cups_job_sink.h"
#include "printers/cups_library.h"
#include "printers/cups_paper.h"
#include "printers/cups_status.h"
#include "printers/cups_wait.h"
#endif

namespace casepad {

#if CASEPAD_HAVE_CUPS

namespace {

CupsConnection connect_server(double seconds) { return CupsConnection::open(cups_wait_for(seconds)); }

// One look-up and the connection it was made on, for the job that follows.
struct LookedUp {
    CupsConnection http;
    CupsLookup lookup;
};

// The paper a PDF job is laid out on and the media it asks for: --paper,
// else the saved media, else the destination's default sheet.
struct JobSheet {
    std::optional<Paper> paper;
    std::string media;
};

JobSheet job_sheet(const CupsDestinationFacts& facts, const PrintRequest& request) {
    if (!request.paper.empty()) return {facts.paper, cups_media_name(request.paper)};
    if (const std::string* saved = find_option(facts.saved, "media"); saved != nullptr && !saved->empty()) {
        if (std::optional<Paper> paper = cups_media_paper(*saved, facts.paper)) return {std::move(paper), *saved};
    }
    return {facts.paper, facts.paper ? facts.paper->name : std::string()};
}

// Nothing when the destination lists the paper the user named; else the
// complaint, naming it and what the destination has.
std::optional<std::string> paper_missing(const CupsDestinationFacts& facts, const std::string& paper) {
    if (cups_media_listed(cups_media_name(paper), facts.media)) return std::nullopt;
    const std::string_view named = trimmed(paper, " ");
    return "no " + std::string(named) + " paper on " + facts.dest.name + " (it has " +
           cups_media_list_shown(facts.media) + ")";
}

class CupsPort final : public PrinterPort {
public:
    explicit CupsPort(CupsFallback fallback, std::string name = {}) : fallback_(fallback), name_(std::move(name)) {}

    // Without libcups there is no server to ask: no printer.  A signal that
    // cut a wait short ends the program once the answer is in.
    std::uint8_t status() override {
        const std::uint8_t status = query_status();
        service_pending_signal();
        return status;
    }

    SinkResult open(const PrintRequest& request) override {
        SinkResult sink = open_job(request);
        looked_.reset();
        service_pending_signal();
        return sink;
    }

    void remember_status(bool on) override {
        looked_.reset();
        remembering_ = on;
    }

    std::string status_words() override {
        if (!looked_) return {};
        const CupsLookup& lookup = looked_->lookup;
        if (!lookup.facts) return lookup.why;
        if (!lookup.facts->dest.accepting) return lookup.facts->dest.name + " is not accepting jobs";
        return {};
    }

private:
    // The look-up this job has made, else a new one.
    LookedUp* look_up() {
        if (remembering_ && looked_) return &*looked_;
        looked_.reset();
        if (!cups_library()) return nullptr;
        CupsConnection http = connect_server(CUPS_QUERY_SECONDS);
        if (!http) return nullptr;
        cups_cancel_unfinished_jobs(http);
        CupsLookup lookup = cups_look_up(http, fallback_, name_);
        looked_ = LookedUp{std::move(http), std::move(lookup)};
        return &*looked_;
    }

    std::uint8_t query_status() {
        LookedUp* looked = look_up();
        if (looked == nullptr) return cups_status_byte({});
        // Outside a job only the words are kept, not the connection.
        if (!remembering_) looked->http = CupsConnection();
        if (!looked->lookup.facts) return cups_status_byte({});
        const CupsDestination& dest = looked->lookup.facts->dest;
        return cups_status_byte({true, dest.state, dest.accepting, dest.reasons});
    }

    SinkResult open_job(const PrintRequest& request) {
        LookedUp* looked = look_up();
        if (looked == nullptr || !looked->lookup.facts) return nullptr;
        // The status's connection may have gone with its server meanwhile.
        CupsConnection http =
            looked->http && looked->http.error() == 0 ? std::move(looked->http) : connect_server(CUPS_QUERY_SECONDS);
        if (!http) return nullptr;
        const CupsDestinationFacts& facts = *looked->lookup.facts;
        CupsJobRequest job{facts.dest.name, facts.form, {}, facts.dest.state == CUPS_STATE_STOPPED};
        if (facts.form == CupsJobForm::raw) {
            // The bytes carry the driver's own paper command.
            if (!request.paper.empty()) {
                return {nullptr, Reason{"--paper is for a PDF, and " + facts.dest.name +
                                        " takes the driver's bytes as they are"}};
            }
            job.options = cups_job_options(facts.saved, facts.form, {});
            return cups_job_sink(std::move(http), std::move(job));
        }
        // The queue cannot print the bytes: without a PDF there is no job.
        Check available = pdf_available();
        if (!available.value) return {nullptr, std::move(available.why)};
        // A sheet the destination lacks would print cut, or on another sheet.
        if (!request.paper.empty()) {
            if (std::optional<std::string> missing = paper_missing(facts, request.paper)) {
                return {nullptr, Reason{std::move(*missing)}};
            }
        }
        JobSheet sheet = job_sheet(facts, request);
        job.options = cups_job_options(facts.saved, facts.form, sheet.media);
        auto sink = cups_job_sink(std::move(http), std::move(job));
        // A destination without a usable sheet still gets its job: a paper
        // of no size, which the rendition lays out on the system's paper (or
        // libpaper's default) with quarter-inch margins, never refusing it.
        const Paper paper = sheet.paper.value_or(Paper{});
        return pdf_sink(std::move(sink), request, &paper);
    }

    CupsFallback fallback_;
    std::string name_;
    // The last look-up: kept for the job while remembering, else only for
    // the status's words.
    std::optional<LookedUp> looked_;
    bool remembering_ = false;
};

}  // namespace

PrinterPort* cups_printer_port(CupsFallback fallback) {
    // One port a fallback: ports with the same fallback lead to the same destination.
    static CupsPort by_default(CupsFallback::default_destination);
    static CupsPort by_other(CupsFallback::first_other_destination);
    switch (fallback) {
        case CupsFallback::default_destination: return &by_default;
        case CupsFallback::first_other_destination: return &by_other;
        case CupsFallback::none: break;
    }
    return nullptr;
}

PrinterPort* cups_named_printer_port(std::string_view name) {
    static std::unique_ptr<CupsPort> port;
    if (name.empty()) return nullptr;
    port = std::make_unique<CupsPort>(CupsFallback::none, std::string(name));
    return port.get();
}

#else

PrinterPort* cups_printer_port(CupsFallback /*fallback*/) { return nullptr; }
PrinterPort* cups_named_printer_port(std::string_view /*name*/) { return nullptr; }

#endif

}  // namespace casepad
