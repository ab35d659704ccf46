#include "printers/cups_destination.h"

#if CASEPAD_HAVE_CUPS

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "printers/cups_library.h"
#include "printers/cups_paper.h"
#include "printers/host_address.h"
#include "printers/lpoptions.h"
#include "printers/network_printer.h"
#include "platform/signals.h"
#include "platform/small_file.h"
#include "platform/text.h"

namespace casepad {

namespace {

// Only reached through code that has found the library.
const CupsLibrary& cups() { return *cups_library(); }

// What Get-Printer-Attributes says of one destination.  Every question goes
// over the caller's connection, whose waits are bounded: libcups's own
// destination look-ups (cupsGetNamedDest) fall back to connections of their
// own, with waits of a minute that no callback shortens.
struct DestAnswer {
    CupsDestination dest;
    std::string model;
    int type = 0;
    std::vector<std::string> members;
    std::string media;   // media-default
    CupsMediaSize size;  // media-col-default (its name not set)
    std::vector<std::string> media_supported;
    std::string device_uri;            // where the queue sends its jobs
    std::vector<std::string> formats;  // document-format-supported
};

int member_integer(ipp_t* collection, const char* name) {
    ipp_attribute_t* attr = cups().ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attr ? cups().ippGetInteger(attr, 0) : -1;
}

// An enum or integer attribute's value; 0 when missing.
int ipp_enum(ipp_t* ipp, const char* name) {
    ipp_attribute_t* attr = cups().ippFindAttribute(ipp, name, IPP_TAG_ZERO);
    return attr ? cups().ippGetInteger(attr, 0) : 0;
}

std::vector<std::string> ipp_strings(ipp_attribute_t* attr) {
    std::vector<std::string> out;
    for (int i = 0; attr != nullptr && i < cups().ippGetCount(attr); ++i) {
        if (const char* word = cups().ippGetString(attr, i, nullptr)) out.emplace_back(word);
    }
    return out;
}

std::string ipp_string(ipp_t* ipp, const char* name) {
    ipp_attribute_t* attr = cups().ippFindAttribute(ipp, name, IPP_TAG_ZERO);
    const char* value = attr ? cups().ippGetString(attr, 0, nullptr) : nullptr;
    return value ? value : "";
}

// A Get-Printer-Attributes for `uri`, posted to `resource`, within `wait`.
Ipp printer_attributes(CupsConnection& http, const char* uri, const char* resource, const CupsWait& wait) {
    static const char* const wanted[] = {"printer-name",
                                         "printer-state",
                                         "printer-is-accepting-jobs",
                                         "printer-state-reasons",
                                         "printer-make-and-model",
                                         "printer-type",
                                         "member-names",
                                         "media-default",
                                         "media-col-default",
                                         "media-supported",
                                         "device-uri",
                                         "document-format-supported"};
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    Ipp response = http.request(request, resource, wait);
    if (response && cups().ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) response.reset();
    return response;
}

// The default sheet of media-col-default, its name where media-default gives none.
void read_media_col(ipp_t* ipp, DestAnswer& out) {
    ipp_attribute_t* col_attr = cups().ippFindAttribute(ipp, "media-col-default", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* col = col_attr ? cups().ippGetCollection(col_attr, 0) : nullptr;
    if (col == nullptr) return;
    if (out.media.empty()) out.media = ipp_string(col, "media-size-name");
    ipp_attribute_t* dimensions = cups().ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
    if (ipp_t* sheet = dimensions ? cups().ippGetCollection(dimensions, 0) : nullptr) {
        out.size.width = member_integer(sheet, "x-dimension");
        out.size.length = member_integer(sheet, "y-dimension");
        out.size.left = member_integer(col, "media-left-margin");
        out.size.right = member_integer(col, "media-right-margin");
        out.size.top = member_integer(col, "media-top-margin");
        out.size.bottom = member_integer(col, "media-bottom-margin");
    }
}

DestAnswer read_answer(ipp_t* ipp) {
    DestAnswer out;
    out.dest.name = ipp_string(ipp, "printer-name");
    out.dest.state = ipp_enum(ipp, "printer-state");
    ipp_attribute_t* accepting = cups().ippFindAttribute(ipp, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    out.dest.accepting = accepting != nullptr && cups().ippGetBoolean(accepting, 0) != 0;
    out.dest.reasons = ipp_joined(cups().ippFindAttribute(ipp, "printer-state-reasons", IPP_TAG_KEYWORD));
    out.model = ipp_string(ipp, "printer-make-and-model");
    out.type = std::max(0, ipp_enum(ipp, "printer-type"));
    out.members = ipp_strings(cups().ippFindAttribute(ipp, "member-names", IPP_TAG_NAME));
    out.media = ipp_string(ipp, "media-default");
    out.media_supported = ipp_strings(cups().ippFindAttribute(ipp, "media-supported", IPP_TAG_ZERO));
    out.device_uri = ipp_string(ipp, "device-uri");
    out.formats = ipp_strings(cups().ippFindAttribute(ipp, "document-format-supported", IPP_TAG_MIMETYPE));
    read_media_col(ipp, out);
    return out;
}

std::optional<DestAnswer> dest_answer(CupsConnection& http, const std::string& queue) {
    if (queue.empty()) return std::nullopt;
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                            queue.c_str());
    const Ipp response = printer_attributes(http, uri, "/", cups_wait_for(CUPS_QUERY_SECONDS));
    if (!response) return std::nullopt;
    DestAnswer out = read_answer(response.get());
    if (out.dest.name.empty()) return std::nullopt;
    return out;
}

// A queue without a driver passes its jobs on as they are: where its device
// is another IPP server (a remote queue: lpadmin -v ipp://host/printers/Y),
// what that far end says of itself, its name looked up, connected to and
// asked within one query's wait; nothing for any other device, or a far end
// that does not answer.
std::optional<DestAnswer> far_end_answer(const std::string& device_uri) {
    std::array<char, 32> scheme{};
    std::array<char, 256> userpass{};
    std::array<char, 256> host{};
    std::array<char, HTTP_MAX_URI> resource{};
    int port = 0;
    if (cups().httpSeparateURI(HTTP_URI_CODING_ALL, device_uri.c_str(), scheme.data(), scheme.size(), userpass.data(),
                               userpass.size(), host.data(), host.size(), &port, resource.data(),
                               resource.size()) < HTTP_URI_STATUS_OK) {
        return std::nullopt;
    }
    const std::string_view kind = scheme.data();
    const bool secure = kind == "ipps" || kind == "https";
    if (!secure && kind != "ipp" && kind != "http") return std::nullopt;
    // The name is looked up within the query's wait too; the device's own
    // options (after '?') are the backend's, not the printer's.
    const CupsWait wait = cups_wait_for(CUPS_QUERY_SECONDS);
    const std::optional<std::string> address = host_address(host.data(), wait.deadline);
    if (!address) return std::nullopt;
    std::string path = resource.data();
    path = path.substr(0, path.find('?'));
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, scheme.data(), nullptr, host.data(), port, "%s",
                            path.c_str());
    CupsConnection far = CupsConnection::open_to(address->c_str(), port,
                                                 secure ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, wait);
    if (!far) return std::nullopt;
    const Ipp response = printer_attributes(far, uri, path.c_str(), wait);
    if (!response) return std::nullopt;
    return read_answer(response.get());
}

// The lpoptions files, the system's first: the user's lines win.
std::vector<std::string> lpoptions_files() {
    std::vector<std::string> files;
    const char* root = std::getenv("CUPS_SERVERROOT");
    files.push_back(std::string(root != nullptr && *root != '\0' ? root : "/etc/cups") + "/lpoptions");
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        files.push_back(std::string(home) + "/.cups/lpoptions");
    }
    return files;
}

// lpoptions files hold a line a destination: more is no such file.
constexpr std::size_t LPOPTIONS_LIMIT = 64 * 1024;

// Both files' lines, read once for the look-up.
std::vector<LpoptionsLine> read_lpoptions() {
    std::vector<LpoptionsLine> lines;
    for (const std::string& file : lpoptions_files()) {
        std::vector<LpoptionsLine> of_file = lpoptions_lines(regular_file_start(file, LPOPTIONS_LIMIT));
        lines.insert(lines.end(), std::make_move_iterator(of_file.begin()), std::make_move_iterator(of_file.end()));
    }
    return lines;
}

// A destination's name and what gave it, for a refusal that names it.
struct ChosenName {
    std::string name;
    std::string source;  // "LPDEST", "PRINTER", "the lpoptions Default"; empty: the server's
};

// The user's own default (as lp takes it: LPDEST, PRINTER, the lpoptions
// Default), or empty.
ChosenName user_default(const std::vector<LpoptionsLine>& lines) {
    if (const char* lpdest = std::getenv("LPDEST"); lpdest != nullptr && *lpdest != '\0') return {lpdest, "LPDEST"};
    if (const char* printer = std::getenv("PRINTER");
        printer != nullptr && *printer != '\0' && std::string_view(printer) != "lp") {
        return {printer, "PRINTER"};
    }
    return {lpoptions_default(lines), "the lpoptions Default"};
}

// The server's default destination (CUPS-Get-Default), or empty.
std::string server_default(CupsConnection& http) {
    ipp_t* request = cups().ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    static const char* const wanted[] = {"printer-name"};
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    const Ipp response = http.request(request, "/", CUPS_QUERY_SECONDS);
    if (!response || cups().ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return {};
    return ipp_string(response.get(), "printer-name");
}

// The server's destinations' names, in the order it lists them.
std::vector<std::string> server_destinations(CupsConnection& http) {
    static const char* const wanted[] = {"printer-name"};
    ipp_t* request = cups().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    const Ipp response = http.request(request, "/", CUPS_QUERY_SECONDS);
    std::vector<std::string> out;
    if (!response || cups().ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return out;
    for (ipp_attribute_t* attr = cups().ippFirstAttribute(response.get()); attr;
         attr = cups().ippNextAttribute(response.get())) {
        const char* name = cups().ippGetName(attr);
        if (cups().ippGetGroupTag(attr) == IPP_TAG_PRINTER && name && std::string_view(name) == "printer-name") {
            if (const char* value = cups().ippGetString(attr, 0, nullptr)) out.emplace_back(value);
        }
    }
    return out;
}

// The sheet a destination's own answer gives: its default media with its margins.
std::optional<Paper> answer_paper(const DestAnswer& answer) {
    CupsMediaSize size = answer.size;
    size.name = answer.media;
    return cups_paper(size);
}

// A class's members' common default sheet, within the margins of them all;
// none when they differ.
std::optional<Paper> members_paper(const std::vector<DestAnswer>& members) {
    std::optional<Paper> common;
    for (const DestAnswer& member : members) {
        const std::optional<Paper> paper = answer_paper(member);
        if (!paper) return std::nullopt;
        if (!common) {
            common = paper;
        } else if (!cups_same_sheet(*common, *paper)) {
            return std::nullopt;
        } else {
            common->left = std::max(common->left, paper->left);
            common->right = std::max(common->right, paper->right);
            common->top = std::max(common->top, paper->top);
            common->bottom = std::max(common->bottom, paper->bottom);
            common->margins_known = common->margins_known && paper->margins_known;
        }
    }
    return common;
}

// A class's job may reach any member: the sizes every one of them has.
std::vector<std::string> members_media(const std::vector<DestAnswer>& members) {
    std::optional<std::vector<std::string>> common;
    for (const DestAnswer& member : members) {
        if (!common) {
            common = member.media_supported;
            continue;
        }
        std::vector<std::string> kept;
        for (const std::string& media : *common) {
            if (cups_media_listed(media, member.media_supported)) kept.push_back(media);
        }
        common = std::move(kept);
    }
    return common.value_or(std::vector<std::string>{});
}

// What the scheduler, the user's option and the environment say of a queue.
CupsQueueFacts queue_facts(const DestAnswer& answer, const CupsOptions& saved, const char* environment) {
    const std::string* option = find_option(saved, CUPS_FORMAT_OPTION);
    return {answer.model,
            answer.type,
            option ? std::string_view(*option) : std::string_view{},
            environment ? environment : "",
            false,
            false};
}

// The form from the destination's model and type, a class's members, the
// user's option and the environment.
CupsJobForm answer_form(const DestAnswer& answer, const std::vector<DestAnswer>& members,
                        const std::vector<LpoptionsLine>& lines, const CupsOptions& saved) {
    CupsQueueFacts facts = queue_facts(answer, saved, std::getenv(CUPS_FORMAT_ENVIRONMENT));
    if (cups_is_class(answer.type)) {
        facts.members_take_raw = !members.empty() && members.size() == answer.members.size();
        for (const DestAnswer& member : members) {
            const CupsOptions of_member = lpoptions_for(lines, member.dest.name, "");
            if (cups_job_form(queue_facts(member, of_member, nullptr)) != CupsJobForm::raw) {
                facts.members_take_raw = false;
            }
        }
    }
    return cups_job_form(facts);
}

// A raw queue that passes its jobs to another IPP server takes the form its
// far end takes, and the far end's paper where the queue reports none.
void consult_far_end(const DestAnswer& answer, const CupsOptions& saved, CupsDestinationFacts& facts) {
    CupsQueueFacts queue = queue_facts(answer, saved, std::getenv(CUPS_FORMAT_ENVIRONMENT));
    if (!cups_form_asks_far_end(queue)) return;
    const std::optional<DestAnswer> far = far_end_answer(answer.device_uri);
    if (!far) return;
    queue.far_end_takes_pdf =
        std::find(far->formats.begin(), far->formats.end(), CUPS_FORMAT_PDF) != far->formats.end();
    facts.form = cups_job_form(queue);
    if (!facts.paper) facts.paper = answer_paper(*far);
    if (facts.media.empty()) facts.media = far->media_supported;
}

// Everything a job needs of the destination `name` ("queue" or "queue/instance").
std::optional<CupsDestinationFacts> facts_of(CupsConnection& http, const std::string& name,
                                             const std::vector<LpoptionsLine>& lines) {
    const QueueName wanted = split_queue_name(name);
    std::optional<DestAnswer> answer = dest_answer(http, wanted.queue);
    if (!answer) return std::nullopt;
    std::vector<DestAnswer> members;
    if (cups_is_class(answer->type)) {
        for (const std::string& member : answer->members) {
            if (std::optional<DestAnswer> of_member = dest_answer(http, member))
                members.push_back(std::move(*of_member));
        }
    }
    CupsDestinationFacts facts;
    facts.saved = lpoptions_for(lines, answer->dest.name, wanted.instance);
    facts.instance = wanted.instance;
    facts.form = answer_form(*answer, members, lines, facts.saved);
    const bool of_members = cups_is_class(answer->type) && !answer->members.empty();
    facts.paper = of_members ? members_paper(members) : answer_paper(*answer);
    facts.media = of_members && !members.empty() ? members_media(members) : answer->media_supported;
    consult_far_end(*answer, facts.saved, facts);
    facts.dest = std::move(answer->dest);
    return facts;
}

// A name the server lacks may be a printer that CUPS finds on the network
// (lpstat -e): as lp does, the server makes a temporary queue for it, the
// printer looked for within a query's wait.  Not after the server failed
// to answer, nor once a signal is pending.
std::optional<CupsDestinationFacts> network_facts(CupsConnection& http, const std::string& name,
                                                  const std::vector<LpoptionsLine>& lines) {
    if (http.error() != 0 || pending_signal != 0) return std::nullopt;
    const QueueName wanted = split_queue_name(name);
    const std::optional<std::string> queue = cups_network_queue(http, wanted.queue, CUPS_QUERY_SECONDS);
    if (!queue) return std::nullopt;
    return facts_of(http, wanted.instance.empty() ? *queue : *queue + "/" + wanted.instance, lines);
}

// The destination named so: a queue of the server's, else a printer on the network.
std::optional<CupsDestinationFacts> named_facts(CupsConnection& http, const std::string& name,
                                                const std::vector<LpoptionsLine>& lines) {
    std::optional<CupsDestinationFacts> facts = facts_of(http, name, lines);
    if (!facts && !name.empty()) facts = network_facts(http, name, lines);
    return facts;
}

// The refusal for a name that neither the server nor the network has,
// naming where it came from and how to add a printer CUPS has not found.
std::string not_found(const ChosenName& chosen) {
    if (chosen.name.empty()) return {};
    const std::string queue = split_queue_name(chosen.name).queue;
    const std::string what = chosen.source.empty()
                                 ? "no CUPS destination is named " + chosen.name
                                 : chosen.source + " names " + chosen.name + ", which is no CUPS destination";
    return what + " (for a network printer CUPS has not added: lpadmin -p " + queue +
           " -E -v ipp://ADDRESS/ipp/print -m everywhere)";
}

// The user's default destination as lp would choose it, else the server's.
CupsLookup default_destination(CupsConnection& http, const std::vector<LpoptionsLine>& lines) {
    ChosenName chosen = user_default(lines);
    if (chosen.name.empty()) chosen = {server_default(http), {}};
    CupsLookup found{named_facts(http, chosen.name, lines), {}};
    if (!found.facts && http.error() == 0) found.why = not_found(chosen);
    return found;
}

}  // namespace

// A port with a name of its own has that destination; else its fallback
// says which.
CupsLookup cups_look_up(CupsConnection& http, CupsFallback fallback, const std::string& name) {
    const std::vector<LpoptionsLine> lines = read_lpoptions();
    if (!name.empty()) {
        CupsLookup found{named_facts(http, name, lines), {}};
        if (!found.facts && http.error() == 0) found.why = not_found({name, {}});
        return found;
    }
    if (fallback == CupsFallback::none) return {};
    if (fallback == CupsFallback::default_destination) return default_destination(http, lines);
    ChosenName chosen = user_default(lines);
    if (chosen.name.empty()) chosen.name = server_default(http);
    // A server that failed to answer gets no second wait.
    if (http.error() != 0) return {};
    const std::string default_queue = split_queue_name(chosen.name).queue;
    for (const std::string& queue : server_destinations(http)) {
        if (!same_ascii_word(queue, default_queue)) return {facts_of(http, queue, lines), {}};
    }
    return {};
}

// The sheet a saved media names: the first of its comma-separated words
// that CUPS knows as a size (a PWG name, a PPD's, a legacy one).
std::optional<Paper> cups_media_paper(std::string_view media, const std::optional<Paper>& default_paper) {
    while (!media.empty()) {
        const std::size_t comma = media.find(',');
        const std::string word(media.substr(0, comma));
        media = comma == std::string_view::npos ? std::string_view{} : media.substr(comma + 1);
        const pwg_media_t* size = cups().pwgMediaForPWG(word.c_str());
        if (size == nullptr) size = cups().pwgMediaForPPD(word.c_str());
        if (size == nullptr) size = cups().pwgMediaForLegacy(word.c_str());
        if (size == nullptr || size->width <= 0 || size->length <= 0) continue;
        std::optional<Paper> paper = cups_paper({size->pwg != nullptr ? size->pwg : word, size->width, size->length});
        if (!paper) continue;
        // Its own margins are the destination's only where it is the default sheet.
        if (default_paper && cups_same_sheet(*paper, *default_paper)) return default_paper;
        return paper;
    }
    return std::nullopt;
}

// The PWG name of a paper the user named as libpaper does ("a4", "letter",
// "Legal") for the job's media: CUPS's own names for those are "iso-a4" and
// "na-letter" (ISO before the others, as libpaper's b5 is ISO's), or the PPD
// name ("A4", "Letter").  The name itself where CUPS knows none of them.
std::string cups_media_name(const std::string& paper) {
    const std::string name = ascii_lowered(trimmed(paper, " "));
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
