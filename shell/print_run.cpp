// The print run: open the port, set up the printer, write the pages, close.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devices/devices.h"
#include "platform/display.h"
#include "platform/pdf_rendition.h"
#include "platform/report_stream.h"
#include "platform/screen_model.h"
#include "platform/text.h"
#include "report/report.h"
#include "screen/screen.h"
#include "shell/notebook.h"
#include "shell/notebook_web.h"

namespace casepad {

std::string notebook_title(const Settings& settings) { return current_game_name(settings) + " detective notebook"; }

std::string print_notebooks(Settings& settings) {
    settings.report_title = notebook_title(settings);
    settings.report_notebook = web_notebook_of(settings);
    const OpenResult opened = open_report_device(settings, settings.current_port);
    report_stream = opened.value;
    if (report_stream == nullptr) {
        // The device's own words; an error number alone keeps "Printer not ready".
        return !opened.why.text.empty() ? opened.why.text : PRINTER_NOT_READY;
    }
    const PrintOutcome outcome = write_notebooks(settings, nullptr);
    // A file or device may be the terminal itself (/dev/tty, /dev/stdout, the
    // pty by its name): its pages would stay over the screen.
    if (!port_is_console(settings.current_port)) display_repaint();
    if (!outcome.got_to_print) return PRINTER_NOT_READY;
    if (!outcome.complete) return OUTPUT_ERROR;
    std::string notice = outcome.notice;
    if (!notice.empty()) notice[0] = ascii_upper(notice[0]);
    return notice;
}

namespace {

// A page's body as the stream's sink gets it, and the state it began in:
// the same game and driver from the same line and column make the same
// bytes, so a page after the first is written from them, not formatted
// again (its page end is made as always).
struct PageBody {
    const PrinterDriver* driver = nullptr;
    const Game* game = nullptr;
    std::int16_t line_before = -1;
    std::int16_t column_before = -1;
    std::int16_t line_after = 0;
    std::int16_t column_after = 0;
    std::vector<std::uint8_t> bytes;

    bool fits_now(const ReportState& report, const Settings& settings) const {
        return driver == current_driver && game == &current_game(settings) && line_before == report.page_line &&
               column_before == report.print_column;
    }
};

constexpr std::size_t PAGE_CAPTURE_SIZE = 16 * 1024;

struct CaptureSink final : StreamSink {
    explicit CaptureSink(std::vector<std::uint8_t>& into) : bytes(into) {}
    Check write(const std::uint8_t* data, std::size_t n) override {
        bytes.insert(bytes.end(), data, data + n);
        return true;
    }
    std::vector<std::uint8_t>& bytes;
};

// Formats the page's body into `body`, from the state as it is.
void capture_page_body(ReportState& report, const Settings& settings, PageBody& body) {
    body.driver = current_driver;
    body.game = &current_game(settings);
    body.line_before = report.page_line;
    body.column_before = report.print_column;
    body.bytes.clear();
    // Room for any page, so that the capture hands nothing on (and acts on
    // no signal) before the page is in the output.
    ReportStream capture;
    capture.buffer.resize(PAGE_CAPTURE_SIZE);
    capture.sink = std::make_unique<CaptureSink>(body.bytes);
    // Before the first page no page end is made: the body alone.
    const std::int16_t number = std::exchange(report.page_number, 0);
    print_notebook_page(&capture, report, settings);
    report.page_number = number;
    body.bytes.insert(body.bytes.end(), capture.buffer.begin(),
                      capture.buffer.begin() + static_cast<std::ptrdiff_t>(capture.used));
    body.line_after = report.page_line;
    body.column_after = report.print_column;
}

// One page: its body, then its page end (flush, key prompt, pause menu).
// 0 when the run is to stop there.
std::int16_t write_page(ReportStream* stream, ReportState& report, const Settings& settings, PageBody& body) {
    if (!body.fits_now(report, settings)) capture_page_body(report, settings, body);
    stream_write(stream, body.bytes.data(), body.bytes.size());
    report.page_line = body.line_after;
    report.print_column = body.column_after;
    // A hand form's page is the run's, however long: no sheet's length ends it.
    if (settings.report_hand) stream_end_page(stream);
    return end_of_page(stream, report, *current_driver);
}

// Where the pages that the output has not yet taken whole end in the
// stream: what it has taken of them counts the whole pages written when
// the output fails.  Only the pages in the buffer wait here, so the memory
// of a run stays the same whatever its page count.
struct TakenPages {
    std::deque<std::uint64_t> waiting_ends;
    int taken = 0;

    void page_ended_at(std::uint64_t end) { waiting_ends.push_back(end); }
    void taken_up_to(std::uint64_t delivered) {
        while (!waiting_ends.empty() && waiting_ends.front() <= delivered) {
            waiting_ends.pop_front();
            ++taken;
        }
    }
};

// The pages, until all are written, the output fails or the run is
// cancelled at a page end.  True when the output failed.
bool write_pages(ReportState& report, const Settings& settings, PageProgress progress, TakenPages& pages) {
    clear_line(22, 2, ATTR_NORMAL);
    console_printf("Printing... %d pages\n", settings.page_count);
    PageBody body;
    for (report.page_number = 1; report.page_number <= settings.page_count; ++report.page_number) {
        if (progress != nullptr) progress(report.page_number, settings.page_count);
        const std::int16_t go_on = write_page(report_stream, report, settings, body);
        // The page end has flushed the page: a full disk or an unplugged
        // printer shows here, and the pages after it would be lost too.
        if (stream_error(report_stream)) return true;
        pages.page_ended_at(report_stream->delivered + report_stream->used);
        pages.taken_up_to(report_stream->delivered);
        if (go_on == 0) break;
    }
    return false;
}

// Closes the run's output (the console, the Screen port's, stays open) and
// counts what it holds.  True when the close failed.
bool close_output(const Settings& settings, PrintOutcome& outcome, TakenPages& pages, bool output_failed) {
    std::uint64_t delivered = report_stream->delivered;
    bool close_failed = false;
    if (!port_is_console(settings.current_port)) {
        OutputKept kept;
        const int closed = stream_close(report_stream, &kept);
        outcome.notice = std::move(kept.notice);
        if (closed != 0) {
            close_failed = true;
            if (outcome.error_number == 0) outcome.error_number = kept.why.error;
            outcome.failure = kept.why.text;
            // What the output holds as it stands: a descriptor's part of a
            // block counts, a cancelled job or a removed file holds nothing.
            // (A sink keeps all it took, more, or nothing.)
            if (kept.bytes == 0) pages.taken = 0;
            delivered = kept.bytes;
            outcome.left = kept.left;
        } else if (!output_failed) {
            delivered = UINT64_MAX;  // closed whole: every page is taken
        }
        // The stream is gone; leave nothing pointing at it.
        report_stream = nullptr;
    }
    pages.taken_up_to(delivered);
    return close_failed;
}

}  // namespace

PrintOutcome write_notebooks(const Settings& settings, PageProgress progress) {
    PrintOutcome outcome;
    set_pdf_notice({});
    ReportState report;
    compute_page_geometry(*current_driver, report, port_table[static_cast<std::size_t>(settings.current_port)].pitch,
                          paper_sizes[0]);
    send_page_setup(report_stream, *current_driver, report.page_layout, paper_sizes[0],
                    page_leaves_ascii(current_game(settings)) ? PageCharacters::CODE_PAGE_437 : PageCharacters::ASCII);

    bool output_failed = false;
    TakenPages pages;
    if (send_tab_stops(report_stream, *current_driver, column_stops.data()) != 0) {
        outcome.got_to_print = true;
        output_failed = write_pages(report, settings, progress, pages);
    }
    outcome.error_number = report_stream->failure.error;
    if (close_output(settings, outcome, pages, output_failed)) output_failed = true;
    outcome.complete = outcome.got_to_print && !output_failed;
    // The PDF's word on its pages, then the receiver's on the job.
    const std::string& of_pdf = pdf_notice();
    outcome.notice =
        of_pdf.empty() || outcome.notice.empty() ? of_pdf + outcome.notice : of_pdf + "; " + outcome.notice;
    outcome.pages_written = pages.taken;
    return outcome;
}

}  // namespace casepad
