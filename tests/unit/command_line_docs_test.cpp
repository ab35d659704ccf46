// The manual page and the bash completion name every option, game and
// driver word that the command line takes, as its own tables have them; the
// help and the README name every option; the manual's option list, the
// completion's options and their values are the option table's.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "shell/command_line.h"
#include "shell/option_table.h"

namespace casepad {
namespace {

// The path is taken from two directories above the fixtures. A file that can't be opened gives an
// empty string, not an error, so a test that relies on the text should first assert that it isn't
// empty.
std::string source_file(const std::string& path) {
    std::ifstream in(std::string(CASEPAD_FIXTURES) + "/../../" + path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// roff writes a hyphen that must stay one as "\-".
std::string without_roff_hyphens(std::string text) {
    // Only the backslash is erased, so `at` then stands on the hyphen and the search goes on from
    // there: "\-\-pages" becomes "--pages".
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) text.erase(at, 1);
    return text;
}

// The hyphen counts as part of a word, which keeps "clue" from being found in "master-clue". The
// cast is needed because isalnum is undefined for negative values.
bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_'; }

// word stands in text on its own, not as part of a longer word.
bool names(const std::string& text, const std::string& word) {
    // Goes on after a hit inside a longer word, because the word may still stand alone further on,
    // as in "--drivers --driver".
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool starts = at == 0 || !word_char(text[at - 1]);
        const std::size_t end = at + word.size();
        if (starts && (end == text.size() || !word_char(text[end]))) return true;
    }
    return false;
}

TEST(CommandLineDocs, TheManualAndTheCompletionNameEveryWord) {
    const std::string manual = without_roff_hyphens(source_file("man/casepad.1"));
    const std::string completion = source_file("completion/casepad");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(completion.empty());
    const std::vector<std::string> words = command_line_words();
    // Seven options, two games, four drivers at least.
    EXPECT_GE(words.size(), 14u + 2u + 4u);
    for (const std::string& word : words) {
        EXPECT_TRUE(names(manual, word)) << "man/casepad.1 does not name " << word;
        EXPECT_TRUE(names(completion, word)) << "completion/casepad does not name " << word;
    }
}

TEST(CommandLineDocs, TheHelpAndTheReadmeNameEveryOption) {
    const std::string readme = source_file("README.md");
    ASSERT_FALSE(readme.empty());
    char* help_text = nullptr;
    std::size_t help_size = 0;
    // The stream writes to memory it allocates itself. The pointer and size are to be relied on
    // only after fclose, and the buffer is then the test's to free, so the order is close, copy,
    // free.
    std::FILE* out = open_memstream(&help_text, &help_size);
    ASSERT_NE(out, nullptr);
    CommandLine line;
    line.action = CommandAction::help;
    EXPECT_EQ(run_command_line(line, CommandIo{out, stderr, -1, false}), EXIT_DONE);
    std::fclose(out);
    const std::string help(help_text, help_size);
    std::free(help_text);
    for (const std::string& word : command_line_words()) {
        // The words also include games and drivers, which the help and the README need not name.
        if (!word.starts_with("-")) continue;
        EXPECT_TRUE(names(help, word)) << "--help does not name " << word;
        EXPECT_TRUE(names(readme, word)) << "README.md does not name " << word;
    }
}

// Checks the helpers themselves, since the other tests rest on them: a names() that matched parts
// of words would let a missing option pass.
TEST(CommandLineDocs, AWordThatIsOnlyPartOfALongerOneIsNotNamed) {
    EXPECT_TRUE(names("-d | --driver)", "--driver"));
    EXPECT_TRUE(names(".BR master-clue ;", "master-clue"));
    EXPECT_FALSE(names("master-clue", "clue"));
    EXPECT_FALSE(names("--drivers", "--driver"));
    EXPECT_FALSE(names(without_roff_hyphens("\\-\\-pages"), "-p"));
}

// The option's words as the manual's tag line gives them:
// "-g --game=game", "--fillable[=layout]".
std::set<std::string> table_tag(const OptionRecord& record) {
    std::string value;
    std::string name(record.value_name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (record.value == OptionValue::required) value = "=" + name;
    if (record.value == OptionValue::optional) value = "[=" + name + "]";
    std::set<std::string> words{"--" + std::string(record.long_name) + value};
    if (record.short_name != 0) words.insert({'-', record.short_name});
    return words;
}

// A tag line's words: .BR \-g ", " \-\-game =\fIgame gives "-g" and "--game=game".
std::set<std::string> manual_tag(std::string line) {
    line = without_roff_hyphens(line.substr(line.find(' ') + 1));
    // Font changes and quotes go first, because they stand between the parts that the two
    // replacements below must join.
    for (const std::string_view font : {"\\fI", "\\fR", "\\fB", "\""}) {
        for (std::size_t at = line.find(font); at != std::string::npos; at = line.find(font)) line.erase(at, font.size());
    }
    // The tag line's macro sets its arguments without spaces between them, so the "=" or "[=" is
    // joined to the name before it and the value after it: "--game =game" becomes "--game=game".
    line = std::regex_replace(line, std::regex(" *(\\[?=) *"), "$1");
    // The comma between the short and the long form becomes a space, so the stream below splits
    // them into two words.
    line = std::regex_replace(line, std::regex(" *, *"), " ");
    std::set<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.insert(word);
    return words;
}

// The tag lines of the manual's OPTIONS section: the line after each .TP.
std::vector<std::set<std::string>> manual_options(const std::string& manual) {
    const std::size_t from = manual.find(".SH OPTIONS");
    // The section runs up to the next .SH line. If it is the last one, find gives npos, and substr
    // stops at the end of the text. If there is no OPTIONS section, substr throws and the test
    // fails.
    const std::string section = manual.substr(from, manual.find("\n.SH ", from + 1) - from);
    std::vector<std::set<std::string>> tags;
    std::istringstream in(section);
    for (std::string line; std::getline(in, line);) {
        if (line != ".TP") continue;
        // Reads the tag line here, so the outer loop goes on with the description after it.
        if (std::getline(in, line)) tags.push_back(manual_tag(line));
    }
    return tags;
}

TEST(CommandLineDocs, TheManualListsTheTablesOptionsWithTheirValues) {
    const std::vector<std::set<std::string>> manual = manual_options(source_file("man/casepad.1"));
    std::vector<std::set<std::string>> table;
    for (const OptionRecord& record : option_table) table.push_back(table_tag(record));
    // Sets leave the order of the options open but hide a repeated one; the comparison of sizes
    // below catches that.
    EXPECT_EQ(std::set(manual.begin(), manual.end()), std::set(table.begin(), table.end()));
    EXPECT_EQ(manual.size(), table.size()) << "an option listed twice";
}

// The completion's case arms: the options of each and what it offers.
std::map<std::string, std::string> completion_arms(const std::string& completion) {
    std::map<std::string, std::string> arms;
    const std::regex arm_head("^        (-[-a-zA-Z| ]*)\\)$");
    std::istringstream in(completion);
    std::vector<std::string> open;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, arm_head)) {
            open.clear();
            std::istringstream names(m[1].str());
            for (std::string name; names >> name;) {
                if (name != "|") open.push_back(name);
            }
            // Makes an entry even for an arm with no lines, so that an empty arm is still found
            // and can be told from a missing one.
            for (const std::string& name : open) arms[name];
        } else if (line == "            ;;") {
            open.clear();
        } else if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] != '#') {
            for (const std::string& name : open) arms[name] += line + "\n";
        }
    }
    return arms;
}

// What an arm must offer for a value of these words.
std::vector<std::string> offered_words(const OptionRecord& record) {
    std::vector<std::string> words;
    switch (record.words) {
        case OptionWords::none: break;
        case OptionWords::game: words = {"--list-games"}; break;
        case OptionWords::number:
            // The width of the range is part of the loop's condition: 2 to 6 gives five words,
            // while a range wider than 10, such as 0 to 9999 pages, gives none and so asks nothing
            // of the completion.
            for (int n = record.min; record.max - record.min <= 10 && n <= record.max; ++n) words.push_back(std::to_string(n));
            break;
        case OptionWords::driver:
            for (const PrinterDriver& driver : default_drivers()) words.emplace_back(driver.word);
            break;
        case OptionWords::file: words = {"_casepad_files"}; break;
        case OptionWords::printer:
            for (const OutputPort& port : port_table) {
                // A port without a word can't be named on the command line, so it is not expected.
                if (!port.word.empty()) words.emplace_back(port.word);
            }
            words.emplace_back("lpstat -e");
            break;
        case OptionWords::paper: words = {"paperconf -a"}; break;
        case OptionWords::choice: words.assign(record.choices.begin(), record.choices.end()); break;
    }
    return words;
}

TEST(CommandLineDocs, TheCompletionOffersTheTablesOptionsAndTheirValues) {
    const std::string completion = source_file("completion/casepad");
    const std::size_t from = completion.find("_casepad_options='");
    ASSERT_NE(from, std::string::npos);
    // Start is just past the opening quote, and the list ends at the next single quote.
    const std::size_t start = from + std::string_view("_casepad_options='").size();
    std::istringstream listed(completion.substr(start, completion.find('\'', start) - start));
    std::set<std::string> offered;
    for (std::string word; listed >> word;) offered.insert(word);
    std::set<std::string> options;
    for (const std::string& word : command_line_words()) {
        if (word.starts_with("-")) options.insert(word);
    }
    // Checked both ways: an option missing from the completion fails, and so does one it offers
    // that the command line does not take.
    EXPECT_EQ(offered, options);

    const std::map<std::string, std::string> arms = completion_arms(completion);
    for (const OptionRecord& record : option_table) {
        // Each option is looked up under both its long and its short form, as either may come
        // before the value.
        std::vector<std::string> spellings{"--" + std::string(record.long_name)};
        if (record.short_name != 0) spellings.push_back({'-', record.short_name});
        for (const std::string& name : spellings) {
            const auto arm = arms.find(name);
            if (record.value == OptionValue::none) {
                EXPECT_EQ(arm, arms.end()) << name << " takes no value but has a case of its own";
                // An option without a value must have no arm, so there is nothing more to look up.
                continue;
            }
            // Stops the test here, because the loop below reads through the iterator.
            ASSERT_NE(arm, arms.end()) << name << " has no case for its value";
            for (const std::string& word : offered_words(record)) {
                EXPECT_NE(arm->second.find(word), std::string::npos) << name << "'s case does not offer " << word;
            }
        }
    }
}

// The help states each number's range and each default; the parse keeps
// the defaults the table names.
TEST(CommandLineDocs, TheHelpAndTheParseKeepTheTablesRangesAndDefaults) {
    for (const OptionRecord& record : option_table) {
        if (record.words == OptionWords::number) {
            EXPECT_TRUE(record.help.find(std::to_string(record.min) + " to " + std::to_string(record.max)) !=
                        std::string_view::npos)
                << record.long_name;
        }
        if (!record.default_value.empty()) {
            EXPECT_NE(record.help.find(record.default_value), std::string_view::npos) << record.long_name;
            EXPECT_NE(record.help.find("default"), std::string_view::npos) << record.long_name;
        }
    }
    // The least that makes a print command: only -o is given, so the pages and the game must come
    // from the defaults. The array ends in a null pointer, as main's argv does, which the count of
    // 3 leaves out.
    std::array<char*, 4> argv{const_cast<char*>("casepad"), const_cast<char*>("-o"), const_cast<char*>("x"), nullptr};
    const CommandLine line = parse_command_line(3, argv.data(), nullptr);
    ASSERT_EQ(line.action, CommandAction::print);
    EXPECT_EQ(std::to_string(line.pages), option_record(OptionId::pages).default_value);
    // Games are numbered from 1, the list from 0.
    EXPECT_EQ(games()[static_cast<std::size_t>(line.game - 1)].word, option_record(OptionId::game).default_value);
}

// Covers both ends of each range and the numbers just outside it. Leading zeros don't count
// against a number, so "000009999" is 9999, while twenty nines, too large even for 64 bits, must
// be refused and not wrap around into the range.
TEST(CommandLineDocs, ARangeRefusesWhatLiesOutsideIt) {
    struct Case {
        OptionId id;
        const char* word;
        int value;  // -1: refused
    };
    for (const Case& c : std::initializer_list<Case>{{OptionId::pages, "0", 0},
                                                     {OptionId::pages, "9999", 9999},
                                                     {OptionId::pages, "000009999", 9999},
                                                     {OptionId::pages, "10000", -1},
                                                     {OptionId::pages, "99999999999999999999", -1},
                                                     {OptionId::pages, "", -1},
                                                     {OptionId::pages, "1x", -1},
                                                     {OptionId::pages, "-1", -1},
                                                     {OptionId::players, "1", -1},
                                                     {OptionId::players, "2", 2},
                                                     {OptionId::players, "06", 6},
                                                     {OptionId::players, "7", -1}}) {
        int value = -1;
        const bool read = read_option_number(option_record(c.id), c.word, value);
        // What is left in `value` after a refusal is not looked at; -1 can stand for it because no
        // case here accepts a negative number.
        EXPECT_EQ(read ? value : -1, c.value) << c.word;
    }
}

}  // namespace
}  // namespace casepad
