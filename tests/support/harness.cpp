/*
 * Runs the whole program inside the test process and reads back what it left on screens and in
 * files. The fixture resets program state, then installs a machine made of its own fakes; an exit
 * thrown by that machine's handler becomes the status of the run. Changing a part means editing
 * the fixture's machine and installing it again. Command lines instead get a copy of the machine
 * with extra parts, and the former one is installed afterwards. Expected screens are built by hand
 * and compared cell by cell.
 */
#include "support/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/signals.h"
#include "printers/cups_printer.h"
#include "shell/notebook.h"

namespace casepad::test {

void ProgramTest::SetUp() {
    reset_program_state();
    machine = fake_machine(script, printer1, printer2);
    install_machine(machine);
}

void ProgramTest::use_keys(KeySource& keys) {
    machine.keys = &keys;
    install_machine(machine);
}

void ProgramTest::use_printer(int printer, PrinterPort& port) {
    // Printers count from 0 here, so 1 replaces printer2; at() throws on a number outside the
    // list.
    machine.printers.at(static_cast<std::size_t>(printer)) = &port;
    install_machine(machine);
}

void ProgramTest::use_process_exit() {
    machine.exit_handler = nullptr;
    install_machine(machine);
}

// EXPECT_EXIT runs the block in a child process, so the changes to the machine and the pending
// signal never reach the parent, while files the child writes do remain. The empty pattern accepts
// any error output.
void ProgramTest::run_until_signal(KeySource& keys, int status) {
    EXPECT_EXIT(
        {
            pending_signal = 0;
            use_process_exit();
            use_keys(keys);
            casepad_main(settings);
        },
        ::testing::ExitedWithCode(status), "");
}

void ProgramTest::TearDown() {
    heap_fail_after(-1);  // a test that made memory run out leaves none short
    reset_program_state();
    // The installed machine points at members of this fixture, which are about to be destroyed.
    install_machine({});
}

int ProgramTest::run(std::vector<std::uint16_t> keys_to_press) {
    script.keys = std::move(keys_to_press);
    // Only the script position goes back. Kept screens and the count of extra Escapes carry on, so
    // a second run in one test adds its screens after those of the first.
    script.next = 0;
    try {
        return casepad_main(settings);
    } catch (const ProgramExit& e) {
        return e.status;
    }
}

int run_command(Machine machine, std::vector<std::string> words, const CommandIo& io) {
    // Copied before the command line's parts are added, so that exactly the caller's machine comes
    // back, whether the run returns or throws.
    const Machine before = machine;
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must stay unchanged while the parsed line
    // is in use. The closing null is not counted in the argument count, as in main.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const CommandLine line = parse_command_line(static_cast<int>(words.size()), argv.data(), machine.pdf.paper_known);
    add_command_line_parts(machine, line, cups_named_printer_port);
    install_machine(machine);
    int status = 0;
    try {
        status = run_command_line(line, io);
    } catch (...) {
        install_machine(before);
        throw;
    }
    install_machine(before);
    return status;
}

CommandRun run_command_kept(const Machine& machine, std::vector<std::string> words, int output_fd, bool progress) {
    char* out_text = nullptr;
    char* err_text = nullptr;
    std::size_t out_size = 0;
    std::size_t err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    CommandRun run;
    run.status = run_command(machine, std::move(words), {out, err, output_fd, progress});
    // The text and size of a memory stream are settled only by a flush or close, so both are
    // closed before being read. The buffers then belong to the caller, hence the free calls.
    std::fclose(out);
    std::fclose(err);
    run.out.assign(out_text, out_size);
    run.err.assign(err_text, err_size);
    std::free(out_text);
    std::free(err_text);
    return run;
}

const ScreenModel& ProgramTest::screen_at(std::size_t i) const {
    if (i >= script.screens.size()) {
        // Records the failure and still returns a valid screen, so the caller's checks can go on.
        ADD_FAILURE() << "no key request number " << i << " (" << script.screens.size() << " made)";
        return screen_model();
    }
    return script.screens[i];
}

std::string row_text(const ScreenModel& screen, int row, int col, int length) {
    std::string out;
    // Cut off at the right edge: column 70 with length 20 gives 10 characters.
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
            // Row 1, column 2 gets 'J' (7 + 2 = 9 letters after 'A') and attribute 4. Attributes
            // run from 1 and never reach 0.
            cell_at(r, c) =
                Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26), static_cast<std::uint8_t>(1 + (r + c) % 120)};
        }
    }
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ScreenModel blank_screen() { return ScreenModel{}; }

void put_text(ScreenModel& screen, int row, int col, std::string_view text, std::uint8_t attr) {
    for (const char c : text) {
        // Text stops at the edge and does not wrap: "abc" from column 78 writes two cells.
        if (row < 0 || row >= SCREEN_ROWS || col < 0 || col >= SCREEN_COLS) return;
        screen.cells[static_cast<std::size_t>(row * SCREEN_COLS + col)] = Cell{static_cast<std::uint8_t>(c), attr};
        ++col;
    }
}

void put_attr(ScreenModel& screen, int row, int col, int count, std::uint8_t attr) {
    // Only the right edge is checked, so row and col must already lie on the screen.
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
            // Keeps the message short: 15 differing cells give 12 lines and a closing total of 15.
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
    // The process id keeps test processes running side by side apart, and the counter separates
    // folders within one process.
    const std::string name = "casepad_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    path = (std::filesystem::path(::testing::TempDir()) / name).string();
    // An earlier process with the same id may have left a folder of this name.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
    // The overload with an error code does not throw for a failed removal; an exception leaving a
    // destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace casepad::test
