// Master Clue pages written through the report stream onto /dev/null, for
// each driver, beside one plain write() of the same page bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "devices/devices.h"
#include "platform/stream_sinks.h"
#include "report/report.h"
#include "shell/notebook.h"
#include "support/memory_sink.h"

namespace casepad {
namespace {

// A run's state at its first page.  The Screen's page end is a key prompt,
// not bytes, so its pages are written without one.
ReportState start_run(std::int16_t driver) {
    init_drivers();
    current_driver = &driver_table[static_cast<std::size_t>(driver)];
    ReportState report;
    compute_page_geometry(*current_driver, report, port_table[PORT_SCREEN].pitch, paper_sizes[0]);
    report.page_number = driver == DRIVER_SCREEN ? 0 : 1;
    return report;
}

// One page's bytes, page end included.
std::string page_bytes(std::int16_t driver) {
    std::string bytes;
    ReportState report = start_run(driver);
    ReportStream* const stream = stream_open(std::make_unique<test::MemorySink>(bytes));
    print_notebook_page(stream, report, Settings{});
    stream_close(stream);
    return bytes;
}

void BM_PageThroughStream(benchmark::State& state) {
    const auto driver = static_cast<std::int16_t>(state.range(0));
    const std::size_t size = page_bytes(driver).size();
    ReportState report = start_run(driver);
    ReportStream* const stream = stream_open_file("/dev/null").value;
    if (stream == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    const Settings settings;  // Master Clue
    for (auto _ : state) {
        print_notebook_page(stream, report, settings);
        stream_flush(stream);
    }
    stream_close(stream);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
    state.SetLabel(driver_names[static_cast<std::size_t>(driver) + 1]);
}

void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
    const auto driver = static_cast<std::int16_t>(state.range(0));
    const std::string bytes = page_bytes(driver);
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    state.SetLabel(driver_names[static_cast<std::size_t>(driver) + 1]);
}

BENCHMARK(BM_PageThroughStream)->DenseRange(DRIVER_SCREEN, DRIVER_PLAIN);
BENCHMARK(BM_PlainWriteOfTheSameBytes)->DenseRange(DRIVER_SCREEN, DRIVER_PLAIN);

}  // namespace
}  // namespace casepad
