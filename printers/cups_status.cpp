#include "printers/cups_status.h"

#include "platform/printer_port.h"
#include "platform/text.h"

namespace casepad {

namespace {

// A printer-state-reasons keyword without its severity suffix.
std::string_view reason_base(std::string_view keyword) {
    for (const std::string_view suffix : {"-error", "-warning", "-report"}) {
        // The strict size comparison leaves a word that is nothing but a suffix whole, so the
        // result is empty only for an empty keyword.
        if (keyword.size() > suffix.size() && keyword.substr(keyword.size() - suffix.size()) == suffix) {
            return keyword.substr(0, keyword.size() - suffix.size());
        }
    }
    return keyword;
}

}  // namespace

std::uint8_t cups_status_byte(const CupsDestinationState& destination) {
    if (!destination.found) return 0;
    bool offline = false;
    bool no_paper = false;
    std::string_view rest = destination.reasons;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view base = reason_base(trimmed(rest.substr(0, comma)));
        if (base == "offline") offline = true;
        if (base == "media-empty" || base == "media-needed") no_paper = true;
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    // A paused queue that still accepts jobs keeps them for when it is
    // resumed, as lp's would be: it takes the job.
    const bool working = destination.state == CUPS_STATE_IDLE || destination.state == CUPS_STATE_PROCESSING ||
                         destination.state == CUPS_STATE_STOPPED;
    if (working && destination.accepting && !offline && !no_paper) return PRINTER_NOT_BUSY | PRINTER_SELECTED;
    std::uint8_t status = PRINTER_SELECTED;
    if (no_paper) status |= PRINTER_OUT_OF_PAPER;
    if (offline) status |= PRINTER_IO_ERROR;
    return status;
}

}  // namespace casepad
