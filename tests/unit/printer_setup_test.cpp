// The printer setup menu: the status lines, the three menus and their
// defaults, and what each choice changes.
#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/heap.h"
#include "screen/screen.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

struct MenuWindow {
    int top, left, bottom, right;
    const char* title;
    int count;
};
constexpr MenuWindow SETUP_MENU{6, 18, 13, 62, "PRINTER SETUP", 2};
constexpr MenuWindow PORT_MENU{6, 26, 15, 54, "DEVICE TO PRINT ON", 4};
constexpr MenuWindow DRIVER_MENU{6, 29, 15, 51, "PRINTER DRIVER", 4};

// The item under the bar when the menu stands framed where it belongs;
// 0 when it is not there, -1 when no single item is lit.
int lit_item(const ScreenModel& s, const MenuWindow& m) {
    if (s.cells[static_cast<std::size_t>(m.top * SCREEN_COLS + m.left)].ch != 201) return 0;
    if (s.cells[static_cast<std::size_t>(m.bottom * SCREEN_COLS + m.right)].ch != 188) return 0;
    if (row_text(s, m.top, m.left, m.right - m.left + 1).find(m.title) == std::string::npos) return 0;
    int lit = -1;
    for (int item = 1; item <= m.count; ++item) {
        if (attr_at(s, m.top + 1 + item, m.left + 1) != ATTR_REVERSE) continue;
        if (lit != -1) return -1;
        lit = item;
    }
    return lit;
}

std::string padded(int col, const std::string& text) {
    std::string row = std::string(static_cast<std::size_t>(col), ' ') + text;
    return row + std::string(SCREEN_COLS - row.size(), ' ');
}

// Rows 3 and 4 exactly: nothing else stands on them.
void expect_status_lines(const ScreenModel& s, const std::string& port, const std::string& driver,
                         const std::string& where) {
    EXPECT_EQ(row_text(s, 3), padded(18, "Destination port selected: " + port)) << where;
    EXPECT_EQ(row_text(s, 4), padded(18, "Destination driver selected: " + driver)) << where;
}

std::vector<std::uint16_t> choose(int item) { return keys({typed(std::to_string(item)), {kb::ENTER}}); }

class PrinterSetup : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        init_drivers();
    }
    // Adds the keys of one menu visit; the screen at its first key request
    // is then screen(step number).
    std::size_t step(std::vector<std::uint16_t> k) {
        starts.push_back(all.size());
        all.insert(all.end(), k.begin(), k.end());
        return starts.size() - 1;
    }
    std::int16_t run_setup(std::int16_t port) {
        script.keys = all;
        script.next = 0;
        script.screens.clear();
        return printer_setup(settings, port);
    }
    const ScreenModel& screen(std::size_t n) const { return screen_at(starts[n]); }
    std::vector<std::uint16_t> all;
    std::vector<std::size_t> starts;
};

TEST_F(PrinterSetup, FirstScreenShowsTheSelectionAndTheSetupMenu) {
    step({kb::ESCAPE});
    EXPECT_EQ(run_setup(PORT_SCREEN), PORT_SCREEN);
    const ScreenModel& s = screen(0);
    expect_status_lines(s, "Screen", "Screen", "fresh start");
    EXPECT_EQ(lit_item(s, SETUP_MENU), 1);
    EXPECT_EQ(row_text(s, 8, 20, 41), "  1  Change destination port for printing");
    EXPECT_EQ(row_text(s, 9, 20, 33), "  2  Pick Driver for Current Port");
    for (int row : {0, 1, 2, 5, 14, 24}) EXPECT_EQ(row_text(s, row), std::string(80, ' ')) << "row " << row;
}

// Every edge of the menu in one sitting, from a fresh start.
TEST_F(PrinterSetup, OneSittingThroughBothSubMenus) {
    const auto fresh = step(choose(1));
    const auto ports_first = step(choose(2));  // Parallel Printer 1
    const auto on_lpt1 = step(choose(2));
    const auto drivers_lpt1 = step(choose(2));  // Epson
    const auto lpt1_epson = step(choose(1));
    const auto ports_from_lpt1 = step(choose(3));  // Parallel Printer 2
    const auto on_lpt2 = step(choose(1));
    const auto ports_from_lpt2 = step(choose(4));  // Disk File
    const auto on_disk = step(choose(1));
    const auto ports_escaped = step({kb::ESCAPE});
    const auto after_port_escape = step(choose(2));
    const auto drivers_escaped = step({kb::ESCAPE});
    const auto after_driver_escape = step(choose(1));
    const auto back_to_lpt1 = step(choose(2));
    const auto last = step({kb::ESCAPE});

    EXPECT_EQ(run_setup(PORT_SCREEN), PORT_LPT1);
    EXPECT_EQ(script.next, all.size());
    EXPECT_EQ(script.extra_escapes, 0u);

    expect_status_lines(screen(fresh), "Screen", "Screen", "fresh");
    EXPECT_EQ(lit_item(screen(fresh), SETUP_MENU), 1);
    // The status lines stay above the sub-menus.
    expect_status_lines(screen(ports_first), "Screen", "Screen", "port menu");
    EXPECT_EQ(lit_item(screen(ports_first), PORT_MENU), 1);

    expect_status_lines(screen(on_lpt1), "Parallel Printer 1", "HP Laserjet", "on LPT1");
    EXPECT_EQ(lit_item(screen(on_lpt1), SETUP_MENU), 1);
    EXPECT_EQ(lit_item(screen(drivers_lpt1), DRIVER_MENU), 3);

    expect_status_lines(screen(lpt1_epson), "Parallel Printer 1", "Epson", "Epson on LPT1");
    EXPECT_EQ(lit_item(screen(lpt1_epson), SETUP_MENU), 1);  // always item 1
    EXPECT_EQ(lit_item(screen(ports_from_lpt1), PORT_MENU), 2);

    // Epson went to Parallel Printer 1 only.
    expect_status_lines(screen(on_lpt2), "Parallel Printer 2", "HP Laserjet", "on LPT2");
    EXPECT_EQ(lit_item(screen(ports_from_lpt2), PORT_MENU), 3);

    expect_status_lines(screen(on_disk), "Disk File", "Plain", "on the disk file");
    EXPECT_EQ(lit_item(screen(ports_escaped), PORT_MENU), 4);
    expect_status_lines(screen(after_port_escape), "Disk File", "Plain", "after Escape in the port menu");
    EXPECT_EQ(lit_item(screen(drivers_escaped), DRIVER_MENU), 4);
    expect_status_lines(screen(after_driver_escape), "Disk File", "Plain", "after Escape in the driver menu");

    EXPECT_EQ(lit_item(screen(back_to_lpt1), PORT_MENU), 4);
    // Back on Parallel Printer 1, its own driver comes back.
    expect_status_lines(screen(last), "Parallel Printer 1", "Epson", "back on LPT1");

    EXPECT_EQ(settings.port_driver_map,
              (std::array<std::int16_t, PORT_COUNT>{DRIVER_SCREEN, DRIVER_EPSON, DRIVER_HP_LASERJET, DRIVER_PLAIN}));
    EXPECT_EQ(current_driver, &driver_table[DRIVER_EPSON]);
}

TEST_F(PrinterSetup, EscapeAtOnceGivesThePortBackUnchanged) {
    for (std::int16_t port = PORT_SCREEN; port <= PORT_DISK_FILE; ++port) {
        current_driver = &driver_table[DRIVER_EPSON];
        all.clear();
        starts.clear();
        step({kb::ESCAPE});
        EXPECT_EQ(run_setup(port), port);
        EXPECT_EQ(script.screens.size(), 1u);
        EXPECT_EQ(current_driver, &driver_table[DRIVER_EPSON]) << "port " << port;
    }
    EXPECT_EQ(settings.port_driver_map, (std::array<std::int16_t, PORT_COUNT>{0, 2, 2, 3}));
}

TEST_F(PrinterSetup, NewPortBringsItsMappedDriver) {
    settings.port_driver_map[PORT_DISK_FILE] = DRIVER_EPSON;
    step(choose(1));
    step(choose(4));
    step({kb::ESCAPE});
    EXPECT_EQ(run_setup(PORT_SCREEN), PORT_DISK_FILE);
    EXPECT_EQ(current_driver, &driver_table[DRIVER_EPSON]);
    EXPECT_EQ(settings.port_driver_map, (std::array<std::int16_t, PORT_COUNT>{0, 2, 2, DRIVER_EPSON}));
}

TEST_F(PrinterSetup, DriverChoiceChangesOnlyThePortBeingEdited) {
    step(choose(2));
    step(choose(4));  // Plain
    const auto after = step({kb::ESCAPE});
    EXPECT_EQ(run_setup(PORT_LPT2), PORT_LPT2);
    expect_status_lines(screen(after), "Parallel Printer 2", "Plain", "after the driver choice");
    EXPECT_EQ(current_driver, &driver_table[DRIVER_PLAIN]);
    EXPECT_EQ(settings.port_driver_map, (std::array<std::int16_t, PORT_COUNT>{0, 2, DRIVER_PLAIN, 3}));
}

TEST_F(PrinterSetup, ArrowsPickInTheSubMenusToo) {
    step(choose(1));
    step({kb::DOWN, kb::DOWN, kb::ENTER});  // from Screen to Parallel Printer 2
    step({kb::DOWN, kb::ENTER});            // the driver menu
    step({kb::UP, kb::ENTER});              // from HP Laserjet up to Epson
    step({kb::ESCAPE});
    EXPECT_EQ(run_setup(PORT_SCREEN), PORT_LPT2);
    EXPECT_EQ(settings.port_driver_map[PORT_LPT2], DRIVER_EPSON);
    EXPECT_EQ(settings.port_driver_map[PORT_LPT1], DRIVER_HP_LASERJET);
}

TEST_F(PrinterSetup, NoMemoryForTheSetupMenuEndsAtOnce) {
    heap_fail_after(0);
    current_driver = &driver_table[DRIVER_PLAIN];
    EXPECT_EQ(run_setup(PORT_LPT1), PORT_LPT1);
    EXPECT_TRUE(script.screens.empty());
    expect_status_lines(screen_model(), "Parallel Printer 1", "HP Laserjet", "without memory");
    EXPECT_EQ(current_driver, &driver_table[DRIVER_PLAIN]);
}

// The setup window takes two blocks; the port menu finds none left, and the
// redrawn setup menu cannot open either.
TEST_F(PrinterSetup, NoMemoryForASubMenuChangesNothing) {
    heap_fail_after(2);
    current_driver = &driver_table[DRIVER_PLAIN];
    step(choose(1));
    EXPECT_EQ(run_setup(PORT_LPT1), PORT_LPT1);
    EXPECT_EQ(script.next, all.size());
    EXPECT_EQ(script.extra_escapes, 0u);
    EXPECT_EQ(current_driver, &driver_table[DRIVER_PLAIN]);
    expect_status_lines(screen_model(), "Parallel Printer 1", "HP Laserjet", "after the failed sub-menu");
}

// The whole program: the chosen port is where the next run prints.
TEST_F(PrinterSetup, MainMenuPrintsToTheChosenPort) {
    const auto k = keys({{kb::ENTER},  // title screen
                         choose(4),
                         choose(1),
                         choose(2),     // Printer Setup, port, Parallel Printer 1
                         {kb::ESCAPE},  // back to the main menu
                         choose(1)});   // Print Notebook
    EXPECT_EQ(run(k), 0);
    EXPECT_EQ(printer1.opens, 1u);
    EXPECT_EQ(printer2.opens, 0u);
    EXPECT_EQ(printer1.received.substr(0, 2), std::string("\x1b\x45"));
    EXPECT_EQ(settings.current_port, PORT_LPT1);
}

}  // namespace
}  // namespace casepad::test
