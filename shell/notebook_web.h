// What the notebook page for a browser shows of a game.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/web_notebook.h"
#include "shell/notebook.h"

namespace casepad {

// The game's name and lists as UTF-8 text, with the spoken names of every
// cell and initials place and the marks' glyphs and words
// (shell/notebook_marks.h); players 0: one cell a name, no initials.
WebNotebook web_notebook(const Game& game, std::int16_t players);
// The page of the settings' game and players, made when it is called: the
// game is looked up then, by its number.
std::function<WebNotebook()> web_notebook_of(const Settings& settings);

}  // namespace casepad
