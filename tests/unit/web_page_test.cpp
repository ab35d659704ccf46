// The notebook page for a browser as text: its data against the game's
// lists, and the JSON strings that carry every name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "shell/notebook.h"
#include "shell/notebook_marks.h"
#include "shell/notebook_web.h"
#include "support/json_value.h"
#include "web/page_assets.h"
#include "web/page_text.h"

namespace casepad {
namespace {

using test::parse_json;

// clang-format off
struct Escape { const char* name; std::string in; std::string out; };
// The raw strings on the right hold a backslash, a u and four digits, just as the JSON must spell
// them. The code page 437 row uses an ordinary string, because those letters must come out as
// themselves. In the last row the literal is split so that the b is not read as another digit of
// \xff.
const Escape ESCAPES[] = {
    {"plain", "Col. Mustard", R"("Col. Mustard")"},
    {"quote_and_backslash", "a\"b\\c", R"("a\"b\\c")"},
    {"markup", "</script><b>&amp;", R"("\u003c/script\u003e\u003cb\u003e\u0026amp;")"},
    {"comment_opening", "<!--", R"("\u003c!--")"},
    {"controls", std::string("\n\t\x01\x1f", 4), R"("\u000a\u0009\u0001\u001f")"},
    {"line_and_paragraph_separators", "a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
    {"code_page_437_letters", "Se\u00f1ora \u00c7\u00e9", "\"Se\u00f1ora \u00c7\u00e9\""},
    {"not_utf8", "a\xff" "b\xc3", R"("a\ufffdb\ufffd")"},
};
// clang-format on

class JsonStrings : public ::testing::TestWithParam<Escape> {};

TEST_P(JsonStrings, EscapedForAScriptElementAndReadBack) {
    const Escape& c = GetParam();
    const std::string json = json_string(c.in);
    EXPECT_EQ(json, c.out);
    for (const std::string_view never : {"<", ">", "&", "\u2028", "\u2029"}) {
        EXPECT_EQ(json.find(never), std::string::npos) << never;
    }
    const auto back = parse_json(json);
    ASSERT_TRUE(back.has_value()) << json;
    // The replaced bytes cannot be read back, as they came out as U+FFFD. The name is compared as
    // a std::string because two char pointers would compare by address.
    if (c.name != std::string("not_utf8")) {
        EXPECT_EQ(back->text, c.in);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JsonStrings, ::testing::ValuesIn(ESCAPES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(JsonStrings, EveryCharacterOfCodePage437RoundTrips) {
    std::string all;
    // Byte 0 is left out. The counter is an int because a byte-sized one could never reach 256,
    // and the loop would not end.
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    const std::string utf8 = utf8_from_cp437(all);
    const auto back = parse_json(json_string(utf8));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->text, utf8);
}

// The data script's text: what the page's script reads.
std::string page_data(const std::string& page) {
    const std::string open = R"(<script type="application/json" id="notebook-data">)";
    const std::size_t start = page.find(open);
    if (start == std::string::npos) return {};
    const std::size_t from = start + open.size();
    // The search starts after the opening tag, so a script closed earlier in the page is passed
    // over. Without a closing tag the count would be huge, and substr would give the rest of the
    // page.
    return page.substr(from, page.find("</script>", from) - from);
}

// A game's number, counted from 1, and its number of players, where 0 gives a notebook with one
// cell to a name.
class PageData : public ::testing::TestWithParam<std::tuple<std::int16_t, std::int16_t>> {};

TEST_P(PageData, HoldsTheGamesListsAndEveryCellsName) {
    const auto [number, players] = GetParam();
    const Game& game = built_in_games()[static_cast<std::size_t>(number - 1)];
    const std::string page = web_page(web_notebook(game, players));
    const auto data = parse_json(page_data(page));
    ASSERT_TRUE(data.has_value());
    const std::string name = utf8_from_cp437(game.name);
    EXPECT_EQ((*data)["game"].text, name);
    EXPECT_EQ((*data)["players"].number, players);

    // In the same order as the titles below: one index walks both, and the page's sections must
    // follow it too.
    const std::vector<std::string>* lists[] = {&game.suspects, &game.rooms, &game.weapons};
    const char* titles[] = {"Suspects", "Rooms", "Weapons"};
    ASSERT_EQ((*data)["sections"].items.size(), 3u);
    for (std::size_t s = 0; s < 3; ++s) {
        const auto& section = (*data)["sections"][s];
        EXPECT_EQ(section["title"].text, titles[s]);
        ASSERT_EQ(section["names"].items.size(), lists[s]->size());
        for (std::size_t i = 0; i < lists[s]->size(); ++i) {
            const std::string card = utf8_from_cp437((*lists[s])[i]);
            const auto& entry = section["names"][i];
            EXPECT_EQ(entry["name"].text, card);
            ASSERT_EQ(entry["cells"].items.size(), static_cast<std::size_t>(players == 0 ? 1 : players));
            for (int p = 0; p < static_cast<int>(entry["cells"].items.size()); ++p) {
                // With 2 players the cells are named for players 1 and 2; with 0 the single cell
                // is named for player 0.
                EXPECT_EQ(entry["cells"][static_cast<std::size_t>(p)].text, cell_name(name, card, players == 0 ? 0 : p + 1));
            }
        }
    }
    ASSERT_EQ((*data)["initials"].items.size(), static_cast<std::size_t>(players));
    for (int p = 0; p < players; ++p) EXPECT_EQ((*data)["initials"][static_cast<std::size_t>(p)].text, initials_name(name, p + 1));
    ASSERT_EQ((*data)["marks"].items.size(), MARKS.size());
    for (std::size_t m = 0; m < MARKS.size(); ++m) {
        EXPECT_EQ((*data)["marks"][m]["glyph"].text, mark_look(MARKS[m]).glyph);
        EXPECT_EQ((*data)["marks"][m]["spoken"].text, mark_look(MARKS[m]).spoken);
    }
    // The policy allows the page's own script and style, and nothing else.
    EXPECT_NE(page.find("default-src 'none'; script-src '" + std::string(PAGE_SCRIPT_HASH) + "'; style-src '" +
                        std::string(PAGE_STYLE_HASH) + "'; img-src data:"),
              std::string::npos);
    // An empty icon, which img-src data: lets through, keeps the browser from asking a server for
    // a favicon.
    EXPECT_NE(page.find(R"(<link rel="icon" href="data:,">)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothGames, PageData,
                         ::testing::Combine(::testing::Values(NOTEBOOK_CLUE, NOTEBOOK_MASTER_CLUE),
                                            ::testing::Values(std::int16_t{0}, std::int16_t{2}, std::int16_t{6})));

TEST(PageData, EveryGameAndPlayerCountKeepsItsMarksUnderAKeyOfItsOwn) {
    std::set<std::string> keys;
    int pages = 0;
    for (const Game& game : built_in_games()) {
        for (std::int16_t players : {0, 2, 3, 6}) {
            keys.insert(storage_key(web_notebook(game, players)));
            ++pages;
        }
    }
    // A copy, so the built-in lists stay as they are. One more letter in the last room must be
    // enough to give a key other than the first game's with 2 players, already in the set.
    Game renamed = built_in_games()[0];
    renamed.rooms.back() += "s";
    keys.insert(storage_key(web_notebook(renamed, 2)));
    // The set drops a repeated key, so two notebooks sharing one would leave it short. The 1 added
    // is the renamed game.
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(pages + 1));
    // And the same notebook the same key, page after page.
    EXPECT_EQ(storage_key(web_notebook(built_in_games()[1], 4)), storage_key(web_notebook(built_in_games()[1], 4)));
}

TEST(PageData, AHostileNameStaysInsideTheDataScript) {
    // The names are plain ASCII, so they can be compared below without a code page conversion.
    // HTML matches tag names in either case, so the capitals would close the script too.
    Game game{"<img src=x onerror=alert(1)>", "x", {"</script><b>", "<!--"}, {"&amp;"}, {"</SCRIPT "}, "", false};
    const std::string page = web_page(web_notebook(game, 3));
    const std::string data = page_data(page);
    EXPECT_EQ(data.find('<'), std::string::npos);
    // A raw closing tag is where page_data would cut, out of sight of the search above; the JSON
    // would then break off inside a string and fail to parse.
    const auto parsed = parse_json(data);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ((*parsed)["game"].text, game.name);
    EXPECT_EQ((*parsed)["sections"][0]["names"][0]["name"].text, "</script><b>");
    EXPECT_EQ((*parsed)["sections"][2]["names"][0]["name"].text, "</SCRIPT ");
}

}  // namespace
}  // namespace casepad
