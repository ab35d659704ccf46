// The marks a player makes in a notebook's cell, and the words a screen
// reader says for a cell and for a player's initials: one place for the
// fillable PDF and the notebook page for phones, so that both say the same.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace casepad {

// In the order a player steps through them.
enum class Mark : std::uint8_t { empty, absent, maybe, held };

// A mark's glyph in the cell ("" for an empty cell) and the word spoken for
// it; an empty cell is spoken as "empty".
struct MarkLook {
    std::string_view glyph;
    std::string_view spoken;
};

inline constexpr std::array<Mark, 4> MARKS{Mark::empty, Mark::absent, Mark::maybe, Mark::held};

MarkLook mark_look(Mark mark);

// A cell's accessible name without its mark: "Clue, Col. Mustard, player 2";
// player 0 is the one box a name has without players: "Clue, Col. Mustard".
std::string cell_name(std::string_view game, std::string_view name, int player);

// The same name with the cell's mark after a colon:
// "Clue, Col. Mustard, player 2: maybe".
std::string marked_cell_name(std::string_view game, std::string_view name, int player, Mark mark);

// A player's initials place: "Clue, initials of player 2".
std::string initials_name(std::string_view game, int player);

}  // namespace casepad
