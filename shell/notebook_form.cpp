// The page's fields lie where print_notebook_page's own writer puts them.
#include "shell/notebook_form.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "report/report.h"
#include "shell/notebook_marks.h"

namespace casepad {

namespace {

// Three letters of initials in a player's cell of two columns.
constexpr int INITIALS_LETTERS = 3;

std::string side_part(int side) { return "g" + std::to_string(side + 1); }
std::string player_part(int player) { return ".p" + std::to_string(player + 1); }

struct Lists {
    const char* part;
    const std::vector<std::string>* names;
};

// Accepts every write and keeps nothing, so the page writer runs its full course with no output.
struct DiscardSink final : StreamSink {
    Check write(const std::uint8_t* /*data*/, std::size_t /*n*/) override { return true; }
};

// The page written with its bytes dropped, for the places alone, on a
// report of its own: the run's stays as it is.
std::vector<PagePlace> page_places(const Game& game, std::int16_t players) {
    // The sink belongs to dry and the report starts fresh; write_notebook_page counts place lines
    // from the report's page_line at its start, so they come out relative to this page.
    ReportStream dry;
    dry.sink = std::make_unique<DiscardSink>();
    ReportState report;
    std::vector<PagePlace> places;
    write_notebook_page(&dry, report, game, players, &places);
    return places;
}

// Turns one recorded place into a field. The place counts side, item and player from 0 and the
// names count from 1: side 0, item 2, player 1 in a list whose part is "suspects" gives
// "g1.suspects.3.p2".
FormField field_of(const PagePlace& place, const Game& game, const std::string& game_name) {
    FormField field;
    field.line = place.line;
    field.column = place.column;
    field.columns = place.columns;
    const std::string side = side_part(place.side);
    // The players' row is recorded with list -1, so this test must come before list is used as an
    // index.
    if (place.list < 0) {
        field.kind = FormFieldKind::TEXT;
        field.name = side + ".initials" + player_part(place.player);
        field.label = initials_name(game_name, place.player + 1);
        field.max_length = INITIALS_LETTERS;
        return field;
    }
    const GameList& list = GAME_LISTS[static_cast<std::size_t>(place.list)];
    const std::string spoken = utf8_from_cp437((game.*list.names)[static_cast<std::size_t>(place.item)]);
    field.name = side + "." + list.part + "." + std::to_string(place.item + 1);
    if (place.player >= 0) field.name += player_part(place.player);
    // A check box is recorded with player -1, which becomes 0 here and leaves the player out of
    // the label.
    field.label = cell_name(game_name, spoken, place.player + 1);
    return field;
}

}  // namespace

std::vector<FormField> notebook_form(const Game& game, std::int16_t players) {
    // Each row records the left half's cells and then the right half's, so the two sides arrive
    // interleaved line by line.
    std::vector<PagePlace> places = page_places(game, players);
    // A game's fields before the other's, each in the order written: the
    // order a reader's Tab key takes them in.
    std::stable_partition(places.begin(), places.end(), [](const PagePlace& place) { return place.side == 0; });
    const std::string game_name = utf8_from_cp437(game.name);
    std::vector<FormField> fields;
    fields.reserve(places.size());
    for (const PagePlace& place : places) fields.push_back(field_of(place, game, game_name));
    return fields;
}

HandForm notebook_hand_form(const Game& game, std::int16_t players) {
    HandForm form;
    const std::string game_name = utf8_from_cp437(game.name);
    form.title = game_name;
    form.players_heading = "Players";
    // With players 0 the loop does not run and the initials stay empty.
    for (int player = 0; player < players; ++player) {
        form.initials.push_back({FormFieldKind::TEXT, "initials" + player_part(player), 0, 0, 1, 1,
                                 initials_name(game_name, player + 1), INITIALS_LETTERS});
    }
    const std::array<std::pair<const char*, Lists>, 3> lists{{{"Suspects", {"suspects", &game.suspects}},
                                                              {"Rooms", {"rooms", &game.rooms}},
                                                              {"Weapons", {"weapons", &game.weapons}}}};
    for (const auto& [heading, list] : lists) {
        // The reference holds only until the next emplace_back on form.lists, which may move the
        // elements; this list's rows are filled before that.
        HandList& shown = form.lists.emplace_back(HandList{heading, {}});
        for (std::size_t i = 0; i < list.names->size(); ++i) {
            HandRow& row = shown.rows.emplace_back(HandRow{utf8_from_cp437((*list.names)[i]), {}});
            const std::string name = std::string(list.part) + "." + std::to_string(i + 1);
            // At least one pass, so that players 0 still gives each name a cell: index 4 in the
            // rooms is then "rooms.5" and its label names no player, while players 2 gives
            // "rooms.5.p1" and "rooms.5.p2".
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
