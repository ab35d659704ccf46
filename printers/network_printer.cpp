/*
 * Finds a network printer's address by its CUPS name and has the server make a queue for it.
 * cups_network_queue first calls cups_network_printer_uri, which enumerates in a child process and
 * checks the text that comes back. It then sends the address through create_local_queue and asks
 * queue_state until the queue can take jobs. The search and the set-up have separate deadlines;
 * the creating request and the polls share the second one.
 */
#include "printers/network_printer.h"

#if CASEPAD_HAVE_CUPS
#include <algorithm>
#include <string_view>
#include <thread>

#include "platform/signals.h"
#include "platform/text.h"
#include "printers/child_answer.h"
#include "printers/cups_library.h"
#include "printers/network_printer_uri.h"

namespace casepad {

namespace {

using Clock = std::chrono::steady_clock;

// Dereferenced unchecked: cups_network_printer_uri gives up first when the library is not there,
// and the other users of this come after that test.
const CupsLibrary& cups() { return *cups_library(); }

// What the enumeration looks for, and what it found.
struct Sought {
    // Borrowed from the caller, whose string must outlive the enumeration.
    const std::string* name = nullptr;
    std::string uri;
    // cupsEnumDests watches this through a pointer and stops once it is nonzero.
    int cancel = 0;
};

// cupsEnumDests's callback: 0 (stop) once the printer named so is found.
// The server's own queues carry their printer-uri-supported; a network
// printer only its device-uri.
int take_named(void* data, unsigned flags, cups_dest_t* dest) {
    Sought& sought = *static_cast<Sought*>(data);
    if ((flags & CUPS_DEST_FLAGS_REMOVED) != 0 || dest->instance != nullptr || dest->name == nullptr ||
        !same_ascii_word(dest->name, *sought.name)) {
        return 1;
    }
    const CupsLibrary& lib = cups();
    // Returning 1 passes over this destination and lets the browse go on.
    if (lib.cupsGetOption("printer-uri-supported", dest->num_options, dest->options) != nullptr) return 1;
    const char* uri = lib.cupsGetOption("device-uri", dest->num_options, dest->options);
    if (uri == nullptr) return 1;
    // Copied, since the destination belongs to libcups and the option text goes with it.
    sought.uri = uri;
    sought.cancel = 1;
    return 0;
}

// In the child: the enumeration, browsing the network until the deadline.
std::string enumerated_uri(const std::string& name, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    Sought sought{&name, {}, 0};
    // The clamp keeps a deadline already past from giving a negative time, as -1 means no limit to
    // cupsEnumDests; 1 ms is asked for instead.
    cups().cupsEnumDests(CUPS_DEST_FLAGS_NONE, static_cast<int>(std::clamp<long long>(left, 1, 60'000)), &sought.cancel,
                         0, 0, take_named, &sought);
    return sought.uri;
}

// The Get-Printer-Attributes answer's printer-state for `queue`; 0 for none.
int queue_state(CupsConnection& http, const std::string& queue, const CupsWait& wait) {
    char uri[HTTP_MAX_URI];
    // The assembling call percent-encodes the queue name where needed, and port 0 leaves the port
    // out of the address.
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                            queue.c_str());
    static const char* const wanted[] = {"printer-state"};
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    // cupsDoRequest frees the request itself, so it is not deleted here and each call builds a new
    // one.
    const Ipp response(http.within(wait, [&](http_t* h) { return cups().cupsDoRequest(h, request, "/"); }));
    if (!response) return 0;
    ipp_attribute_t* state = cups().ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    // IPP printer states start at 3, so 0 cannot be mistaken for a real one.
    return state ? cups().ippGetInteger(state, 0) : 0;
}

// CUPS-Create-Local-Printer, as lp asks it: the queue's name, or empty.
std::string create_local_queue(CupsConnection& http, const std::string& name, const std::string& uri,
                               const CupsWait& wait) {
    ipp_t* request = cups().ippNewRequest(IPP_OP_CUPS_CREATE_LOCAL_PRINTER);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    cups().ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name.c_str());
    cups().ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, uri.c_str());
    const Ipp response(http.within(wait, [&](http_t* h) { return cups().cupsDoRequest(h, request, "/"); }));
    // The IPP success codes end at this one; anything above it is a refusal or an error.
    if (!response || cups().ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return {};
    // The server may have named it otherwise: its address says how.
    ipp_attribute_t* made = cups().ippFindAttribute(response.get(), "printer-uri-supported", IPP_TAG_URI);
    const char* made_uri = made ? cups().ippGetString(made, 0, nullptr) : nullptr;
    constexpr std::string_view PRINTERS = "/printers/";
    const std::string_view said = made_uri ? made_uri : "";
    const std::size_t at = said.find(PRINTERS);
    if (at == std::string_view::npos) return name;
    const std::string_view queue = said.substr(at + PRINTERS.size());
    // A further path, a query or a percent-encoded character means the rest is not a plain queue
    // name, so it is not used as one.
    if (queue.empty() || queue.find_first_of("/?#%") != std::string_view::npos) return name;
    return std::string(queue);
}

// How often a queue the server is still setting up is looked at.
constexpr auto READY_POLL = std::chrono::milliseconds(100);

}  // namespace

std::optional<std::string> cups_network_printer_uri(const std::string& name, Clock::time_point deadline) {
    if (name.empty() || cups_library() == nullptr) return std::nullopt;
    const std::optional<std::string> answer =
        child_answer([&] { return enumerated_uri(name, deadline); }, NETWORK_URI_LIMIT, deadline);
    if (!answer) return std::nullopt;
    // A search that found nothing sends an empty string, which is refused here like a malformed
    // address.
    return network_printer_uri(*answer);
}

std::optional<std::string> cups_network_queue(CupsConnection& http, const std::string& name, double seconds) {
    const std::optional<std::string> uri = cups_network_printer_uri(name, cups_wait_for(seconds).deadline);
    // Looked at before the server is asked, so that a signal during the search leaves no new queue
    // behind.
    if (!uri || pending_signal != 0) return std::nullopt;
    // The time starts only now, so a long search takes nothing from the set-up.
    const CupsWait wait = cups_wait_for(CUPS_NETWORK_QUEUE_SECONDS);
    const std::string queue = create_local_queue(http, name, *uri, wait);
    if (queue.empty()) return std::nullopt;
    // The server asks the printer what it is before the queue takes jobs:
    // until then it is stopped.
    while (pending_signal == 0 && http.error() == 0) {
        const int state = queue_state(http, queue, wait);
        if (state == IPP_PSTATE_IDLE || state == IPP_PSTATE_PROCESSING) return queue;
        // A stopped queue is asked again, but no answer at all ends the wait. So does a deadline
        // closer than one pause: with 60 ms left, sleeping 100 would overrun it.
        if (state == 0 || Clock::now() + READY_POLL >= wait.deadline) break;
        std::this_thread::sleep_for(READY_POLL);
    }
    return std::nullopt;
}

}  // namespace casepad

#endif
