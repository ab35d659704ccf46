// What the notebook page for a browser shows, as UTF-8 text: the shell fills
// it from its game, the page's writer (web/) reads it.  Every name in it is
// text for the page, never markup.
#pragma once

#include <string>
#include <vector>

namespace casepad {

struct WebNotebook {
    struct Name {
        std::string name;
        std::vector<std::string> cells;  // each cell's spoken name, a player's each (one without players)
    };
    struct Section {
        std::string title;  // "Suspects"
        std::vector<Name> names;
    };
    struct MarkWords {
        std::string glyph;   // "" for an empty cell
        std::string spoken;  // "maybe"
    };
    std::string game;
    int players = 0;                    // 0: one cell a name
    std::vector<Section> sections;      // suspects, rooms, weapons
    std::vector<std::string> initials;  // each player's initials place's spoken name
    std::vector<MarkWords> marks;       // in the order a tap steps them, the empty cell's first
};

}  // namespace casepad
