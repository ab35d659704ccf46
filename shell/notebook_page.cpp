// One notebook page: the heading and the suspects, rooms and weapons of the
// game, each name twice on its line with a check box per game, or with
// players a cell per player under the players' row; and where it put each
// place a fillable PDF lays a field over.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "devices/devices.h"
#include "platform/text.h"
#include "report/report.h"
#include "shell/notebook.h"

namespace casepad {

namespace {

constexpr const char* NOTEBOOK_HEADING = "DETECTIVE NOTEBOOK";
constexpr std::string_view PLAYERS_TITLE = "PLAYERS";

// One page being written: what it shows, and where the row being written
// stands, for the places it records.
struct PageWriter {
    ReportStream* stream;
    ReportState& report;
    const Game& game;
    std::int16_t players;
    std::vector<PagePlace>* places;
    std::int16_t first_line = report.page_line;
    int list = -1;
    int item = 0;
};

void pad(ReportStream* stream, ReportState& report, std::int16_t target) {
    pad_to_column(stream, report, target, column_stops.data(), *current_driver);
}

// Counts bytes, which are columns as long as each byte prints as one character.
std::int16_t text_length(std::string_view text) { return static_cast<std::int16_t>(text.size()); }

// A place that starts `from` columns past the print column.
void record(const PageWriter& page, int side, int player, int from, int columns) {
    if (page.places == nullptr) return;
    page.places->push_back({side, page.list, page.item, player, page.report.page_line - page.first_line,
                            page.report.print_column + from, columns});
}

void write_check_box(const PageWriter& page, int side) {
    record(page, side, -1, 1, 1);
    stream_putc(page.stream, current_driver->rule_char);
    stream_putc(page.stream, current_driver->box_char);
    stream_putc(page.stream, current_driver->rule_char);
    page.report.print_column = static_cast<std::int16_t>(page.report.print_column + 3);
}

// A cell per player, each a rule and its inside, and the rule closing them.
void write_player_cells(const PageWriter& page, int side, std::uint8_t inside) {
    for (std::int16_t player = 0; player < page.players; ++player) {
        record(page, side, player, PLAYER_CELL_COLUMNS * player + 1, PLAYER_CELL_INSIDE);
        stream_putc(page.stream, current_driver->rule_char);
        for (std::int16_t i = 0; i < PLAYER_CELL_INSIDE; ++i) stream_putc(page.stream, inside);
    }
    stream_putc(page.stream, current_driver->rule_char);
    page.report.print_column =
        static_cast<std::int16_t>(page.report.print_column + PLAYER_CELL_COLUMNS * page.players + 1);
}

void write_boxes(const PageWriter& page, int side) {
    if (page.players > 0) {
        write_player_cells(page, side, current_driver->box_char);
    } else {
        write_check_box(page, side);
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
void write_players_row(PageWriter& page) {
    ReportStream* stream = page.stream;
    ReportState& report = page.report;
    print_rule(stream, RULE_LENGTH);
    write_line_end(stream, report);
    stream_puts(stream, PLAYERS_TITLE);
    report.print_column = text_length(PLAYERS_TITLE);
    page.list = -1;
    pad(stream, report, column_stops[1]);
    write_player_cells(page, 0, ' ');
    pad(stream, report, column_stops[2]);
    put_rule_then(stream, report, PLAYERS_TITLE);
    pad(stream, report, column_stops[3]);
    write_player_cells(page, 1, ' ');
    pad(stream, report, column_stops[4]);
    stream_putc(stream, current_driver->rule_char);
    write_line_end(stream, report);
    report.print_column = 0;
}

void write_page_heading(PageWriter& page) {
    ReportStream* stream = page.stream;
    ReportState& report = page.report;
    for (int i = 0; i < 3; ++i) write_line_end(stream, report);
    report.print_column = 0;
    print_rule(stream, RULE_LENGTH);
    write_line_end(stream, report);
    report.print_column = 0;
    if (page.players > 0) {
        const std::string heading = game_heading(page.game);
        pad(stream, report, static_cast<std::int16_t>((RULE_LENGTH - text_length(heading)) / 2));
        stream_puts(stream, heading);
        write_line_end(stream, report);
        report.print_column = 0;
        write_players_row(page);
        return;
    }
    pad(stream, report, HEADING_COLUMN);
    stream_puts(stream, NOTEBOOK_HEADING);
    write_line_end(stream, report);
    report.print_column = 0;
}

void write_name_row(const PageWriter& page, std::string_view name) {
    ReportStream* stream = page.stream;
    ReportState& report = page.report;
    stream_puts(stream, name);
    report.print_column = text_length(name);
    pad(stream, report, column_stops[1]);
    write_boxes(page, 0);
    pad(stream, report, column_stops[2]);
    stream_putc(stream, current_driver->rule_char);
    report.print_column = static_cast<std::int16_t>(report.print_column + 1);
    stream_puts(stream, name);
    report.print_column = static_cast<std::int16_t>(report.print_column + text_length(name));
    pad(stream, report, column_stops[3]);
    write_boxes(page, 1);
    pad(stream, report, column_stops[4]);
    stream_putc(stream, current_driver->rule_char);
    write_line_end(stream, report);
    report.print_column = 0;
}

// What the settings' page shows, without places to record.
PageWriter settings_page(ReportStream* stream, ReportState& report, const Settings& settings) {
    return PageWriter{stream, report, current_game(settings), settings.player_count, nullptr};
}

}  // namespace

void print_rule(ReportStream* stream, std::int16_t count) {
    // The guard keeps a negative count from turning into a huge size_t. print_column is left alone
    // and no line is ended: both are the caller's part.
    if (count > 0) stream_put_repeated(stream, '-', static_cast<std::size_t>(count));
}

void print_page_heading(ReportStream* stream, ReportState& report, const Settings& settings) {
    PageWriter page = settings_page(stream, report, settings);
    write_page_heading(page);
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
    write_name_row(settings_page(stream, report, settings), name_text);
}

bool page_leaves_ascii(const Game& game) {
    const auto high = [](const std::string& name) {
        // Plain char may be signed: byte 0x82 would then compare as -126 and never reach 0x80,
        // hence the cast. write_notebooks picks the page's character set from this answer.
        return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    return std::any_of(game.suspects.begin(), game.suspects.end(), high) ||
           std::any_of(game.rooms.begin(), game.rooms.end(), high) ||
           std::any_of(game.weapons.begin(), game.weapons.end(), high);
}

void write_notebook_page(ReportStream* stream, ReportState& report, const Game& game, std::int16_t players,
                         std::vector<PagePlace>* places) {
    PageWriter page{stream, report, game, players, places};
    write_page_heading(page);
    for (std::size_t list = 0; list < GAME_LISTS.size(); ++list) {
        print_section_heading(stream, report, GAME_LISTS[list].title);
        page.list = static_cast<int>(list);
        page.item = 0;
        for (const std::string& name : game.*GAME_LISTS[list].names) {
            write_name_row(page, name);
            ++page.item;
        }
    }
    print_rule(stream, RULE_LENGTH);
    write_line_end(stream, report);
}

std::int16_t print_notebook_page(ReportStream* stream, ReportState& report, const Settings& settings) {
    write_notebook_page(stream, report, current_game(settings), settings.player_count);
    // The page end goes to the stream the page went to.
    return end_of_page(stream, report, *current_driver);
}

}  // namespace casepad
