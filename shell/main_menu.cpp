// The main menu and the notebook settings it changes.
#include <cstdio>

#include "devices/devices.h"
#include "platform/screen_model.h"
#include "screen/screen.h"
#include "shell/notebook.h"

namespace casepad {

std::int16_t notebook_type = NOTEBOOK_MASTER_CLUE;
std::int16_t page_count = 1;
std::array<char, STATUS_MESSAGE_SIZE> status_message{};

const std::array<const char*, 5> main_menu_items{"PRINT CASEPAD", "Print Notebook",
                                                 "Pick Notebook Type", "Set Number of Pages",
                                                 "Printer Setup"};
const std::array<const char*, 3> notebook_type_names{"NOTEBOOK TYPE", "Clue", "Master Clue"};

namespace {

constexpr std::int16_t CHOICE_PRINT = 1;
constexpr std::int16_t CHOICE_TYPE = 2;
constexpr std::int16_t CHOICE_PAGES = 3;
constexpr std::int16_t CHOICE_SETUP = 4;

constexpr std::int16_t PAGE_COUNT_WIDTH = 4;

void pick_notebook_type() {
    const std::int16_t choice = choose_from_list(2, notebook_type, 10, 30, 17, 52, notebook_type_names);
    if (choice > 0) notebook_type = choice;
}

// The editor admits digits only, so the field is a plain decimal number.
std::int16_t digits_value(const char* text) {
    std::int16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = static_cast<std::int16_t>(value * 10 + (*text - '0'));
    }
    return value;
}

}  // namespace

std::int16_t ask_page_count() {
    std::array<char, 10> work{};
    std::snprintf(work.data(), work.size(), "%d", page_count);
    move_cursor(22, 2);
    console_write("How many pages to print? ");
    const std::int16_t result = edit_number(work.data(), PAGE_COUNT_WIDTH, INPUT_WHOLE_NUMBER);
    if (result > 0) page_count = digits_value(work.data());
    return result;
}

void run_main_menu() {
    std::int16_t choice = 0;
    do {
        clear_screen();
        show_message_line(0, status_message.data(), ATTR_REVERSE, ATTR_REVERSE);
        // A message is shown on one screen only.
        status_message.fill('\0');
        move_cursor(23, 1);
        console_printf("Notebook: %s     Copies: %d",
                       notebook_type_names[static_cast<std::size_t>(notebook_type)], page_count);
        move_cursor(5, 28);
        console_write("Print Detective Notebook\n");
        choice = choose_from_list(4, 1, 10, 26, 20, 54, main_menu_items);
        switch (choice) {
        case CHOICE_PRINT: print_notebooks(); break;
        case CHOICE_TYPE: pick_notebook_type(); break;
        case CHOICE_PAGES: ask_page_count(); break;
        case CHOICE_SETUP: current_port = printer_setup(current_port); break;
        default: break;
        }
    } while (choice > 0);
}

void reset_notebook() {
    notebook_type = NOTEBOOK_MASTER_CLUE;
    page_count = 1;
    status_message.fill('\0');
}

}  // namespace casepad
