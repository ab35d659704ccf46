#include "printers/cups_destination.h"

#if CASEPAD_HAVE_CUPS

#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "printers/cups_library.h"
#include "printers/cups_paper.h"
#include "platform/text.h"

namespace casepad {

namespace {

// Only reached through code that has found the library.
const CupsLibrary& cups() { return *cups_library(); }

struct DestsFree {
    void operator()(cups_dest_t* dest) const { cups().cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestsFree>;
struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { cups().cupsFreeDestInfo(info); }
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
    return Dest(http.within(CUPS_QUERY_SECONDS, [&](http_t* h) {
        return cups().cupsGetNamedDest(h, name != nullptr ? queue.c_str() : nullptr, instance);
    }));
}

const char* dest_option(const cups_dest_t& dest, const char* name) {
    return cups().cupsGetOption(name, dest.num_options, dest.options);
}

std::optional<CupsDestination> default_destination(CupsConnection& http, const char* name = nullptr) {
    const Dest dest = named_dest(http, name);
    if (!dest) return std::nullopt;
    CupsDestination out;
    out.name = dest->name;
    const char* state = dest_option(*dest, "printer-state");
    const char* accepting = dest_option(*dest, "printer-is-accepting-jobs");
    const char* reasons = dest_option(*dest, "printer-state-reasons");
    out.state = state ? std::atoi(state) : 0;
    out.accepting = accepting && std::string_view(accepting) == "true";
    out.reasons = reasons ? reasons : "";
    return out;
}

// The server's destinations, in the order it lists them.
std::vector<CupsDestination> server_destinations(CupsConnection& http) {
    static const char* const wanted[] = {"printer-name", "printer-state", "printer-is-accepting-jobs",
                                         "printer-state-reasons"};
    ipp_t* request = cups().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    const Ipp response(
        http.within(CUPS_QUERY_SECONDS, [&](http_t* h) { return cups().cupsDoRequest(h, request, "/"); }));

    std::vector<CupsDestination> out;
    if (!response || cups().ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return out;
    CupsDestination current;
    const auto finish = [&] {
        if (!current.name.empty()) out.push_back(current);
        current = CupsDestination{};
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
            current.reasons = ipp_joined(attr);
        }
    }
    finish();
    return out;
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
    const Ipp response(
        http.within(CUPS_QUERY_SECONDS, [&](http_t* h) { return cups().cupsDoRequest(h, request, "/"); }));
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

int member_integer(ipp_t* collection, const char* name) {
    ipp_attribute_t* attr = cups().ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attr ? cups().ippGetInteger(attr, 0) : -1;
}

}  // namespace

// Printer 0 is the default destination, printer 1 the first other one; a
// port with a name of its own has that destination.
std::optional<CupsDestination> cups_port_destination(CupsConnection& http, int printer, const std::string& name) {
    if (!name.empty()) return default_destination(http, name.c_str());
    std::optional<CupsDestination> default_dest = default_destination(http);
    if (printer == 0) return default_dest;
    // No default is an answer; a server that failed to answer gets no second wait.
    if (!default_dest && http.error() != 0) return std::nullopt;
    for (CupsDestination& dest : server_destinations(http)) {
        if (!default_dest || !same_ascii_word(dest.name, default_dest->name)) {
            return std::move(dest);
        }
    }
    return std::nullopt;
}

// What decides a destination's job form: its model and type as the scheduler
// gives them, a class's members, and the user's own option from lpoptions.
CupsJobForm cups_destination_form(CupsConnection& http, const std::string& name) {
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

// The destination's default paper with the margins it cannot print, as CUPS
// reports it: media-col-default (for a queue with a PPD, its default page
// size and imageable area), named by media-default.  libcups's own
// cupsGetDestMediaDefault answers with the loaded or the locale's paper
// instead, which is not the queue's default.  Nothing when the destination
// reports no sheet that the notebook can be laid out on.
std::optional<Paper> cups_destination_paper(CupsConnection& http, const std::string& name) {
    const Dest dest = named_dest(http, name.c_str());
    if (!dest) return std::nullopt;
    const std::unique_ptr<cups_dinfo_t, DestInfoFree> info(
        http.within(CUPS_QUERY_SECONDS, [&](http_t* h) { return cups().cupsCopyDestInfo(h, dest.get()); }));
    if (!info) return std::nullopt;
    CupsMediaSize size;
    std::string media;
    http.within(CUPS_QUERY_SECONDS, [&](http_t* h) {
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
std::string cups_media_name(const std::string& paper) {
    std::string name = paper;
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    name = ascii_lowered(name);
    for (const char* prefix : {"iso-", "na-", ""}) {
        if (const pwg_media_t* media = cups().pwgMediaForLegacy((prefix + name).c_str()); media && media->pwg) {
            return media->pwg;
        }
    }
    std::string ppd = name;
    if (!ppd.empty()) ppd[0] = ascii_upper(ppd[0]);
    const pwg_media_t* media = cups().pwgMediaForPPD(ppd.c_str());
    return media != nullptr && media->pwg != nullptr ? media->pwg : name;
}

}  // namespace casepad

#endif
