// Notebook files: a table of files in and games or refusals out, and the
// two built-in games written out and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/notebook.h"
#include "support/cases.h"

namespace casepad::test {
namespace {

// The smallest file that is accepted: a name line and the three lists with one entry each. It has
// to stay above the table, whose first row copies it during start-up, because objects in one
// source file are initialised in the order of their definitions.
const std::string MINIMAL = "House Game\n[Suspects]\nAnn\n[Rooms]\nAttic\n[Weapons]\nAxe\n";

struct Accepted {
    // Held in code page 437 like the lists: the file's two UTF-8 bytes C3 A9 for an accented e
    // come out as the single byte 82.
    std::string name;
    std::vector<std::string> suspects, rooms, weapons;  // code page 437
};

using AcceptCase = Case<std::string, Accepted>;

// clang-format off
const AcceptCase accepted[] = {
    {MINIMAL, {"House Game", {"Ann"}, {"Attic"}, {"Axe"}}, "minimal"},
    {"# a comment\n\n   # indented comment\n  House Game  \n\n[Suspects]\n\tAnn\t\n  Bob\n\n[Rooms]\nAttic\n"
     "[Weapons]\nAxe\n# trailing comment",
     {"House Game", {"Ann", "Bob"}, {"Attic"}, {"Axe"}}, "comments_blanks_and_spaces"},
    {"House Game\r\n[Suspects]\r\nAnn\r\n[Rooms]\r\nAttic\r\n[Weapons]\r\nAxe\r\n",
     {"House Game", {"Ann"}, {"Attic"}, {"Axe"}}, "crlf_line_ends"},
    {"House Game\n[weapons]\nAxe\n[ ROOMS ]\nAttic\n[Suspects]\nAnn", {"House Game", {"Ann"}, {"Attic"}, {"Axe"}},
     "headings_in_any_order_and_case_no_last_line_end"},
    {"Caf\xc3\xa9 Cluedo\n[Suspects]\nJos\xc3\xa9\nStra\xc3\x9f\x65\n[Rooms]\nBa\xc3\xb1o\n[Weapons]\n# \xe4\xb8\xad ok here\nAxe\n",
     {"Caf\x82 Cluedo", {"Jos\x82", "Stra\xe1\x65"}, {"Ba\xa4o"}, {"Axe"}}, "utf8_to_code_page_437"},
    {"G\n[Suspects]\n123456789012345\n[Rooms]\n#2 is no comment here: it is a name\nRoom #2\n[Weapons]\nAxe\n",
     {"G", {"123456789012345"}, {"Room #2"}, {"Axe"}}, "fifteen_columns_fit"},
    {"House Game\n[Suspects]\nAnn\n[Rooms]\nAnn\n[Weapons]\nAnn\n", {"House Game", {"Ann"}, {"Ann"}, {"Ann"}},
     "same_name_in_two_lists"},
    {"House Game\r[Suspects]\rAnn\r[Rooms]\rAttic\r[Weapons]\rAxe\r",
     {"House Game", {"Ann"}, {"Attic"}, {"Axe"}}, "cr_only_line_ends"},
    {"\xc2\xa0House Game\xe3\x80\x80\n[\xe2\x80\x83Suspects]\n\xc2\xa0" "Ann\xc2\xa0" "Bo\xc2\xa0\n[Rooms]\n\xe2\x80\xaf" "Attic\n[Weapons]\nAxe\n",
     {"House Game", {"Ann\xff" "Bo"}, {"Attic"}, {"Axe"}}, "unicode_spaces_at_the_ends_trimmed"},
};
// clang-format on

class NotebookFileAccepts : public ::testing::TestWithParam<AcceptCase> {};

// A game that parses has to match in its name and in the order of its lists, since the vectors are
// compared entry by entry.
TEST_P(NotebookFileAccepts, ToItsGame) {
    const AcceptCase& c = GetParam();
    const NotebookParse parse = parse_notebook(c.in);
    // Fatal, because the lines below look inside the optional. On failure the refusal's line and
    // reason are printed, which tell why the parser turned the text down.
    ASSERT_TRUE(parse.game.has_value()) << parse.refusal.line << ": " << parse.refusal.reason;
    EXPECT_EQ(parse.game->name, c.want.name);
    EXPECT_EQ(parse.game->suspects, c.want.suspects);
    EXPECT_EQ(parse.game->rooms, c.want.rooms);
    EXPECT_EQ(parse.game->weapons, c.want.weapons);
    // The parser leaves both of these empty. A word such as "clue" belongs to the built-in games,
    // so a file cannot pass itself off as one of them here.
    EXPECT_EQ(parse.game->word, "");
    EXPECT_EQ(parse.game->origin, "");
}

// The name at the end of a row becomes part of the test's name, so it may hold only letters,
// digits and underscores, and no two rows of one table may share it.
INSTANTIATE_TEST_SUITE_P(Table, NotebookFileAccepts, ::testing::ValuesIn(accepted),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct Refused {
    // Counted from 1. A 0 means that no single line is to blame, as with an empty file, a missing
    // list, a page that is too long or a file that is too large.
    int line;
    std::string reason;  // the whole reason
};

using RefuseCase = Case<std::string, Refused>;

std::string with_suspects(const std::string& suspects) {
    return "House Game\n[Suspects]\n" + suspects + "[Rooms]\nAttic\n[Weapons]\nAxe\n";
}

// Makes n different names, "Name 0" and up. They must not repeat, and for the counts used here the
// longest, such as "Name 49", has 7 columns of the 15 allowed, so nothing but the length of the
// page can be refused.
std::string names(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "Name " + std::to_string(i) + "\n";
    return out;
}

// clang-format off
const RefuseCase refused[] = {
    {"", {0, "no game name: the first line of text names the game"}, "empty_file"},
    {"# only a comment\n\n", {0, "no game name: the first line of text names the game"}, "only_comments"},
    {"[Suspects]\nAnn\n", {1, "no game name: the first line of text names the game"}, "no_name"},
    {"House Game\n[Suspects]\nAnn\n[Rooms]\nAttic\n", {0, "no [Weapons] list"}, "missing_list"},
    {"House Game\n[Suspects]\n[Rooms]\nAttic\n[Weapons]\nAxe\n", {2, "[Suspects] lists no name"}, "empty_list"},
    {"House Game\n[Suspects]\nAnn\n[Rooms]\nAttic\n[Weapons]\n# none\n\n", {6, "[Weapons] lists no name"},
     "empty_last_list"},
    {"House Game\n[Suspects]\nAnn\n[Motives]\nGreed\n",
     {4, "unknown heading [Motives]: the lists are [Suspects], [Rooms] and [Weapons]"}, "unknown_heading"},
    {"House Game\n[Suspects\nAnn\n", {2, "a heading ends with ']'"}, "unclosed_heading"},
    {"House Game\n[Suspects]\nAnn\n[suspects]\nBob\n", {4, "a second [Suspects] heading (the first is on line 2)"},
     "repeated_heading"},
    {"House Game\nAnn\n[Suspects]\n", {2, "'Ann' stands before any list: put it under [Suspects], [Rooms] or [Weapons]"},
     "name_before_any_list"},
    {with_suspects("1234567890123456\n"),
     {3, "'1234567890123456' has 16 columns; at most 15 fit before the check box"}, "sixteen_columns"},
    {with_suspects("Se\xc3\xb1ora Mar\xc3\xad\x61 Ru\xc3\xad\n"),
     {3, "'Se\xc3\xb1ora Mar\xc3\xad\x61 Ru\xc3\xad' has 16 columns; at most 15 fit before the check box"},
     "sixteen_columns_of_two_byte_characters"},
    {std::string(61, 'G') + "\n[Suspects]\nAnn\n", {1, "the game's name has 61 columns; at most 60 fit"},
     "game_name_too_long"},
    {with_suspects("Ann\nBob\nAnn\n"), {5, "'Ann' is in [Suspects] twice"}, "duplicate_in_a_list"},
    {with_suspects("Ann\xc3\n"), {3, "invalid UTF-8: byte 0xC3 in column 4"}, "truncated_sequence"},
    {with_suspects("A\xffnn\n"), {3, "invalid UTF-8: byte 0xFF in column 2"}, "stray_byte"},
    {with_suspects("\xc0\xafnn\n"), {3, "invalid UTF-8: byte 0xC0 in column 1"}, "overlong"},
    {with_suspects("\xed\xa0\x80nn\n"), {3, "invalid UTF-8: byte 0xED in column 1"}, "surrogate"},
    {"House Game\n# comment \xfe\n", {2, "invalid UTF-8: byte 0xFE in column 11"}, "invalid_utf8_in_a_comment"},
    {"\xef\xbb\xbfHouse Game\n", {1, "starts with a byte order mark: save it as UTF-8 without one"}, "byte_order_mark"},
    {with_suspects("\xe4\xb8\xad\xe6\x96\x87\n"),
     {3, "character '\xe4\xb8\xad' (U+4E2D) is not in code page 437"}, "cjk_character"},
    {"House \xe2\x82\xac Game\n", {1, "character '\xe2\x82\xac' (U+20AC) is not in code page 437"},
     "euro_sign_in_the_game_name"},
    {with_suspects("A\x01nn\n"), {3, "control character U+0001"}, "control_character"},
    {with_suspects("Ann\xe2\x80\xae" "Bob\n"), {3, "character U+202E is not in code page 437"},
     "direction_mark_named_by_number"},
    {"House Game\n[Sus\x1b[2Jpects]\n", {2, "control character U+001B"}, "control_character_in_a_heading"},
    {with_suspects(std::string("A\0nn\n", 5)), {3, "control character U+0000"}, "nul_byte"},
    {with_suspects("Ann\rBob\n"), {3, "control character U+000D"}, "lone_carriage_return"},
    {with_suspects("Ann\tBob\n"), {3, "a tab inside a name"}, "tab_inside_a_name"},
    {"\xc2\xa0\n[Suspects]\nAnn\n", {1, "a name of nothing but spaces"}, "game_name_of_a_no_break_space"},
    {with_suspects("\xe3\x80\x80 \xe2\x80\x82\n"), {3, "a name of nothing but spaces"}, "name_of_unicode_spaces"},
    {with_suspects("Knife\nKnife\xc2\xa0\n"), {4, "'Knife' is in [Suspects] twice"}, "same_name_but_a_trailing_space"},
    {with_suspects("A\xd8\x9c" "nn\n"), {3, "character U+061C is not in code page 437"}, "arabic_letter_mark"},
    {with_suspects("A\xe1\xa0\x8e" "nn\n"), {3, "character U+180E is not in code page 437"},
     "mongolian_vowel_separator"},
    {with_suspects("\xe3\x85\xa4\n"), {3, "character U+3164 is not in code page 437"}, "hangul_filler"},
    {with_suspects("Jose\xcc\x81\n"), {3, "character U+0301 is not in code page 437"}, "combining_mark"},
    {with_suspects(std::string(100, 'N') + "\n"),
     {3, "'" + std::string(55, 'N') + "'... has 100 columns; at most 15 fit before the check box"},
     "long_name_quoted_cut"},
    {"House Game\r\n[Suspects]\r\nAnn\rBob\r\n", {3, "control character U+000D"}, "lone_carriage_return_among_crlf"},
    {with_suspects(names(50)), {0, "the page would run to 67 lines; a sheet holds 66 (51 names in all)"},
     "page_past_66_lines"},
    {std::string(NOTEBOOK_FILE_BYTES + 1, '#'), {0, "larger than 64 KiB: a notebook file is a few lines of text"},
     "too_large"},
};
// clang-format on

class NotebookFileRefuses : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(NotebookFileRefuses, WithLineAndReason) {
    const RefuseCase& c = GetParam();
    const NotebookParse parse = parse_notebook(c.in);
    // A refusal comes without a game, so a caller can't go on with a half-read one.
    EXPECT_FALSE(parse.game.has_value());
    EXPECT_EQ(parse.refusal.line, c.want.line);
    // The full wording is compared, so a changed message needs a changed row. Names are quoted in
    // the file's own UTF-8, while widths count characters: the row with accented letters has 19
    // bytes but 16 columns.
    EXPECT_EQ(parse.refusal.reason, c.want.reason);
}

INSTANTIATE_TEST_SUITE_P(Table, NotebookFileRefuses, ::testing::ValuesIn(refused),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The last size that fits. The 49 suspects, one room and one weapon make 51 names, and 15 lines of
// headings and rules bring the page to 66. One suspect more gives the 67 lines refused in the
// table.
TEST(NotebookFile, FiftyOneNamesStillFitTheSheet) {
    const NotebookParse parse = parse_notebook(with_suspects(names(49)));
    ASSERT_TRUE(parse.game.has_value()) << parse.refusal.reason;
    EXPECT_EQ(page_lines(*parse.game), PAGE_LINES);
}

TEST(NotebookFile, BuiltInGamesHaveTheirWordsAndLists) {
    const std::span<const Game> built_in = built_in_games();
    // Fatal, since the next lines index both entries.
    ASSERT_EQ(built_in.size(), 2u);
    // The game numbers start at 1 and the span at 0, hence the subtraction.
    const Game& clue = built_in[NOTEBOOK_CLUE - 1];
    const Game& master = built_in[NOTEBOOK_MASTER_CLUE - 1];
    EXPECT_EQ(clue.name, "Clue");
    EXPECT_EQ(clue.word, "clue");
    EXPECT_EQ(master.name, "Master Clue");
    EXPECT_EQ(master.word, "master-clue");
    EXPECT_EQ(clue.origin, "");
    EXPECT_EQ(master.origin, "");
    // Put into one vector so that a failure shows all three sizes together. They fix the length of
    // the page: 6 + 9 + 6 = 21 names and 15 other lines give Clue's 36 lines.
    EXPECT_EQ((std::vector<std::size_t>{clue.suspects.size(), clue.rooms.size(), clue.weapons.size()}),
              (std::vector<std::size_t>{6, 9, 6}));
    // Here 10 + 12 + 8 = 30 names, which with the same 15 lines make a page of 45.
    EXPECT_EQ((std::vector<std::size_t>{master.suspects.size(), master.rooms.size(), master.weapons.size()}),
              (std::vector<std::size_t>{10, 12, 8}));
    // Clue's suspects and weapons lead Master Clue's.
    EXPECT_TRUE(std::equal(clue.suspects.begin(), clue.suspects.end(), master.suspects.begin()));
    // This form of std::equal takes its length from the first range, so it compares six entries
    // and leaves Master Clue's further two weapons out.
    EXPECT_TRUE(std::equal(clue.weapons.begin(), clue.weapons.end(), master.weapons.begin()));
    EXPECT_EQ(master.rooms[5], "Carriage House");
}

TEST(NotebookFile, EveryGameWrittenOutReadsBackTheSame) {
    // Adds bytes above 7F to the round trip, so that the way from code page 437 to UTF-8 and back
    // is exercised as well.
    Game accented;
    accented.name = "Caf\x82";
    // The plain e is written as \x65 because a hex escape swallows every hex digit that follows
    // it: \xe1e would be read as one escape, not two characters.
    accented.suspects = {"Jos\x82", "Stra\xe1\x65"};
    accented.rooms = {"Ba\xa4o"};
    accented.weapons = {"Axe"};
    // The begin and end come from two separate calls, which works as long as both spans view the
    // same stored games.
    std::vector<Game> all(built_in_games().begin(), built_in_games().end());
    all.push_back(accented);
    for (const Game& game : all) {
        SCOPED_TRACE(game.name);
        const NotebookParse parse = parse_notebook(notebook_text(game));
        ASSERT_TRUE(parse.game.has_value()) << parse.refusal.line << ": " << parse.refusal.reason;
        // The word is left out of the comparison: the built-in games carry one, and a parsed game
        // has it empty.
        EXPECT_EQ(parse.game->name, game.name);
        EXPECT_EQ(parse.game->suspects, game.suspects);
        EXPECT_EQ(parse.game->rooms, game.rooms);
        EXPECT_EQ(parse.game->weapons, game.weapons);
    }
    // Looks at the written text itself: one name to a line, in UTF-8, with the single bytes 82 and
    // E1 grown to C3 A9 and C3 9F.
    EXPECT_NE(notebook_text(accented).find("Jos\xc3\xa9\nStra\xc3\x9f\x65\n"), std::string::npos);
}

TEST(NotebookFile, ScreenTextKeepsWhatCodePage437Has) {
    // Where the parser would refuse, this conversion puts a question mark: one for the whole
    // three-byte character and one for the stray byte FF.
    EXPECT_EQ(cp437_text("caf\xc3\xa9 \xe4\xb8\xad \xff!"), "caf\x82 ? ?!");
    EXPECT_EQ(utf8_from_cp437("caf\x82"), "caf\xc3\xa9");
}

}  // namespace
}  // namespace casepad::test
