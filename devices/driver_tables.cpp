// The printer drivers and the current selection.
#include "devices/devices.h"

namespace casepad {

namespace {
// clang-format off
// Lengths in decipoints; characters as byte values (179 and 219: code page
// 437's light vertical line and full block; 14 SO; 20 DC4; 27 ESC).
constexpr std::array<PrinterDriver, DRIVER_COUNT> drivers{{
    {  // Screen
        .spare_flag = 1, .driver_type = DRIVER_SCREEN, .driver_number = 0,
        .page_lines = 25, .page_columns = 80,
        .top_margin_lines = 0, .bottom_margin_lines = 1, .left_margin_columns = 0, .right_margin_columns = 0,
        .left_unprintable_columns = 0, .right_unprintable_columns = 0,
        .left_unprintable = 0, .right_unprintable = 0, .top_unprintable = 0, .bottom_unprintable = 120,
        .left_margin = 0, .right_margin = 0,
        .pause_each_page = 1, .printer_flag = 0, .small_pitch = 0, .condensed_pitch = 0,
        .expand_on_char = ' ', .expand_off_char = ' ', .line_feed_char = 0, .form_feed_char = 0,
        .rule_char = 179, .mark_char = 219, .box_char = '_', .escape_char = 0, .tab_char = 0,
        .language = PrinterLanguage::SCREEN,
        .menu_name = "Screen", .word = "screen", .reset = "",
        .setup = DriverSetup::NONE, .tab_stops = false, .page_end = DriverPageEnd::KEY_PROMPT,
        .prompt_lines = 3, .fixed_page_lines = 25, .margins_from_layout = false,
    },
    {  // Epson
        .spare_flag = 1, .driver_type = DRIVER_EPSON, .driver_number = 1,
        .page_lines = 66, .page_columns = 80,
        .top_margin_lines = 3, .bottom_margin_lines = 0, .left_margin_columns = 0, .right_margin_columns = 0,
        .left_unprintable_columns = 2, .right_unprintable_columns = 3,
        .left_unprintable = 144, .right_unprintable = 216, .top_unprintable = 0, .bottom_unprintable = 0,
        .left_margin = 0, .right_margin = 0,
        .pause_each_page = 0, .printer_flag = 1, .small_pitch = 12, .condensed_pitch = 17,
        .expand_on_char = 14, .expand_off_char = 20, .line_feed_char = '\n', .form_feed_char = '\f',
        .rule_char = '|', .mark_char = 'X', .box_char = '_', .escape_char = 27, .tab_char = '\t',
        .language = PrinterLanguage::ESC_P,
        .menu_name = "Epson", .word = "epson", .reset = "@",  // ESC @
        .setup = DriverSetup::ESC_P_LINE_SPACING, .tab_stops = true, .page_end = DriverPageEnd::EJECT,
        .prompt_lines = 0, .fixed_page_lines = 0, .margins_from_layout = false,
    },
    {  // HP Laserjet
        .spare_flag = 1, .driver_type = DRIVER_HP_LASERJET, .driver_number = 2,
        .page_lines = 66, .page_columns = 80,
        .top_margin_lines = 3, .bottom_margin_lines = 3, .left_margin_columns = 0, .right_margin_columns = 0,
        .left_unprintable_columns = 0, .right_unprintable_columns = 0,
        .left_unprintable = 180, .right_unprintable = 180, .top_unprintable = 0, .bottom_unprintable = 0,
        .left_margin = 0, .right_margin = 0,
        .pause_each_page = 0, .printer_flag = 1, .small_pitch = 17, .condensed_pitch = 17,
        .expand_on_char = ' ', .expand_off_char = ' ', .line_feed_char = '\n', .form_feed_char = '\f',
        .rule_char = '|', .mark_char = 'X', .box_char = '_', .escape_char = 27, .tab_char = '\t',
        .language = PrinterLanguage::PCL,
        .menu_name = "HP Laserjet", .word = "hp", .reset = "E",  // ESC E
        .setup = DriverSetup::PCL_PAGE, .tab_stops = false, .page_end = DriverPageEnd::EJECT,
        .prompt_lines = 0, .fixed_page_lines = 0, .margins_from_layout = true,
    },
    {  // Plain
        .spare_flag = 1, .driver_type = DRIVER_PLAIN, .driver_number = 3,
        .page_lines = 0, .page_columns = 0,
        .top_margin_lines = 0, .bottom_margin_lines = 0, .left_margin_columns = 0, .right_margin_columns = 0,
        .left_unprintable_columns = 0, .right_unprintable_columns = 0,
        .left_unprintable = 0, .right_unprintable = 0, .top_unprintable = 0, .bottom_unprintable = 0,
        .left_margin = 0, .right_margin = 0,
        .pause_each_page = 0, .printer_flag = 0, .small_pitch = 12, .condensed_pitch = 17,
        .expand_on_char = ' ', .expand_off_char = ' ', .line_feed_char = 0, .form_feed_char = 0,
        .rule_char = '|', .mark_char = 'X', .box_char = '_', .escape_char = 0, .tab_char = 0,
        .language = PrinterLanguage::PLAIN_TEXT,
        .menu_name = "Plain", .word = "plain", .reset = "",
        .setup = DriverSetup::NONE, .tab_stops = false, .page_end = DriverPageEnd::EJECT,
        .prompt_lines = 0, .fixed_page_lines = 0, .margins_from_layout = false,
    },
}};
// clang-format on

constexpr std::array<const char*, DRIVER_COUNT + 1> menu_of(const std::array<PrinterDriver, DRIVER_COUNT>& records) {
    // The array has one slot more than there are records because slot 0 holds the menu's title.
    // The other slots start as null pointers until the loop fills them.
    std::array<const char*, DRIVER_COUNT + 1> menu{"PRINTER DRIVER"};
    // Record i lands in slot i + 1, so Screen (type 0) is item 1 and Plain (type 3) is item 4.
    // Whoever takes a choice from this menu gets the driver's number back by subtracting 1.
    for (std::size_t i = 0; i < records.size(); ++i) menu[i + 1] = records[i].menu_name;
    return menu;
}

// Each record's place is its driver_type, as the menus and the map count them.
constexpr bool in_type_order(const std::array<PrinterDriver, DRIVER_COUNT>& records) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].driver_type != static_cast<std::int16_t>(i)) return false;
    }
    return true;
}
// Moving a record out of its place stops the build. Driver numbers index driver_table directly,
// while driver_of_word answers with driver_type, so place and type have to agree.
static_assert(in_type_order(drivers));
}  // namespace

// The initializer is a constant expression, so the names are in place before any dynamic
// initialization in another source file could read them.
const std::array<const char*, DRIVER_COUNT + 1> driver_names = menu_of(drivers);

// Hands out the constant records rather than driver_table, so a change made to the table in use
// doesn't show here. The reference stays good for the whole run.
const std::array<PrinterDriver, DRIVER_COUNT>& default_drivers() { return drivers; }

// Compares the whole word, case included: "hp" gives 2, while "HP" or an empty word gives -1.
// Check for -1 before using the result as an index into driver_table.
std::int16_t driver_of_word(std::string_view word) {
    for (const PrinterDriver& driver : drivers) {
        if (driver.word == word) return driver.driver_type;
    }
    return -1;
}

// Set at load, not by init_drivers.
std::array<PrinterDriver, DRIVER_COUNT> driver_table{};
// Points into the table in use, not at a constant record. Assigning new contents to the table
// therefore changes what this pointer shows without making it dangle.
PrinterDriver* current_driver = &driver_table[DRIVER_SCREEN];
ReportStream* report_stream = nullptr;

// Combines the report fields of the settings with the language of the driver mapped to the port.
// The language comes from driver_table, so init_drivers has to run first; after it, a port mapped
// to 2 gets PCL.
PrintRequest port_request(const OutputSettings& settings, std::int16_t port) {
    PrintRequest request{.language = PrinterLanguage::PLAIN_TEXT,
                         .title = settings.report_title,
                         .paper = settings.report_paper,
                         .form = settings.report_form,
                         .form_marks = settings.report_form_marks,
                         .hand = settings.report_hand,
                         .notebook = settings.report_notebook};
    // The check stands before the lookup because the port becomes an unsigned index, and -1 would
    // turn into a huge one. A port without a record keeps PLAIN_TEXT. The map's entry is used as
    // it is, so it must be from 0 to 3.
    if (port_record(port) != nullptr) {
        request.language =
            driver_table[static_cast<std::size_t>(settings.port_driver_map[static_cast<std::size_t>(port)])].language;
    }
    return request;
}

// Overwrites the whole table with the constant records, dropping any change made to it, and
// selects the screen again. The pointer can be set before the copy because the array's address
// never changes. The report stream and the settings' port map are left alone.
void init_drivers() {
    current_driver = &driver_table[DRIVER_SCREEN];
    driver_table = drivers;
}

// Returns the three globals to their state at load. The table's records are blank again, so
// current_driver points at a blank Screen record until init_drivers is called. The stream pointer
// is only cleared here; nothing is closed or freed through it.
void reset_devices() {
    driver_table = {};
    current_driver = &driver_table[DRIVER_SCREEN];
    report_stream = nullptr;
}

}  // namespace casepad
