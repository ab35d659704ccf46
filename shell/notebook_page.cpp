// One notebook page: the heading and the suspects, rooms and weapons of the
// game, each name twice on its line with a check box per game, or with
// players a cell per player under the players' row.
#include <algorithm>
#include <string>
#include <string_view>

#include "devices/devices.h"
#include "platform/text.h"
#include "report/report.h"
#include "shell/notebook.h"

namespace casepad {

namespace {

constexpr const char* NOTEBOOK_HEADING = "DETECTIVE NOTEBOOK";
constexpr std::string_view PLAYERS_TITLE = "PLAYERS";

void pad(ReportStream* stream, ReportState& report, std::int16_t target) {
    pad_to_column(stream, report, target, column_stops.data(), *current_driver);
}

std::int16_t text_length(std::string_view text) { return static_cast<std::int16_t>(text.size()); }

void write_check_box(ReportStream* stream, ReportState& report) {
    stream_putc(stream, current_driver->rule_char);
    stream_putc(stream, current_driver->box_char);
    stream_putc(stream, current_driver->rule_char);
    report.print_column = static_cast<std::int16_t>(report.print_column + 3);
}

// A cell per player, each a rule and its inside, and the rule closing them.
void write_player_cells(ReportStream* stream, ReportState& report, std::int16_t players, std::uint8_t inside) {
    for (std::int16_t player = 0; player < players; ++player) {
        stream_putc(stream, current_driver->rule_char);
        for (std::int16_t i = 0; i < PLAYER_CELL_INSIDE; ++i) stream_putc(stream, inside);
    }
    stream_putc(stream, current_driver->rule_char);
    report.print_column = static_cast<std::int16_t>(report.print_column + PLAYER_CELL_COLUMNS * players + 1);
}

void write_boxes(ReportStream* stream, ReportState& report, std::int16_t players) {
    if (players > 0) {
        write_player_cells(stream, report, players, current_driver->box_char);
    } else {
        write_check_box(stream, report);
    }
}

// The game's name over the notebook, centred on the rule: a name of
// GAME_NAME_COLUMNS still fits the line.
std::string game_heading(const Game& game) {
    std::string heading;
    for (const char c : game.name) heading += ascii_upper(c);
    return heading + " " + NOTEBOOK_HEADING;
}

// The rule between a row's two halves, and the second half's title after it.
void put_rule_then(ReportStream* stream, ReportState& report, std::string_view title) {
    stream_putc(stream, current_driver->rule_char);
    stream_puts(stream, title);
    report.print_column = static_cast<std::int16_t>(report.print_column + 1 + text_length(title));
}

// Under the heading: the players' initials go over their cells.
void print_players_row(ReportStream* stream, ReportState& report, std::int16_t players) {
    print_rule(stream, RULE_LENGTH);
    write_line_end(stream, report);
    stream_puts(stream, PLAYERS_TITLE);
    report.print_column = text_length(PLAYERS_TITLE);
    pad(stream, report, column_stops[1]);
    write_player_cells(stream, report, players, ' ');
    pad(stream, report, column_stops[2]);
    put_rule_then(stream, report, PLAYERS_TITLE);
    pad(stream, report, column_stops[3]);
    write_player_cells(stream, report, players, ' ');
    pad(stream, report, column_stops[4]);
    stream_putc(stream, current_driver->rule_char);
    write_line_end(stream, report);
    report.print_column = 0;
}

}  // namespace

void print_rule(ReportStream* stream, std::int16_t count) {
    if (count > 0) stream_put_repeated(stream, '-', static_cast<std::size_t>(count));
}

void print_page_heading(ReportStream* stream, ReportState& report, const Settings& settings) {
    for (int i = 0; i < 3; ++i) write_line_end(stream, report);
    report.print_column = 0;
    print_rule(stream, RULE_LENGTH);
    write_line_end(stream, report);
    report.print_column = 0;
    if (settings.player_count > 0) {
        const std::string heading = game_heading(current_game(settings));
        pad(stream, report, static_cast<std::int16_t>((RULE_LENGTH - text_length(heading)) / 2));
        stream_puts(stream, heading);
        write_line_end(stream, report);
        report.print_column = 0;
        print_players_row(stream, report, settings.player_count);
        return;
    }
    pad(stream, report, HEADING_COLUMN);
    stream_puts(stream, NOTEBOOK_HEADING);
    write_line_end(stream, report);
    report.print_column = 0;
}

void print_section_heading(ReportStream* stream, ReportState& report, const char* title_text) {
    const std::string_view title(title_text);
    print_rule(stream, RULE_LENGTH);
    write_line_end(stream, report);
    stream_puts(stream, title);
    report.print_column = text_length(title);
    pad(stream, report, column_stops[2]);
    put_rule_then(stream, report, title);
    pad(stream, report, column_stops[4]);
    stream_putc(stream, current_driver->rule_char);
    write_line_end(stream, report);
    print_rule(stream, RULE_LENGTH);
    write_line_end(stream, report);
    report.print_column = 0;
}

void print_name_row(ReportStream* stream, ReportState& report, const Settings& settings, const char* name_text) {
    const std::string_view name(name_text);
    stream_puts(stream, name);
    report.print_column = text_length(name);
    pad(stream, report, column_stops[1]);
    write_boxes(stream, report, settings.player_count);
    pad(stream, report, column_stops[2]);
    stream_putc(stream, current_driver->rule_char);
    report.print_column = static_cast<std::int16_t>(report.print_column + 1);
    stream_puts(stream, name);
    report.print_column = static_cast<std::int16_t>(report.print_column + text_length(name));
    pad(stream, report, column_stops[3]);
    write_boxes(stream, report, settings.player_count);
    pad(stream, report, column_stops[4]);
    stream_putc(stream, current_driver->rule_char);
    write_line_end(stream, report);
    report.print_column = 0;
}

bool page_leaves_ascii(const Game& game) {
    const auto high = [](const std::string& name) {
        return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    return std::any_of(game.suspects.begin(), game.suspects.end(), high) ||
           std::any_of(game.rooms.begin(), game.rooms.end(), high) ||
           std::any_of(game.weapons.begin(), game.weapons.end(), high);
}

std::int16_t print_notebook_page(ReportStream* stream, ReportState& report, const Settings& settings) {
    const Game& game = current_game(settings);
    print_page_heading(stream, report, settings);
    print_section_heading(stream, report, "SUSPECTS");
    for (const std::string& name : game.suspects) print_name_row(stream, report, settings, name.c_str());
    print_section_heading(stream, report, "ROOMS");
    for (const std::string& name : game.rooms) print_name_row(stream, report, settings, name.c_str());
    print_section_heading(stream, report, "WEAPONS");
    for (const std::string& name : game.weapons) print_name_row(stream, report, settings, name.c_str());
    print_rule(stream, RULE_LENGTH);
    write_line_end(stream, report);
    // The page end goes to the stream the page went to.
    return end_of_page(stream, report, *current_driver);
}

}  // namespace casepad
