// Key scripts and expected bytes for the whole-program print runs.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/harness.h"

namespace casepad::test {

// Menu item numbers, as the user types them.
inline constexpr int MENU_PRINT = 1;
inline constexpr int MENU_TYPE = 2;
inline constexpr int MENU_PAGES = 3;
inline constexpr int MENU_SETUP = 4;
inline constexpr int ITEM_CLUE = 1;
inline constexpr int ITEM_SCREEN = 1;  // port and driver menus alike
inline constexpr int ITEM_LPT1 = 2;
inline constexpr int ITEM_LPT2 = 3;
inline constexpr int ITEM_DISK_FILE = 4;
inline constexpr int ITEM_EPSON = 2;
inline constexpr int ITEM_HP = 3;
inline constexpr int ITEM_PLAIN = 4;

// Types an item number over the one a menu shows, and confirms it.
inline std::vector<std::uint16_t> choose(int item) { return keys({typed(std::to_string(item)), {kb::ENTER}}); }

// Printer Setup: the port, optionally the port's driver, back to the main menu.
inline std::vector<std::uint16_t> setup_keys(int port_item, int driver_item = 0) {
    std::vector<std::uint16_t> k = keys({choose(MENU_SETUP), choose(1), choose(port_item)});
    if (driver_item > 0) k = keys({k, choose(2), choose(driver_item)});
    return keys({k, {kb::ESCAPE}});
}

inline std::vector<std::uint16_t> pick_clue() { return keys({choose(MENU_TYPE), choose(ITEM_CLUE)}); }

inline std::vector<std::uint16_t> set_pages(int count) {
    return keys({choose(MENU_PAGES), {kb::CTRL_LEFT}, typed(std::to_string(count)), {kb::ENTER}});
}

inline std::vector<std::uint16_t> file_name(const std::string& path) { return keys({typed(path), {kb::ENTER}}); }

inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// What a printer gets before the first page, reset included.
inline const std::string EPSON_START = bytes({0x1B, 0x40,                                  // reset
                                              0x1B, 0x32,                                  // 1/6 inch
                                              0x1B, 0x44, 0x10, 0x27, 0x38, 0x4E, 0x00});  // tabs
inline const std::string HP_START =
    bytes({0x1B, 0x45,                                                  // reset
           0x1B, 0x26, 0x6C, 0x32, 0x41, 0x1B, 0x26, 0x6C, 0x30, 0x4F,  // Letter, portrait
           0x1B, 0x26, 0x6C, 0x36, 0x44, 0x1B, 0x26, 0x6C, 0x30, 0x45,  // 6 lpi, top 0
           0x1B, 0x26, 0x6C, 0x36, 0x36, 0x46});                        // 66 lines

// A golden page with its page end: driver "screen", "epson", "hp", "plain";
// game "clue", "master_clue".
inline std::string golden_page(const std::string& driver, const std::string& game) {
    const std::string page = read_file(std::string(CASEPAD_FIXTURES) + "/page_" + driver + "_" + game + ".bin");
    EXPECT_FALSE(page.empty()) << "no fixture for " << driver << " " << game;
    return page;
}

inline std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The text of the row-0 status bar, or "(no bar)" when row 0 is not a
// reverse-video bar from column 0 to 78.
inline std::string bar_message(const ScreenModel& screen) {
    for (int col = 0; col < 79; ++col) {
        if (attr_at(screen, 0, col) != ATTR_REVERSE) return "(no bar)";
    }
    if (row_text(screen, 0, 0, 1) != " ") return "(no bar)";
    std::string text = row_text(screen, 0, 1, 78);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Row 23 of the main menu, all 80 columns.
inline std::string status_line(const char* game, int copies) {
    std::string line = std::string(" Notebook: ") + game + "     Copies: " + std::to_string(copies);
    return line + std::string(80 - line.size(), ' ');
}

inline bool is_main_menu(const ScreenModel& screen) {
    return row_text(screen, 5, 28, 24) == "Print Detective Notebook" &&
           row_text(screen, 17, 28, 16) == "Number of Choice";
}

}  // namespace casepad::test
