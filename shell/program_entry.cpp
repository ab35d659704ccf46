// The entry routine and the title screen.
#include "devices/devices.h"
#include "platform/program_exit.h"
#include "screen/screen.h"
#include "shell/notebook.h"

namespace casepad {

namespace {

struct TitleLine {
    std::int16_t row;
    std::int16_t col;
    const char* text;
};

// clang-format off
constexpr std::array<TitleLine, 11> title_lines{{
    {3, 25, "CASEPAD   V1.1"},
    {9, 15, "I hope you enjoy this program.  It prints detective"},
    {10, 15, "notebooks for either the Clue or Master Clue games."},
    {11, 15, "They are redesigned to print two games per page and"},
    {12, 15, "provide more room for notes.  The lists are in"},
    {13, 15, "Suspect, Room, Weapon order to conform to the"},
    {14, 15, "Master Clue computer game play order."},
    {16, 15, "To use the program, turn on your Printer and insert"},
    {17, 15, "paper.  Select the type of notebook to print and the"},
    {18, 15, "number of pages you want. (No pause between pages.)"},
    {19, 15, "The notebooks should print on any 80 column printer."},
}};
// clang-format on

}  // namespace

void show_title_screen() {
    clear_screen();
    draw_box(1, 1, 23, 78, double_box);
    for (const TitleLine& line : title_lines) {
        move_cursor(line.row, line.col);
        console_write(line.text);
        console_write("\n");
    }
    if (wait_key_prompt(22) == 0) {
        clear_screen();
        program_exit(0);
    }
}

namespace {

// The first file left out, on the main menu's message line: its name, line
// and reason, and how many more there are.
std::string left_out_message(const std::vector<NotebookProblem>& problems) {
    if (problems.empty()) return {};
    NotebookProblem first = problems.front();
    // A file by its name: the folders are long, and --list-games names them.
    if (first.path.ends_with(".notebook")) first.path.erase(0, first.path.rfind('/') + 1);
    std::string text = cp437_text(problem_line(first));
    const std::string count = problems.size() > 1 ? "+" + std::to_string(problems.size() - 1) + " more: " : "";
    // Where every file left out is named, whole, with its folder.
    std::string more = " (" + count + "casepad --list-games)";
    // Row 0 from column 1, its last column left as the bar leaves it.
    std::size_t room = STATUS_MESSAGE_SIZE - 3 - more.size();
    if (text.size() > room) {
        // Cut at a word.
        more = "..." + more;
        room = STATUS_MESSAGE_SIZE - 3 - more.size();
        const std::size_t space = text.rfind(' ', room);
        text.resize(space != std::string::npos && space > 0 ? space : room);
    }
    return text + more;
}

}  // namespace

int casepad_main(Settings& settings) {
    init_drivers();
    show_title_screen();
    // Only now, while the title screen's key is being answered: the first
    // screen does not wait for the folders.
    run_main_menu(settings, left_out_message(find_notebooks()));
    clear_screen();
    return 0;
}

}  // namespace casepad
