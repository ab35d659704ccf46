// The program shell and the notebook: entry routine, title screen, main
// menu and settings, the game lists, the notebook page and the print run.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/report_stream.h"

namespace casepad {

inline constexpr std::int16_t NOTEBOOK_CLUE = 1;
inline constexpr std::int16_t NOTEBOOK_MASTER_CLUE = 2;

extern std::int16_t notebook_type;
extern std::int16_t page_count;
inline constexpr int STATUS_MESSAGE_SIZE = 81;
extern std::array<char, STATUS_MESSAGE_SIZE> status_message;

inline constexpr const char* PRINTER_NOT_READY = "Printer not ready";
inline constexpr const char* OUTPUT_ERROR = "Output error: report incomplete";

extern const std::array<const char*, 5> main_menu_items;
extern const std::array<const char*, 3> notebook_type_names;

// ---- Game lists and column grid -------------------------------------------
extern const std::array<std::int16_t, 6> column_stops;  // 0, 16, 39, 56, 78, -1
extern const std::array<const char*, 10> suspect_names;
extern const std::array<const char*, 8> weapon_names;
extern const std::array<const char*, 9> clue_room_names;
extern const std::array<const char*, 12> master_clue_room_names;

struct GameLists {
    std::span<const char* const> suspects;
    std::span<const char* const> rooms;
    std::span<const char* const> weapons;
};
GameLists game_lists(std::int16_t type);

// ---- Notebook page ---------------------------------------------------------
inline constexpr std::int16_t RULE_LENGTH = 79;
inline constexpr std::int16_t HEADING_COLUMN = 31;

std::int16_t print_notebook_page(ReportStream* stream);
void print_page_heading(ReportStream* stream);
void print_section_heading(ReportStream* stream, const char* title);
void print_name_row(ReportStream* stream, const char* name);
void print_rule(ReportStream* stream, std::int16_t count);

// ---- Program ---------------------------------------------------------------
// The entry routine; returns the exit status.
int casepad_main();
void show_title_screen();
void run_main_menu();
std::int16_t ask_page_count();
void print_notebooks();

// What a print run came to.
struct PrintOutcome {
    bool got_to_print = false;  // the printer took the set-up
    bool complete = false;      // every page reached the device, which was closed cleanly
    int pages_written = 0;      // whole pages the device took
    int error_number = 0;       // errno of the failure, 0 when none is known
};
// Called before each page is written.
using PageProgress = void (*)(int page, int count);
// The print run after the opening: set-up, pages and close, on report_stream,
// current_port and current_driver as the opening left them.
PrintOutcome write_notebooks(PageProgress progress);

// Program start state of the settings.
void reset_notebook();

}  // namespace casepad
