// Reading a folder of 1,000 notebook files into the list of games, as the
// program does once after its title screen; and the parse of one file alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/notebook.h"
#include "support/fakes.h"

namespace casepad {
namespace {

constexpr int FILES = 1000;

// A notebook like a player's: a comment, a name, Master Clue's sizes of lists.
std::string notebook(int n) {
    std::string text = "# House game " + std::to_string(n) + "\nHouse Game " + std::to_string(n) + "\n";
    const char* headings[] = {"[Suspects]", "[Rooms]", "[Weapons]"};
    const int sizes[] = {10, 12, 8};
    for (int list = 0; list < 3; ++list) {
        text += std::string("\n") + headings[list] + "\n";
        for (int i = 0; i < sizes[list]; ++i) text += "Name " + std::to_string(list) + "-" + std::to_string(i) + "\n";
    }
    return text;
}

struct Folder {
    Folder() {
        path = std::filesystem::temp_directory_path() / ("casepad_notebooks_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        for (int i = 0; i < FILES; ++i) {
            std::ofstream(path / ("game" + std::to_string(i) + ".notebook"), std::ios::binary) << notebook(i);
        }
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

void BM_ReadAFolderOf1000Notebooks(benchmark::State& state) {
    const Folder folder;
    for (auto _ : state) {
        test::reset_program_state();
        use_notebook_folders({folder.path.string()});
        benchmark::DoNotOptimize(find_notebooks().size());
        if (games().size() != FILES + 2) state.SkipWithError("not every notebook was read");
    }
    state.SetItemsProcessed(state.iterations() * FILES);
    test::reset_program_state();
}
BENCHMARK(BM_ReadAFolderOf1000Notebooks)->Unit(benchmark::kMillisecond);

void BM_ParseOneNotebook(benchmark::State& state) {
    const std::string text = notebook(1);
    for (auto _ : state) benchmark::DoNotOptimize(parse_notebook(text).game.has_value());
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_ParseOneNotebook)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace casepad
