#include "support/harness.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/heap.h"
#include "platform/program_exit.h"
#include "platform/report_stream.h"
#include "shell/notebook.h"

namespace casepad::test {

namespace {

[[noreturn]] void throw_exit(int status) { throw ProgramExit{status}; }

constexpr unsigned MAX_EXTRA_ESCAPES = 200;

struct FakeSink final : StreamSink {
    explicit FakeSink(FakePrinter& p) : printer(p) {}
    bool write(const std::uint8_t* data, std::size_t n) override {
        ++printer.writes;
        for (std::size_t i = 0; i < n; ++i) {
            if (printer.fail_after_bytes >= 0 &&
                printer.received.size() >= static_cast<std::size_t>(printer.fail_after_bytes)) {
                return false;
            }
            printer.received.push_back(static_cast<char>(data[i]));
        }
        return true;
    }
    bool close() override {
        ++printer.closes;
        return true;
    }
    FakePrinter& printer;
};

}  // namespace

std::uint16_t ScriptedKeys::next_key() {
    screens.push_back(screen_model());
    if (next < keys.size()) return keys[next++];
    if (++extra_escapes > MAX_EXTRA_ESCAPES) throw ScriptOverrun{};
    return kb::ESCAPE;
}

std::vector<std::uint16_t> typed(std::string_view text) {
    std::vector<std::uint16_t> out;
    for (const char c : text) out.push_back(kb::for_char(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::uint16_t> keys(std::initializer_list<std::vector<std::uint16_t>> parts) {
    std::vector<std::uint16_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::uint8_t FakePrinter::status() {
    const std::size_t i = std::min(status_queries, statuses.size() - 1);
    ++status_queries;
    return statuses[i];
}

std::unique_ptr<StreamSink> FakePrinter::open() {
    if (refuse_open) return nullptr;
    ++opens;
    return std::make_unique<FakeSink>(*this);
}

void ProgramTest::SetUp() {
    reset_program_state();
    set_key_source(&script);
    set_exit_handler(throw_exit);
    set_printer_port(0, &printer1);
    set_printer_port(1, &printer2);
}

void ProgramTest::TearDown() {
    heap_fail_after(-1);  // a test that made memory run out leaves none short
    reset_program_state();
    set_key_source(nullptr);
    set_exit_handler(nullptr);
    set_printer_port(0, nullptr);
    set_printer_port(1, nullptr);
}

int ProgramTest::run(std::vector<std::uint16_t> keys_to_press) {
    script.keys = std::move(keys_to_press);
    script.next = 0;
    try {
        return casepad_main();
    } catch (const ProgramExit& e) {
        return e.status;
    }
}

const ScreenModel& ProgramTest::screen_at(std::size_t i) const {
    if (i >= script.screens.size()) {
        ADD_FAILURE() << "no key request number " << i << " (" << script.screens.size() << " made)";
        return screen_model();
    }
    return script.screens[i];
}

std::string row_text(const ScreenModel& screen, int row, int col, int length) {
    std::string out;
    for (int c = col; c < col + length && c < SCREEN_COLS; ++c) {
        out.push_back(static_cast<char>(screen.cells[static_cast<std::size_t>(row * SCREEN_COLS + c)].ch));
    }
    return out;
}

std::string row_text(int row, int col, int length) { return row_text(screen_model(), row, col, length); }

std::uint8_t attr_at(const ScreenModel& screen, int row, int col) {
    return screen.cells[static_cast<std::size_t>(row * SCREEN_COLS + col)].attr;
}

std::uint8_t attr_at(int row, int col) { return attr_at(screen_model(), row, col); }

void fill_screen_pattern() {
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            cell_at(r, c) = Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                                 static_cast<std::uint8_t>(1 + (r + c) % 120)};
        }
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ScreenModel blank_screen() { return ScreenModel{}; }

void put_text(ScreenModel& screen, int row, int col, std::string_view text, std::uint8_t attr) {
    for (const char c : text) {
        if (row < 0 || row >= SCREEN_ROWS || col < 0 || col >= SCREEN_COLS) return;
        screen.cells[static_cast<std::size_t>(row * SCREEN_COLS + col)] =
            Cell{static_cast<std::uint8_t>(c), attr};
        ++col;
    }
}

void put_attr(ScreenModel& screen, int row, int col, int count, std::uint8_t attr) {
    for (int i = 0; i < count && col + i < SCREEN_COLS; ++i) {
        screen.cells[static_cast<std::size_t>(row * SCREEN_COLS + col + i)].attr = attr;
    }
}

std::string screen_differences(const ScreenModel& actual, const ScreenModel& expected) {
    std::ostringstream out;
    int differing = 0;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const Cell& a = actual.cells[static_cast<std::size_t>(r * SCREEN_COLS + c)];
            const Cell& e = expected.cells[static_cast<std::size_t>(r * SCREEN_COLS + c)];
            if (a.ch == e.ch && a.attr == e.attr) continue;
            if (++differing <= 12) {
                out << "cell " << r << "," << c << ": char " << int{a.ch} << " attr " << int{a.attr}
                    << ", expected char " << int{e.ch} << " attr " << int{e.attr} << "\n";
            }
        }
    }
    if (differing > 12) out << "... " << differing << " cells differ in all\n";
    if (actual.cursor_row != expected.cursor_row || actual.cursor_col != expected.cursor_col) {
        out << "cursor " << int{actual.cursor_row} << "," << int{actual.cursor_col} << ", expected "
            << int{expected.cursor_row} << "," << int{expected.cursor_col} << "\n";
    }
    return out.str();
}

TempDir::TempDir() {
    // Short, so that a file name inside it still fits a 63-character field.
    static unsigned counter = 0;
    const std::string name = "casepad_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    path = (std::filesystem::path(::testing::TempDir()) / name).string();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace casepad::test
