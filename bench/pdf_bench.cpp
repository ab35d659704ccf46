// The PDF rendition: whole print runs of 1 and 9,999 Master Clue pages to a
// .pdf disk file, per driver, beside the same runs to a file of the driver's
// own bytes; time, file bytes and bytes per page, and the peak memory of a
// run in a process of its own.  (The Screen driver waits for a key after
// every page, so it is left out.)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "devices/devices.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "pdf/pdf_output.h"
#include "shell/notebook.h"
#include "shell/notebook_form.h"
#include "support/fakes.h"

namespace casepad {
namespace {

// The machine of a run to the disk file `name`: keys that type the name and
// Enter whenever the file-name field asks.
struct FileRun {
    explicit FileRun(std::string file) : name(std::move(file)) {
        typer.keys = test::keys({test::typed(name), {kb::ENTER}});
        typer.keep_screens = false;
        install_machine(test::fake_machine(typer, no_printer, no_printer));
    }
    ~FileRun() {
        install_machine({});
        ::unlink(name.c_str());
    }
    FileRun(const FileRun&) = delete;
    FileRun& operator=(const FileRun&) = delete;

    std::string name;
    test::ScriptedKeys typer;
    test::FakePrinter no_printer;
};

std::string scratch_file(const char* what) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/casepad_bench_" + what + "_" + std::to_string(::getpid());
}

// The run's settings.
Settings print_run(FileRun& run, std::int16_t driver, std::int16_t pages, std::int16_t fillable_players = -1,
                   std::int16_t game = NOTEBOOK_MASTER_CLUE) {
    test::reset_program_state();
    Settings settings;
    settings.notebook_type = game;
    if (fillable_players >= 0) {
        settings.player_count = fillable_players;
        settings.report_form = notebook_form(current_game(settings), settings.player_count);
        settings.report_form_marks = notebook_form_marks();
    }
    run.typer.next = 0;
    init_drivers();
    settings.current_port = PORT_DISK_FILE;
    settings.port_driver_map[PORT_DISK_FILE] = driver;
    current_driver = &driver_table[static_cast<std::size_t>(driver)];
    settings.page_count = pages;
    print_notebooks(settings);
    return settings;
}

// False, with the benchmark skipped, where no PDF can be made.
bool pdf_or_skip(benchmark::State& state) {
    if (pdf_output_available()) return true;
    state.SkipWithError("PDF output unavailable");
    return false;
}

// The time a page, from the pages of one iteration.
benchmark::Counter time_per_page(std::int16_t pages) {
    return benchmark::Counter(static_cast<double>(pages),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The args of a fillable run: players (0: the one box a name), pages, game.
struct FormArgs {
    std::int16_t players;
    std::int16_t pages;
    std::int16_t game;
};

FormArgs form_args(const benchmark::State& state) {
    return {static_cast<std::int16_t>(state.range(0)), static_cast<std::int16_t>(state.range(1)),
            static_cast<std::int16_t>(state.range(2))};
}

std::string players_label(std::int16_t players) {
    return players > 0 ? std::to_string(players) + " players" : "one box a name";
}

// args: driver, pages, 1 for a PDF
void BM_Run(benchmark::State& state) {
    const auto driver = static_cast<std::int16_t>(state.range(0));
    const auto pages = static_cast<std::int16_t>(state.range(1));
    const bool pdf = state.range(2) != 0;
    if (pdf && !pdf_or_skip(state)) return;
    FileRun run(scratch_file("pdf") + (pdf ? ".pdf" : ".prn"));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(run.name.c_str());
        state.ResumeTiming();
        print_run(run, driver, pages);
        state.PauseTiming();
        bytes = static_cast<std::int64_t>(std::filesystem::file_size(run.name));
        state.ResumeTiming();
    }
    state.SetLabel(std::string(driver_names[static_cast<std::size_t>(driver) + 1]) + (pdf ? ", PDF" : ", raw"));
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
    state.counters["time_per_page"] = time_per_page(pages);
}
BENCHMARK(BM_Run)
    ->ArgsProduct({{DRIVER_EPSON, DRIVER_HP_LASERJET, DRIVER_PLAIN}, {1, 9999}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Fillable PDFs (--fillable), HP Laserjet: args players (0: the one box a
// name), pages, game (NOTEBOOK_CLUE, NOTEBOOK_MASTER_CLUE).
void BM_Fillable(benchmark::State& state) {
    const auto [players, pages, game] = form_args(state);
    if (!pdf_or_skip(state)) return;
    FileRun run(scratch_file("form") + ".pdf");
    std::int64_t bytes = 0;
    std::size_t fields = 0;
    Settings settings;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(run.name.c_str());
        state.ResumeTiming();
        settings = print_run(run, DRIVER_HP_LASERJET, pages, players, game);
        state.PauseTiming();
        bytes = static_cast<std::int64_t>(std::filesystem::file_size(run.name));
        fields = settings.report_form.size();
        state.ResumeTiming();
    }
    state.SetLabel(current_game_name(settings) + ", HP Laserjet, fillable, " + players_label(players));
    state.counters["fields_per_page"] = static_cast<double>(fields);
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
    state.counters["time_per_page"] = time_per_page(pages);
}
BENCHMARK(BM_Fillable)
    ->ArgsProduct({{0, 6}, {1, 100}, {NOTEBOOK_MASTER_CLUE}})
    ->ArgsProduct({{0, 6}, {100}, {NOTEBOOK_CLUE}})
    ->Unit(benchmark::kMillisecond);

// The hand form (--fillable): args players (0: the one box a name), pages
// (notebook pages: two form pages each), game.
void BM_FillableHand(benchmark::State& state) {
    const auto [players, pages, game] = form_args(state);
    if (!pdf_or_skip(state)) return;
    FileRun run(scratch_file("hand") + ".pdf");
    std::int64_t bytes = 0;
    Settings settings;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(run.name.c_str());
        test::reset_program_state();
        settings = Settings{};
        settings.notebook_type = game;
        settings.player_count = players;
        settings.report_hand = notebook_hand_form(current_game(settings), players);
        settings.report_form_marks = notebook_form_marks();
        state.ResumeTiming();
        run.typer.next = 0;
        init_drivers();
        settings.current_port = PORT_DISK_FILE;
        settings.page_count = pages;
        print_notebooks(settings);
        state.PauseTiming();
        bytes = static_cast<std::int64_t>(std::filesystem::file_size(run.name));
        state.ResumeTiming();
    }
    state.SetLabel(current_game_name(settings) + ", hand form, " + players_label(players));
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["bytes_per_form_page"] = static_cast<double>(bytes) / (2.0 * pages);
    state.counters["time_per_page"] = time_per_page(pages);
}
BENCHMARK(BM_FillableHand)
    ->ArgsProduct({{0, 6}, {1, 100}, {NOTEBOOK_MASTER_CLUE}})
    ->ArgsProduct({{2, 6}, {100}, {NOTEBOOK_CLUE}})
    ->Unit(benchmark::kMillisecond);

// Peak resident memory of one run, in a fresh process: this program run
// again with CHILD_PAGES set, which then does the one run alone (below).
constexpr const char* CHILD_PAGES = "CASEPAD_BENCH_CHILD_PAGES";

void BM_PeakMemory(benchmark::State& state) {
    if (!pdf_or_skip(state)) return;
    long peak_kb = 0;
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv(CHILD_PAGES, std::to_string(state.range(0)).c_str(), 1);
            if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(127);
            ::execl("/proc/self/exe", "pdf_bench", "--benchmark_filter=ChildRun", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child run failed");
        peak_kb = usage.ru_maxrss;
    }
    state.SetLabel("HP Laserjet, PDF, a process of its own");
    state.counters["peak_rss_kb"] = static_cast<double>(peak_kb);
}
BENCHMARK(BM_PeakMemory)->Arg(1)->Arg(9999)->Iterations(1)->Unit(benchmark::kMillisecond);

void child_run(benchmark::State& state) {
    const auto pages = static_cast<std::int16_t>(std::atoi(std::getenv(CHILD_PAGES)));
    FileRun run(scratch_file("rss") + ".pdf");
    for (auto _ : state) print_run(run, DRIVER_HP_LASERJET, pages);
}
// Only in the child.
const bool child_registered = std::getenv(CHILD_PAGES) != nullptr &&
                              benchmark::RegisterBenchmark("ChildRun", child_run)->Iterations(1) != nullptr;

}  // namespace
}  // namespace casepad
