// PENDING: main menu
#include "shell/notebook.h"
namespace casepad {
std::int16_t notebook_type = NOTEBOOK_MASTER_CLUE;
std::int16_t page_count = 1;
std::array<char, STATUS_MESSAGE_SIZE> status_message{};
const std::array<const char*, 5> main_menu_items{"PRINT CASEPAD", "Print Notebook", "Pick Notebook Type",
                                                 "Set Number of Pages", "Printer Setup"};
const std::array<const char*, 3> notebook_type_names{"NOTEBOOK TYPE", "Clue", "Master Clue"};
void run_main_menu() {}
std::int16_t ask_page_count() { return -1; }
void reset_notebook() {
    notebook_type = NOTEBOOK_MASTER_CLUE;
    page_count = 1;
    status_message.fill('\0');
}
}  // namespace casepad
