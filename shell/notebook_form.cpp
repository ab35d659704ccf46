// The page's fields follow the lines that print_notebook_page writes.
#include "shell/notebook_form.h"

#include <algorithm>
#include <array>
#include <string>

#include "shell/notebook_marks.h"

namespace casepad {

namespace {

// The three empty lines, the rule: the heading's line.
constexpr int HEADING_LINE = 4;
// Three letters of initials in a player's cell of two columns.
constexpr int INITIALS_LETTERS = 3;

std::string side_part(int side) { return "g" + std::to_string(side + 1); }
std::string player_part(int player) { return ".p" + std::to_string(player + 1); }

struct Lists {
    const char* part;
    const std::vector<std::string>* names;
};

// One game's fields: its initials, then line by line each player's cell,
// the order a reader's Tab key takes them in.
void add_side(std::vector<FormField>& fields, const Game& game, std::int16_t players, int side) {
    const std::string game_name = utf8_from_cp437(game.name);
    int line = HEADING_LINE + 1;
    if (players > 0) {
        const int players_line = line + 1;  // under its rule
        for (int player = 0; player < players; ++player) {
            fields.push_back({FormFieldKind::TEXT, side_part(side) + ".initials" + player_part(player), players_line,
                              player_cell_column(side, player), PLAYER_CELL_INSIDE, 1,
                              initials_name(game_name, player + 1), INITIALS_LETTERS});
        }
        line += PLAYERS_ROWS;
    }
    const std::array<Lists, 3> lists{{{"suspects", &game.suspects}, {"rooms", &game.rooms}, {"weapons", &game.weapons}}};
    for (const auto& [list, names] : lists) {
        line += 3;  // rule, title, rule
        for (std::size_t i = 0; i < names->size(); ++i, ++line) {
            const std::string name = side_part(side) + "." + list + "." + std::to_string(i + 1);
            const std::string spoken = utf8_from_cp437((*names)[i]);
            if (players == 0) {
                fields.push_back({FormFieldKind::MARKS, name, line, player_cell_column(side, 0), 1, 1,
                                  cell_name(game_name, spoken, 0), 0});
                continue;
            }
            for (int player = 0; player < players; ++player) {
                fields.push_back({FormFieldKind::MARKS, name + player_part(player), line,
                                  player_cell_column(side, player), PLAYER_CELL_INSIDE, 1,
                                  cell_name(game_name, spoken, player + 1), 0});
            }
        }
    }
}

}  // namespace

std::vector<FormField> notebook_form(const Game& game, std::int16_t players) {
    std::vector<FormField> fields;
    for (int side = 0; side < 2; ++side) add_side(fields, game, players, side);
    return fields;
}

HandForm notebook_hand_form(const Game& game, std::int16_t players) {
    HandForm form;
    const std::string game_name = utf8_from_cp437(game.name);
    form.title = game_name;
    form.players_heading = "Players";
    for (int player = 0; player < players; ++player) {
        form.initials.push_back({FormFieldKind::TEXT, "initials" + player_part(player), 0, 0, 1, 1,
                                 initials_name(game_name, player + 1), INITIALS_LETTERS});
    }
    const std::array<std::pair<const char*, Lists>, 3> lists{{{"Suspects", {"suspects", &game.suspects}},
                                                              {"Rooms", {"rooms", &game.rooms}},
                                                              {"Weapons", {"weapons", &game.weapons}}}};
    for (const auto& [heading, list] : lists) {
        HandList& shown = form.lists.emplace_back(HandList{heading, {}});
        for (std::size_t i = 0; i < list.names->size(); ++i) {
            HandRow& row = shown.rows.emplace_back(HandRow{utf8_from_cp437((*list.names)[i]), {}});
            const std::string name = std::string(list.part) + "." + std::to_string(i + 1);
            for (int player = 0; player < std::max<int>(players, 1); ++player) {
                row.cells.push_back({FormFieldKind::MARKS, players > 0 ? name + player_part(player) : name, 0, 0, 1, 1,
                                     cell_name(game_name, row.name, players > 0 ? player + 1 : 0), 0});
            }
        }
    }
    return form;
}

std::vector<std::string> notebook_form_marks() {
    std::vector<std::string> marks;
    for (const Mark mark : MARKS) marks.emplace_back(mark_look(mark).glyph);
    return marks;
}

}  // namespace casepad
