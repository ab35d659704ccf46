// Whole-program runs: printing on the parallel printers.
#include <algorithm>
#include <string>

#include "devices/devices.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"

namespace casepad::test {
namespace {

class PrintToPrinter : public ProgramTest {};

TEST_F(PrintToPrinter, LaserjetGetsResetSetUpAndAFormFeedAfterEveryPageWithoutAPause) {
    const auto run_keys = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), set_pages(3), choose(MENU_PRINT)});
    EXPECT_EQ(run(run_keys), 0);

    const std::string page = golden_page("hp", "master_clue");
    ASSERT_GE(printer1.received.size(), 2u);
    EXPECT_EQ(printer1.received.substr(0, 2), bytes({27, 69}));
    EXPECT_EQ(printer1.received, HP_START + repeated(page, 3));
    // The golden page ends in the form feed, and holds no other.
    EXPECT_EQ(page.back(), '\x0c');
    EXPECT_EQ(std::count(page.begin(), page.end(), '\x0c'), 1);
    EXPECT_EQ(printer1.opens, 1u);
    EXPECT_EQ(printer1.closes, 1u);
    EXPECT_EQ(printer2.opens, 0u);

    // No key was asked for between the print and the next main menu.
    const ScreenModel& after = screen_at(run_keys.size());
    EXPECT_TRUE(is_main_menu(after));
    EXPECT_EQ(bar_message(after), "");
    EXPECT_EQ(report_stream, nullptr);
}

TEST_F(PrintToPrinter, EpsonOnTheSecondPrinterGetsItsTabStopsBeforeThePages) {
    const auto run_keys =
        keys({{kb::ENTER}, setup_keys(ITEM_LPT2, ITEM_EPSON), pick_clue(), set_pages(2), choose(MENU_PRINT)});
    EXPECT_EQ(run(run_keys), 0);

    EXPECT_EQ(printer2.received, EPSON_START + repeated(golden_page("epson", "clue"), 2));
    EXPECT_EQ(printer1.received, "");
    EXPECT_EQ(printer2.closes, 1u);
    EXPECT_TRUE(is_main_menu(screen_at(run_keys.size())));
    EXPECT_EQ(bar_message(screen_at(run_keys.size())), "");
}

}  // namespace
}  // namespace casepad::test
