// The fields of a notebook page that a fillable PDF lays over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/print_request.h"
#include "shell/notebook.h"

namespace casepad {

// One page's fields on its character grid, where the page's writer puts
// each place as it writes the page (on the current driver, its bytes
// dropped), a game side after the other, each by line then player: for players 0 the one cell of each name,
// otherwise each player's initials place and each player's cell on each
// name's line.  Names: "g1.suspects.3" (the game side, the list, the name's
// number from 1), with players "g1.suspects.3.p2" and "g1.initials.p2";
// labels as notebook_marks says them.
std::vector<FormField> notebook_form(const Game& game, std::int16_t players);

// The same fields laid out for a hand: the game's name, the initials, the
// lists with each name's cells.  Names without the game side
// ("suspects.3.p2", "initials.p2", "rooms.5"), as each form page shows one game.
HandForm notebook_hand_form(const Game& game, std::int16_t players);

// The marks a cell offers, in order, as glyphs: the empty one first.
std::vector<std::string> notebook_form_marks();

}  // namespace casepad
