// The manual page and the bash completion name every option, game and
// driver word that the command line takes, as its own tables have them; the
// help and the README name every option.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/command_line.h"

namespace casepad {
namespace {

std::string source_file(const std::string& path) {
    std::ifstream in(std::string(CASEPAD_FIXTURES) + "/../../" + path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// roff writes a hyphen that must stay one as "\-".
std::string without_roff_hyphens(std::string text) {
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) text.erase(at, 1);
    return text;
}

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_'; }

// word stands in text on its own, not as part of a longer word.
bool names(const std::string& text, const std::string& word) {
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
    std::FILE* out = open_memstream(&help_text, &help_size);
    ASSERT_NE(out, nullptr);
    CommandLine line;
    line.action = CommandAction::help;
    EXPECT_EQ(run_command_line(line, CommandIo{out, stderr, -1, false}), EXIT_DONE);
    std::fclose(out);
    const std::string help(help_text, help_size);
    std::free(help_text);
    for (const std::string& word : command_line_words()) {
        if (!word.starts_with("-")) continue;
        EXPECT_TRUE(names(help, word)) << "--help does not name " << word;
        EXPECT_TRUE(names(readme, word)) << "README.md does not name " << word;
    }
}

TEST(CommandLineDocs, AWordThatIsOnlyPartOfALongerOneIsNotNamed) {
    EXPECT_TRUE(names("-d | --driver)", "--driver"));
    EXPECT_TRUE(names(".BR master-clue ;", "master-clue"));
    EXPECT_FALSE(names("master-clue", "clue"));
    EXPECT_FALSE(names("--drivers", "--driver"));
    EXPECT_FALSE(names(without_roff_hyphens("\\-\\-pages"), "-p"));
}

}  // namespace
}  // namespace casepad
