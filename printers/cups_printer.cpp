#include "printers/cups_printer.h"

#if CASEPAD_HAVE_CUPS
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf_rendition.h"
#include "platform/signals.h"
#include "printers/cups_connection.h"
#include "printers/cups_destination.h"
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

    SinkResult open(const PrintRequest& request) override {
        SinkResult sink = open_job(request);
        service_pending_signal();
        return sink;
    }

private:
    std::uint8_t query_status() {
        if (!cups_library()) return cups_status_byte({});
        CupsConnection http = connect_server(CUPS_QUERY_SECONDS);
        if (!http) return cups_status_byte({});
        cups_cancel_unfinished_jobs(http);
        const std::optional<CupsDestination> dest = cups_port_destination(http, printer_, name_);
        if (!dest) return cups_status_byte({});
        return cups_status_byte({true, dest->state, dest->accepting, dest->reasons});
    }

    SinkResult open_job(const PrintRequest& request) {
        if (!cups_library()) return nullptr;
        CupsConnection http = connect_server(CUPS_QUERY_SECONDS);
        if (!http) return nullptr;
        cups_cancel_unfinished_jobs(http);
        std::optional<CupsDestination> dest = cups_port_destination(http, printer_, name_);
        if (!dest) return nullptr;
        const CupsJobForm form = cups_destination_form(http, dest->name);
        if (form == CupsJobForm::raw) {
            return cups_job_sink(std::move(http), std::move(dest->name), form, std::string());
        }
        // The queue cannot print the bytes: without a PDF there is no job.
        Check available = pdf_available();
        if (!available.value) return {nullptr, std::move(available.why)};
        // A sheet the destination lacks would print cut, or on another sheet.
        if (!request.paper.empty()) {
            if (std::optional<std::string> missing = paper_missing(http, dest->name, request.paper)) {
                return {nullptr, Reason{std::move(*missing)}};
            }
        }
        // The user's paper wins (with the destination's margins where the
        // sheets agree); else the destination's, when it has one.
        const std::optional<Paper> paper = cups_destination_paper(http, dest->name);
        std::string media = !request.paper.empty() ? cups_media_name(request.paper)
                            : paper                ? paper->name
                                                   : std::string();
        auto job = cups_job_sink(std::move(http), std::move(dest->name), form, std::move(media));
        // A destination without a usable sheet still gets its job: a paper
        // of no size, which the rendition lays out on the system's paper (or
        // libpaper's default) with quarter-inch margins, never refusing it.
        const Paper sheet = paper.value_or(Paper{});
        return pdf_sink(std::move(job), request, &sheet);
    }

    // Nothing when the destination lists the paper the user named; else the
    // complaint, naming it and what the destination has.
    static std::optional<std::string> paper_missing(CupsConnection& http, const std::string& destination,
                                                    const std::string& paper) {
        const std::vector<std::string> supported = cups_destination_media(http, destination);
        if (cups_media_listed(cups_media_name(paper), supported)) return std::nullopt;
        std::string_view named = paper;
        while (!named.empty() && named.front() == ' ') named.remove_prefix(1);
        while (!named.empty() && named.back() == ' ') named.remove_suffix(1);
        return "no " + std::string(named) + " paper on " + destination + " (it has " +
               cups_media_list_shown(supported) + ")";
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
