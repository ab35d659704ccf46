// The main menu and the notebook settings it changes.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "devices/devices.h"
#include "platform/screen_model.h"
#include "platform/text.h"
#include "screen/screen.h"
#include "shell/notebook.h"

namespace casepad {

const std::array<const char*, 5> main_menu_items{"PRINT CASEPAD", "Print Notebook", "Pick Notebook Type",
                                                 "Set Number of Pages", "Printer Setup"};

namespace {

constexpr std::int16_t CHOICE_PRINT = 1;
constexpr std::int16_t CHOICE_TYPE = 2;
constexpr std::int16_t CHOICE_PAGES = 3;
constexpr std::int16_t CHOICE_SETUP = 4;

constexpr std::int16_t PAGE_COUNT_WIDTH = 4;

// The status line's room for a game's name; a longer one is cut.
constexpr std::size_t STATUS_NAME_COLUMNS = 40;

struct MenuBox {
    std::int16_t top, left, bottom, right;
};

// The notebook type menu's window: for the two built-in games rows 10 to 17
// and columns 30 to 52; wider for a longer name or a wider number field,
// moved left to stay on the screen, and upwards, up to row 1, for more games.
MenuBox type_menu_box(std::size_t count, std::size_t longest) {
    std::size_t digits = 1;
    for (std::size_t n = count; n >= 10; n /= 10) ++digits;
    const std::size_t inner = std::max({std::size_t{21}, longest + 10, digits + 19});
    MenuBox box{10, 30, 0, 0};
    box.right = static_cast<std::int16_t>(box.left + inner + 1);
    if (box.right > SCREEN_COLS - 1) {
        box.right = SCREEN_COLS - 1;
        box.left = static_cast<std::int16_t>(box.right - inner - 1);
    }
    box.bottom = static_cast<std::int16_t>(box.top + count + 5);
    if (box.bottom > SCREEN_ROWS - 1) {
        box.bottom = SCREEN_ROWS - 1;
        box.top = static_cast<std::int16_t>(std::max(1, SCREEN_ROWS - 1 - static_cast<int>(count) - 5));
    }
    return box;
}

void pick_notebook_type(Settings& settings) {
    const std::span<const Game> all = games();
    std::vector<std::string> labels;
    labels.reserve(all.size());
    for (const Game& game : all) labels.push_back(game_label(game, GAME_LABEL_COLUMNS));
    std::vector<const char*> items{NOTEBOOK_TYPE_TITLE};
    std::size_t longest = 0;
    for (const std::string& label : labels) {
        items.push_back(label.c_str());
        longest = std::max(longest, label.size());
    }
    const auto count = static_cast<std::int16_t>(all.size());
    const MenuBox box = type_menu_box(all.size(), longest);
    const std::int16_t choice =
        choose_from_list(count, settings.notebook_type, box.top, box.left, box.bottom, box.right, items);
    if (choice > 0) settings.notebook_type = choice;
}

// The editor admits digits only, so the field is a plain decimal number.
std::int16_t digits_value(const char* text) {
    std::int16_t value = 0;
    for (; ascii_digit(*text); ++text) {
        value = static_cast<std::int16_t>(value * 10 + (*text - '0'));
    }
    return value;
}

}  // namespace

std::int16_t ask_page_count(Settings& settings) {
    std::array<char, 10> work{};
    std::snprintf(work.data(), work.size(), "%d", settings.page_count);
    move_cursor(22, 2);
    console_write("How many pages to print? ");
    const std::int16_t result = edit_number(work.data(), PAGE_COUNT_WIDTH, INPUT_WHOLE_NUMBER);
    if (result > 0) settings.page_count = digits_value(work.data());
    return result;
}

void run_main_menu(Settings& settings, std::string message) {
    std::int16_t choice = 0;
    do {
        clear_screen();
        message.resize(std::min(message.size(), std::size_t{STATUS_MESSAGE_SIZE - 1}));
        show_message_line(0, message.c_str(), ATTR_REVERSE, ATTR_REVERSE);
        // A message is shown on one screen only.
        message.clear();
        move_cursor(23, 1);
        const std::string name = game_label(current_game(settings), STATUS_NAME_COLUMNS);
        console_printf("Notebook: %s     Copies: %d", name.c_str(), settings.page_count);
        move_cursor(5, 28);
        console_write("Print Detective Notebook\n");
        const auto items = static_cast<std::int16_t>(main_menu_items.size() - 1);
        choice = choose_from_list(items, 1, 10, 26, 20, 54, main_menu_items);
        switch (choice) {
            case CHOICE_PRINT: message = print_notebooks(settings); break;
            case CHOICE_TYPE: pick_notebook_type(settings); break;
            case CHOICE_PAGES: ask_page_count(settings); break;
            case CHOICE_SETUP: settings.current_port = printer_setup(settings, settings.current_port); break;
            default: break;
        }
    } while (choice > 0);
}

void reset_notebook() { reset_games(); }

}  // namespace casepad
