// The sheet a PDF is laid out on: the paper the user named, else the
// destination's, else the system's (libpaper: PAPERSIZE, then its file).
// When neither the user nor a destination chose, a page's own paper command
// (HP Laserjet's Letter) goes before the system's: pdf_output reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pdf/pdf_library.h"
#include "platform/print_request.h"

namespace casepad {

// The sheet libpaper knows by `name`, in any case and with blanks around it;
// nullopt for a name it does not know.  Without libpaper a few common names
// are known.  Margins unknown.
std::optional<Paper> named_paper(const PdfLibrary* lib, std::string_view name);

struct SheetChoice {
    Paper paper;
    // Named or the destination's: it wins over a page's own paper command.
    bool chosen = false;
};

// The sheet for `request` and the destination's `paper` (nullptr: none).  A
// destination's paper without a usable size gives the sheet libpaper knows
// by its name, else the system's paper, else libpaper's default, never a
// refusal; its margins are then unknown.  nullopt, with `complaint`
// set, when a name the user gave (the request's, PAPERSIZE, the paper file)
// is one libpaper does not know.
std::optional<SheetChoice> choose_sheet(const PdfLibrary* lib, const PrintRequest& request, const Paper* paper,
                                        std::string& complaint);

// The system's paper (PAPERSIZE, then libpaper's file), else libpaper's
// default, else Letter; margins unknown.
Paper system_paper(const PdfLibrary* lib);

// How the user is told of the paper: "A5", "Letter".
std::string paper_display_name(const Paper& paper);

}  // namespace casepad
