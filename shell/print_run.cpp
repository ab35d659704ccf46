// The print run: open the port, set up the printer, write the pages, close.
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <deque>

#include "devices/devices.h"
#include "platform/display.h"
#include "platform/pdf_rendition.h"
#include "platform/report_stream.h"
#include "platform/screen_model.h"
#include "platform/text.h"
#include "report/report.h"
#include "screen/screen.h"
#include "shell/notebook.h"

namespace casepad {

namespace {

void set_status(const char* text) {
    status_message.fill('\0');
    std::strncpy(status_message.data(), text, status_message.size() - 1);
}

}  // namespace

std::string notebook_title() { return current_game_name() + " detective notebook"; }

void print_notebooks() {
    // Stays on the next main-menu screen unless the printer takes the set-up.
    set_status(PRINTER_NOT_READY);
    report_title = notebook_title();
    const OpenResult opened = open_report_device(current_port);
    report_stream = opened.value;
    if (report_stream == nullptr) {
        // The device's own words; an error number alone keeps "Printer not ready".
        if (!opened.why.text.empty()) set_status(opened.why.text.c_str());
        return;
    }
    const PrintOutcome outcome = write_notebooks(nullptr);
    // A file or device may be the terminal itself (/dev/tty, /dev/stdout, the
    // pty by its name): its pages would stay over the screen.
    if (!port_is_console(current_port)) display_repaint();
    // A run that never got to print keeps its "Printer not ready".
    if (outcome.got_to_print && !outcome.complete) set_status(OUTPUT_ERROR);
    if (outcome.complete && !outcome.notice.empty()) {
        std::string notice = outcome.notice;
        notice[0] = ascii_upper(notice[0]);
        set_status(notice.c_str());
    }
}

PrintOutcome write_notebooks(PageProgress progress) {
    PrintOutcome outcome;
    set_pdf_notice({});
    page_layout.output_stream = report_stream;
    compute_page_geometry(*current_driver, page_layout, port_table[static_cast<std::size_t>(current_port)].pitch,
                          paper_sizes[0]);
    send_page_setup(report_stream, *current_driver, page_layout, paper_sizes[0]);

    bool output_failed = false;
    // Where the pages that the device has not yet taken whole end in the
    // stream: what it has taken of them counts the whole pages written when
    // the output fails.  Only the pages in the buffer wait here, so the
    // memory of a run stays the same whatever its page count.
    std::deque<std::uint64_t> waiting_ends;
    int taken_pages = 0;
    const auto take_pages_up_to = [&](std::uint64_t delivered) {
        while (!waiting_ends.empty() && waiting_ends.front() <= delivered) {
            waiting_ends.pop_front();
            ++taken_pages;
        }
    };
    if (send_tab_stops(report_stream, *current_driver, column_stops.data()) != 0) {
        outcome.got_to_print = true;
        status_message.fill('\0');
        clear_line(22, 2, ATTR_NORMAL);
        console_printf("Printing... %d pages\n", page_count);
        for (page_number = 1; page_number <= page_count; ++page_number) {
            if (progress != nullptr) progress(page_number, page_count);
            const std::int16_t go_on = print_notebook_page(report_stream);
            // The page end has flushed the page: a full disk or an unplugged
            // printer shows here, and the pages after it would be lost too.
            if (stream_error(report_stream)) {
                output_failed = true;
                break;
            }
            waiting_ends.push_back(report_stream->delivered + report_stream->used);
            take_pages_up_to(report_stream->delivered);
            if (go_on == 0) break;
        }
    }
    outcome.error_number = report_stream->error_number;
    std::uint64_t delivered = report_stream->delivered;

    // The console is the Screen port's stream and stays open.
    if (!port_is_console(current_port)) {
        errno = 0;
        OutputKept kept;
        if (stream_close(report_stream, &kept) != 0) {
            output_failed = true;
            if (outcome.error_number == 0) outcome.error_number = errno;
            // What the output holds as it stands: a descriptor's part of a
            // block counts, a cancelled job or a removed file holds nothing.
            // (A sink keeps all it took, more, or nothing.)
            if (kept.bytes == 0) taken_pages = 0;
            delivered = kept.bytes;
            outcome.left = kept.left;
        } else if (!output_failed) {
            delivered = UINT64_MAX;  // closed whole: every page is taken
        }
        // The stream is gone; leave nothing pointing at it.
        report_stream = nullptr;
        page_layout.output_stream = nullptr;
    }
    outcome.complete = outcome.got_to_print && !output_failed;
    outcome.notice = pdf_notice();
    take_pages_up_to(delivered);
    outcome.pages_written = taken_pages;
    return outcome;
}

}  // namespace casepad
