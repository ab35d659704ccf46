#include "shell/notebook_form.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "devices/devices.h"
#include "platform/stream_sinks.h"
#include "report/report.h"
#include "support/cases.h"
#include "support/harness.h"
#include "support/memory_sink.h"

namespace casepad::test {
namespace {

// A notebook file's game that fills a players' sheet: 49 names, some of
// the 15 columns a name may take, some with letters outside ASCII.
Game long_game() {
    std::string text = "Long Game\n";
    const std::pair<const char*, int> lists[] = {{"Suspects", 12}, {"Rooms", 20}, {"Weapons", 17}};
    for (const auto& [heading, count] : lists) {
        text += std::string("\n[") + heading + "]\n";
        for (int i = 1; i <= count; ++i) {
            const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
            text += (i % 3 == 0 ? "Caf\u00e9 Cr\u00e8me " : "Fifteen colum") + number;
            text += "\n";
        }
    }
    NotebookParse parse = parse_notebook(text);
    EXPECT_TRUE(parse.game.has_value()) << parse.refusal.reason;
    return parse.game.value_or(Game{});
}

enum class FormGame { clue, master_clue, file };

struct FormCase {
    std::int16_t driver;
    FormGame game;
    // 0 asks for the page without players, with one box for a name; otherwise each player has a
    // box of his own beside it.
    std::int16_t players;
};

// clang-format off
const FormCase form_cases[] = {
    {DRIVER_PLAIN, FormGame::clue, 0},
    {DRIVER_PLAIN, FormGame::master_clue, 0},
    {DRIVER_PLAIN, FormGame::file, 0},
    {DRIVER_PLAIN, FormGame::clue, 2},
    {DRIVER_PLAIN, FormGame::master_clue, 2},
    {DRIVER_PLAIN, FormGame::file, 2},
    {DRIVER_PLAIN, FormGame::clue, 6},
    {DRIVER_PLAIN, FormGame::master_clue, 6},
    {DRIVER_PLAIN, FormGame::file, 6},
    {DRIVER_PLAIN, FormGame::master_clue, 3},
    {DRIVER_SCREEN, FormGame::clue, 6},
    {DRIVER_HP_LASERJET, FormGame::master_clue, 5},
    {DRIVER_EPSON, FormGame::master_clue, 0},
    {DRIVER_EPSON, FormGame::file, 6},
};
// clang-format on

// A line as it prints: the Epson's tabs taken to the stops they jump to.
std::string expand_tabs(const std::string& bytes) {
    std::string line;
    for (const char c : bytes) {
        if (c != '\t') {
            line += c;
            continue;
        }
        const auto stop = std::find_if(column_stops.begin(), column_stops.end(),
                                       [&](std::int16_t s) { return s > static_cast<std::int16_t>(line.size()); });
        line.resize(static_cast<std::size_t>(*stop), ' ');
    }
    return line;
}

// The name a game side's line starts with, spaces after it left out.
std::string name_on(const std::string& line, int side) {
    const auto from = static_cast<std::size_t>(side == 0 ? 0 : column_stops[2] + 1);
    std::string name = line.substr(from, NAME_COLUMNS);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

class NotebookForm : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        init_drivers();
        file_game = long_game();
    }
    const Game& game_of(FormGame game) const {
        return game == FormGame::file ? file_game : built_in_games()[game == FormGame::clue ? 0 : 1];
    }
    // The page's lines as the writer makes them on the case's driver,
    // without the page end.
    std::vector<std::string> page(const FormCase& c) {
        std::string delivered;
        ReportStream* stream = stream_open(std::make_unique<MemorySink>(delivered));
        current_driver = &driver_table[static_cast<std::size_t>(c.driver)];
        compute_page_geometry(*current_driver, report, port_table[PORT_SCREEN].pitch, paper_sizes[0]);
        write_notebook_page(stream, report, game_of(c.game), c.players);
        stream_close(stream, nullptr);  // before delivered goes
        const std::string& text = delivered;
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
            lines.push_back(expand_tabs(text.substr(at, end - at)));
        }
        return lines;
    }
    Game file_game;
};

// The field's characters on its line: between two rules, the box characters
// of a cell, or the initials' empty place on the players' row.
void expect_over_its_place(const FormField& field, const std::string& line) {
    const char rule = static_cast<char>(current_driver->rule_char);
    const char inside = field.kind == FormFieldKind::MARKS ? static_cast<char>(current_driver->box_char) : ' ';
    ASSERT_GE(field.column, 1);
    ASSERT_LT(static_cast<std::size_t>(field.column + field.columns), line.size());
    EXPECT_EQ(field.lines, 1);
    EXPECT_EQ(line.substr(static_cast<std::size_t>(field.column), static_cast<std::size_t>(field.columns)),
              std::string(static_cast<std::size_t>(field.columns), inside));
    EXPECT_EQ(line[static_cast<std::size_t>(field.column - 1)], rule);
    EXPECT_EQ(line[static_cast<std::size_t>(field.column + field.columns)], rule);
}

// What the field's line says of it: its game side's name, spoken in its
// label; the initials' places on the players' row.
void expect_named_by_its_line(const FormField& field, const std::string& line, const Game& game) {
    const int side = field.name.starts_with("g1.") ? 0 : 1;
    const std::string game_name = utf8_from_cp437(game.name);
    if (field.kind == FormFieldKind::TEXT) {
        EXPECT_TRUE(line.starts_with("PLAYERS"));
        EXPECT_TRUE(field.label.starts_with(game_name + ", initials of player ")) << field.label;
        EXPECT_EQ(field.max_length, 3);
        return;
    }
    const std::string name = name_on(line, side);
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(field.label.starts_with(game_name + ", " + utf8_from_cp437(name))) << field.label;
}

TEST_F(NotebookForm, EveryFieldLiesOnWhatTheWriterPutOnThePage) {
    for (const FormCase& c : form_cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.driver << " game " << static_cast<int>(c.game) << " players "
                                        << c.players);
        const std::vector<std::string> lines = page(c);
        const Game& game = game_of(c.game);
        const std::vector<FormField> form = notebook_form(game, c.players);

        std::set<std::string> names;
        std::size_t boxes = 0;
        std::size_t box_columns = 0;
        std::size_t initials = 0;
        for (std::size_t i = 0; i < form.size(); ++i) {
            const FormField& field = form[i];
            SCOPED_TRACE(field.name);
            EXPECT_TRUE(names.insert(field.name).second) << "a second field of this name";
            ASSERT_GE(field.line, 0);
            ASSERT_LT(static_cast<std::size_t>(field.line), lines.size());
            const std::string& line = lines[static_cast<std::size_t>(field.line)];
            expect_over_its_place(field, line);
            expect_named_by_its_line(field, line, game);
            // The Tab key's order: one game, then line by line, each from left to right.
            if (i > 0 && form[i - 1].name.substr(0, 3) == field.name.substr(0, 3)) {
                const FormField& before = form[i - 1];
                EXPECT_TRUE(before.line < field.line || (before.line == field.line && before.column < field.column));
            }
            if (field.kind == FormFieldKind::MARKS) {
                ++boxes;
                box_columns += static_cast<std::size_t>(field.columns);
                EXPECT_EQ(field.columns, c.players == 0 ? 1 : 2);
            } else {
                EXPECT_EQ(field.kind, FormFieldKind::TEXT);
                ++initials;
            }
        }
        const std::size_t name_count = game.suspects.size() + game.rooms.size() + game.weapons.size();
        EXPECT_EQ(boxes, name_count * 2 * static_cast<std::size_t>(std::max<int>(c.players, 1)));
        EXPECT_EQ(initials, 2 * static_cast<std::size_t>(c.players));
        // The left game's fields, then the right one's.
        const auto right = std::find_if(form.begin(), form.end(), [](const FormField& f) { return f.name[1] == '2'; });
        EXPECT_EQ(right - form.begin(), static_cast<std::ptrdiff_t>(form.size() / 2));
        EXPECT_TRUE(std::all_of(right, form.end(), [](const FormField& f) { return f.name.starts_with("g2."); }));
        // Every box character of the page lies inside a field.
        const char box = static_cast<char>(current_driver->box_char);
        std::size_t page_boxes = 0;
        for (const std::string& line : lines)
            page_boxes += static_cast<std::size_t>(std::count(line.begin(), line.end(), box));
        EXPECT_EQ(page_boxes, box_columns);
    }
}

// The places a page records as a run writes it, from wherever on its sheet
// the run stands, are the form's.
TEST_F(NotebookForm, TheFormIsWhereARunsPageWritesItsPlaces) {
    current_driver = &driver_table[DRIVER_PLAIN];
    for (const std::int16_t players : {std::int16_t{0}, std::int16_t{4}}) {
        SCOPED_TRACE(players);
        report.page_line = 5;
        report.print_column = 9;
        const std::vector<FormField> form = notebook_form(file_game, players);

        std::string delivered;
        ReportStream* stream = stream_open(std::make_unique<MemorySink>(delivered));
        std::vector<PagePlace> places;
        write_notebook_page(stream, report, file_game, players, &places);
        stream_close(stream, nullptr);
        ASSERT_EQ(places.size(), form.size());
        std::multiset<std::tuple<int, int, int>> written;
        std::multiset<std::tuple<int, int, int>> fields;
        for (const PagePlace& place : places) written.insert({place.line, place.column, place.columns});
        for (const FormField& field : form) fields.insert({field.line, field.column, field.columns});
        EXPECT_EQ(fields, written);
        EXPECT_EQ(places.front().line, players == 0 ? 8 : 6);  // the first name's, or the players' row, from the top
    }
}

// Numbers in a name start at 1, so "g1.rooms.9.p2" is Clue's last room in the left game for the
// second player. With players the name without a player is gone, since its cell is divided among
// them. The pair in a row holds the count without players, then with two.
TEST_F(NotebookForm, NamesSayGameListNameAndPlayer) {
    const Game& game = built_in_games()[NOTEBOOK_CLUE - 1];
    const std::vector<FormField> none = notebook_form(game, 0);
    const std::vector<FormField> two = notebook_form(game, 2);
    // Counts instead of searching, so a name given to two fields would show as 2.
    const auto named = [](const std::vector<FormField>& form, const std::string& name) {
        return std::count_if(form.begin(), form.end(), [&](const FormField& f) { return f.name == name; });
    };
    // clang-format off
    const Case<std::string, std::pair<long, long>> cases[] = {
        {"g1.suspects.1", {1, 0}},
        {"g2.weapons.6", {1, 0}},
        {"g1.rooms.9.p2", {0, 1}},
        {"g2.suspects.3.p1", {0, 1}},
        {"g1.initials.p2", {0, 1}},
        {"g2.initials.p1", {0, 1}},
        {"g1.initials.p3", {0, 0}},
        {"g1.weapons.7", {0, 0}},
        {"g3.suspects.1", {0, 0}},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(named(none, c.in), c.want.first) << c.in;
        EXPECT_EQ(named(two, c.in), c.want.second) << c.in;
    }
}

// What a screen reader says for a field, on the paper form and the hand one.
TEST_F(NotebookForm, LabelsSayGameNameAndPlayer) {
    const Game& game = built_in_games()[NOTEBOOK_CLUE - 1];
    const auto label = [](const std::vector<FormField>& form, const std::string& name) {
        const auto found = std::find_if(form.begin(), form.end(), [&](const FormField& f) { return f.name == name; });
        return found != form.end() ? found->label : "(none)";
    };
    std::vector<FormField> hand;
    const HandForm two = notebook_hand_form(game, 2);
    hand.insert(hand.end(), two.initials.begin(), two.initials.end());
    for (const HandList& list : two.lists) {
        for (const HandRow& row : list.rows) hand.insert(hand.end(), row.cells.begin(), row.cells.end());
    }
    const HandForm one = notebook_hand_form(game, 0);
    EXPECT_EQ(label(notebook_form(game, 2), "g1.suspects.1.p2"), "Clue, Col. Mustard, player 2");
    EXPECT_EQ(label(notebook_form(game, 2), "g2.initials.p1"), "Clue, initials of player 1");
    EXPECT_EQ(label(notebook_form(game, 0), "g2.weapons.1"), "Clue, Knife");
    EXPECT_EQ(label(hand, "rooms.1.p1"), "Clue, Hall, player 1");
    EXPECT_EQ(label(hand, "initials.p2"), "Clue, initials of player 2");
    EXPECT_EQ(one.title, "Clue");
    EXPECT_TRUE(one.initials.empty());
    EXPECT_EQ(label(one.lists[2].rows[0].cells, "weapons.1"), "Clue, Knife");
    EXPECT_EQ(notebook_form_marks(), (std::vector<std::string>{"", "\u2717", "?", "\u2713"}));
}

}  // namespace
}  // namespace casepad::test
