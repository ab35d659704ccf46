// The notebook's column grid and the two games built in, written as
// notebook files and read as any other.
#include "shell/notebook.h"

namespace casepad {

const std::array<std::int16_t, 6> column_stops{0, 16, 39, 56, 78, -1};

namespace {

constexpr std::string_view CLUE_NOTEBOOK = R"(# Six suspects, nine rooms and six weapons.
Clue

[Suspects]
Col. Mustard
Prof. Plum
Mr. Green
Mrs. Peacock
Miss Scarlet
Mrs. White

[Rooms]
Hall
Lounge
Dining Room
Kitchen
Ball Room
Conservatory
Billiard Room
Library
Study

[Weapons]
Knife
Candlestick
Revolver
Rope
Lead Pipe
Wrench
)";

constexpr std::string_view MASTER_CLUE_NOTEBOOK =
    R"(# Clue's suspects and weapons and more of each: ten suspects, twelve rooms
# and eight weapons.
Master Clue

[Suspects]
Col. Mustard
Prof. Plum
Mr. Green
Mrs. Peacock
Miss Scarlet
Mrs. White
Mme. Rose
Sgt. Grey
M. Brunette
Miss Peach

[Rooms]
Courtyard
Gazebo
Drawing Room
Dining Room
Kitchen
Carriage House
Trophy Room
Conservatory
Studio
Billiard Room
Library
Fountain

[Weapons]
Knife
Candlestick
Revolver
Rope
Lead Pipe
Wrench
Poison
Horseshoe
)";

Game built_in(std::string_view text, std::string_view word) {
    // Tests read both texts; a refusal here would be a fault of this file.
    Game game = parse_notebook(text).game.value_or(Game{});
    game.word = word;
    return game;
}

}  // namespace

std::span<const Game> built_in_games() {
    static const std::array<Game, 2> games{built_in(CLUE_NOTEBOOK, "clue"),
                                           built_in(MASTER_CLUE_NOTEBOOK, "master-clue")};
    return games;
}

}  // namespace casepad
