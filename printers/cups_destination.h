// What the CUPS ports ask the scheduler of a destination before a job:
// which destination a port has, the form its jobs take, and its paper.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <optional>
#include <string>
#include <vector>

#include "platform/print_request.h"
#include "printers/cups_connection.h"
#include "printers/cups_job_form.h"

namespace casepad {

struct CupsDestination {
    std::string name;
    int state = 0;
    bool accepting = false;
    std::string reasons;  // printer-state-reasons, comma separated
};

// Printer 0's destination is the user's default (as lp chooses it), printer
// 1's the first other one in the server's order; a port with a name of its
// own has that destination (an instance after a slash, as lp -d takes it).
std::optional<CupsDestination> cups_port_destination(CupsConnection& http, int printer, const std::string& name);

// The form of the destination's jobs (cups_job_form) from its model and
// type, a class's members, the user's option and the environment.
CupsJobForm cups_destination_form(CupsConnection& http, const std::string& name);

// The destination's default sheet with its margins, as CUPS reports it;
// nothing when it reports none that the notebook can be laid out on.
std::optional<Paper> cups_destination_paper(CupsConnection& http, const std::string& name);

// The media the destination can print on (media-supported; for a queue
// with a PPD, its page sizes), PWG names; for a class, those all its members
// have.  Empty when it lists none.
std::vector<std::string> cups_destination_media(CupsConnection& http, const std::string& name);

// The job's media for a paper the user named as libpaper does.
std::string cups_media_name(const std::string& paper);

}  // namespace casepad

#endif
