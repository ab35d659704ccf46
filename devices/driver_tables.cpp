// The output ports, the printer drivers and the current selection.
#include "devices/devices.h"

namespace casepad {

const std::array<const char*, 5> port_names{"DEVICE TO PRINT ON", "Screen", "Parallel Printer 1",
                                            "Parallel Printer 2", "Disk File"};
const std::array<const char*, 5> driver_names{"PRINTER DRIVER", "Screen", "Epson", "HP Laserjet",
                                              "Plain"};

namespace {
constexpr std::array<std::int16_t, PORT_COUNT> initial_port_driver_map{
    DRIVER_SCREEN, DRIVER_HP_LASERJET, DRIVER_HP_LASERJET, DRIVER_PLAIN};

// Lengths in decipoints; characters as byte values (179 and 219: code page
// 437's light vertical line and full block; 14 SO; 20 DC4; 27 ESC).
constexpr std::array<PrinterDriver, DRIVER_COUNT> default_drivers{{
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
    },
}};
}  // namespace

// Set at load, not by init_drivers.
std::array<std::int16_t, PORT_COUNT> port_driver_map = initial_port_driver_map;
std::array<PrinterDriver, DRIVER_COUNT> driver_table{};
std::int16_t current_port = PORT_SCREEN;
PrinterDriver* current_driver = &driver_table[DRIVER_SCREEN];
ReportStream* report_stream = nullptr;
std::string report_title;
std::string report_paper;

PrintRequest port_request(std::int16_t port) {
    PrintRequest request{.language = PrinterLanguage::PLAIN_TEXT, .title = report_title, .paper = report_paper};
    if (port >= 0 && port < PORT_COUNT) {
        request.language =
            driver_table[static_cast<std::size_t>(port_driver_map[static_cast<std::size_t>(port)])].language;
    }
    return request;
}

void init_drivers() {
    current_port = PORT_SCREEN;
    current_driver = &driver_table[DRIVER_SCREEN];
    driver_table = default_drivers;
}

void reset_devices() {
    port_driver_map = initial_port_driver_map;
    driver_table = {};
    current_port = PORT_SCREEN;
    current_driver = &driver_table[DRIVER_SCREEN];
    report_stream = nullptr;
    report_title.clear();
    report_paper.clear();
}

}  // namespace casepad
