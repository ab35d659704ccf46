#include "shell/notebook_form.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/stream_sinks.h"
#include "report/report.h"
#include "support/cases.h"
#include "support/harness.h"
#include "support/memory_sink.h"

namespace casepad::test {
namespace {

struct FormCase {
    std::int16_t driver;
    std::int16_t game;
    std::int16_t players;
};

// clang-format off
const FormCase form_cases[] = {
    {DRIVER_PLAIN, NOTEBOOK_CLUE, 0},
    {DRIVER_PLAIN, NOTEBOOK_MASTER_CLUE, 0},
    {DRIVER_PLAIN, NOTEBOOK_CLUE, 2},
    {DRIVER_PLAIN, NOTEBOOK_MASTER_CLUE, 3},
    {DRIVER_PLAIN, NOTEBOOK_MASTER_CLUE, 6},
    {DRIVER_SCREEN, NOTEBOOK_CLUE, 6},
    {DRIVER_HP_LASERJET, NOTEBOOK_MASTER_CLUE, 5},
};
// clang-format on

class NotebookForm : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        init_drivers();
    }
    // The page's lines as the writer makes them, without the page end.
    std::vector<std::string> page(const FormCase& c) {
        std::string delivered;
        ReportStream* stream = stream_open(std::make_unique<MemorySink>(delivered));
        current_driver = &driver_table[static_cast<std::size_t>(c.driver)];
        settings.notebook_type = c.game;
        settings.player_count = c.players;
        compute_page_geometry(*current_driver, report, port_table[PORT_SCREEN].pitch, paper_sizes[0]);
        report.page_number = 0;
        print_notebook_page(stream, report, settings);
        stream_close(stream, nullptr);  // before delivered goes
        const std::string& text = delivered;
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
            lines.push_back(text.substr(at, end - at));
        }
        return lines;
    }
};

TEST_F(NotebookForm, EveryFieldLiesOnItsCellOfThePage) {
    for (const FormCase& c : form_cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.driver << " game " << c.game << " players " << c.players);
        const std::vector<std::string> lines = page(c);
        const Game& game = current_game(settings);
        const std::vector<FormField> form = notebook_form(game, c.players);
        const char rule = static_cast<char>(current_driver->rule_char);
        const char box = static_cast<char>(current_driver->box_char);

        std::set<std::string> names;
        std::size_t boxes = 0;
        std::size_t box_columns = 0;
        std::size_t initials = 0;
        for (const FormField& field : form) {
            SCOPED_TRACE(field.name);
            EXPECT_TRUE(names.insert(field.name).second) << "a second field of this name";
            ASSERT_GE(field.line, 0);
            ASSERT_LT(static_cast<std::size_t>(field.line), lines.size());
            const std::string& line = lines[static_cast<std::size_t>(field.line)];
            ASSERT_GE(field.column, 1);
            ASSERT_LE(static_cast<std::size_t>(field.column + field.columns), line.size());
            EXPECT_EQ(field.lines, 1);
            // Between two rules: the box characters of a cell, or the
            // initials' empty place.
            const char inside = field.kind == FormFieldKind::MARKS ? box : ' ';
            EXPECT_EQ(line.substr(static_cast<std::size_t>(field.column), static_cast<std::size_t>(field.columns)),
                      std::string(static_cast<std::size_t>(field.columns), inside));
            EXPECT_EQ(line[static_cast<std::size_t>(field.column - 1)], rule);
            EXPECT_EQ(line[static_cast<std::size_t>(field.column + field.columns)], rule);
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
        // Every box character of the page lies inside a field.
        std::size_t page_boxes = 0;
        for (const std::string& line : lines)
            page_boxes += static_cast<std::size_t>(std::count(line.begin(), line.end(), box));
        EXPECT_EQ(page_boxes, box_columns);
    }
}

TEST_F(NotebookForm, NamesSayGameListNameAndPlayer) {
    const Game& game = built_in_games()[NOTEBOOK_CLUE - 1];
    const std::vector<FormField> none = notebook_form(game, 0);
    const std::vector<FormField> two = notebook_form(game, 2);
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
