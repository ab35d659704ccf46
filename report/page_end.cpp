// Column padding, the page end and the pause between pages.
#include "report/report.h"
#include "screen/screen.h"

namespace casepad {

namespace {

constexpr std::array<const char*, 3> pause_menu{"WAITING FOR YOUR COMMAND", "Cancel Report", "Resume printing"};
constexpr std::int16_t PAUSE_RESUME = 2;

}  // namespace

void pad_to_column(ReportStream* stream, ReportState& report, std::int16_t target, const std::int16_t* stops,
                   const PrinterDriver& driver) {
    if (target <= report.print_column) return;
    if (driver.tab_stops) {
        // A printer that holds our stops jumps to each one with a tab.
        const std::int16_t* stop = stops;
        while (*stop >= 0 && *stop <= report.print_column) ++stop;
        for (; *stop > 0 && *stop <= target; ++stop) {
            stream_putc(stream, driver.tab_char);
            report.print_column = *stop;
        }
    }
    if (report.print_column < target) {
        stream_put_repeated(stream, ' ', static_cast<std::size_t>(target - report.print_column));
        report.print_column = target;
    }
}

void eject_page(ReportStream* stream, ReportState& report, const PrinterDriver& driver) {
    if (driver.form_feed_char != 0) {
        stream_putc(stream, driver.form_feed_char);
    } else {
        // No form feed: fill the sheet with the lines the page did not use.
        while (report.page_line < report.lines_per_page) write_line_end(stream, report);
    }
    report.print_column = driver.left_margin_columns;
    report.page_line = driver.top_margin_lines;
}

std::int16_t end_of_page(ReportStream* stream, ReportState& report, const PrinterDriver& driver) {
    if (report.page_number < 1) return 1;
    if (driver.page_end == DriverPageEnd::KEY_PROMPT) {
        // No byte ends the page; a PDF of it still gets a sheet per page.
        stream_end_page(stream);
        return wait_key_prompt(23);
    }
    eject_page(stream, report, driver);
    // The printer gets the whole page before anyone is asked anything.
    stream_flush(stream);
    if (driver.pause_each_page != 1) return 1;
    const std::int16_t choice =
        choose_from_list(static_cast<std::int16_t>(pause_menu.size() - 1), PAUSE_RESUME, 16, 21, 24, 59, pause_menu);
    return choice == PAUSE_RESUME ? 1 : 0;
}

}  // namespace casepad
