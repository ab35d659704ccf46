// The list of games: the built-in two, the notebook folders (a user's file
// before a system one of the same name, bad files left out with their
// reason), and games named on the command line by word or path.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "shell/notebook.h"
#include "support/fakes.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// The smallest text these tests need for an accepted game: a comment line, the game's name, then
// the three lists with one entry each. Only the name and the suspect vary, so a test can tell from
// them which file a game came from.
std::string notebook(const std::string& name, const std::string& suspect) {
    return "# test\n" + name + "\n[Suspects]\n" + suspect + "\n[Rooms]\nAttic\n[Weapons]\nAxe\n";
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read straight after. Binary mode keeps the UTF-8 bytes and line ends as given. The folder must
// already exist, and a failed write is not reported here.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives each test two empty folders, the user's ahead of the system's. Files have to be written
// before the first search, because its result is then kept in program state.
class GameCatalogue : public ::testing::Test {
protected:
    // The reset comes before the folders are named: games and problems kept from an earlier test
    // would otherwise be taken for this one's.
    void SetUp() override {
        reset_program_state();
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(system);
        use_notebook_folders({user, system});
    }
    void TearDown() override { reset_program_state(); }
    // Calls find_notebooks(), so the first call in a test is also what makes the folders be read.
    // Tests that expect found files in games() call this first, or look up a word that needs the
    // search.
    std::vector<std::string> problem_lines() {
        std::vector<std::string> out;
        for (const NotebookProblem& p : find_notebooks()) out.push_back(problem_line(p));
        return out;
    }
    Settings settings;
    // Declared before the two paths, whose initialisers read dir.path: members are initialised in
    // order of declaration.
    TempDir dir;
    std::string user = dir.path + "/config/casepad/notebooks";
    std::string system = dir.path + "/share/casepad/notebooks";
};

TEST_F(GameCatalogue, WithoutFilesThereAreTheTwoBuiltIn) {
    EXPECT_TRUE(problem_lines().empty());
    ASSERT_EQ(games().size(), 2u);
    EXPECT_EQ(games()[0].name, "Clue");
    EXPECT_EQ(games()[1].name, "Master Clue");
    // Untouched settings mean Master Clue, the second game, not the first in the list.
    EXPECT_EQ(current_game(settings).word, "master-clue");
    EXPECT_EQ(current_game_name(settings), "Master Clue");
}

TEST_F(GameCatalogue, FoldersGiveGamesInNameOrderTheUsersFileWinning) {
    write(user + "/party.notebook", notebook("Murder Party", "Host"));
    write(system + "/party.notebook", notebook("System Party", "Guest"));
    write(system + "/abbey.notebook", notebook("abbey Mystery", "Abbot"));
    write(system + "/zoo.notebook", notebook("Zoo Caf\xc3\xa9", "Keeper"));
    // The unknown heading is on the fourth line, which is the 4 in the expected message.
    write(system + "/bad.notebook", "Bad Game\n[Suspects]\nAnn\n[Motives]\n");
    // Neither a file without the suffix nor a hidden one gives a game or a problem: both are
    // passed over silently.
    write(system + "/notes.txt", "not a notebook");
    write(system + "/.hidden.notebook", notebook("Hidden", "Nobody"));
    write(user + "/clue.notebook", notebook("My Clue", "Me"));

    // Problems come folder by folder in search order: the user's clue.notebook stands before the
    // system's bad.notebook, though it sorts after it by name.
    EXPECT_EQ(
        problem_lines(),
        (std::vector<std::string>{
            user + "/clue.notebook: 'clue' is a built-in game's name: give the file another",
            system + "/bad.notebook:4: unknown heading [Motives]: the lists are [Suspects], [Rooms] and [Weapons]",
        }));
    std::vector<std::string> names, words, origins;
    for (const Game& g : games()) {
        names.push_back(g.name);
        words.push_back(g.word);
        origins.push_back(g.origin);
    }
    // Found games follow the built-in ones, sorted by name without regard to case: by bytes,
    // "abbey" would come after "Murder". The two UTF-8 bytes of é are held as the single byte
    // 0x82, and current_game_name() below gives UTF-8 back.
    EXPECT_EQ(names, (std::vector<std::string>{"Clue", "Master Clue", "abbey Mystery", "Murder Party", "Zoo Caf\x82"}));
    EXPECT_EQ(words, (std::vector<std::string>{"clue", "master-clue", "abbey", "party", "zoo"}));
    EXPECT_EQ(origins[3], user + "/party.notebook");
    // The suspect shows that the text, too, is from the user's file: the system's party.notebook
    // has Guest.
    EXPECT_EQ(games()[3].suspects, std::vector<std::string>{"Host"});

    // Read once: a file added later is not seen, the answer stays.
    write(user + "/late.notebook", notebook("Late", "Nobody"));
    EXPECT_EQ(find_notebooks().size(), 2u);
    EXPECT_EQ(games().size(), 5u);

    // The setting counts from 1, so 5 is games()[4].
    settings.notebook_type = 5;
    EXPECT_EQ(current_game_name(settings), "Zoo Caf\xc3\xa9");
    settings.notebook_type = 9;  // no such game: the default's
    EXPECT_EQ(current_game(settings).word, "master-clue");
}

TEST_F(GameCatalogue, FilesThatCannotBeReadAreLeftOutWithTheirReason) {
    write(user + "/good.notebook", notebook("Good", "Ann"));
    // Two links that point at each other, so that opening either fails with ELOOP. The targets are
    // relative and are resolved inside the user's folder.
    ASSERT_EQ(::symlink("loop-b.notebook", (user + "/loop-a.notebook").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a.notebook", (user + "/loop-b.notebook").c_str()), 0);
    std::filesystem::create_directories(user + "/folder.notebook");
    // An ordinary open of a pipe for reading waits until a writer comes, so a reader that did not
    // look at the file type first could hang here.
    ASSERT_EQ(::mkfifo((user + "/pipe.notebook").c_str(), 0600), 0);
    {
        // A sparse gigabyte: refused by its size, never read.
        std::ofstream big(user + "/huge.notebook", std::ios::binary);
        // Seeking to the last byte and writing only that one gives a size of exactly 2^30 bytes
        // without filling the disk, where the file system keeps holes.
        big.seekp((1L << 30) - 1);
        big.put('\n');
    }
    EXPECT_EQ(problem_lines(), (std::vector<std::string>{
                                   user + "/folder.notebook: not a regular file",
                                   user + "/huge.notebook: larger than 64 KiB: a notebook file is a few lines of text",
                                   user + "/loop-a.notebook: cannot read it: Too many levels of symbolic links",
                                   user + "/loop-b.notebook: cannot read it: Too many levels of symbolic links",
                                   user + "/pipe.notebook: not a regular file",
                               }));
    ASSERT_EQ(games().size(), 3u);
    EXPECT_EQ(games()[2].name, "Good");
}

TEST_F(GameCatalogue, AFolderThatCannotBeReadIsNamedTheOthersStillCount) {
    // A link to itself: it exists, but cannot be followed.
    const std::string looped = dir.path + "/looped";
    ASSERT_EQ(::symlink(looped.c_str(), looped.c_str()), 0);
    write(system + "/good.notebook", notebook("Good", "Ann"));
    // Replaces the fixture's folders. The looped one is reported, the absent one is skipped
    // without a word, and the last is still read, giving two built-in games and one found.
    use_notebook_folders({looped, dir.path + "/not-there", system});
    EXPECT_EQ(problem_lines(),
              (std::vector<std::string>{looped + ": cannot read the folder: Too many levels of symbolic links"}));
    EXPECT_EQ(games().size(), 3u);
}

TEST_F(GameCatalogue, AFolderWithoutPermissionIsNamed) {
    // Mode 0 does not stop root, so the expected error would not occur.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    write(user + "/good.notebook", notebook("Good", "Ann"));
    ASSERT_EQ(::chmod(user.c_str(), 0), 0);
    // The lines are collected while the folder is closed, and the mode is put back before they are
    // checked, so the folder can be emptied again whatever the result.
    const std::vector<std::string> lines = problem_lines();
    ::chmod(user.c_str(), 0755);
    EXPECT_EQ(lines, (std::vector<std::string>{user + ": cannot read the folder: Permission denied"}));
}

TEST_F(GameCatalogue, GameWordsAreBuiltInFoundOrPaths) {
    write(user + "/party.notebook", notebook("Murder Party", "Host"));
    write(user + "/broken.notebook", "Broken\n[Suspects]\n");
    write(dir.path + "/elsewhere.notebook", notebook("Elsewhere", "Ann"));
    NotebookProblem problem;
    EXPECT_EQ(game_number("clue", problem), NOTEBOOK_CLUE);
    EXPECT_FALSE(notebooks_searched()) << "a built-in word reads no folder";
    EXPECT_EQ(game_number("master-clue", problem), NOTEBOOK_MASTER_CLUE);

    // Only the two built-in games are listed so far, as no folder has been searched, so the path's
    // game becomes number 3.
    const std::int16_t path_game = game_number(dir.path + "/elsewhere.notebook", problem);
    EXPECT_EQ(path_game, 3);
    EXPECT_EQ(games()[2].word, "elsewhere");
    EXPECT_EQ(game_number(dir.path + "/elsewhere.notebook", problem), path_game) << "read once";

    // This word needs the search. The found game takes number 3 and the path's game moves to 4, so
    // a number obtained before the search may mean another game after it.
    EXPECT_EQ(game_number("party", problem), 3);
    EXPECT_TRUE(notebooks_searched());
    EXPECT_EQ(games()[3].word, "elsewhere") << "a path's game keeps its place after the found ones";
    EXPECT_EQ(problem.path, "");

    // An unknown word gives 0 and leaves the problem empty. A word whose file was refused also
    // gives 0 but fills the problem in, which is how a caller tells the two apart.
    EXPECT_EQ(game_number("chess", problem), 0);
    EXPECT_EQ(problem.path, "");
    EXPECT_EQ(game_number("broken", problem), 0);
    EXPECT_EQ(problem_line(problem), user + "/broken.notebook:2: [Suspects] lists no name");
    // Cleared so that the next check cannot pass on the message left by the last call.
    problem = {};
    EXPECT_EQ(game_number(dir.path + "/missing.notebook", problem), 0);
    EXPECT_EQ(problem_line(problem), dir.path + "/missing.notebook: cannot read it: No such file or directory");
    // A file's name alone is a path in the current folder.
    problem = {};
    EXPECT_EQ(game_number("not-here.notebook", problem), 0);
    EXPECT_EQ(problem_line(problem), "not-here.notebook: cannot read it: No such file or directory");
}

TEST_F(GameCatalogue, AWordThatEndsInTheSuffixIsAFoundFilesFirst) {
    // A game's word is its file name with one suffix taken off, here "x.notebook", which could
    // also be read as a path.
    write(system + "/x.notebook.notebook", notebook("Double", "Ann"));
    write(system + "/y.notebook.notebook", "Broken\n[Suspects]\n");
    // games() does not search by itself: it still holds only the built-in two, though a good file
    // is waiting.
    ASSERT_EQ(games().size(), 2u);
    NotebookProblem problem;
    const std::int16_t n = game_number("x.notebook", problem);
    // Has to stop the test on failure: with n at 0, the index n - 1 below would be far out of
    // range.
    ASSERT_GT(n, 0) << problem_line(problem);
    EXPECT_EQ(games()[static_cast<std::size_t>(n - 1)].name, "Double");
    EXPECT_EQ(games()[static_cast<std::size_t>(n - 1)].word, "x.notebook");
    // A refused file found in the folders also comes before the path reading: the reason names the
    // system file, not a y.notebook in the current folder.
    EXPECT_EQ(game_number("y.notebook", problem), 0);
    EXPECT_EQ(problem_line(problem), system + "/y.notebook.notebook:2: [Suspects] lists no name");
    // Any other such word is still a path.
    problem = {};
    EXPECT_EQ(game_number("z.notebook", problem), 0);
    EXPECT_EQ(problem_line(problem), "z.notebook: cannot read it: No such file or directory");
}

TEST_F(GameCatalogue, ANotebooksFolderThatIsAFileIsNamed) {
    const std::string file = dir.path + "/notebooks";
    write(file, "not a folder");
    // Only the first is reported. A folder whose parent is missing, or whose parent is a plain
    // file, counts as simply absent.
    use_notebook_folders({file, dir.path + "/missing/notebooks", file + "/below"});
    EXPECT_EQ(problem_lines(), std::vector<std::string>{file + ": not a folder"});
}

TEST_F(GameCatalogue, GamesOfOneNameAreToldApartByTheirWords) {
    write(user + "/knife.notebook", notebook("Knife", "Ann"));
    // The name ends in a UTF-8 no-break space, so it looks the same as the other Knife, and both
    // labels must carry their word.
    write(system + "/knife-2.notebook", notebook("Knife\xc2\xa0", "Bob"));
    write(system + "/my-clue.notebook", notebook("Clue", "Cy"));
    write(system + "/other.notebook", notebook("Other", "Di"));
    ASSERT_TRUE(problem_lines().empty()) << problem_lines().front();
    std::vector<std::string> labels, status;
    for (const Game& g : games()) {
        labels.push_back(game_label(g, GAME_LABEL_COLUMNS));
        // Twelve columns force a cut: "Knife (knife-2)" becomes "Knif (ife-2)", four characters of
        // the name and the last five of the word. "Master Clue" takes eleven and stays whole.
        status.push_back(game_label(g, 12));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Clue", "Master Clue", "Clue (my-clue)", "Knife (knife)",
                                                "Knife (knife-2)", "Other"}));
    // Cut to fit, the words' ends kept: they still differ.
    EXPECT_EQ(status, (std::vector<std::string>{"Clue", "Master Clue", "Clue (-clue)", "Knif (knife)", "Knif (ife-2)",
                                                "Other"}));
}

TEST_F(GameCatalogue, NoMoreGamesThanAMenuNumbers) {
    // 9,999 in all, the two built in among them: the last file by name is left out.
    for (int i = 0; i < 9998; ++i) {
        // Zero padding makes name order the same as number order, so g9997 is the last file. With
        // the built-in two there are 10,000 games, one too many.
        char name[32];
        std::snprintf(name, sizeof name, "/g%04d.notebook", i);
        write(system + name, notebook("G" + std::to_string(i), "Ann"));
    }
    EXPECT_EQ(problem_lines(),
              std::vector<std::string>{system + "/g9997.notebook: more games than a menu holds (9999)"});
    EXPECT_EQ(games().size(), 9999u);
}

TEST_F(GameCatalogue, TheNotebooksThePackageInstallsAreAccepted) {
    use_notebook_folders({std::string(CASEPAD_FIXTURES) + "/../../data/notebooks"});
    // front() on an empty list would be undefined, but the message after the macro is evaluated
    // only when the check fails, and then there is a line to show.
    EXPECT_TRUE(problem_lines().empty()) << problem_lines().front();
    std::vector<std::string> words;
    for (const Game& g : games()) words.push_back(g.word);
    EXPECT_EQ(words, (std::vector<std::string>{"clue", "master-clue", "clue-orchid", "cluedo"}));
    EXPECT_EQ(games()[3].suspects[2], "Reverend Green");
}

TEST(NotebookFolders, FromTheEnvironmentAsTheBaseDirectoryRulesSay) {
    // A null pointer stands for an unset variable and "" for one set to nothing.
    struct Env {
        const char* config;
        const char* home;
        const char* data;
        // In search order, the user's folder first. For
        // "/opt/share:relative:/usr/share/:/opt/share" the relative entry and the repeat are
        // dropped and the trailing slash is cut, leaving two folders. A list of colons alone
        // counts as empty and gives the two defaults, while a relative config folder with an empty
        // home gives no user folder.
        std::vector<std::string> want;
    };
    // clang-format off
    const Env cases[] = {
        {nullptr, "/home/ann", nullptr,
         {"/home/ann/.config/casepad/notebooks", "/usr/local/share/casepad/notebooks", "/usr/share/casepad/notebooks"}},
        {"/cfg/", "/home/ann", "/opt/share:relative:/usr/share/:/opt/share",
         {"/cfg/casepad/notebooks", "/opt/share/casepad/notebooks", "/usr/share/casepad/notebooks"}},
        {"relative", "", "", {"/usr/local/share/casepad/notebooks", "/usr/share/casepad/notebooks"}},
        {"/cfg", "", ":", {"/cfg/casepad/notebooks", "/usr/local/share/casepad/notebooks", "/usr/share/casepad/notebooks"}},
        {"/cfg", "", ":::", {"/cfg/casepad/notebooks", "/usr/local/share/casepad/notebooks", "/usr/share/casepad/notebooks"}},
        {"/cfg", "", "::/opt/share::", {"/cfg/casepad/notebooks", "/opt/share/casepad/notebooks"}},
    };
    // clang-format on
    const auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    // Each round sets or unsets all three variables, so nothing from the case before, or from the
    // shell that runs the tests, reaches the result.
    for (const Env& c : cases) {
        set("XDG_CONFIG_HOME", c.config);
        set("HOME", c.home);
        set("XDG_DATA_DIRS", c.data);
        EXPECT_EQ(notebook_folders_from_environment(), c.want);
    }
}

}  // namespace
}  // namespace casepad::test
