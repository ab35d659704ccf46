// Whole-program runs: printing to a disk file with each driver and game.
#include <cstdio>
#include <string>
#include <tuple>

#include "devices/devices.h"
#include "program/print_run_support.h"
#include "report/report.h"
#include "shell/notebook.h"

namespace casepad::test {
namespace {

struct DriverCase {
    const char* name;   // the fixtures' name of the driver
    int item;           // its number in the driver menu
    std::string start;  // bytes before the first page
};

struct GameCase {
    const char* name;
    bool clue;
};

// Test names and failure messages show the cases by name.
void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }

const DriverCase EPSON{"epson", ITEM_EPSON, EPSON_START};
const DriverCase HP{"hp", ITEM_HP, HP_START};
const DriverCase PLAIN{"plain", ITEM_PLAIN, ""};

class PrintToFile : public ProgramTest, public ::testing::WithParamInterface<std::tuple<DriverCase, GameCase, int>> {
protected:
    TempDir dir;
};

TEST_P(PrintToFile, FileHoldsTheSetUpAndEveryPage) {
    const auto& [driver, game, count] = GetParam();
    const std::string path = dir.path + "/notebook.txt";
    ASSERT_LT(path.size(), 63u);

    auto script_keys = keys({{kb::ENTER}, setup_keys(ITEM_DISK_FILE, driver.item)});
    if (game.clue) script_keys = keys({script_keys, pick_clue()});
    script_keys = keys({script_keys, set_pages(count), choose(MENU_PRINT), file_name(path)});
    const std::size_t after_run = script_keys.size();
    EXPECT_EQ(run(script_keys), 0);

    EXPECT_EQ(read_file(path), driver.start + repeated(golden_page(driver.name, game.name), count));

    // No pause between pages: the next key asked for is the main menu's,
    // with an empty bar and the settings of the run.
    const ScreenModel& after = screen_at(after_run);
    EXPECT_TRUE(is_main_menu(after));
    EXPECT_EQ(bar_message(after), "");
    EXPECT_EQ(row_text(after, 23), status_line(game.clue ? "Clue" : "Master Clue", count));
    // The stream is closed and nothing points at it any more.
    EXPECT_EQ(report_stream, nullptr);
}

std::string case_name(const ::testing::TestParamInfo<PrintToFile::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
           std::to_string(std::get<2>(info.param)) + "_pages";
}

INSTANTIATE_TEST_SUITE_P(Runs, PrintToFile,
                         ::testing::Combine(::testing::Values(EPSON, HP, PLAIN),
                                            ::testing::Values(GameCase{"clue", true}, GameCase{"master_clue", false}),
                                            ::testing::Values(0, 1, 3)),
                         case_name);

class PrintToFileRuns : public ProgramTest {
protected:
    TempDir dir;
};

TEST_F(PrintToFileRuns, EachRunStartsAfreshWithItsOwnDriver) {
    const std::string first = dir.path + "/epson.txt";
    const std::string second = dir.path + "/plain.txt";
    const auto script_keys = keys({{kb::ENTER},
                                   setup_keys(ITEM_DISK_FILE, ITEM_EPSON),
                                   choose(MENU_PRINT),
                                   file_name(first),
                                   setup_keys(ITEM_DISK_FILE, ITEM_PLAIN),
                                   set_pages(2),
                                   choose(MENU_PRINT),
                                   file_name(second)});
    EXPECT_EQ(run(script_keys), 0);
    EXPECT_EQ(read_file(first), EPSON_START + golden_page("epson", "master_clue"));
    EXPECT_EQ(read_file(second), repeated(golden_page("plain", "master_clue"), 2));
}

TEST_F(PrintToFileRuns, AnExistingFileIsReplaced) {
    const std::string path = dir.path + "/old.txt";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string old(20000, 'x');
        std::fwrite(old.data(), 1, old.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(run(keys({{kb::ENTER}, setup_keys(ITEM_DISK_FILE), choose(MENU_PRINT), file_name(path)})), 0);
    EXPECT_EQ(read_file(path), golden_page("plain", "master_clue"));
}

}  // namespace
}  // namespace casepad::test
