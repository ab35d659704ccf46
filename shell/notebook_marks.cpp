/*
 * Gives each mark its glyph and spoken word and composes the accessible names; marked_cell_name
 * builds on cell_name and mark_look, so a change to either shows in its text too.
 */
#include "shell/notebook_marks.h"

namespace casepad {

MarkLook mark_look(Mark mark) {
    switch (mark) {
        case Mark::absent: return {"\u2717", "not held"};  // ✗
        case Mark::maybe: return {"?", "maybe"};
        case Mark::held: return {"\u2713", "held"};  // ✓
        case Mark::empty: break;
    }
    // Mark::empty breaks out to here, and so would a value outside the enumerators.
    return {"", "empty"};
}

std::string cell_name(std::string_view game, std::string_view name, int player) {
    std::string text(game);
    text += ", ";
    text += name;
    if (player > 0) text += ", player " + std::to_string(player);
    return text;
}

std::string marked_cell_name(std::string_view game, std::string_view name, int player, Mark mark) {
    std::string text = cell_name(game, name, player);
    text += ": ";
    text += mark_look(mark).spoken;
    return text;
}

std::string initials_name(std::string_view game, int player) {
    return std::string(game) + ", initials of player " + std::to_string(player);
}

}  // namespace casepad
