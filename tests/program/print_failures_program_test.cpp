// Whole-program runs: print runs that do not get to print, and output that
// fails while the pages are written.
#include <filesystem>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/printer_port.h"
#include "platform/report_stream.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"

namespace casepad::test {
namespace {

// Any choice that ends in a fresh main-menu pass without printing.
std::vector<std::uint16_t> another_pass() { return keys({choose(MENU_PAGES), {kb::ESCAPE}}); }

class PrinterNotReady : public ProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    TempDir dir;
};

// The file-name window left in different ways, and a name that cannot be opened.
TEST_P(PrinterNotReady, ShowsOnTheNextMainMenuScreenOnly) {
    const std::string how = GetParam();
    std::vector<std::uint16_t> answer;
    std::string path;
    if (how == "escape") answer = {kb::ESCAPE};
    if (how == "escape_after_typing") answer = keys({typed("half typed"), {kb::ESCAPE}});
    if (how == "empty_name") answer = {kb::ENTER};
    if (how == "missing_folder") {
        path = dir.path + "/missing/notebook.txt";
        answer = file_name(path);
    }
    if (how == "folder") answer = file_name(dir.path);

    const auto to_window = keys({{kb::ENTER}, setup_keys(ITEM_DISK_FILE), choose(MENU_PRINT)});
    const auto failed = keys({to_window, answer});
    const auto next = keys({failed, another_pass()});
    EXPECT_EQ(run(next), 0);

    EXPECT_EQ(row_text(screen_at(to_window.size()), 6, 7, 38), "Name of file to receive printed report");
    EXPECT_TRUE(is_main_menu(screen_at(failed.size())));
    EXPECT_EQ(bar_message(screen_at(failed.size())), "Printer not ready");
    EXPECT_EQ(bar_message(screen_at(next.size())), "");
    if (!path.empty()) {
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(report_stream, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, PrinterNotReady,
                         ::testing::Values("escape", "escape_after_typing", "empty_name", "missing_folder", "folder"),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                             return std::string(param_info.param);
                         });

class PrintFailures : public ProgramTest {
protected:
    TempDir dir;
};

TEST_F(PrintFailures, AfterAMissingFolderTheNextPrintWorks) {
    const std::string good = dir.path + "/notebook.txt";
    const auto failed = keys(
        {{kb::ENTER}, setup_keys(ITEM_DISK_FILE), choose(MENU_PRINT), file_name(dir.path + "/missing/notebook.txt")});
    const auto printed = keys({failed, choose(MENU_PRINT), file_name(good)});
    EXPECT_EQ(run(printed), 0);
    EXPECT_EQ(bar_message(screen_at(failed.size())), "Printer not ready");
    EXPECT_EQ(bar_message(screen_at(printed.size())), "");
    EXPECT_EQ(read_file(good), golden_page("plain", "master_clue"));
}

TEST_F(PrintFailures, PrinterLeftSwitchedOffGivesPrinterNotReady) {
    printer1.statuses = {0x00};
    const auto to_dialogue = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), choose(MENU_PRINT)});
    const auto failed = keys({to_dialogue, {kb::ESCAPE}});
    EXPECT_EQ(run(keys({failed, another_pass()})), 0);
    EXPECT_EQ(row_text(screen_at(to_dialogue.size()), 5, 28, 24), "Unable to detect printer");
    EXPECT_EQ(bar_message(screen_at(failed.size())), "Printer not ready");
    EXPECT_EQ(printer1.opens, 0u);
    EXPECT_EQ(printer1.received, "");
}

// A full disk.  An Epson's set-up already fails (its tab stops are flushed
// and checked before the first page), so the run does not get to print; the
// others fail at the first page end.  Either way the program goes on, and a
// second run to a good file is whole.
struct FullDiskCase {
    const char* name;
    int driver_item;
    std::string start;
    const char* message;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ProgramTest, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    TempDir dir;
};

TEST_P(FullDisk, RunReportsTheFailureAndTheNextRunWorks) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const FullDiskCase& c = GetParam();
    const std::string good = dir.path + "/notebook.txt";
    const auto failed = keys({{kb::ENTER},
                              setup_keys(ITEM_DISK_FILE, c.driver_item),
                              set_pages(3),
                              choose(MENU_PRINT),
                              file_name("/dev/full")});
    const auto next = keys({failed, another_pass()});
    const auto printed = keys({next, choose(MENU_PRINT), file_name(good)});
    EXPECT_EQ(run(printed), 0);

    EXPECT_TRUE(is_main_menu(screen_at(failed.size())));
    EXPECT_EQ(bar_message(screen_at(failed.size())), c.message);
    EXPECT_EQ(bar_message(screen_at(next.size())), "");
    EXPECT_EQ(bar_message(screen_at(printed.size())), "");
    EXPECT_EQ(read_file(good), c.start + repeated(golden_page(c.name, "master_clue"), 3));
    EXPECT_EQ(report_stream, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FullDisk,
                         ::testing::Values(FullDiskCase{"plain", ITEM_PLAIN, "", "Output error: report incomplete"},
                                           FullDiskCase{"hp", ITEM_HP, HP_START, "Output error: report incomplete"},
                                           FullDiskCase{"epson", ITEM_EPSON, EPSON_START, "Printer not ready"}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// With the Screen driver nothing is flushed at a page end: the error shows
// when the stream's buffer first goes out (on page 2), or only at the close.
struct FullDiskScreenCase {
    int pages;
    int prompts;
};

void PrintTo(const FullDiskScreenCase& c, std::ostream* os) { *os << c.pages << " pages"; }

class FullDiskScreenDriver : public ProgramTest, public ::testing::WithParamInterface<FullDiskScreenCase> {};

TEST_P(FullDiskScreenDriver, RunStopsAtThePageEndAfterTheErrorOrReportsTheClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const FullDiskScreenCase& c = GetParam();
    // A Master Clue page fits the buffer once, not twice.
    const std::size_t page = golden_page("screen", "master_clue").size();
    ASSERT_LT(page, STREAM_BUFFER_SIZE);
    ASSERT_GT(2 * page, STREAM_BUFFER_SIZE);

    const auto before = keys({{kb::ENTER},
                              setup_keys(ITEM_DISK_FILE, ITEM_SCREEN),
                              set_pages(c.pages),
                              choose(MENU_PRINT),
                              file_name("/dev/full")});
    // A key for each prompt expected; a prompt more would get Escape.
    std::vector<std::uint16_t> prompts(static_cast<std::size_t>(c.prompts), kb::ENTER);
    EXPECT_EQ(run(keys({before, prompts})), 0);

    for (int i = 0; i < c.prompts; ++i) {
        EXPECT_EQ(row_text(screen_at(before.size() + static_cast<std::size_t>(i)), 23, 18, 44),
                  "Press ESC to stop, any other key to continue");
    }
    const ScreenModel& after = screen_at(before.size() + static_cast<std::size_t>(c.prompts));
    EXPECT_TRUE(is_main_menu(after));
    EXPECT_EQ(bar_message(after), "Output error: report incomplete");
}

INSTANTIATE_TEST_SUITE_P(Pages, FullDiskScreenDriver,
                         ::testing::Values(FullDiskScreenCase{1, 1}, FullDiskScreenCase{5, 2}),
                         [](const ::testing::TestParamInfo<FullDiskScreenCase>& param_info) {
                             return std::to_string(param_info.param.pages) + "_pages";
                         });

// A printer that fails part-way through page 2: no page 3, the stream is
// closed, and the message stands on the next main menu.
TEST_F(PrintFailures, PrinterFailingMidRunStopsAtThePageEnd) {
    const std::string page = golden_page("hp", "master_clue");
    const std::size_t fail_at = HP_START.size() + page.size() + 1000;
    printer1.fail_after_bytes = static_cast<long>(fail_at);
    const auto failed = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), set_pages(3), choose(MENU_PRINT)});
    const auto next = keys({failed, another_pass()});
    EXPECT_EQ(run(next), 0);

    EXPECT_EQ(printer1.received, (HP_START + repeated(page, 3)).substr(0, fail_at));
    // The reset, page 1 with the set-up, page 2 that failed; page 3 never went.
    EXPECT_EQ(printer1.writes, 3u);
    EXPECT_EQ(printer1.opens, 1u);
    EXPECT_EQ(printer1.closes, 1u);
    EXPECT_EQ(bar_message(screen_at(failed.size())), "Output error: report incomplete");
    EXPECT_EQ(bar_message(screen_at(next.size())), "");
    EXPECT_EQ(report_stream, nullptr);
}

}  // namespace
}  // namespace casepad::test

namespace casepad::test {
namespace {

// A ready printer that cannot take this run and says why (a CUPS queue that
// needs a PDF where none can be made): the main menu shows the reason, and
// the next pass the usual empty line.
struct PrinterThatSaysWhy final : PrinterPort {
    std::uint8_t status() override { return 0x90; }
    SinkResult open(const PrintRequest& /*request*/) override {
        ++opens;
        return {nullptr, {.text = "PDF output needs a monospaced font (fonts-dejavu-core)"}};
    }
    unsigned opens = 0;
};

TEST_F(PrintFailures, PrinterThatCannotTakeTheRunSaysWhy) {
    PrinterThatSaysWhy printer;
    use_printer(0, printer);
    const auto failed = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), choose(MENU_PRINT)});
    const auto next = keys({failed, another_pass()});
    EXPECT_EQ(run(next), 0);
    EXPECT_EQ(printer.opens, 1u);
    EXPECT_TRUE(is_main_menu(screen_at(failed.size())));
    EXPECT_EQ(bar_message(screen_at(failed.size())), "PDF output needs a monospaced font (fonts-dejavu-core)");
    EXPECT_EQ(bar_message(screen_at(next.size())), "");
}

}  // namespace
}  // namespace casepad::test
