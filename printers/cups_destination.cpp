#include "printers/cups_destination.h"

#if CASEPAD_HAVE_CUPS

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "printers/cups_library.h"
#include "printers/cups_paper.h"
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

std::optional<DestAnswer> dest_answer(CupsConnection& http, const std::string& queue) {
    static const char* const wanted[] = {"printer-name",          "printer-state",          "printer-is-accepting-jobs",
                                         "printer-state-reasons", "printer-make-and-model", "printer-type",
                                         "member-names",          "media-default",          "media-col-default",
                                         "media-supported"};
    if (queue.empty()) return std::nullopt;
    char uri[HTTP_MAX_URI];
    cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                            queue.c_str());
    ipp_t* request = cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    const Ipp response = http.request(request, "/", CUPS_QUERY_SECONDS);
    if (!response || cups().ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return std::nullopt;
    ipp_t* ipp = response.get();
    DestAnswer out;
    out.dest.name = ipp_string(ipp, "printer-name");
    if (out.dest.name.empty()) return std::nullopt;
    out.dest.state = ipp_enum(ipp, "printer-state");
    ipp_attribute_t* accepting = cups().ippFindAttribute(ipp, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    out.dest.accepting = accepting != nullptr && cups().ippGetBoolean(accepting, 0) != 0;
    out.dest.reasons = ipp_joined(cups().ippFindAttribute(ipp, "printer-state-reasons", IPP_TAG_KEYWORD));
    out.model = ipp_string(ipp, "printer-make-and-model");
    out.type = std::max(0, ipp_enum(ipp, "printer-type"));
    out.members = ipp_strings(cups().ippFindAttribute(ipp, "member-names", IPP_TAG_NAME));
    out.media = ipp_string(ipp, "media-default");
    out.media_supported = ipp_strings(cups().ippFindAttribute(ipp, "media-supported", IPP_TAG_ZERO));
    ipp_attribute_t* col_attr = cups().ippFindAttribute(ipp, "media-col-default", IPP_TAG_BEGIN_COLLECTION);
    if (ipp_t* col = col_attr ? cups().ippGetCollection(col_attr, 0) : nullptr) {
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
    return out;
}

// "queue/instance" as lp -d takes it.
struct QueueName {
    std::string queue;
    std::string instance;
};

QueueName split_name(std::string_view name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string_view::npos) return {std::string(name), {}};
    return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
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

// One "Dest NAME[/INSTANCE] options" or "Default ..." line of an lpoptions file.
struct LpoptionsLine {
    bool is_default = false;
    QueueName name;
    std::string options;
};

// The next word of rest (blanks before it skipped), taken off rest.
std::string_view next_word(std::string_view& rest) {
    const std::size_t start = std::min(rest.find_first_not_of(" \t\r"), rest.size());
    const std::size_t end = std::min(rest.find_first_of(" \t\r", start), rest.size());
    const std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

std::vector<LpoptionsLine> lpoptions_lines() {
    std::vector<LpoptionsLine> out;
    for (const std::string& file : lpoptions_files()) {
        const std::string text = regular_file_start(file, LPOPTIONS_LIMIT);
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            const std::string_view keyword = next_word(line);
            const std::string_view name = next_word(line);
            if (name.empty()) continue;
            const bool is_default = same_ascii_word(keyword, "Default");
            if (!is_default && !same_ascii_word(keyword, "Dest")) continue;
            out.push_back({is_default, split_name(name), std::string(line)});
        }
    }
    return out;
}

// The user's own default (as lp takes it: LPDEST, PRINTER, the lpoptions
// Default), or empty.
std::string user_default() {
    if (const char* lpdest = std::getenv("LPDEST"); lpdest != nullptr && *lpdest != '\0') return lpdest;
    if (const char* printer = std::getenv("PRINTER");
        printer != nullptr && *printer != '\0' && std::string_view(printer) != "lp") {
        return printer;
    }
    std::string chosen;
    for (const LpoptionsLine& line : lpoptions_lines()) {
        if (line.is_default) {
            chosen = line.name.queue + (line.name.instance.empty() ? "" : "/" + line.name.instance);
        }
    }
    return chosen;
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

// The value of one option the user's lpoptions give a destination: its
// queue's lines, then its instance's, the user's file over the system's.
std::string lpoption(const std::string& name, const char* option) {
    const QueueName wanted = split_name(name);
    std::string value;
    const auto take = [&](const LpoptionsLine& line) {
        cups_option_t* options = nullptr;
        const int count = cups().cupsParseOptions(line.options.c_str(), 0, &options);
        if (const char* found = cups().cupsGetOption(option, count, options)) value = found;
        cups().cupsFreeOptions(count, options);
    };
    for (const bool of_instance : {false, true}) {
        if (of_instance && wanted.instance.empty()) break;
        for (const LpoptionsLine& line : lpoptions_lines()) {
            if (!same_ascii_word(line.name.queue, wanted.queue)) continue;
            if (of_instance ? !same_ascii_word(line.name.instance, wanted.instance) : !line.name.instance.empty()) {
                continue;
            }
            take(line);
        }
    }
    return value;
}

std::optional<CupsDestination> destination_named(CupsConnection& http, const std::string& name) {
    std::optional<DestAnswer> answer = dest_answer(http, split_name(name).queue);
    if (!answer) return std::nullopt;
    return std::move(answer->dest);
}

// The user's default destination as lp would choose it.
std::optional<CupsDestination> default_destination(CupsConnection& http) {
    std::string name = user_default();
    if (name.empty()) name = server_default(http);
    return destination_named(http, name);
}

// The server's destinations, in the order it lists them.
std::vector<CupsDestination> server_destinations(CupsConnection& http) {
    static const char* const wanted[] = {"printer-name", "printer-state", "printer-is-accepting-jobs",
                                         "printer-state-reasons"};
    ipp_t* request = cups().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(wanted)), nullptr, wanted);
    cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups().cupsUser());
    const Ipp response = http.request(request, "/", CUPS_QUERY_SECONDS);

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

// What the scheduler and the user's options say of one queue.
struct QueueFacts {
    std::string model;
    int type = 0;
    std::string option;
};

QueueFacts queue_facts(const DestAnswer& answer, const std::string& name) {
    return QueueFacts{answer.model, answer.type, lpoption(name, CUPS_FORMAT_OPTION)};
}

// The sheet a destination's own answer gives: its default media with its margins.
std::optional<Paper> answer_paper(const DestAnswer& answer) {
    CupsMediaSize size = answer.size;
    size.name = answer.media;
    return cups_paper(size);
}

}  // namespace

// Printer 0 is the default destination, printer 1 the first other one; a
// port with a name of its own has that destination.
std::optional<CupsDestination> cups_port_destination(CupsConnection& http, int printer, const std::string& name) {
    if (!name.empty()) return destination_named(http, name);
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
    const std::optional<DestAnswer> answer = dest_answer(http, split_name(name).queue);
    if (!answer) return cups_job_form(facts);
    const QueueFacts queue = queue_facts(*answer, name);
    facts.make_and_model = queue.model;
    facts.printer_type = queue.type;
    facts.option = queue.option;
    if (cups_is_class(queue.type)) {
        facts.members_take_raw = true;
        for (const std::string& member : answer->members) {
            const std::optional<DestAnswer> of_member = dest_answer(http, member);
            const std::optional<QueueFacts> member_facts =
                of_member ? std::optional(queue_facts(*of_member, member)) : std::nullopt;
            if (!member_facts || cups_job_form({member_facts->model, member_facts->type, member_facts->option, {}}) !=
                                     CupsJobForm::raw) {
                facts.members_take_raw = false;
                break;
            }
        }
    }
    return cups_job_form(facts);
}

// The destination's default paper with the margins it cannot print, as CUPS
// reports it: media-col-default (for a queue with a PPD, its default page
// size and imageable area), named by media-default.  A class hands its job
// to any member: their common default sheet, and none (the system's paper)
// when they differ.  Nothing when the destination reports no sheet that the
// notebook can be laid out on.
std::optional<Paper> cups_destination_paper(CupsConnection& http, const std::string& name) {
    const std::optional<DestAnswer> answer = dest_answer(http, split_name(name).queue);
    if (!answer) return std::nullopt;
    if (!cups_is_class(answer->type) || answer->members.empty()) return answer_paper(*answer);
    std::optional<Paper> common;
    for (const std::string& member : answer->members) {
        const std::optional<DestAnswer> of_member = dest_answer(http, member);
        const std::optional<Paper> paper = of_member ? answer_paper(*of_member) : std::nullopt;
        if (!paper) return std::nullopt;
        if (!common) {
            common = paper;
        } else if (!cups_same_sheet(*common, *paper)) {
            return std::nullopt;
        } else {
            // Margins every member can print within.
            common->left = std::max(common->left, paper->left);
            common->right = std::max(common->right, paper->right);
            common->top = std::max(common->top, paper->top);
            common->bottom = std::max(common->bottom, paper->bottom);
            common->margins_known = common->margins_known && paper->margins_known;
        }
    }
    return common;
}

std::vector<std::string> cups_destination_media(CupsConnection& http, const std::string& name) {
    const std::optional<DestAnswer> answer = dest_answer(http, split_name(name).queue);
    if (!answer) return {};
    if (!cups_is_class(answer->type)) return answer->media_supported;
    // A class's job may reach any member: the sizes every one of them has.
    std::optional<std::vector<std::string>> common;
    for (const std::string& member : answer->members) {
        const std::optional<DestAnswer> of_member = dest_answer(http, member);
        if (!of_member) continue;
        if (!common) {
            common = of_member->media_supported;
            continue;
        }
        std::vector<std::string> kept;
        for (const std::string& media : *common) {
            if (cups_media_listed(media, of_member->media_supported)) kept.push_back(media);
        }
        common = std::move(kept);
    }
    return common.value_or(answer->media_supported);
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
