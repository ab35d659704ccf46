// A whole print run of 9,999 Master Clue pages to a disk file through the
// program's own print run, beside writing the same bytes in 64 KiB blocks.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "shell/notebook.h"
#include "support/fakes.h"

namespace casepad {
namespace {

constexpr std::int16_t PAGES = 9999;

std::string scratch_file(const char* what) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/casepad_bench_" + what + "_" + std::to_string(::getpid());
}

void BM_WholeRunToDiskFile(benchmark::State& state) {
    const std::string name = scratch_file("run");
    // Types the file name and Enter when the file-name field asks.
    test::ScriptedKeys typer;
    typer.keys = test::keys({test::typed(name), {kb::ENTER}});
    typer.keep_screens = false;
    test::FakePrinter no_printer;
    install_machine(test::fake_machine(typer, no_printer, no_printer));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // A new file each time, as the copy below writes: emptying the last
        // run's file is not part of a run.
        state.PauseTiming();
        ::unlink(name.c_str());
        typer.next = 0;
        state.ResumeTiming();
        test::reset_program_state();
        init_drivers();
        Settings settings;
        settings.current_port = PORT_DISK_FILE;
        settings.page_count = PAGES;
        print_notebooks(settings);
        state.PauseTiming();
        bytes = static_cast<std::int64_t>(std::filesystem::file_size(name));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["file_bytes"] = static_cast<double>(bytes);
    install_machine({});
    ::unlink(name.c_str());
}
BENCHMARK(BM_WholeRunToDiskFile)->Unit(benchmark::kMillisecond);

void BM_BlockCopyOfTheSameBytes(benchmark::State& state) {
    const std::string path = scratch_file("copy");
    // A Master Clue Plain page is 3,420 bytes with its fill; the same total.
    const std::vector<char> block(64 * 1024, 'x');
    const std::size_t total = static_cast<std::size_t>(PAGES) * 3420;
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(path.c_str());
        state.ResumeTiming();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        for (std::size_t left = total; left > 0;) {
            const std::size_t n = std::min(left, block.size());
            if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) state.SkipWithError("write failed");
            left -= n;
        }
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total) * state.iterations());
    ::unlink(path.c_str());
}
BENCHMARK(BM_BlockCopyOfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace casepad
