// The fields of a notebook page that a fillable PDF lays over it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/print_request.h"
#include "shell/notebook.h"

namespace casepad {

// One page's fields on its character grid, in page order: for players 0 the
// one box of each name in each game, otherwise each player's cell on each
// name's line and each player's initials place.  Names: "g1.suspects.3" (the
// game side, the list, the name's number from 1), with players
// "g1.suspects.3.p2" and "g1.initials.p2".
std::vector<FormField> notebook_form(const Game& game, std::int16_t players);

}  // namespace casepad
