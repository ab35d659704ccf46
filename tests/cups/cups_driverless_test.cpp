// Whole runs through a real CUPS to driverless printers (ippeveprinter, as
// an IPP Everywhere printer of today): the queue that CUPS makes for them
// gets the PDF rendition, which CUPS turns into what the printer takes; a
// printer that gives up on the job is reported.
#include <cups/cups.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cups_server.h"
#include "devices/devices.h"
#include "printers/cups_job_form.h"
#include "printers/cups_printer.h"
#include "platform/printer_port.h"
#include "pdf/pdf_output.h"
#include "program/print_run_support.h"
#include "shell/notebook.h"
#include "support/command_output.h"

namespace casepad::test {
namespace {

// Skips or stops the test from within a helper's call.
#define CASEPAD_GO_ON(call)                           \
    do {                                              \
        call;                                         \
        if (IsSkipped() || HasFatalFailure()) return; \
    } while (0)
#define CASEPAD_NEED_PDF()                                                                             \
    do {                                                                                               \
        if (!pdf_output_available()) GTEST_SKIP() << "no PDF output in this build or on this machine"; \
    } while (0)

constexpr const char* OUTPUT_ERROR = "Output error: report incomplete";

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

int pdf_pages(const std::string& path) {
    const std::string info = command_output("pdfinfo '" + path + "' 2>/dev/null");
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::uint32_t big_endian(const std::string& data, std::size_t at) {
    if (at + 4 > data.size()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The pages of a PWG raster stream ("RaS2", then per page a 1796-byte
// header and its lines, run-length coded); -1 when it is not one.
int pwg_pages(const std::string& data) {
    constexpr std::size_t HEADER = 1796;
    if (data.compare(0, 4, "RaS2") != 0) return -1;
    std::size_t at = 4;
    int pages = 0;
    while (at < data.size()) {
        if (at + HEADER > data.size()) return -1;
        const std::uint32_t height = big_endian(data, at + 376);
        const std::uint32_t bits_per_pixel = big_endian(data, at + 388);
        const std::uint32_t bytes_per_line = big_endian(data, at + 392);
        const std::uint32_t pixel = (bits_per_pixel + 7) / 8;
        if (pixel == 0 || bytes_per_line == 0) return -1;
        at += HEADER;
        for (std::uint32_t line = 0; line < height;) {
            if (at >= data.size()) return -1;
            line += 1 + static_cast<unsigned char>(data[at++]);  // the line and its repeats
            for (std::uint32_t filled = 0; filled < bytes_per_line;) {
                if (at >= data.size()) return -1;
                const unsigned n = static_cast<unsigned char>(data[at++]);
                if (n <= 127) {  // one pixel, n + 1 times
                    filled += (n + 1) * pixel;
                    at += pixel;
                } else {  // 257 - n pixels as they are
                    filled += (257 - n) * pixel;
                    at += (257 - n) * pixel;
                }
            }
        }
        ++pages;
    }
    return pages;
}

// The first page of a PWG raster stream: its size and resolution, and the
// box of its dark pixels, in pixels (ink_right and ink_bottom past the last).
struct RasterPage {
    std::uint32_t width = 0, height = 0, dpi = 0;
    std::uint32_t ink_left = 0, ink_top = 0, ink_right = 0, ink_bottom = 0;
};
std::optional<RasterPage> first_raster_page(const std::string& data) {
    constexpr std::size_t HEADER = 1796;
    if (data.compare(0, 4, "RaS2") != 0 || data.size() < 4 + HEADER) return std::nullopt;
    RasterPage page;
    page.dpi = big_endian(data, 4 + 276);
    page.width = big_endian(data, 4 + 372);
    page.height = big_endian(data, 4 + 376);
    const std::uint32_t bits = big_endian(data, 4 + 388);
    const std::uint32_t bytes_per_line = big_endian(data, 4 + 392);
    const std::uint32_t pixel = (bits + 7) / 8;
    if (pixel == 0 || bytes_per_line == 0 || page.width == 0) return std::nullopt;
    page.ink_left = page.width;
    page.ink_top = page.height;
    // Ink: a set bit where a pixel is a bit (black), else a dark value.
    const auto dark = [&](const std::string& line, std::uint32_t x) {
        if (bits == 1) return (static_cast<unsigned char>(line[x / 8]) & (0x80u >> (x % 8))) != 0;
        for (std::uint32_t b = 0; b < pixel; ++b) {
            if (static_cast<unsigned char>(line[x * pixel + b]) >= 128) return false;
        }
        return true;
    };
    std::size_t at = 4 + HEADER;
    for (std::uint32_t y = 0; y < page.height;) {
        if (at >= data.size()) return std::nullopt;
        const std::uint32_t repeats = 1 + static_cast<unsigned char>(data[at++]);
        std::string line;
        while (line.size() < bytes_per_line) {
            if (at >= data.size()) return std::nullopt;
            const unsigned n = static_cast<unsigned char>(data[at++]);
            const std::size_t count = n <= 127 ? n + 1 : 257 - n;
            const std::size_t take = n <= 127 ? pixel : count * pixel;
            if (at + take > data.size()) return std::nullopt;
            for (std::size_t i = 0; i < (n <= 127 ? count : 1); ++i) line.append(data, at, take);
            at += take;
        }
        for (std::uint32_t x = 0; x < page.width; ++x) {
            if (!dark(line, x)) continue;
            page.ink_left = std::min(page.ink_left, x);
            page.ink_right = std::max(page.ink_right, x + 1);
            page.ink_top = std::min(page.ink_top, y);
            page.ink_bottom = std::max(page.ink_bottom, y + repeats);
        }
        y += repeats;
    }
    return page;
}

class CupsDriverless : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        cups_test_dir();
        if (!cups_port_of(0)) GTEST_SKIP() << "built without libcups";
        const int started = server.start();
        if (started == 77) GTEST_SKIP() << "no CUPS scheduler installed (cupsd, lpstat, socket backend)";
        ASSERT_EQ(started, 0) << "the private cupsd did not start";
        for (const int printer : printer_numbers()) use_printer(printer, *cups_port_of(printer));
    }
    void TearDown() override {
        ProgramTest::TearDown();
        server.stop();
        ::unsetenv(CUPS_FORMAT_ENVIRONMENT);
    }
    // The printer as the default destination behind "Parallel Printer 1".
    void use(const DriverlessPrinter& printer) {
        if (printer.started() == 77) GTEST_SKIP() << "no ippeveprinter or dbus-daemon installed";
        ASSERT_EQ(printer.started(), 0) << "ippeveprinter did not start";
        ASSERT_TRUE(server.add_queue("eve", printer)) << "lpadmin -m everywhere, or the queue never got its driver";
        ASSERT_EQ(server.command({"lpadmin", "-d", "eve"}), 0);
    }
    // Prints `pages` Master Clue pages on Parallel Printer 1; the status message after.
    std::string print_pages(int pages) {
        const auto k = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), set_pages(pages), choose(MENU_PRINT)});
        EXPECT_EQ(run(keys({k, choose(MENU_PAGES), {kb::ESCAPE}})), 0);
        EXPECT_TRUE(is_main_menu(screen_at(k.size())));
        return bar_message(screen_at(k.size()));
    }
    // What the scheduler and the printer logged, for a failure's message.
    std::string logs(const DriverlessPrinter& printer) const {
        return "\n--- scheduler:\n" + command_output("tail -n 25 '" + server.dir() + "/log/error_log'") +
               "--- printer:\n" +
               command_output("grep -v -e POST -e Continue -e ' OK$' -e closed '" + printer.log() + "' | tail -n 20");
    }
    std::vector<CupsJob> eve_jobs() const {
        std::vector<CupsJob> out;
        for (const CupsJob& j : server.jobs()) {
            if (j.destination == "eve") out.push_back(j);
        }
        return out;
    }

    PrivateCups server;
};

TEST_F(CupsDriverless, PdfPrinterKeepsAPdfOfTheNotebook) {
    CASEPAD_NEED_PDF();
    const DriverlessPrinter printer("Eve", "application/pdf,image/pwg-raster");
    CASEPAD_GO_ON(use(printer));
    EXPECT_EQ(print_pages(2), "");

    const std::vector<CupsJob> jobs = eve_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].format, "application/pdf") << logs(printer);
    const std::vector<std::string> kept = printer.documents(1);
    ASSERT_EQ(kept.size(), 1u) << "the printer kept no document" << logs(printer);
    EXPECT_EQ(read_file(kept[0]).compare(0, 5, "%PDF-"), 0) << kept[0];
    EXPECT_EQ(pdf_pages(kept[0]), 2);
    // The words of the pages, as the Plain driver writes them.
    const std::string text = command_output("pdftotext -layout '" + kept[0] + "' - 2>/dev/null");
    EXPECT_EQ(words(text), words(repeated(golden_page("plain", "master_clue"), 2)));
}

TEST_F(CupsDriverless, RasterOnlyPrinterGetsOneRasterPagePerNotebookPage) {
    CASEPAD_NEED_PDF();
    const DriverlessPrinter printer("Ras", "image/pwg-raster");
    CASEPAD_GO_ON(use(printer));
    EXPECT_EQ(print_pages(3), "");

    // The printer writes the raster as it arrives: under load the file is
    // there long before its last page, so it is read once the job has ended.
    for (const CupsJob& job : server.finished_jobs(60)) {
        EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED) << logs(printer);
    }
    const std::vector<std::string> kept = printer.documents(1);
    ASSERT_EQ(kept.size(), 1u) << "the printer kept no document" << logs(printer);
    EXPECT_EQ(pwg_pages(read_file(kept[0])), 3) << kept[0];
}

// What the raster-only printer gets is the notebook at its true size on its
// own sheet: the ink spans the 79 columns at 10 to the inch, centred across
// the sheet, and nothing is scaled to fit another paper.
TEST_F(CupsDriverless, RasterOnlyPrinterGetsTheNotebookAtTrueSizeCentred) {
    CASEPAD_NEED_PDF();
    const DriverlessPrinter printer("Ras", "image/pwg-raster");
    CASEPAD_GO_ON(use(printer));
    ::setenv("PAPERSIZE", "a4", 1);  // the printer's Letter, not the system's, holds
    const std::string message = print_pages(1);
    ::unsetenv("PAPERSIZE");
    EXPECT_EQ(message, "");

    // Read once the job has ended, not while the printer still writes it.
    for (const CupsJob& job : server.finished_jobs(60)) {
        EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED) << logs(printer);
    }
    const std::vector<std::string> kept = printer.documents(1);
    ASSERT_EQ(kept.size(), 1u) << "the printer kept no document" << logs(printer);
    const std::optional<RasterPage> page = first_raster_page(read_file(kept[0]));
    ASSERT_TRUE(page.has_value()) << kept[0];
    ASSERT_GT(page->dpi, 0u);
    EXPECT_NEAR(page->width, 8.5 * page->dpi, 2.0) << "a Letter sheet";
    ASSERT_LT(page->ink_left, page->ink_right);
    // The ink lies within the block's first and last columns, less than half
    // a column in from its edges (a glyph's side bearing).
    const double column = page->dpi / 10.0;
    const double block_left = (page->width - 79 * column) / 2;
    const double block_right = block_left + 79 * column;
    EXPECT_GE(page->ink_left + 1, block_left);
    EXPECT_LT(page->ink_left, block_left + column / 2);
    EXPECT_LE(page->ink_right, block_right + 1);
    EXPECT_GT(page->ink_right, block_right - column / 2);
}

// A printer that refuses the document CUPS passes it (the bytes as they
// are, to a printer that takes PDF): CUPS calls the job completed, with the
// printer's refusal only in its message, and the run says it failed.
TEST_F(CupsDriverless, DocumentThePrinterRefusesGivesOutputError) {
    const DriverlessPrinter printer("Pdf", "application/pdf");
    CASEPAD_GO_ON(use(printer));
    ::setenv(CUPS_FORMAT_ENVIRONMENT, "raw", 1);
    EXPECT_EQ(print_pages(1), OUTPUT_ERROR) << logs(printer);
    ASSERT_EQ(eve_jobs().size(), 1u);
    EXPECT_TRUE(printer.documents(1, 1).empty());
}

// A printer that has taken the whole document prints it in its own time
// (here it aborts it half a second later): the run goes on at once rather
// than wait for the printer's end of it.
TEST_F(CupsDriverless, JobThePrinterHasTakenEndsTheFollowUp) {
    CASEPAD_NEED_PDF();
    const std::string command = cups_test_dir() + "/print-fails";
    {
        std::ofstream file(command);
        file << "#!/bin/sh\nsleep 0.5\nexit 1\n";
    }
    ASSERT_EQ(::chmod(command.c_str(), 0755), 0);
    const DriverlessPrinter printer("Bad", "application/pdf,image/pwg-raster", command);
    CASEPAD_GO_ON(use(printer));
    EXPECT_EQ(print_pages(1), "") << logs(printer);
    const std::vector<CupsJob> jobs = eve_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_PROCESSING);
}

// A class's job goes to one of its members: a class of a driverless printer
// gets the PDF, which the printer prints.
TEST_F(CupsDriverless, ClassOfADriverlessPrinterGetsThePdf) {
    CASEPAD_NEED_PDF();
    const DriverlessPrinter printer("Eve", "application/pdf,image/pwg-raster");
    CASEPAD_GO_ON(use(printer));
    ASSERT_EQ(server.command({"lpadmin", "-p", "eve", "-c", "team"}), 0);
    ASSERT_EQ(server.command({"cupsenable", "team"}), 0);
    ASSERT_EQ(server.command({"cupsaccept", "team"}), 0);
    ASSERT_EQ(server.command({"lpadmin", "-d", "team"}), 0);
    EXPECT_EQ(print_pages(2), "") << logs(printer);

    std::vector<CupsJob> jobs;
    for (const CupsJob& j : server.finished_jobs()) {
        if (j.destination == "team") jobs.push_back(j);
    }
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].format, "application/pdf");
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED) << logs(printer);
    const std::vector<std::string> kept = printer.documents(1);
    ASSERT_EQ(kept.size(), 1u) << "the printer kept no document" << logs(printer);
    EXPECT_EQ(pdf_pages(kept[0]), 2);
}

// A printer busy with a long job: the next run's job waits in the queue for
// longer than it is followed, and that is no failure.
TEST_F(CupsDriverless, JobWaitingForABusyPrinterIsNoError) {
    CASEPAD_NEED_PDF();
    const std::string command = cups_test_dir() + "/print-slowly";
    {
        std::ofstream file(command);
        file << "#!/bin/sh\nsleep 30\n";
    }
    ASSERT_EQ(::chmod(command.c_str(), 0755), 0);
    const DriverlessPrinter printer("Slow", "application/pdf,image/pwg-raster", command);
    CASEPAD_GO_ON(use(printer));
    EXPECT_EQ(print_pages(1), "");
    EXPECT_EQ(print_pages(1), "");
    const std::vector<CupsJob> jobs = eve_jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_PROCESSING) << logs(printer);
    EXPECT_EQ(jobs[1].state, IPP_JSTATE_PENDING);
}

// The user's choice of form for the destination wins over the queue's: the
// driver's bytes go raw (lpoptions), and the environment wins over that.
TEST_F(CupsDriverless, UsersChoiceOfFormWins) {
    const DriverlessPrinter printer("Eve", "application/pdf,image/pwg-raster");
    CASEPAD_GO_ON(use(printer));
    ASSERT_EQ(server.command({"lpoptions", "-p", "eve", "-o", std::string(CUPS_FORMAT_OPTION) + "=raw"}), 0);
    print_pages(1);
    std::vector<CupsJob> jobs = eve_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].format, CUPS_FORMAT_RAW);

    if (!pdf_output_available()) return;
    ::setenv(CUPS_FORMAT_ENVIRONMENT, "pdf", 1);
    print_pages(1);
    jobs = eve_jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].format, "application/pdf");
}

// A raw queue forced to PDF gets the PDF itself.
TEST_F(CupsDriverless, RawQueueForcedToPdfGetsThePdfBytes) {
    CASEPAD_NEED_PDF();
    RawPrinter raw;
    ASSERT_TRUE(server.add_queue("raw", raw));
    ASSERT_EQ(server.command({"lpadmin", "-d", "raw"}), 0);
    ASSERT_EQ(server.command({"lpoptions", "-p", "raw", "-o", std::string(CUPS_FORMAT_OPTION) + "=pdf"}), 0);
    EXPECT_EQ(print_pages(1), "");
    ASSERT_TRUE(raw.wait_for_jobs(1));
    EXPECT_EQ(raw.jobs()[0].compare(0, 5, "%PDF-"), 0);
}

// A queue without a driver whose device is another IPP server (as
// lpadmin -p R -v ipp://host/printers/Y makes it) passes the job on as it
// is: a far end that takes PDF gets the PDF; one that does not still gets
// the driver's bytes.
struct RemoteCase {
    const char* name;
    const char* far_formats;  // what the far printer takes
    const char* format;       // the job's form
};
void PrintTo(const RemoteCase& c, std::ostream* os) { *os << c.name; }

class CupsRemoteQueue : public CupsDriverless, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(CupsRemoteQueue, GetsTheFormItsFarEndTakes) {
    const RemoteCase& c = GetParam();
    if (std::string_view(c.format) == CUPS_FORMAT_PDF) CASEPAD_NEED_PDF();
    const DriverlessPrinter far("Far", c.far_formats);
    if (far.started() == 77) GTEST_SKIP() << "no ippeveprinter or dbus-daemon installed";
    ASSERT_EQ(far.started(), 0) << "ippeveprinter did not start";
    ASSERT_EQ(server.command({"lpadmin", "-p", "remote", "-E", "-v", far.uri(), "-o", "printer-is-shared=false"}), 0);
    ASSERT_EQ(server.command({"lpadmin", "-d", "remote"}), 0);
    const std::string bar = print_pages(1);

    std::vector<CupsJob> jobs;
    for (const CupsJob& j : server.finished_jobs()) {
        if (j.destination == "remote") jobs.push_back(j);
    }
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].format, c.format);
    // The far end's word on raw bytes is its own.
    if (std::string_view(c.format) != CUPS_FORMAT_PDF) return;
    EXPECT_EQ(bar, "");
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED) << logs(far);
    const std::vector<std::string> kept = far.documents(1);
    ASSERT_EQ(kept.size(), 1u) << logs(far);
    std::ifstream in(kept[0], std::ios::binary);
    std::string start(5, '\0');
    in.read(start.data(), 5);
    EXPECT_EQ(start, "%PDF-");
    EXPECT_EQ(pdf_pages(kept[0]), 1);
}

INSTANTIATE_TEST_SUITE_P(
    FarEnds, CupsRemoteQueue,
    ::testing::Values(RemoteCase{"far_end_takes_pdf", "application/pdf,image/pwg-raster", CUPS_FORMAT_PDF},
                      RemoteCase{"far_end_takes_raster_alone", "image/pwg-raster", CUPS_FORMAT_RAW}),
    [](const ::testing::TestParamInfo<RemoteCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace casepad::test
