// The page's fields follow the lines that print_notebook_page writes.
#include "shell/notebook_form.h"

#include <array>
#include <string>

namespace casepad {

namespace {

// The three empty lines, the rule: the heading's line.
constexpr int HEADING_LINE = 4;

// Sides and players count from 0 in the code but from 1 in field names: the second player's box
// for the first suspect in the left game is "g1.suspects.1.p2".
std::string side_part(int side) { return "g" + std::to_string(side + 1); }
std::string player_part(int player) { return ".p" + std::to_string(player + 1); }

}  // namespace

// Keeps a running line number, counted from 0, in step with the printed rows; a row added to the
// page but not here shifts every field below it.
std::vector<FormField> notebook_form(const Game& game, std::int16_t players) {
    std::vector<FormField> fields;
    int line = HEADING_LINE + 1;
    if (players > 0) {
        const int players_line = line + 1;  // under its rule
        for (int side = 0; side < 2; ++side) {
            for (int player = 0; player < players; ++player) {
                fields.push_back({FormFieldKind::TEXT, side_part(side) + ".initials" + player_part(player),
                                  players_line, player_cell_column(side, player), PLAYER_CELL_INSIDE, 1});
            }
        }
        line += PLAYERS_ROWS;
    }
    const std::array<std::pair<const char*, const std::vector<std::string>*>, 3> lists{{
        {"suspects", &game.suspects},
        {"rooms", &game.rooms},
        {"weapons", &game.weapons},
    }};
    for (const auto& [list, names] : lists) {
        line += 3;  // rule, title, rule
        // After the last name, line already stands on the next list's opening rule.
        for (std::size_t i = 0; i < names->size(); ++i, ++line) {
            for (int side = 0; side < 2; ++side) {
                // The name's position goes in, not its text, so the field name stays ASCII.
                const std::string name = side_part(side) + "." + list + "." + std::to_string(i + 1);
                if (players == 0) {
                    fields.push_back({FormFieldKind::CHECK_BOX, name, line, player_cell_column(side, 0), 1, 1});
                    continue;
                }
                for (int player = 0; player < players; ++player) {
                    fields.push_back({FormFieldKind::CHECK_BOX, name + player_part(player), line,
                                      player_cell_column(side, player), PLAYER_CELL_INSIDE, 1});
                }
            }
        }
    }
    return fields;
}

}  // namespace casepad
