// Runs of the casepad program itself through the private scheduler, for
// what only a whole process shows: its exit status and message, its time
// to return, and what a signal at its start leaves in the queue.
#include <cups/cups.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cups_server.h"
#include "devices/devices.h"
#include "pdf/pdf_output.h"
#include "printers/cups_printer.h"
#include "printers/printer_paths.h"
#include "support/command_output.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

#define CASEPAD_NEED_PDF()                                                                             \
    do {                                                                                               \
        if (!pdf_output_available()) GTEST_SKIP() << "no PDF output in this build or on this machine"; \
    } while (0)

class CupsProgram : public PrivateCupsTest {
protected:
    // A driverless queue to the printer.
    void add_driverless(const DriverlessPrinter& printer, const std::string& name = "eve") {
        if (printer.started() == 77) GTEST_SKIP() << "no ippeveprinter or dbus-daemon installed";
        ASSERT_EQ(printer.started(), 0) << "ippeveprinter did not start";
        ASSERT_TRUE(server.add_queue(name, printer)) << "lpadmin -m everywhere";
    }
    // A queue of the PPD in the test data to the raw printer, with its own options.
    void add_ppd_queue(const std::string& name, const RawPrinter& device, const std::string& ppd,
                       const std::vector<std::string>& options = {}) {
        std::vector<std::string> args{"lpadmin", "-p",         name, "-E",
                                      "-v",      device.uri(), "-P", std::string(CASEPAD_CUPS_TEST_DATA) + "/" + ppd};
        for (const std::string& option : options) args.insert(args.end(), {"-o", option});
        args.insert(args.end(), {"-o", "printer-is-shared=false"});
        ASSERT_EQ(server.command(args), 0) << "lpadmin -P " << ppd;
    }
    std::vector<CupsJob> jobs_of(const std::string& destination, int seconds = 10) const {
        std::vector<CupsJob> out;
        for (const CupsJob& j : server.finished_jobs(seconds)) {
            if (j.destination == destination) out.push_back(j);
        }
        return out;
    }
    std::string log() const {
        return "\n--- scheduler:\n" + command_output("tail -n 20 '" + server.dir() + "/log/error_log'");
    }
    // Stops the scheduler (SIGSTOP) once a job exists and its document flows,
    // waiting 10 s at most for the job; when it stopped it.
    std::chrono::steady_clock::time_point freeze_once_a_job_flows(pid_t cupsd) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && server.jobs().empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(cupsd, SIGSTOP);
        return std::chrono::steady_clock::now();
    }
};

// Where no PDF can be made, a queue that needs one gets no job, and the user
// is told why.
TEST_F(CupsProgram, DriverlessQueueWithoutAFontGetsNoJob) {
    const DriverlessPrinter printer("Eve", "application/pdf,image/pwg-raster");
    add_driverless(printer);
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string fonts = cups_test_dir() + "/no-fonts.conf";
    std::ofstream(fonts)
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n";

    const ProgramRun run = run_casepad({"-P", "eve", "-n", "2"}, {"FONTCONFIG_FILE=" + fonts});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "casepad: eve: cannot open: PDF output needs a monospaced font (fonts-dejavu-core)\n");
    EXPECT_TRUE(server.jobs().empty());
}

// A filter that fails is an error, though CUPS settles the job only seconds
// after it shows "Filter failed"; the cancelled job printed none of its pages.
TEST_F(CupsProgram, FailingFilterIsAnError) {
    CASEPAD_NEED_PDF();
    RawPrinter device;
    add_ppd_queue("ff", device, "failing_filter.ppd", {"printer-error-policy=abort-job"});
    if (HasFatalFailure()) return;
    const ProgramRun run = run_casepad({"-P", "ff", "-n", "1"});
    EXPECT_EQ(run.status, 1) << run.err << log();
    EXPECT_EQ(run.err, "casepad: ff: output error: Filter failed; 0 of 1 pages written\n") << run.err;
    EXPECT_EQ(device.bytes_received(), 0u);
}

// The server goes while the job, waiting for its device, is followed.
TEST_F(CupsProgram, ServerGoneDuringTheFollowUpIsAnError) {
    // A device that takes no connection: the job waits, processing.
    int unused_port = 0;
    {
        const RawPrinter gone;
        unused_port = gone.port();
    }
    ASSERT_EQ(server.command({"lpadmin", "-p", "raw", "-E", "-v", "socket://127.0.0.1:" + std::to_string(unused_port),
                              "-o", "printer-is-shared=false"}),
              0);
    std::atomic<bool> stopped{false};
    std::thread killer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<CupsJob> jobs = server.jobs();
            if (!jobs.empty() && jobs[0].state == IPP_JSTATE_PROCESSING) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        server.stop();
        stopped = true;
    });
    const ProgramRun run = run_casepad({"-P", "raw", "-n", "1"});
    killer.join();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "casepad: raw: output error: the CUPS server stopped answering; 0 of 1 pages written\n")
        << run.err;
}

// Ctrl+C as a job starts: whatever the program had created is cancelled, so
// that no empty job waits in the queue for its document.
TEST_F(CupsProgram, CtrlCAtTheStartLeavesNoJobWaiting) {
    RawPrinter device;
    ASSERT_TRUE(server.add_queue("raw", device));
    for (const int ms : {10, 30, 100}) {
        for (int i = 0; i < 3; ++i) {
            const ProgramRun run = run_casepad({"-P", "raw", "-n", "9999"}, {}, ms);
            EXPECT_EQ(run.status, 130) << "after " << ms << " ms: " << run.err;
        }
    }
    const std::vector<CupsJob> jobs = jobs_of("raw");
    // The later runs got as far as a job.
    EXPECT_GE(jobs.size(), 1u);
    for (const CupsJob& job : jobs) {
        EXPECT_EQ(job.state, IPP_JSTATE_CANCELED) << "job " << job.id << log();
    }
    EXPECT_EQ(device.bytes_received(), 0u);
}

// The scheduler freezes (SIGSTOP) while a job's document is on its way, and
// Ctrl+C comes meanwhile: once the scheduler goes on, the job is cancelled,
// not left waiting for the rest of its document.
TEST_F(CupsProgram, CtrlCWhileTheSchedulerIsFrozenLeavesNoJobWaiting) {
    RawPrinter device;
    ASSERT_TRUE(server.add_queue("raw", device));
    std::ifstream pid_file(server.dir() + "/cupsd.pid");
    pid_t cupsd = 0;
    ASSERT_TRUE(pid_file >> cupsd) << "no cupsd.pid";
    std::thread freezer([&] { freeze_once_a_job_flows(cupsd); });
    const ProgramRun run = run_casepad({"-P", "raw", "-n", "9999"}, {}, 1500);
    freezer.join();
    ::kill(cupsd, SIGCONT);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_LT(run.seconds, 1500 / 1000.0 + 1.0) << "the frozen server held the program";
    const std::vector<CupsJob> jobs = jobs_of("raw", 20);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED) << log();
    EXPECT_EQ(device.bytes_received(), 0u);
}

// The scheduler freezes (SIGSTOP) while a job's document is on its way, and
// nothing else happens: the program gives it up as it gives up a silent
// server, once the document has made no headway for CUPS_STALL_SECONDS (and
// the cancel has had its own wait), not after a job's whole time; once the
// scheduler goes on, the cancel that lay in its socket takes the job away.
TEST_F(CupsProgram, FrozenSchedulerMidDocumentIsGivenUpWithinSeconds) {
    RawPrinter device;
    ASSERT_TRUE(server.add_queue("raw", device));
    std::ifstream pid_file(server.dir() + "/cupsd.pid");
    pid_t cupsd = 0;
    ASSERT_TRUE(pid_file >> cupsd) << "no cupsd.pid";
    using Clock = std::chrono::steady_clock;
    Clock::time_point frozen{};
    std::thread freezer([&] { frozen = freeze_once_a_job_flows(cupsd); });
    const auto began = Clock::now();
    const ProgramRun run = run_casepad({"-P", "raw", "-n", "9999"});
    freezer.join();
    const double given_up =
        std::chrono::duration<double>(began + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(run.seconds)) -
                                      frozen)
            .count();
    ::kill(cupsd, SIGCONT);
    std::cout << "frozen scheduler given up after " << given_up << " s\n";
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(std::regex_match(run.err, std::regex("casepad: raw: output error: the CUPS server stopped answering; "
                                                     "[0-9]+ of 9999 pages written\n")))
        << run.err;
    // The stall's 2 seconds and the cancel's 2, with room for a loaded machine.
    EXPECT_LT(given_up, 8.0);
    const std::vector<CupsJob> jobs = jobs_of("raw", 20);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED) << log();
    EXPECT_EQ(device.bytes_received(), 0u);
}

// The same in the menus: Ctrl+C as the run on Parallel Printer 1 (the
// default destination) starts.
TEST_F(CupsProgram, CtrlCAtTheStartInTheMenusLeavesNoJobWaiting) {
    for (const char* path : port_table[PORT_LPT1].route.device_paths) {
        std::error_code ignored;
        if (std::filesystem::exists(path, ignored)) GTEST_SKIP() << path << " is Parallel Printer 1 on this machine";
    }
    RawPrinter device;
    ASSERT_TRUE(server.add_queue("raw", device));
    ASSERT_EQ(server.command({"lpadmin", "-d", "raw"}), 0);
    // Title, 9,999 pages, Printer Setup: port Parallel Printer 1, back; Print.
    const std::vector<std::string> keys{"\r", "3\r", "9999\r", "4\r", "1\r", "2\r", "\x1b", "1\r"};
    for (const int ms : {10, 30, 100}) {
        for (int i = 0; i < 2; ++i) {
            const ProgramRun run = run_casepad_on_terminal(keys, ms);
            EXPECT_EQ(run.status, 130) << "after " << ms << " ms";
        }
    }
    const std::vector<CupsJob> jobs = jobs_of("raw");
    EXPECT_GE(jobs.size(), 1u);
    for (const CupsJob& job : jobs) {
        EXPECT_EQ(job.state, IPP_JSTATE_CANCELED) << "job " << job.id << log();
    }
    EXPECT_EQ(device.bytes_received(), 0u);
}

// A printer that has taken the document lets the program go at once, though
// it prints for ten seconds; a printer that refuses it is still an error.
TEST_F(CupsProgram, SlowPrinterReturnsAtOnceARefusingOneIsAnError) {
    CASEPAD_NEED_PDF();
    const DriverlessPrinter slow("Slow", "application/pdf,image/pwg-raster", "", {"-s", "6"});
    add_driverless(slow, "slow");
    if (IsSkipped() || HasFatalFailure()) return;
    const ProgramRun run = run_casepad({"-P", "slow", "-n", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Well inside the printer's ten seconds, also on a loaded machine (the
    // hand-over's own time is a benchmark's figure).
    EXPECT_LT(run.seconds, 5.0);
    const std::vector<CupsJob> jobs = server.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_PROCESSING) << "the printer should still be at it";

    // The bytes as they are, which a driverless printer does not take.
    const DriverlessPrinter refusing("Pdf", "application/pdf");
    add_driverless(refusing, "pdf");
    const ProgramRun refused = run_casepad({"-P", "pdf", "-n", "1"}, {"CASEPAD_CUPS_FORMAT=raw"});
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(refused.err, "casepad: pdf: output error: Unable to add document to print job; 0 of 1 pages written\n")
        << refused.err;
}

// ---- The destination's paper ------------------------------------------------

struct PaperCase {
    const char* name;
    const char* queue_paper;   // PageSize of the queue (empty: the printer's own, Letter)
    const char* system_paper;  // PAPERSIZE, the other way
    const char* paper_option;  // --paper, or empty
    const char* saved_media;   // the user's lpoptions media for the queue, or empty
    const char* media;         // what the job asks for
    double width, height;      // the kept PDF's sheet, points
};
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

class CupsDestinationPaper : public CupsProgram, public ::testing::WithParamInterface<PaperCase> {};

// Every glyph of the kept PDF, as pdftotext places its words.
struct Word {
    double x, y, right;
};
std::vector<Word> words_of(const std::string& pdf) {
    std::vector<Word> out;
    const std::string boxes = command_output("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    static const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)")re");
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    }
    return out;
}

bool multiple_of(double length, double step) {
    const double steps = length / step;
    return std::fabs(steps - std::round(steps)) < 0.01;
}

TEST_P(CupsDestinationPaper, PdfIsLaidOutOnTheQueuesPaperAtTrueSize) {
    CASEPAD_NEED_PDF();
    const PaperCase& c = GetParam();
    const DriverlessPrinter printer("Eve", "application/pdf,image/pwg-raster");
    add_driverless(printer);
    if (IsSkipped() || HasFatalFailure()) return;
    if (*c.queue_paper != '\0') {
        ASSERT_EQ(server.command({"lpadmin", "-p", "eve", "-o", std::string("PageSize=") + c.queue_paper}), 0);
    }
    if (*c.saved_media != '\0') {
        std::filesystem::create_directories(std::string(std::getenv("HOME")) + "/.cups");
        std::ofstream(std::string(std::getenv("HOME")) + "/.cups/lpoptions")
            << "Dest eve media=" << c.saved_media << "\n";
    }
    std::vector<std::string> args{"-P", "eve", "-d", "plain", "-n", "1"};
    if (*c.paper_option != '\0') args.insert(args.end(), {"--paper", c.paper_option});
    const ProgramRun run = run_casepad(args, {std::string("PAPERSIZE=") + c.system_paper});
    std::filesystem::remove(std::string(std::getenv("HOME")) + "/.cups/lpoptions");
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<CupsJob> jobs = server.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(server.job_attribute(jobs[0].id, "media"), c.media);
    EXPECT_EQ(server.job_attribute(jobs[0].id, "print-scaling"), "none");

    const std::vector<std::string> kept = printer.documents(1);
    ASSERT_EQ(kept.size(), 1u);
    const std::string info = command_output("pdfinfo '" + kept[0] + "' 2>/dev/null");
    std::smatch size;
    ASSERT_TRUE(std::regex_search(info, size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) << info;
    EXPECT_NEAR(std::stod(size[1]), c.width, 0.5);
    EXPECT_NEAR(std::stod(size[2]), c.height, 0.5);

    // 10 characters and 6 lines to the inch: every word starts a whole
    // number of columns and lines from the first.
    const std::vector<Word> words = words_of(kept[0]);
    ASSERT_GT(words.size(), 20u);
    std::set<long> lines;
    double left = c.width;
    double right = 0;
    for (const Word& w : words) {
        EXPECT_TRUE(multiple_of(w.x - words[0].x, 7.2)) << "word at x " << w.x;
        EXPECT_TRUE(multiple_of(w.y - words[0].y, 12.0)) << "word at y " << w.y;
        lines.insert(std::lround(w.y * 10));
        left = std::min(left, w.x);
        right = std::max(right, w.right);
    }
    EXPECT_GT(lines.size(), 10u);
    // The 79 columns (the rules span them all) at 7.2 pt, centred on the sheet.
    EXPECT_NEAR(right - left, 79 * 7.2, 0.5);
    EXPECT_NEAR(left, c.width - right, 0.5) << "from " << left << " to " << right;
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, CupsDestinationPaper,
    ::testing::Values(
        PaperCase{"letter_printer_on_an_a4_system", "", "a4", "", "", "na_letter_8.5x11in", 612, 792},
        PaperCase{"a4_queue_on_a_letter_system", "A4", "letter", "", "", "iso_a4_210x297mm", 595.28, 841.89},
        // The user's choice wins over the queue's.
        PaperCase{"paper_chosen_over_the_queues", "", "letter", "a4", "", "iso_a4_210x297mm", 595.28, 841.89},
        // A saved media is the sheet, as lp's job asks for it; --paper wins over it.
        PaperCase{"saved_media_over_the_queues", "", "letter", "", "A4", "A4", 595.28, 841.89},
        PaperCase{"saved_pwg_media_over_the_queues", "", "a4", "", "na_legal_8.5x14in", "na_legal_8.5x14in", 612, 1008},
        PaperCase{"paper_chosen_over_the_saved_media", "", "a4", "letter", "A4", "na_letter_8.5x11in", 612, 792}),
    [](const ::testing::TestParamInfo<PaperCase>& param_info) { return std::string(param_info.param.name); });

// ---- A class's paper ---------------------------------------------------------

// A class of two driverless printers, the system's paper the other one: the
// job is laid out on the members' common default sheet, asks for it, and for
// no scaling; members of different sheets leave the system's paper, still
// unscaled.
struct ClassPaperCase {
    const char* name;
    const char* second_member_paper;     // PageSize of the second member's queue (empty: Letter)
    double second_width, second_height;  // its sheet
    const char* system_paper;
    const char* media;  // what the job asks for
};
void PrintTo(const ClassPaperCase& c, std::ostream* os) { *os << c.name; }

class CupsClassPaper : public CupsProgram, public ::testing::WithParamInterface<ClassPaperCase> {};

TEST_P(CupsClassPaper, JobIsLaidOutOnTheMembersPaperUnscaled) {
    CASEPAD_NEED_PDF();
    const ClassPaperCase& c = GetParam();
    const DriverlessPrinter first("Eve", "application/pdf,image/pwg-raster");
    const DriverlessPrinter second("Ada", "application/pdf,image/pwg-raster");
    add_driverless(first, "eve");
    if (IsSkipped() || HasFatalFailure()) return;
    add_driverless(second, "ada");
    if (IsSkipped() || HasFatalFailure()) return;
    if (*c.second_member_paper != '\0') {
        ASSERT_EQ(server.command({"lpadmin", "-p", "ada", "-o", std::string("PageSize=") + c.second_member_paper}), 0);
    }
    for (const char* member : {"eve", "ada"}) ASSERT_EQ(server.command({"lpadmin", "-p", member, "-c", "team"}), 0);
    ASSERT_EQ(server.command({"cupsenable", "team"}), 0);
    ASSERT_EQ(server.command({"cupsaccept", "team"}), 0);

    const ProgramRun run =
        run_casepad({"-P", "team", "-d", "plain", "-n", "1"}, {std::string("PAPERSIZE=") + c.system_paper});
    ASSERT_EQ(run.status, 0) << run.err << log();
    const std::vector<CupsJob> jobs = jobs_of("team", 60);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(server.job_attribute(jobs[0].id, "media"), c.media);
    EXPECT_EQ(server.job_attribute(jobs[0].id, "print-scaling"), "none");

    // The member that printed it kept the PDF on its own sheet, unscaled.
    std::vector<std::string> kept = first.documents(1, 2);
    double width = 612;
    double height = 792;
    if (kept.empty()) {
        kept = second.documents(1, 2);
        width = c.second_width;
        height = c.second_height;
    }
    ASSERT_EQ(kept.size(), 1u) << "no member kept a document" << log();
    const std::string info = command_output("pdfinfo '" + kept[0] + "' 2>/dev/null");
    std::smatch size;
    ASSERT_TRUE(std::regex_search(info, size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) << info;
    EXPECT_NEAR(std::stod(size[1]), width, 0.5);
    EXPECT_NEAR(std::stod(size[2]), height, 0.5);
    // 10 characters and 6 lines to the inch.
    const std::vector<Word> words = words_of(kept[0]);
    ASSERT_GT(words.size(), 20u);
    double left = width;
    double right = 0;
    for (const Word& w : words) {
        EXPECT_TRUE(multiple_of(w.x - words[0].x, 7.2)) << "word at x " << w.x;
        EXPECT_TRUE(multiple_of(w.y - words[0].y, 12.0)) << "word at y " << w.y;
        left = std::min(left, w.x);
        right = std::max(right, w.right);
    }
    EXPECT_NEAR(right - left, 79 * 7.2, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Members, CupsClassPaper,
    ::testing::Values(ClassPaperCase{"common_letter_on_an_a4_system", "", 612, 792, "a4", "na_letter_8.5x11in"},
                      ClassPaperCase{"letter_and_a4_on_a_letter_system", "A4", 595.28, 841.89, "letter", ""}),
    [](const ::testing::TestParamInfo<ClassPaperCase>& param_info) { return std::string(param_info.param.name); });

// ---- A paper the destination lacks ------------------------------------------

// A queue with a PPD of US Letter only: --paper legal is refused before any
// job, naming the paper and what the queue has; its own Letter prints.
TEST_F(CupsProgram, PaperTheQueueLacksIsRefusedBeforeAnyJob) {
    CASEPAD_NEED_PDF();
    RawPrinter device;
    add_ppd_queue("lo", device, "letter_only.ppd");
    if (HasFatalFailure()) return;
    const ProgramRun refused = run_casepad({"-P", "lo", "-n", "1", "--paper", "legal"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "casepad: lo: cannot open: no legal paper on lo (it has letter)\n");
    EXPECT_TRUE(server.jobs().empty());

    const ProgramRun letter = run_casepad({"-P", "lo", "-n", "1", "--paper", "Letter"});
    EXPECT_EQ(letter.status, 0) << letter.err << log();
    ASSERT_TRUE(device.wait_for_jobs(1));
    EXPECT_EQ(device.jobs()[0].compare(0, 5, "%PDF-"), 0);
}

// A queue whose PPD leaves one point to print in: no room, so the system's
// paper with a laser printer's edges, at true size, and the notice says why.
TEST_F(CupsProgram, OnePointPrintableAreaIsNoRoom) {
    CASEPAD_NEED_PDF();
    RawPrinter device;
    add_ppd_queue("op", device, "one_point_area.ppd");
    if (HasFatalFailure()) return;
    const ProgramRun run = run_casepad({"-P", "op", "-d", "plain", "-n", "1"}, {"PAPERSIZE=a4"});
    EXPECT_EQ(run.status, 0) << run.err << log();
    EXPECT_EQ(run.err,
              "casepad: op: the printable area of Letter is too small for the page: printed on A4 with margins of "
              "its own\n");
    ASSERT_TRUE(device.wait_for_jobs(1));
    TempDir dir;
    const std::string pdf = dir.path + "/kept.pdf";
    std::ofstream(pdf) << device.jobs()[0];
    const std::vector<Word> words = words_of(pdf);
    ASSERT_GT(words.size(), 20u);
    double left = 1e9;
    double right = 0;
    for (const Word& w : words) {
        left = std::min(left, w.x);
        right = std::max(right, w.right);
    }
    EXPECT_NEAR(right - left, 79 * 7.2, 0.5);
    EXPECT_NEAR(left, 595.276 - right, 0.5);
}

}  // namespace
}  // namespace casepad::test
