// Whole-program runs on the parallel ports through a real CUPS scheduler:
// a private cupsd with raw queues whose devices are sockets on this machine.
#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cups_server.h"
#include "devices/devices.h"
#include "pdf/pdf_output.h"
#include "printers/cups_printer.h"
#include "printers/printer_paths.h"
#include "platform/printer_port.h"
#include "printers/system_printer.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "program/print_run_support.h"
#include "shell/command_line.h"
#include "shell/notebook.h"

namespace casepad::test {
namespace {

constexpr const char* JOB_TITLE = "casepad notebook";
constexpr const char* OUTPUT_ERROR = "Output error: report incomplete";

bool shows_busy(const ScreenModel& s) {
    return row_text(s, 5, 19, 42) == "Printer is busy, off line, or out of paper" &&
           row_text(s, 6, 27, 26) == "Please correct problem now";
}

bool shows_not_detected(const ScreenModel& s) {
    return row_text(s, 5, 28, 24) == "Unable to detect printer" && row_text(s, 6, 29, 22) == "Please turn on printer";
}

// Keys from the script; the first time the screen at a key request matches,
// for the nth time, the action runs before the key is given.
struct KeysWithAction final : KeySource {
    KeysWithAction(ScriptedKeys& keys_in, std::function<bool(const ScreenModel&)> when_in, int nth_in,
                   std::function<void()> action_in)
        : keys(keys_in), when(std::move(when_in)), nth(nth_in), action(std::move(action_in)) {}
    std::uint16_t next_key() override {
        if (when(screen_model()) && ++seen == nth) action();
        return keys.next_key();
    }
    ScriptedKeys& keys;
    std::function<bool(const ScreenModel&)> when;
    int nth;
    std::function<void()> action;
    int seen = 0;
};

// A port that passes everything to another one and runs an action at a
// chosen point: after the open, or before the write that carries byte
// number `after_bytes` on.
struct InterruptedPort final : PrinterPort {
    struct Sink final : StreamSink {
        Sink(InterruptedPort& p, std::unique_ptr<StreamSink> s) : port(p), inner(std::move(s)) {}
        Check write(const std::uint8_t* data, std::size_t n) override {
            if (!port.done && port.after_bytes >= 0 && sent + n > static_cast<std::size_t>(port.after_bytes)) {
                port.done = true;
                port.action();
            }
            sent += n;
            return inner->write(data, n);
        }
        Check close() override { return inner->close(); }
        InterruptedPort& port;
        std::unique_ptr<StreamSink> inner;
        std::size_t sent = 0;
    };
    std::uint8_t status() override { return inner->status(); }
    SinkResult open(const PrintRequest& request) override {
        SinkResult opened = inner->open(request);
        if (!opened) return opened;
        std::unique_ptr<StreamSink> sink = std::move(opened.value);
        if (after_bytes < 0 && !done) {
            done = true;
            action();
        }
        return std::make_unique<Sink>(*this, std::move(sink));
    }
    PrinterPort* inner = nullptr;
    long after_bytes = -1;  // negative: right after the open
    std::function<void()> action;
    bool done = false;
};

class CupsPrinting : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        cups_test_dir();
        if (!cups_port_of(0)) GTEST_SKIP() << "built without libcups";
        const int started = server.start(extra_conf());
        if (started == 77) GTEST_SKIP() << "no CUPS scheduler installed (cupsd, lpstat, socket backend)";
        ASSERT_EQ(started, 0) << "the private cupsd did not start";
        // The CUPS ports themselves, whatever device nodes this machine has.
        for (const int printer : printer_numbers()) use_printer(printer, *cups_port_of(printer));
    }
    void TearDown() override {
        ProgramTest::TearDown();
        server.stop();
    }
    virtual std::string extra_conf() const { return ""; }

    void add_queue(const std::string& name, const RawPrinter& printer) {
        ASSERT_TRUE(server.add_queue(name, printer)) << "lpadmin -p " << name;
    }
    void cups(const std::vector<std::string>& argv) {
        ASSERT_EQ(server.command(argv), 0) << argv[0] << " " << (argv.size() > 1 ? argv[1] : "");
    }
    // The destination's jobs, once the scheduler has finished with them.
    std::vector<CupsJob> jobs_of(const std::string& destination) const {
        std::vector<CupsJob> out;
        for (const CupsJob& j : server.finished_jobs()) {
            if (j.destination == destination) out.push_back(j);
        }
        return out;
    }

    PrivateCups server;
    RawPrinter alpha_printer;
    RawPrinter bravo_printer;
    RawPrinter charlie_printer;
};

// ---- Whole runs: the bytes a queue delivers are the disk file's -------------

struct RunCase {
    const char* name;
    const char* driver;  // fixtures' name
    int driver_item;
    bool clue;
    int pages;
};
// Names the case in test listings, rather than its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class CupsRun : public CupsPrinting, public ::testing::WithParamInterface<RunCase> {
protected:
    TempDir dir;
};

TEST_P(CupsRun, DefaultDestinationGetsOneRawJobWithTheDiskFileBytes) {
    const RunCase& c = GetParam();
    add_queue("alpha", alpha_printer);
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "bravo"});
    const std::string path = dir.path + "/notebook.bin";
    ASSERT_LT(path.size(), 63u);

    auto k = keys({{kb::ENTER}});
    if (c.clue) k = keys({k, pick_clue()});
    k = keys({k, set_pages(c.pages), setup_keys(ITEM_DISK_FILE, c.driver_item), choose(MENU_PRINT), file_name(path),
              setup_keys(ITEM_LPT1, c.driver_item), choose(MENU_PRINT)});
    const std::size_t after = k.size();
    EXPECT_EQ(run(k), 0);

    const std::string file = read_file(path);
    const std::string start = std::string(c.driver) == "epson" ? EPSON_START : HP_START;
    EXPECT_EQ(file, start + repeated(golden_page(c.driver, c.clue ? "clue" : "master_clue"), c.pages));
    ASSERT_TRUE(bravo_printer.wait_for_jobs(1)) << "bravo never printed";
    ASSERT_EQ(bravo_printer.jobs().size(), 1u);
    EXPECT_EQ(bravo_printer.jobs()[0], file);
    EXPECT_EQ(alpha_printer.bytes_received(), 0u);

    const std::vector<CupsJob> jobs = jobs_of("bravo");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, JOB_TITLE);
    EXPECT_EQ(jobs[0].format, CUPS_FORMAT_RAW);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED);
    EXPECT_TRUE(jobs_of("alpha").empty());

    EXPECT_TRUE(is_main_menu(screen_at(after)));
    EXPECT_EQ(bar_message(screen_at(after)), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, CupsRun,
                         ::testing::Values(RunCase{"epson_clue_2_pages", "epson", ITEM_EPSON, true, 2},
                                           RunCase{"epson_master_clue_1_page", "epson", ITEM_EPSON, false, 1},
                                           RunCase{"hp_master_clue_3_pages", "hp", ITEM_HP, false, 3},
                                           RunCase{"hp_clue_0_pages", "hp", ITEM_HP, true, 0}),
                         [](const ::testing::TestParamInfo<RunCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// ---- Which destination each port reaches ------------------------------------

TEST_F(CupsPrinting, UserDefaultIsPrinter1AndTheFirstOtherIsPrinter2) {
    add_queue("alpha", alpha_printer);
    add_queue("bravo", bravo_printer);
    add_queue("charlie", charlie_printer);
    cups({"lpadmin", "-d", "charlie"});
    // The user's choice wins over the server's.
    cups({"lpoptions", "-d", "bravo"});

    const auto k = keys({{kb::ENTER},
                         setup_keys(ITEM_LPT1),
                         choose(MENU_PRINT),
                         setup_keys(ITEM_LPT2),
                         set_pages(2),
                         choose(MENU_PRINT)});
    EXPECT_EQ(run(k), 0);
    EXPECT_EQ(bar_message(screen_at(k.size())), "");

    const std::string page = golden_page("hp", "master_clue");
    ASSERT_TRUE(bravo_printer.wait_for_jobs(1));
    ASSERT_TRUE(alpha_printer.wait_for_jobs(1));
    EXPECT_EQ(bravo_printer.jobs(), std::vector<std::string>{HP_START + page});
    EXPECT_EQ(alpha_printer.jobs(), std::vector<std::string>{HP_START + page + page});
    EXPECT_EQ(charlie_printer.bytes_received(), 0u);
}

TEST_F(CupsPrinting, ServerDefaultIsPrinter1WithoutAUserChoice) {
    add_queue("alpha", alpha_printer);
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "alpha"});
    EXPECT_EQ(printer_status(0, 99), 0x90);
    EXPECT_EQ(printer_status(1, 99), 0x90);

    const auto k = keys({{kb::ENTER}, setup_keys(ITEM_LPT2), choose(MENU_PRINT)});
    EXPECT_EQ(run(k), 0);
    ASSERT_TRUE(bravo_printer.wait_for_jobs(1));
    EXPECT_EQ(bravo_printer.jobs(), std::vector<std::string>{HP_START + golden_page("hp", "master_clue")});
    EXPECT_EQ(alpha_printer.bytes_received(), 0u);
}

// ---- Readiness --------------------------------------------------------------

struct HoldCase {
    const char* name;
    const char* hold;     // the CUPS command that stops the queue taking the job
    const char* release;  // and the one that lets it
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class CupsQueueHeld : public CupsPrinting, public ::testing::WithParamInterface<HoldCase> {};

// The dialogue asks again after each key: one key while the queue is still
// held brings the dialogue back, the next one after the release prints.
TEST_P(CupsQueueHeld, BusyDialogueUntilReleasedThenAKeyPrints) {
    const HoldCase& c = GetParam();
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "bravo"});
    cups({c.hold, "bravo"});
    EXPECT_EQ(printer_status(0, 99), 0x10);

    KeysWithAction source(script, shows_busy, 2, [&] { cups({c.release, "bravo"}); });
    use_keys(source);
    const auto to_dialogue = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), choose(MENU_PRINT)});
    const auto k = keys({to_dialogue, {kb::ENTER}, {kb::ENTER}});
    EXPECT_EQ(run(k), 0);

    EXPECT_TRUE(shows_busy(screen_at(to_dialogue.size())));
    EXPECT_TRUE(shows_busy(screen_at(to_dialogue.size() + 1)));
    EXPECT_EQ(source.seen, 2);
    EXPECT_TRUE(is_main_menu(screen_at(k.size())));
    EXPECT_EQ(bar_message(screen_at(k.size())), "");
    ASSERT_TRUE(bravo_printer.wait_for_jobs(1));
    EXPECT_EQ(bravo_printer.jobs(), std::vector<std::string>{HP_START + golden_page("hp", "master_clue")});
}

TEST_P(CupsQueueHeld, EscapeInTheBusyDialogueLeavesPrinterNotReady) {
    const HoldCase& c = GetParam();
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "bravo"});
    cups({c.hold, "bravo"});

    const auto to_dialogue = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), choose(MENU_PRINT)});
    const auto k = keys({to_dialogue, {kb::ESCAPE}});
    EXPECT_EQ(run(keys({k, choose(MENU_PAGES), {kb::ESCAPE}})), 0);

    EXPECT_TRUE(shows_busy(screen_at(to_dialogue.size())));
    EXPECT_EQ(bar_message(screen_at(k.size())), "Printer not ready");
    EXPECT_TRUE(server.jobs().empty());
    EXPECT_EQ(bravo_printer.bytes_received(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, CupsQueueHeld, ::testing::Values(HoldCase{"rejecting", "cupsreject", "cupsaccept"}),
                         [](const ::testing::TestParamInfo<HoldCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// A paused queue that still accepts jobs takes the job, as lp's would; the
// bar says that it waits, and the queue prints it once resumed.
TEST_F(CupsPrinting, PausedQueueTakesTheJobAndTheBarSaysItWaits) {
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "bravo"});
    cups({"cupsdisable", "bravo"});
    EXPECT_EQ(printer_status(0, 99), 0x90);

    const auto k = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), choose(MENU_PRINT)});
    EXPECT_EQ(run(k), 0);
    EXPECT_TRUE(is_main_menu(screen_at(k.size())));
    EXPECT_EQ(bar_message(screen_at(k.size())), "The job waits until bravo is resumed");
    const std::vector<CupsJob> waiting = server.jobs();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].state, IPP_JSTATE_PENDING);

    cups({"cupsenable", "bravo"});
    ASSERT_TRUE(bravo_printer.wait_for_jobs(1));
    EXPECT_EQ(bravo_printer.jobs(), std::vector<std::string>{HP_START + golden_page("hp", "master_clue")});
}

// No destination for the port, or no server: "Unable to detect printer".
struct AbsentCase {
    const char* name;
    int port_item;
};
void PrintTo(const AbsentCase& c, std::ostream* os) { *os << c.name << (c.port_item == ITEM_LPT1 ? " lpt1" : " lpt2"); }

class CupsNoDestination : public CupsPrinting, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(CupsNoDestination, UnableToDetectThenEscapeLeavesPrinterNotReady) {
    const AbsentCase& c = GetParam();
    const std::string how = c.name;
    if (how == "no_default") {
        add_queue("alpha", alpha_printer);  // a queue, but nobody chose a default
    } else if (how == "no_second_queue") {
        add_queue("alpha", alpha_printer);
        cups({"lpadmin", "-d", "alpha"});  // the only queue is printer 1's
    } else if (how == "default_removed") {
        add_queue("alpha", alpha_printer);
        add_queue("bravo", bravo_printer);
        cups({"lpoptions", "-d", "bravo"});
        cups({"lpadmin", "-x", "bravo"});
    } else if (how == "no_server") {
        server.stop();
    }
    const int printer = c.port_item == ITEM_LPT1 ? 0 : 1;
    EXPECT_EQ(printer_status(printer, 99), 0x00);

    const auto to_dialogue = keys({{kb::ENTER}, setup_keys(c.port_item), choose(MENU_PRINT)});
    const auto k = keys({to_dialogue, {kb::ESCAPE}});
    EXPECT_EQ(run(keys({k, choose(MENU_PAGES), {kb::ESCAPE}})), 0);

    EXPECT_TRUE(shows_not_detected(screen_at(to_dialogue.size())));
    EXPECT_EQ(bar_message(screen_at(k.size())), "Printer not ready");
    EXPECT_EQ(alpha_printer.bytes_received() + bravo_printer.bytes_received(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, CupsNoDestination,
                         ::testing::Values(AbsentCase{"no_queue", ITEM_LPT1}, AbsentCase{"no_default", ITEM_LPT1},
                                           AbsentCase{"default_removed", ITEM_LPT1},
                                           AbsentCase{"no_second_queue", ITEM_LPT2}, AbsentCase{"no_server", ITEM_LPT1},
                                           AbsentCase{"no_server", ITEM_LPT2}),
                         [](const ::testing::TestParamInfo<AbsentCase>& param_info) {
                             return std::string(param_info.param.name) +
                                    (param_info.param.port_item == ITEM_LPT1 ? "_lpt1" : "_lpt2");
                         });

// A printer "switched on" while the dialogue waits: a key goes straight on.
TEST_F(CupsPrinting, QueueAddedDuringUnableToDetectPrintsAfterAKey) {
    KeysWithAction source(script, shows_not_detected, 1, [&] {
        add_queue("alpha", alpha_printer);
        cups({"lpadmin", "-d", "alpha"});
    });
    use_keys(source);
    const auto to_dialogue = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), choose(MENU_PRINT)});
    const auto k = keys({to_dialogue, {kb::ENTER}});
    EXPECT_EQ(run(k), 0);
    EXPECT_TRUE(shows_not_detected(screen_at(to_dialogue.size())));
    EXPECT_EQ(bar_message(screen_at(k.size())), "");
    ASSERT_TRUE(alpha_printer.wait_for_jobs(1));
    EXPECT_EQ(alpha_printer.jobs(), std::vector<std::string>{HP_START + golden_page("hp", "master_clue")});
}

// A server that takes the connection and never answers must not freeze the
// dialogue: the status request gives up after a few seconds.
TEST_F(CupsPrinting, HungServerAnswersUnableToDetectWithoutHanging) {
    server.stop();
    const SilentSocket hung(server.socket_path());
    ASSERT_TRUE(hung.listening());
    for (const int printer : printer_numbers()) {
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(printer_status(printer, 99), 0x00) << "printer " << printer;
        EXPECT_TRUE(cups_port_of(printer)->open({}).value == nullptr);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_LT(seconds, 15.0) << "printer " << printer;
    }
}

// Ctrl+C while the readiness check waits on a server that never answers:
// the program ends at once with the break status, as the terminal's signal
// handler would have it end.
TEST_F(CupsPrinting, CtrlCWhileAServerNeverAnswersEndsTheProgramAtOnce) {
    server.stop();
    const SilentSocket hung(server.socket_path());
    ASSERT_TRUE(hung.listening());
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> signalled{0};
    // The program's own handlers, for a real signal from outside.
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &before), 0);
    // Not ignored, as a background job of a script would have it.
    std::signal(SIGINT, SIG_DFL);
    install_signal_handlers(SignalMode::command_line);
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        signalled = Clock::now().time_since_epoch().count();
        ::kill(::getpid(), SIGINT);
    });
    const auto k = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), choose(MENU_PRINT), choose(MENU_PAGES), {kb::ESCAPE}});
    const int status = run(k);
    const auto ended = Clock::now();
    sender.join();
    ::sigaction(SIGINT, &before, nullptr);
    pending_signal = 0;
    EXPECT_EQ(status, EXIT_BREAK);
    const double seconds =
        std::chrono::duration<double>(ended - Clock::time_point(Clock::duration(signalled.load()))).count();
    EXPECT_LT(seconds, 0.5) << "the program went on for " << seconds << " s after Ctrl+C";
}

// The command line's named destination on a server that takes the
// connection and never answers: "Unable to detect printer" within the
// query's bound, and a signal during the wait ends the program at once.
struct SilentServerRun {
    const char* name;
    int signal_after_ms;  // -1: none
    int status;
    const char* err;
    double within;  // seconds from the start, or from the signal
};
void PrintTo(const SilentServerRun& c, std::ostream* os) { *os << c.name; }

class CupsSilentServer : public CupsPrinting, public ::testing::WithParamInterface<SilentServerRun> {};

TEST_P(CupsSilentServer, NamedDestinationIsNotHeld) {
    const SilentServerRun& c = GetParam();
    server.stop();
    const SilentSocket hung(server.socket_path());
    ASSERT_TRUE(hung.listening());
    const ProgramRun run = run_casepad({"-P", "zulu", "-n", "1"}, {}, c.signal_after_ms);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    const double waited = run.seconds - (c.signal_after_ms < 0 ? 0 : c.signal_after_ms / 1000.0);
    EXPECT_LT(waited, c.within) << "ended " << run.seconds << " s after the start";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ways, CupsSilentServer,
                         ::testing::Values(
                             SilentServerRun{"no_answer", -1, 1, "casepad: zulu: Unable to detect printer\n", 5.0},
                             SilentServerRun{"ctrl_c_during_the_wait", 1000, EXIT_BREAK, "", 0.5}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });
// clang-format on

// ---- Failures while the job is sent -----------------------------------------

// The server goes away after the first page has left: the run stops with the
// output error, and the job, which never got its document, is cancelled as
// soon as the server is back rather than left waiting.
TEST_F(CupsPrinting, ServerStoppedMidRunGivesOutputErrorAndNoHalfJob) {
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "bravo"});
    InterruptedPort port;
    port.inner = cups_port_of(0);
    port.after_bytes = static_cast<long>(HP_START.size() + golden_page("hp", "master_clue").size());
    port.action = [&] { server.stop(); };
    use_printer(0, port);

    const auto k = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), set_pages(8), choose(MENU_PRINT)});
    EXPECT_EQ(run(keys({k, choose(MENU_PAGES), {kb::ESCAPE}})), 0);
    EXPECT_TRUE(port.done);
    EXPECT_TRUE(is_main_menu(screen_at(k.size())));
    EXPECT_EQ(bar_message(screen_at(k.size())), OUTPUT_ERROR);
    EXPECT_EQ(bravo_printer.bytes_received(), 0u);

    ASSERT_EQ(server.start("", false), 0);
    EXPECT_EQ(printer_status(0, 99), 0x90);
    const std::vector<CupsJob> jobs = jobs_of("bravo");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, JOB_TITLE);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED);
    EXPECT_EQ(bravo_printer.bytes_received(), 0u);
}

// The queue starts rejecting jobs between the readiness check and the job.
TEST_F(CupsPrinting, JobRefusedGivesOutputErrorAndNothingPrinted) {
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "bravo"});
    InterruptedPort port;
    port.inner = cups_port_of(0);
    port.action = [&] { cups({"cupsreject", "bravo"}); };
    use_printer(0, port);

    const auto k = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), set_pages(2), choose(MENU_PRINT)});
    EXPECT_EQ(run(keys({k, choose(MENU_PAGES), {kb::ESCAPE}})), 0);
    EXPECT_TRUE(port.done);
    EXPECT_EQ(bar_message(screen_at(k.size())), OUTPUT_ERROR);
    EXPECT_TRUE(server.jobs().empty());
    EXPECT_EQ(bravo_printer.bytes_received(), 0u);
}

// A scheduler that takes small requests only refuses the document part-way:
// the job it had created is cancelled, not printed with what arrived.
class CupsSmallRequests : public CupsPrinting {
protected:
    std::string extra_conf() const override { return "MaxRequestSize 6k"; }
};

TEST_F(CupsSmallRequests, DocumentRefusedWhileSentCancelsTheJob) {
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "bravo"});
    const auto k = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), set_pages(4), choose(MENU_PRINT)});
    EXPECT_EQ(run(keys({k, choose(MENU_PAGES), {kb::ESCAPE}})), 0);
    EXPECT_EQ(bar_message(screen_at(k.size())), OUTPUT_ERROR);
    const std::vector<CupsJob> jobs = jobs_of("bravo");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED);
    EXPECT_EQ(bravo_printer.bytes_received(), 0u);
}

// ---- The machine's own ports ------------------------------------------------

// Without a printer device node the parallel ports are the CUPS ones.
TEST_F(CupsPrinting, SystemPortsWithoutDeviceNodeReachCups) {
    for (const std::int16_t port : {PORT_LPT1, PORT_LPT2}) {
        for (const char* path : port_table[static_cast<std::size_t>(port)].route.device_paths) {
            std::error_code ignored;
            if (std::filesystem::exists(path, ignored)) GTEST_SKIP() << path << " exists on this machine";
        }
    }
    use_printer(0, system_printer_port(port_table[PORT_LPT1].route));
    use_printer(1, system_printer_port(port_table[PORT_LPT2].route));
    add_queue("alpha", alpha_printer);
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "bravo"});
    cups({"cupsreject", "alpha"});
    ASSERT_EQ(printer_status(0, 99), 0x90);
    ASSERT_EQ(printer_status(1, 99), 0x10);
    EXPECT_TRUE(printer_is_print_device(0));

    const auto k = keys({{kb::ENTER}, setup_keys(ITEM_LPT1, ITEM_EPSON), choose(MENU_PRINT)});
    EXPECT_EQ(run(k), 0);
    ASSERT_TRUE(bravo_printer.wait_for_jobs(1));
    EXPECT_EQ(bravo_printer.jobs(), std::vector<std::string>{EPSON_START + golden_page("epson", "master_clue")});
}

// ---- The command line's --printer NAME: any destination, as lp -d takes it --

class CupsCommandLine : public CupsPrinting {
protected:
    // Runs the command line in-process; its exit status, standard error in err.
    int command(std::vector<std::string> args, std::string& err) {
        args.insert(args.begin(), "casepad");
        const CommandRun run = run_command_kept(machine, args);
        err = run.err;
        return run.status;
    }
};

TEST_F(CupsCommandLine, NamedDestinationGetsTheJobNotTheDefault) {
    add_queue("alpha", alpha_printer);
    add_queue("bravo", bravo_printer);
    add_queue("charlie", charlie_printer);
    cups({"lpadmin", "-d", "bravo"});
    std::string err;
    EXPECT_EQ(command({"--printer", "charlie", "-n", "2", "-d", "epson", "-g", "clue"}, err), 0);
    EXPECT_EQ(err, "");
    ASSERT_TRUE(charlie_printer.wait_for_jobs(1)) << "charlie never printed";
    EXPECT_EQ(charlie_printer.jobs(),
              std::vector<std::string>{EPSON_START + repeated(golden_page("epson", "clue"), 2)});
    EXPECT_EQ(alpha_printer.bytes_received() + bravo_printer.bytes_received(), 0u);
    const std::vector<CupsJob> jobs = jobs_of("charlie");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, JOB_TITLE);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED);
}

TEST_F(CupsCommandLine, DestinationThatIsNotThereIsUnableToDetect) {
    add_queue("alpha", alpha_printer);
    std::string err;
    EXPECT_EQ(command({"--printer", "zulu"}, err), 1);
    EXPECT_EQ(err,
              "casepad: zulu: no CUPS destination is named zulu (for a network printer CUPS has not added: lpadmin "
              "-p zulu -E -v ipp://ADDRESS/ipp/print -m everywhere)\n");
    EXPECT_TRUE(server.jobs().empty());
}

// A paused queue that still accepts jobs keeps the job until it is resumed,
// as lp's; one that rejects jobs gets none, and the line says so.
struct QueueStateCase {
    const char* name;
    std::vector<std::vector<std::string>> commands;  // what is done to bravo first
    int status;
    const char* err;
    bool queued;  // the job waits in the queue
};
void PrintTo(const QueueStateCase& c, std::ostream* os) { *os << c.name; }

class CupsCommandLineQueueState : public CupsCommandLine, public ::testing::WithParamInterface<QueueStateCase> {};

TEST_P(CupsCommandLineQueueState, PausedQueueTakesTheJobARejectingOneDoesNot) {
    const QueueStateCase& c = GetParam();
    add_queue("alpha", alpha_printer);
    add_queue("bravo", bravo_printer);
    for (const std::vector<std::string>& argv : c.commands) cups(argv);
    std::string err;
    EXPECT_EQ(command({"-P", "bravo", "-n", "3"}, err), c.status);
    EXPECT_EQ(err, c.err);
    if (!c.queued) {
        EXPECT_TRUE(server.jobs().empty());
        return;
    }
    const std::vector<CupsJob> waiting = server.jobs();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].state, IPP_JSTATE_PENDING);
    EXPECT_EQ(bravo_printer.bytes_received(), 0u);
    // Resumed, the queue prints the whole job.
    cups({"cupsenable", "bravo"});
    ASSERT_TRUE(bravo_printer.wait_for_jobs(1));
    EXPECT_EQ(bravo_printer.jobs(), std::vector<std::string>{HP_START + repeated(golden_page("hp", "master_clue"), 3)});
}

INSTANTIATE_TEST_SUITE_P(
    States, CupsCommandLineQueueState,
    ::testing::Values(
        QueueStateCase{
            "paused", {{"cupsdisable", "bravo"}}, 0, "casepad: bravo: the job waits until bravo is resumed\n", true},
        QueueStateCase{
            "rejecting", {{"cupsreject", "bravo"}}, 1, "casepad: bravo: bravo is not accepting jobs\n", false},
        QueueStateCase{"paused_and_rejecting",
                       {{"cupsdisable", "bravo"}, {"cupsreject", "bravo"}},
                       1,
                       "casepad: bravo: bravo is not accepting jobs\n",
                       false}),
    [](const ::testing::TestParamInfo<QueueStateCase>& param_info) { return std::string(param_info.param.name); });

// A job the server refuses part-way is cancelled: no page was printed.
class CupsCommandLineSmallRequests : public CupsCommandLine {
protected:
    std::string extra_conf() const override { return "MaxRequestSize 6k"; }
};

TEST_F(CupsCommandLineSmallRequests, RefusedJobCountsNoPageWritten) {
    add_queue("bravo", bravo_printer);
    std::string err;
    EXPECT_EQ(command({"-P", "bravo", "-n", "4"}, err), 1);
    // The server's refusal, or (when the write met the closed connection
    // before its answer could be read) that it broke the job off.
    EXPECT_TRUE(err == "casepad: bravo: output error: Request Entity Too Large; 0 of 4 pages written\n" ||
                err == "casepad: bravo: output error: the CUPS server broke off the job; 0 of 4 pages written\n")
        << err;
    const std::vector<CupsJob> jobs = jobs_of("bravo");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_CANCELED);
    EXPECT_EQ(bravo_printer.bytes_received(), 0u);
}

// ---- The user's saved options, as lp applies them ----------------------------

// lpoptions lines for bravo (a raw queue), the system's and the user's, and
// the environment: a job of ours and one of lp's for the same destination
// carry the same saved options, less those that would change the notebook's
// size (which ours leaves out).
struct SavedOptionsCase {
    const char* name;
    const char* system_lines;           // CUPS_SERVERROOT/lpoptions
    const char* user_lines;             // ~/.cups/lpoptions
    std::vector<std::string> env;       // LPDEST=..., PRINTER=...
    const char* destination;            // casepad -P and lp -d; empty: the default (lpt1, lp alone)
    std::vector<const char*> alike;     // job attributes both jobs have, alike
    std::vector<const char*> not_ours;  // saved ones that lp's job has and ours has not
};
void PrintTo(const SavedOptionsCase& c, std::ostream* os) { *os << c.name; }

class CupsSavedOptions : public CupsCommandLine, public ::testing::WithParamInterface<SavedOptionsCase> {
protected:
    void TearDown() override {
        for (const std::string& setting : GetParam().env) ::unsetenv(setting.substr(0, setting.find('=')).c_str());
        std::filesystem::remove(user_file());
        std::filesystem::remove(system_file());
        CupsCommandLine::TearDown();
    }
    static std::string user_file() { return std::string(std::getenv("HOME")) + "/.cups/lpoptions"; }
    static std::string system_file() { return std::string(std::getenv("CUPS_SERVERROOT")) + "/lpoptions"; }
    static void write(const std::string& path, const char* lines) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        std::fputs(lines, f);
        std::fclose(f);
    }
    // The newest job's id.
    int last_job() const {
        int id = 0;
        for (const CupsJob& j : server.jobs()) id = std::max(id, j.id);
        return id;
    }
};

TEST_P(CupsSavedOptions, JobCarriesWhatLpsJobCarries) {
    const SavedOptionsCase& c = GetParam();
    add_queue("alpha", alpha_printer);
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "alpha"});
    write(system_file(), c.system_lines);
    write(user_file(), c.user_lines);
    for (const std::string& setting : c.env) ::putenv(const_cast<char*>(setting.c_str()));
    if (HasFatalFailure()) return;

    const std::string where = *c.destination != '\0' ? c.destination : "lpt1";
    std::string err;
    ASSERT_EQ(command({"-P", where, "-n", "1"}, err), 0) << err;
    const int ours = last_job();
    const std::string document = server.dir() + "/lp_document.txt";
    {
        std::FILE* f = std::fopen(document.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("x\n", f);
        std::fclose(f);
    }
    std::vector<std::string> lp{"lp"};
    if (*c.destination != '\0') lp.insert(lp.end(), {"-d", c.destination});
    lp.push_back(document);
    cups(lp);
    const int theirs = last_job();
    ASSERT_GT(theirs, ours);
    ASSERT_TRUE(bravo_printer.wait_for_jobs(2));
    EXPECT_EQ(alpha_printer.bytes_received(), 0u);

    for (const char* attribute : c.alike) {
        const std::string value = server.job_attribute(theirs, attribute);
        EXPECT_FALSE(value.empty()) << "lp sent no " << attribute;
        EXPECT_EQ(server.job_attribute(ours, attribute), value) << attribute;
    }
    for (const char* attribute : c.not_ours) {
        EXPECT_FALSE(server.job_attribute(theirs, attribute).empty()) << "lp sent no " << attribute;
        EXPECT_EQ(server.job_attribute(ours, attribute), "") << attribute;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CupsSavedOptions,
    ::testing::Values(
        SavedOptionsCase{"the_queues",
                         "",
                         "Dest bravo copies=2 sides=two-sided-long-edge media=na_legal_8.5x14in output-bin=face-up "
                         "print-quality=5\n",
                         {},
                         "bravo",
                         {"copies", "sides", "media", "output-bin", "print-quality"},
                         {}},
        // An instance has its own lines, not its queue's.
        SavedOptionsCase{"an_instances_own",
                         "",
                         "Dest bravo copies=2 output-bin=face-down\n"
                         "Dest bravo/draft print-quality=3 copies=3\n",
                         {},
                         "bravo/draft",
                         {"copies", "print-quality"},
                         {}},
        SavedOptionsCase{"the_users_over_the_systems",
                         "Dest bravo copies=2 output-bin=face-down\n",
                         "Dest bravo copies=3\n",
                         {},
                         "bravo",
                         {"copies", "output-bin"},
                         {}},
        SavedOptionsCase{"default_instance",
                         "",
                         "Dest bravo copies=2\nDefault bravo/draft copies=4 sides=one-sided\n",
                         {},
                         "",
                         {"copies", "sides"},
                         {}},
        SavedOptionsCase{
            "lpdest_instance", "", "Dest bravo/draft copies=5\n", {"LPDEST=bravo/draft"}, "", {"copies"}, {}},
        SavedOptionsCase{"printer_variable", "Dest bravo copies=2\n", "", {"PRINTER=bravo"}, "", {"copies"}, {}},
        // The notebook prints at its true size whatever was saved.
        SavedOptionsCase{"size_options_left_out",
                         "",
                         "Dest bravo copies=2 number-up=2 fit-to-page=true scaling=50 orientation-requested=4\n",
                         {},
                         "bravo",
                         {"copies"},
                         {"number-up", "fit-to-page", "scaling", "orientation-requested"}}),
    [](const ::testing::TestParamInfo<SavedOptionsCase>& param_info) { return std::string(param_info.param.name); });

// An instance's own casepad-format: its jobs take that form, its queue's
// keep theirs.
TEST_F(CupsCommandLine, InstancesFormIsItsOwn) {
    if (!pdf_output_available()) GTEST_SKIP() << "no PDF output in this build or on this machine";
    add_queue("bravo", bravo_printer);
    const std::string home = std::getenv("HOME");
    std::filesystem::create_directories(home + "/.cups");
    std::ofstream(home + "/.cups/lpoptions") << "Dest bravo/pdf casepad-format=pdf\n";
    std::string err;
    EXPECT_EQ(command({"-P", "bravo/pdf", "-n", "1"}, err), 0) << err;
    EXPECT_EQ(command({"-P", "bravo", "-n", "1"}, err), 0) << err;
    std::filesystem::remove(home + "/.cups/lpoptions");
    ASSERT_TRUE(bravo_printer.wait_for_jobs(2));
    const std::vector<CupsJob> jobs = jobs_of("bravo");
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].format, "application/pdf");
    EXPECT_EQ(jobs[1].format, "application/vnd.cups-raw");
    EXPECT_EQ(bravo_printer.jobs()[0].compare(0, 5, "%PDF-"), 0);
    EXPECT_EQ(bravo_printer.jobs()[1], HP_START + golden_page("hp", "master_clue"));
}

// LPDEST that names no destination is named in the refusal.
TEST_F(CupsCommandLine, LpdestThatNamesNothingIsNamed) {
    add_queue("alpha", alpha_printer);
    cups({"lpadmin", "-d", "alpha"});
    ::setenv("LPDEST", "nosuch", 1);
    std::string err;
    const int status = command({"-P", "lpt1"}, err);
    ::unsetenv("LPDEST");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err,
              "casepad: lpt1: LPDEST names nosuch, which is no CUPS destination (for a network printer CUPS has not "
              "added: lpadmin -p nosuch -E -v ipp://ADDRESS/ipp/print -m everywhere)\n");
    EXPECT_TRUE(server.jobs().empty());
}

// A raw queue prints the driver's bytes with their own paper command: a
// --paper would be dropped, so it is refused before any job.
TEST_F(CupsCommandLine, PaperForARawQueueIsRefusedBeforeAnyJob) {
    add_queue("bravo", bravo_printer);
    std::string err;
    EXPECT_EQ(command({"-P", "bravo", "--paper", "a4"}, err), 1);
    EXPECT_EQ(err,
              "casepad: bravo: cannot open: --paper is for a PDF, and bravo takes the driver's bytes as they are\n");
    EXPECT_TRUE(server.jobs().empty());
}

// ---- One look-up a job ------------------------------------------------------

// The scheduler logs each request's operation at LogLevel debug.
class CupsOneLookUp : public CupsCommandLine {
protected:
    std::string extra_conf() const override { return "LogLevel debug"; }
    // The Get-Printer-Attributes requests the scheduler has had so far.
    std::vector<std::string> printer_questions() const {
        std::ifstream log(server.dir() + "/log/error_log");
        std::vector<std::string> out;
        for (std::string line; std::getline(log, line);) {
            if (line.find("] Get-Printer-Attributes ") != std::string::npos) out.push_back(line);
        }
        return out;
    }
    // Those since the first `before`, for the failure's message.
    static std::string since(const std::vector<std::string>& now, std::size_t before) {
        std::string out;
        for (std::size_t i = before; i < now.size(); ++i) out += now[i] + "\n";
        return out;
    }
};

// The job is created by the program's own request, which asks nothing
// again: one question a job, from the command line and from the menus.
TEST_F(CupsOneLookUp, AJobAsksForTheDestinationsAttributesOnce) {
    add_queue("bravo", bravo_printer);
    cups({"lpadmin", "-d", "bravo"});
    std::string err;
    std::size_t before = printer_questions().size();
    ASSERT_EQ(command({"-P", "bravo", "-n", "2"}, err), 0) << err;
    std::vector<std::string> asked = printer_questions();
    EXPECT_EQ(asked.size() - before, 1u) << "on the command line:\n" << since(asked, before);

    before = asked.size();
    const auto k = keys({{kb::ENTER}, setup_keys(ITEM_LPT1), choose(MENU_PRINT)});
    EXPECT_EQ(run(k), 0);
    asked = printer_questions();
    EXPECT_EQ(asked.size() - before, 1u) << "in the menus:\n" << since(asked, before);
    ASSERT_TRUE(bravo_printer.wait_for_jobs(2));
}

}  // namespace
}  // namespace casepad::test
