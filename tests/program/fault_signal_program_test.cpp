// Whole-program runs ended by Ctrl+C, SIGTERM or SIGHUP: the program really
// ends (death tests, so the true exit path runs), with the exit status of
// the signal and every byte put into the report stream in the file, once.
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "platform/stream_sinks.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"

namespace casepad::test {
namespace {

// The names in a folder: a run the signal ended leaves its file and no other.
std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

struct SignalCase {
    const char* name;
    int signal;
    int status;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalFixture : public ProgramTest {
protected:
    TempDir dir;
};

class SignalDuringRun : public SignalFixture, public ::testing::WithParamInterface<SignalCase> {};

// At the second page's prompt both pages are still in the stream's buffer
// (a disk file takes its bytes in blocks); the ending program writes them.
TEST_P(SignalDuringRun, AtAPageEndPromptTheFileHoldsEveryPageWritten) {
    const std::string path = dir.path + "/notebook.txt";
    SignalAt source;
    source.keys = keys({{kb::ENTER},
                        setup_keys(ITEM_DISK_FILE, ITEM_SCREEN),
                        set_pages(9999),
                        choose(MENU_PRINT),
                        file_name(path),
                        {kb::ENTER}});
    source.at = source.keys.size();  // the second page's prompt
    source.signal = GetParam().signal;
    source.at_key_wait = true;
    run_until_signal(source, GetParam().status);
    EXPECT_EQ(read_file(path), repeated(golden_page("screen", "master_clue"), 2));
    EXPECT_EQ(names_in(dir.path), std::set<std::string>{"notebook.txt"});  // renamed into place
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRun,
                         ::testing::Values(SignalCase{"ctrl_c", SIGINT, EXIT_BREAK},
                                           SignalCase{"sigterm", SIGTERM, 128 + SIGTERM},
                                           SignalCase{"sighup", SIGHUP, 128 + SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The signal arrives as the run starts.  A disk file is first written when
// its buffer is full, in the 20th page: the program ends at that write, and
// the file holds that block once, reset and set-up first, up to its last
// whole page (the block's end is cut off).
struct FirstBlockCase {
    const char* name;
    int driver_item;
    const char* page;
    std::string start;
    int signal;
};

void PrintTo(const FirstBlockCase& c, std::ostream* os) { *os << c.name; }

class SignalAtTheFirstWrite : public SignalFixture, public ::testing::WithParamInterface<FirstBlockCase> {};

TEST_P(SignalAtTheFirstWrite, RunEndsThereWithTheWholePagesOfTheFirstBlock) {
    const FirstBlockCase& c = GetParam();
    const std::string path = dir.path + "/notebook.txt";
    SignalAt source;
    source.keys = keys({{kb::ENTER},
                        setup_keys(ITEM_DISK_FILE, c.driver_item),
                        set_pages(9999),
                        choose(MENU_PRINT),
                        typed(path),
                        {kb::ENTER}});
    source.at = source.keys.size() - 1;  // the Enter on the file name
    source.signal = c.signal;
    run_until_signal(source, 128 + c.signal);
    const std::string page = golden_page(c.page, "master_clue");
    const std::size_t whole = (DISK_FILE_BUFFER_SIZE - c.start.size()) / page.size();
    ASSERT_NE((DISK_FILE_BUFFER_SIZE - c.start.size()) % page.size(), 0u) << "the block must end inside a page";
    EXPECT_EQ(read_file(path), c.start + repeated(page, whole));
    EXPECT_EQ(names_in(dir.path), std::set<std::string>{"notebook.txt"});
}

INSTANTIATE_TEST_SUITE_P(Drivers, SignalAtTheFirstWrite,
                         ::testing::Values(FirstBlockCase{"plain", ITEM_PLAIN, "plain", "", SIGTERM},
                                           FirstBlockCase{"hp", ITEM_HP, "hp", HP_START, SIGHUP}),
                         [](const ::testing::TestParamInfo<FirstBlockCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace casepad::test
