// What the CUPS ports ask the scheduler of a destination before a job: which
// destination a port has, the form its jobs take, its paper and the options
// the user saved for it, in one look-up.
#pragma once

#if CASEPAD_HAVE_CUPS
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_request.h"
#include "platform/printer_port.h"
#include "printers/cups_connection.h"
#include "printers/cups_job_form.h"
#include "printers/lpoptions.h"

namespace casepad {

struct CupsDestination {
    std::string name;  // the queue, as the server names it
    int state = 0;
    bool accepting = false;
    std::string reasons;  // printer-state-reasons, comma separated
};

// All that a job needs of its destination: its attributes asked for once
// (a class's members once each) and the lpoptions files read once.
struct CupsDestinationFacts {
    CupsDestination dest;
    std::string instance;  // the lpoptions instance ("draft" of "Q/draft"), or empty
    CupsJobForm form = CupsJobForm::pdf;
    // The default sheet with its margins (a class: its members' common one);
    // nothing when it reports none the notebook can be laid out on.
    std::optional<Paper> paper;
    // media-supported (a class: the sizes all its members have); empty: none listed.
    std::vector<std::string> media;
    CupsOptions saved;  // the lpoptions of the queue, or of its instance
};

struct CupsLookup {
    std::optional<CupsDestinationFacts> facts;
    // No destination: what named one that the server lacks ("LPDEST names
    // nosuch, which is no CUPS destination"); empty when nothing was named.
    std::string why;
};

// The destination of a port: the user's default (as lp chooses it) or the
// first other one in the server's order, as its fallback says; a port with
// a name of its own has that destination (an instance after a slash, as lp
// -d takes it).
CupsLookup cups_look_up(CupsConnection& http, CupsFallback fallback, const std::string& name);

// The sheet a saved media names ("A4", "iso_a4_210x297mm", "Letter,Tray1"),
// with the default sheet's margins where it is that sheet; nothing for a
// media of no size CUPS knows.
std::optional<Paper> cups_media_paper(std::string_view media, const std::optional<Paper>& default_paper);

// The job's media for a paper the user named as libpaper does.
std::string cups_media_name(const std::string& paper);

}  // namespace casepad

#endif
