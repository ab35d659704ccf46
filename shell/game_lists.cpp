// The notebook's column grid and the names of both games.
#include "shell/notebook.h"

namespace casepad {

const std::array<std::int16_t, 6> column_stops{0, 16, 39, 56, 78, -1};

const std::array<const char*, 10> suspect_names{
    "Col. Mustard", "Prof. Plum", "Mr. Green",  "Mrs. Peacock", "Miss Scarlet",
    "Mrs. White",   "Mme. Rose",  "Sgt. Grey", "M. Brunette",  "Miss Peach"};

const std::array<const char*, 8> weapon_names{"Knife",     "Candlestick", "Revolver", "Rope",
                                              "Lead Pipe", "Wrench",      "Poison",   "Horseshoe"};

const std::array<const char*, 9> clue_room_names{"Hall",         "Lounge",        "Dining Room",
                                                 "Kitchen",      "Ball Room",     "Conservatory",
                                                 "Billiard Room", "Library",      "Study"};

const std::array<const char*, 12> master_clue_room_names{
    "Courtyard",   "Gazebo",       "Drawing Room", "Dining Room",   "Kitchen", "Carriage House",
    "Trophy Room", "Conservatory", "Studio",       "Billiard Room", "Library", "Fountain"};

GameLists game_lists(std::int16_t type) {
    if (type == NOTEBOOK_CLUE) {
        // Clue's suspects and weapons are the leading entries of the full lists.
        return {std::span<const char* const>(suspect_names).first(6),
                std::span<const char* const>(clue_room_names),
                std::span<const char* const>(weapon_names).first(6)};
    }
    return {suspect_names, master_clue_room_names, weapon_names};
}

}  // namespace casepad
