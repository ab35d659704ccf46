/*
 * Turns a game's code page 437 names into the UTF-8 data of a browser page: three sections of
 * names with their cells, then initials and marks. The work can be deferred through a callable
 * that keeps just two numbers.
 */
#include "shell/notebook_web.h"

#include <array>
#include <string>
#include <utility>

#include "shell/notebook_marks.h"

namespace casepad {

namespace {

WebNotebook::Section section_of(const std::string& game, const char* title, const std::vector<std::string>& names,
                                int players) {
    WebNotebook::Section section{title, {}};
    for (const std::string& cp437 : names) {
        WebNotebook::Name name{utf8_from_cp437(cp437), {}};
        // With 0 players the loop below adds nothing, so this is the name's one cell; with 3 it is
        // skipped and the loop adds cells 1, 2 and 3.
        if (players == 0) name.cells.push_back(cell_name(game, name.name, 0));
        for (int player = 1; player <= players; ++player) name.cells.push_back(cell_name(game, name.name, player));
        section.names.push_back(std::move(name));
    }
    return section;
}

}  // namespace

WebNotebook web_notebook(const Game& game, std::int16_t players) {
    WebNotebook notebook;
    // Converted first, since the cell and initials names below are built from it.
    notebook.game = utf8_from_cp437(game.name);
    notebook.players = players;
    notebook.sections = {section_of(notebook.game, "Suspects", game.suspects, players),
                         section_of(notebook.game, "Rooms", game.rooms, players),
                         section_of(notebook.game, "Weapons", game.weapons, players)};
    for (int player = 1; player <= players; ++player) notebook.initials.push_back(initials_name(notebook.game, player));
    for (const Mark mark : MARKS) {
        const MarkLook look = mark_look(mark);
        notebook.marks.push_back({std::string(look.glyph), std::string(look.spoken)});
    }
    return notebook;
}

std::function<WebNotebook()> web_notebook_of(const Settings& settings) {
    // Captured by value: the callable is stored in the same settings, which may be moved or
    // changed before it runs.
    return [number = settings.notebook_type, players = settings.player_count] {
        Settings chosen;
        chosen.notebook_type = number;
        return web_notebook(current_game(chosen), players);
    };
}

}  // namespace casepad
